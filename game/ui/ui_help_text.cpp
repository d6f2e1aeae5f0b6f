/*
 * Slides a banner up by its own height after a delay and can destroy it at the end. start launches
 * the timed Hide routine, while update watches the input manager and destroys the object as soon
 * as touch input is in use, whatever stage the slide has reached.
 */
#include "game/ui/ui_help_text.h"

#include "engine/content/reflect.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_rect.h"
#include "game/input/input_manager.h"

#include <algorithm>

namespace Fistline {

void UIHelpText::start() {
    inputmanager = world()->findObjectOfType<InputManager>();
    startRoutine(Hide(MenuDisplayTime), "Hide");
}

void UIHelpText::update() {
    if (InputManager* im = inputmanager.get(); im && im->UseTouchScreenInput) world()->destroy(&object());
}

eng::Routine UIHelpText::Hide(float delay) {
    co_await eng::waitSeconds(delay);
    auto* rect = object().getComponent<eng::UIRect>();
    if (!rect) co_return;
    const eng::Vec2 from = rect->anchoredPosition;
    const eng::Vec2 to = from + eng::Vec2(0, rect->size().y);
    float t = 0;
    while (t < 1) {
        float s = std::clamp(t, 0.f, 1.f);
        // Smoothstep eases both ends of the slide: t = 0.25 gives about 0.16, t = 0.5 gives 0.5.
        s = s * s * (3 - 2 * s);
        rect->anchoredPosition = from + (to - from) * s;
        t = LerpTime > 0 ? t + world()->time().deltaTime / LerpTime : 1;
        co_await eng::nextFrame();
    }
    // Frame steps rarely land on t = 1, so the end position is set exactly.
    rect->anchoredPosition = to;
    if (DestroyOnFinish) world()->destroy(&object());
}

void UIHelpText::reflect(eng::Reflect<UIHelpText>& r) {
    r.field("MenuDisplayTime", &UIHelpText::MenuDisplayTime)
        .field("LerpTime", &UIHelpText::LerpTime)
        .field("DestroyOnFinish", &UIHelpText::DestroyOnFinish);
}

static eng::Registration<UIHelpText> regUIHelpText("UIHelpText");

} // namespace Fistline
