#pragma once
// The full-screen cover faded in and out around screen changes. It keeps no state besides its
// image: after a fade out the screen stays covered until the next fade in.
#include "engine/content/codec.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/routine.h"

#include <cstdint>
#include <utility>

namespace eng {
class Image;
}

namespace Fistline {

enum class FADE : int32_t { FadeIn = 0, FadeOut = 1 };

class UIFader : public eng::Component {
public:
    eng::Ref<eng::Image> img;

    // A new fade does not stop one still running.
    void Fade(FADE fadeDir, float fadeDuration, float StartDelay);

    static void reflect(eng::Reflect<UIFader>& r);

private:
    eng::Routine FadeCoroutine(float From, float To, float duration, float StartDelay, bool switchOffAtEnd);
};

} // namespace Fistline

namespace eng {
template <> struct EnumNames<Fistline::FADE> {
    using F = Fistline::FADE;
    static constexpr std::pair<F, const char*> values[] = {{F::FadeIn, "FadeIn"}, {F::FadeOut, "FadeOut"}};
};
} // namespace eng
