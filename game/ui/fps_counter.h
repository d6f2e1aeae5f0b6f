#pragma once
// The measured frame rate, on screen only when the settings ask for it.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

#include <cstdint>

namespace eng {
class Text;
}

namespace Fistline {

class FPSCounter : public eng::Component {
public:
    float frequency = 0.5f; // seconds between measurements

    int32_t FramesPerSec() const { return framesPerSec_; }

    void start() override;
    static void reflect(eng::Reflect<FPSCounter>& r);

private:
    eng::Routine Measure();
    int32_t framesPerSec_ = 0;
    eng::Ref<eng::Text> text;
};

} // namespace Fistline
