#pragma once
// A full-screen cover faded in or out around screen changes. A fade out leaves the screen
// covered until the next fade in.
#include "engine/content/codec.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

#include <cstdint>

namespace eng {
class Image;
}

namespace Fistline {

enum class FADE : int32_t { FadeIn = 0, FadeOut = 1 };

class UIFader : public eng::Component {
public:
    eng::Ref<eng::Image> img;

    // A new fade does not stop one still running: each sets the alpha until it ends.
    void Fade(FADE fadeDir, float fadeDuration, float StartDelay);

    static void reflect(eng::Reflect<UIFader>& r);

private:
    eng::Routine FadeCoroutine(float from, float to, float duration, float delay, bool switchOff);
};

} // namespace Fistline

namespace eng {
template <> struct EnumNames<Fistline::FADE> {
    static constexpr std::pair<Fistline::FADE, const char*> values[] = {
        {Fistline::FADE::FadeIn, "FadeIn"},
        {Fistline::FADE::FadeOut, "FadeOut"},
    };
};
} // namespace eng
