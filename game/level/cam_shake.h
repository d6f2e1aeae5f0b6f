#pragma once
// Shakes the main camera when blows land. It sits on a child of the object the follow moves,
// so the shake rides on top of the follow; units look it up on the main camera's object at the
// moment of use.
#include "engine/anim/curve.h"
#include "engine/scene/component.h"

namespace Fistline {

class CamShake : public eng::Component {
public:
    eng::Curve camShakeY; // offsets over the shake's time, 0 to `time`
    eng::Curve camShakeX;
    eng::Curve camShakeZ;
    float multiplier = 1;
    bool randomize = false; // flip each axis at random per shake
    float time = 0.5f;      // end of the curves and the rate divisor: a shake lasts time x time

    // Starts one shake and returns at once; running shakes go on.
    virtual void Shake(float intensity);
    eng::Routine DoShake(float scale);
    int getRandomValue();

    static void reflect(eng::Reflect<CamShake>& r);
};

} // namespace Fistline
