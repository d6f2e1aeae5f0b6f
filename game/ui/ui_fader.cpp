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

eng::Routine UIFader::FadeCoroutine(float From, float To, float duration, float StartDelay,
                                    bool switchOffAtEnd) {
    co_await eng::waitSeconds(StartDelay);
    float t = 0;
    if (eng::Image* i = img.get()) {
        i->setEnabled(true);
        i->setAlpha(From);
    }
    while (t < 1) {
        if (eng::Image* i = img.get()) i->setAlpha(From + (To - From) * t);
        // A zero duration ends at once instead of dividing by it.
        t = duration > 0 ? t + world()->time().deltaTime / duration : 1.f;
        co_await eng::nextFrame();
    }
    if (eng::Image* i = img.get()) {
        i->setAlpha(To);
        if (switchOffAtEnd) i->setEnabled(false);
    }
}

void UIFader::reflect(eng::Reflect<UIFader>& r) { r.field("img", &UIFader::img); }

static eng::Registration<UIFader> reg("UIFader");

} // namespace Fistline
