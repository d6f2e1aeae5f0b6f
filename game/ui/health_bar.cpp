/*
 * Feeds health reports to a slider, filtered by the tag of the unit they concern. The subscription
 * lasts while the component is enabled, and isPlayer chooses between a bar that simply follows the
 * player and one that is shown, named and later hidden as enemies report.
 */
#include "game/ui/health_bar.h"

#include "engine/content/reflect.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/trace.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/core/health_system.h"
#include "game/enemies/enemy_actions.h"

namespace Fistline {

void HealthBar::onEnable() {
    subscription = HealthSystem::onHealthChange(*world()).subscribe(
        [this](float p, eng::SceneObject* go) { UpdateHealth(p, go); });
}

// The callback holds a bare this, so it must not outlive the component's enabled time.
void HealthBar::onDisable() { subscription.reset(); }

void HealthBar::start() {
    // The enemy bar starts hidden and shows with the first enemy's event.
    if (eng::Slider* s = HpSlider.get())
        s->object().setActive(isPlayer);
    else
        eng::traceWarning("HealthBar on {} has no HpSlider", name());
}

void HealthBar::UpdateHealth(float percentage, eng::SceneObject* go) {
    if (!go) return;
    eng::Slider* slider = HpSlider.get();
    if (isPlayer) {
        if (go->tag == "Player" && slider) slider->setValue(percentage);
        return;
    }
    if (go->tag != "Enemy") return;
    if (slider) {
        // Shown again on each enemy report, since an earlier enemy's end may have hidden it.
        slider->object().setActive(true);
        slider->setValue(percentage);
    }
    if (eng::Text* label = nameField.get())
        if (auto* enemy = go->getComponent<EnemyActions>()) label->text = enemy->enemyName;
    // Not cancelled by later events: the bar hides even if another enemy is hit meanwhile.
    if (percentage == 0) invoke(&HealthBar::HideOnDestroy, 2);
}

void HealthBar::HideOnDestroy() {
    // Hides the slider's object rather than this one, whose deactivation would drop the
    // subscription and leave nothing to show the bar again.
    if (eng::Slider* s = HpSlider.get()) s->object().setActive(false);
    if (eng::Text* label = nameField.get()) label->text.clear();
}

void HealthBar::reflect(eng::Reflect<HealthBar>& r) {
    r.field("nameField", &HealthBar::nameField)
        .field("HpSlider", &HealthBar::HpSlider)
        .field("isPlayer", &HealthBar::isPlayer)
        .method("HideOnDestroy", &HealthBar::HideOnDestroy);
}

static eng::Registration<HealthBar> regHealthBar("HealthBar");

} // namespace Fistline
