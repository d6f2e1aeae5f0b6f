#pragma once
// The HUD's feel: a combo count and a health bar whose loss drains away.
//
// The HUD's combo count: enemies' health falling blow after blow, each within `window` seconds of
// the one before, shows as "N HITS" from `minimum` on, with a pop on every new blow; it goes once
// the window passes without one.
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/handle.h"

#include <string>
#include <vector>

namespace eng {
class Slider;
class Text;
class UIRect;
} // namespace eng

namespace Fistline {

class ComboCounter : public eng::Component {
public:
    eng::Ref<eng::Text> label;
    float window = 1.5f;
    int minimum = 2;

    void onEnable() override;
    void onDisable() override;
    void update() override;

    int count() const { return count_; }
    void OnHealthChange(float percentage, eng::SceneObject* unit);

    static void reflect(eng::Reflect<ComboCounter>& r);

private:
    void show();

    struct Seen {
        eng::Ref<eng::SceneObject> unit;
        float percentage;
    };
    eng::Subscription subscription_;
    std::vector<Seen> seen_;
    int count_ = 0;
    double lastBlow_ = -1e9;
    float pop_ = 0; // 1 just after a blow, down to 0
};

// A health bar's lost part, drawn behind its fill: it holds for `hold` seconds after the bar
// drops, then drains down to it at `speed` (bar lengths a second); it follows a rise at once.
class HealthTrail : public eng::Component {
public:
    eng::Ref<eng::UIRect> trail;
    eng::Ref<eng::Slider> slider;
    float hold = 0.45f;
    float speed = 0.9f;

    void start() override;
    void update() override;
    float shown() const { return shown_; }

    static void reflect(eng::Reflect<HealthTrail>& r);

private:
    float shown_ = 1;
    float target_ = 1;
    double dropped_ = 0;
};

} // namespace Fistline
