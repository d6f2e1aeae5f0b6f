#pragma once
// Shakes the main camera when blows land. It sits on the main camera's object, where units look
// it up at the moment of use.
#include "engine/scene/component.h"

namespace Fistline {

class CamShake : public eng::Component {
public:
    // Starts one shake and returns at once; the shake itself comes with the camera's curves.
    virtual void Shake(float intensity) {}

    static void reflect(eng::Reflect<CamShake>& r);
};

} // namespace Fistline
