/*
 * Keeps a unit's hit points between 0 and its maximum as they change, and reports them as a
 * fraction on an event that lives in a system of the world. Damage and healing both clamp first
 * and announce afterwards. On a fatal blow the death message goes out before the update event, so
 * its receivers run before the bars hear of the change.
 */
#include "game/core/health_system.h"

#include "game/core/unit_types.h"

#include "engine/content/reflect.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"

#include <algorithm>

namespace Fistline {

namespace {
struct SharedHealth : eng::System {
    using eng::System::System;
    HealthSystem::OnHealthChange onHealthChange;
};
} // namespace

HealthSystem::OnHealthChange& HealthSystem::onHealthChange(eng::World& world) {
    return world.system<SharedHealth>().onHealthChange;
}

namespace {
// The upper limit is applied first and zero last: 5 points less 8 gives -3, which becomes 0, and
// 18 plus 5 of 20 becomes 20.
int clampHp(int hp, int maxHp) { return std::max(0, std::min(hp, maxHp)); }
} // namespace

void HealthSystem::start() {
    if (MaxHp <= 0) {
        eng::traceWarning("HealthSystem on {} has MaxHp {}; it counts as 1", name(), MaxHp);
        // CurrentHp has to follow the substitute maximum: with MaxHp 0 and CurrentHp 20 it drops
        // to 1, otherwise the first announcement would be 20 instead of 1.
        CurrentHp = clampHp(CurrentHp, maxHp());
    }
    SendUpdateEvent();
}

void HealthSystem::SubstractHealth(int damage) {
    if (!invulnerable) {
        CurrentHp = clampHp(CurrentHp - damage, maxHp());
        // Repeats at zero on purpose: every further blow on a dead unit sends it again.
        if (CurrentHp == 0) object().sendMessage(DeathMessage);
    }
    // The bars refresh even when the blow was ignored.
    SendUpdateEvent();
}

int HealthSystem::hpAfter(int damage) const {
    // Must stay the same sum as in SubstractHealth(), including the invulnerable case, or the
    // forecast and the real blow would disagree.
    return invulnerable ? CurrentHp : clampHp(CurrentHp - damage, maxHp());
}

void HealthSystem::AddHealth(int amount) {
    CurrentHp = clampHp(CurrentHp + amount, maxHp());
    SendUpdateEvent();
}

void HealthSystem::SendUpdateEvent() {
    eng::World* w = world();
    // A component outside a world has no event to raise, and without subscribers the fraction is
    // not worked out.
    if (!w || onHealthChange(*w).subscriberCount() == 0) return;
    // The casts keep this from being integer division; 5 of 20 points gives 0.05 * 5 = 0.25.
    float percentage = (1.0f / static_cast<float>(maxHp())) * static_cast<float>(CurrentHp);
    onHealthChange(*w).raise(percentage, &object());
}

void HealthSystem::reflect(eng::Reflect<HealthSystem>& r) {
    r.field(
         "MaxHp", &HealthSystem::MaxHp,
         [](int v) { return v > 0 ? std::string() : "MaxHp must be above 0; the unit counts as having 1"; })
        .field("CurrentHp", &HealthSystem::CurrentHp)
        .field("invulnerable", &HealthSystem::invulnerable)
        .method("SubstractHealth", &HealthSystem::SubstractHealth)
        .method("AddHealth", &HealthSystem::AddHealth)
        .method("SendUpdateEvent", &HealthSystem::SendUpdateEvent);
}

static eng::Registration<HealthSystem> regHealthSystem("HealthSystem");

} // namespace Fistline
