/*
 * Fades an image by stepping its alpha once a frame in a routine. Fade turns the direction into
 * start and end alphas, and FadeCoroutine waits out the delay, runs the steps and, after a fade
 * in, disables the image.
 */
#include "game/ui/ui_fader.h"

#include "engine/content/reflect.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"

namespace Fistline {

void UIFader::Fade(FADE fadeDir, float fadeDuration, float StartDelay) {
    if (!img) return;
    if (fadeDir == FADE::FadeIn)
        startRoutine(FadeCoroutine(1, 0, fadeDuration, StartDelay, true));
    else if (fadeDir == FADE::FadeOut)
        startRoutine(FadeCoroutine(0, 1, fadeDuration, StartDelay, false));
}

eng::Routine UIFader::FadeCoroutine(float from, float to, float duration, float delay, bool switchOff) {
    co_await eng::waitSeconds(delay);
    eng::Image* image = img.get();
    if (!image) co_return;
    float t = 0;
    image->setEnabled(true);
    image->setAlpha(from);
    while (t < 1) {
        // The image is looked up again after each wait because it can be destroyed between frames.
        if (!(image = img.get())) co_return;
        image->setAlpha(from + (to - from) * t);
        // A fade of no length ends at once rather than dividing by zero.
        t = duration > 0 ? t + world()->time().deltaTime / duration : 1;
        co_await eng::nextFrame();
    }
    if (!(image = img.get())) co_return;
    // The loop ends before drawing the last step, so the exact end value is set here.
    image->setAlpha(to);
    if (switchOff) image->setEnabled(false);
}

void UIFader::reflect(eng::Reflect<UIFader>& r) { r.field("img", &UIFader::img); }

static eng::Registration<UIFader> regUIFader("UIFader");

} // namespace Fistline
