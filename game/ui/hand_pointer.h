#pragma once
// A repeating pointing-hand hint: once activated it waits, then fades in and out in cycles.
#include "engine/anim/curve.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

#include <string>

namespace eng {
class Image;
}

namespace Fistline {

class HandPointer : public eng::Component {
public:
    eng::Ref<eng::Image> sprite;
    float speed = 0.8f; // cycles per second
    float delayBeforeStart = 1;
    std::string sfx;
    eng::Curve alphaCurve; // normalised time 0..1 to opacity
    bool HandActive = false;

    void awake() override;
    void update() override;

    void ActivateHandPointer();
    void DeActivateHandPointer();

    float remaining() const { return t; }

    static void reflect(eng::Reflect<HandPointer>& r);

private:
    float t = 0;         // what is left of the current cycle, 1 down to 0
    float startTime = 0; // game time at which the hand may show
};

} // namespace Fistline
