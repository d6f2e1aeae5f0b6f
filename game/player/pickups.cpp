/*
 * Lets fighters collect weapons and health by coming close, with distances measured each frame in
 * lateUpdate. A weapon pickup only announces itself: it messages the fighter on entering and
 * leaving range, and is taken when OnPickup is called. A health pickup acts by itself as soon as a
 * fighter is near. Both then set taken_, which stops their later frames, and have their object
 * destroyed.
 */
#include "game/player/pickups.h"

#include "engine/content/reflect.h"
#include "engine/scene/template.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/core/game_events.h"
#include "game/core/health_system.h"
#include "game/core/level_services.h"
#include "game/core/sound_names.h"
#include "game/player/player_combat.h"

namespace Fistline {

namespace {

// A pickup without an effect, or with one that has no root, just shows none.
void effectAt(eng::World& w, const std::shared_ptr<eng::Template>& effect, eng::Vec3 at) {
    if (effect && effect->root) w.instantiate(*effect, at, eng::Quat(1, 0, 0, 0));
}

} // namespace

// The list is cleared first, so without a world it ends up empty rather than out of date.
void PickupBase::findPlayers() {
    Players.clear();
    if (eng::World* w = world())
        for (eng::SceneObject* p : w->findAllWithTag("Player"))
            Players.emplace_back(p);
}

const std::vector<eng::Ref<eng::SceneObject>>& PickupBase::players() {
    // After a continue the fighter this pickup knew is gone; the new one carries the same tag.
    bool any = false;
    for (auto& p : Players)
        any |= static_cast<bool>(p);
    // One live entry is enough to keep the list, so it may also hold dead ones and callers test
    // each before use. With no live entry the search repeats on each call until a fighter appears.
    if (!any) findPlayers();
    return Players;
}

// ---- weapon pickup ----

void WeaponPickup::lateUpdate() {
    if (taken_) return;
    const eng::Vec3 at = transform().position();
    for (auto& ref : players()) {
        eng::SceneObject* p = ref.get();
        if (!p) continue;
        float d = glm::distance(p->transform().position(), at);
        // Entering needs a distance below the range and leaving one above it. With a range of 1,
        // 0.9 sends the in-range message, exactly 1 changes nothing and 1.1 sends the other.
        // playerinRange keeps the message from repeating each frame.
        if (d < pickUpRange && !playerinRange) {
            playerinRange = p;
            p->sendMessage(ItemInRangeMessage, &object());
            return;
        }
        if (d > pickUpRange && playerinRange) {
            p->sendMessage(ItemOutOfRangeMessage, &object());
            playerinRange.reset();
        }
    }
}

void WeaponPickup::OnPickup(eng::SceneObject* player) {
    eng::World* w = world();
    // Taken once: a second fighter's pickup in the same frame finds it gone.
    if (!w || taken_ || !player) return;
    // Set ahead of the calls below, so an OnPickup that arrives during any of them stops at the
    // test above.
    taken_ = true;
    effectAt(*w, pickupEffect, transform().position());
    if (!SFX.empty()) LevelServices::of(*world()).PlaySFX(*world(), SFX);
    GameEvents::raise(world(), "pickup", {{"name", object().name}});
    // Comes before destroy, because GiveWeaponToPlayer still passes this object to ItemOutOfRange.
    GiveWeaponToPlayer(player);
    w->destroy(&object());
}

void WeaponPickup::GiveWeaponToPlayer(eng::SceneObject* player) {
    auto* combat = player ? player->getComponent<PlayerCombat>() : nullptr;
    if (!combat) return;
    // The fighter gets its own copy of the weapon, which therefore does not depend on a pickup
    // about to be destroyed.
    combat->equipWeapon(std::make_shared<Weapon>(weapon));
    // Gone from the level: the next punch must not try to take it again.
    combat->ItemOutOfRange(&object());
}

void WeaponPickup::reflect(eng::Reflect<WeaponPickup>& r) {
    r.field("weapon", &WeaponPickup::weapon)
        .field("SFX", &WeaponPickup::SFX, unknownSound)
        .field("pickupEffect", &WeaponPickup::pickupEffect)
        .field("pickUpRange", &WeaponPickup::pickUpRange)
        .method(OnPickupMessage, &WeaponPickup::OnPickup);
}

// ---- health pickup ----

void HealthPickup::lateUpdate() {
    if (taken_) return;
    const eng::Vec3 at = transform().position();
    // Every fighter in range this frame is healed; the pickup goes at the end of the frame.
    std::vector<eng::SceneObject*> inRange;
    // Gathered before anyone is healed, so healing cannot disturb the walk over Players. With a
    // range of 1 and fighters at 0.5, 0.8 and 1, the first two are listed.
    for (auto& ref : players())
        if (eng::SceneObject* p = ref.get(); p && glm::distance(p->transform().position(), at) < pickUpRange)
            inRange.push_back(p);
    for (eng::SceneObject* p : inRange)
        AddHealthToPlayer(p);
}

void HealthPickup::AddHealthToPlayer(eng::SceneObject* player) {
    eng::World* w = world();
    if (!w || !player) return;
    if (auto* health = player->getComponent<HealthSystem>())
        health->AddHealth(RestoreHP);
    else
        eng::Trace::log(eng::TraceLevel::Debug, "no health system found on " + player->name);
    const eng::Vec3 at = transform().position();
    effectAt(*w, pickupEffect, at);
    if (!pickupSFX.empty()) LevelServices::of(*world()).PlaySFXAtPosition(*world(), pickupSFX, at);
    // With two fighters in range this method runs twice: effect and sound are requested for each,
    // but the event is raised once, because the first run has set taken_.
    if (!taken_) GameEvents::raise(world(), "pickup", {{"name", object().name}});
    taken_ = true;
    w->destroy(&object());
}

void HealthPickup::reflect(eng::Reflect<HealthPickup>& r) {
    r.field("RestoreHP", &HealthPickup::RestoreHP)
        .field("pickupSFX", &HealthPickup::pickupSFX, unknownSound)
        .field("pickupEffect", &HealthPickup::pickupEffect)
        .field("pickUpRange", &HealthPickup::pickUpRange);
}

void HandWeapon::reflect(eng::Reflect<HandWeapon>& r) { r.field("pickupPrefab", &HandWeapon::pickupPrefab); }

static eng::Registration<WeaponPickup> weaponPickupReg("WeaponPickup");
static eng::Registration<HealthPickup> healthPickupReg("HealthPickup");
static eng::Registration<HandWeapon> handWeaponReg("HandWeapon");

} // namespace Fistline
