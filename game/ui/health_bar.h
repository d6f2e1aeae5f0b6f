#pragma once
// A HUD health bar. The player's bar follows the unit tagged "Player"; the enemy bar shows the
// last enemy whose health changed, with its name, and hides two seconds after it reaches zero.
// Put it on an element above the slider: the enemy bar deactivates the slider's object.
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/handle.h"

namespace eng {
class Text;
class Slider;
} // namespace eng

namespace Fistline {

class HealthBar : public eng::Component {
public:
    eng::Ref<eng::Text> nameField;
    eng::Ref<eng::Slider> HpSlider;
    bool isPlayer = false;

    void onEnable() override;
    void onDisable() override;
    void start() override;

    void UpdateHealth(float percentage, eng::SceneObject* go);
    void HideOnDestroy();

    static void reflect(eng::Reflect<HealthBar>& r);

private:
    eng::Subscription subscription;
};

} // namespace Fistline
