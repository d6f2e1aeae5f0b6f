// The fighter's items and weapons: picking up, using, swapping and losing them, and their looks.
#include "game/player/player_combat.h"

#include "engine/anim/animator.h"
#include "engine/content/layers.h"
#include "engine/math/placement.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/template.h"
#include "engine/scene/world.h"
#include "game/core/ads_link.h"
#include "game/core/game_events.h"
#include "game/core/global_game_data.h"
#include "game/core/health_system.h"
#include "game/core/level_services.h"
#include "game/core/progress.h"
#include "game/core/unit_animator.h"
#include "game/core/unit_attack.h"
#include "game/enemies/enemy_ai.h"
#include "game/enemies/enemy_manager.h"
#include "game/player/pickups.h"
#include "game/player/player_combat_detail.h"
#include "game/player/player_movement.h"

#include <algorithm>
#include <cmath>

namespace Fistline {

using namespace player_combat_detail;

// ---- items ----

void PlayerCombat::ItemOutOfRange(eng::SceneObject* item) {
    // Cleared only by the item that is remembered: with two overlapping, leaving the first must
    // not forget the second.
    if (itemInRange.get() == item) itemInRange.reset();
}

void PlayerCombat::interactWithItem() {
    if (!itemInRange) return;
    setTrigger("Pickup");
    setState(UNITSTATE::PICKUPITEM);
    SetVelocity({0, 0, 0});
    // The item is taken at 0.2 and the fighter freed at 0.3, so the pickup comes before control
    // returns. A hit in between cancels both calls.
    invoke(&PlayerCombat::Ready, 0.3f);
    invoke(&PlayerCombat::pickupItem, 0.2f);
}

void PlayerCombat::pickupItem() {
    // The item is looked up again because it may have gone out of range or been destroyed since
    // the pickup began.
    if (eng::SceneObject* item = itemInRange.get()) item->sendMessage(OnPickupMessage, &object());
}

void PlayerCombat::useCurrentWeapon() {
    if (!currentWeapon) return;
    // A local share keeps the weapon, and the reference d into it, alive through this call even if
    // currentWeapon changes.
    std::shared_ptr<Weapon> weapon = currentWeapon;
    DamageObject& d = weapon->damageObject;
    setState(UNITSTATE::USEWEAPON);
    TurnToDir(currentDirection);
    SetVelocity({0, 0, 0});
    lastAttackInput = INPUTACTION::WEAPONATTACK;
    // This handle points at the damage data but shares ownership of the whole weapon, so the
    // attack's data stays valid after the weapon is broken or swapped.
    BeginAttack(*this, DamageHandle(std::shared_ptr<DamageObject>(weapon, &d)), lastAttack, lastAttackTime);
    lastAttackDirection = currentDirection;
    if (!d.animTrigger.empty()) setTrigger(d.animTrigger);
    if (!weapon->useSound.empty()) LevelServices::get().PlaySFX(weapon->useSound);
    invoke(&PlayerCombat::Ready, d.duration);
    GameEvents::raise("attack", {{"name", recordName(d)}, {"action", actionName(INPUTACTION::WEAPONATTACK)}});

    // For this type the uses are tested after useWeapon has run, so the attack that brings them to
    // zero is also the last. The break waits for d.duration, leaving the model in the hand until
    // the swing is over.
    if (weapon->degenerateType == DEGENERATETYPE::DEGENERATEONUSE) {
        weapon->useWeapon();
        weaponEvent("worn", *weapon);
        if (weapon->timesToUse == 0) startRoutine(destroyCurrentWeapon(d.duration), "destroyCurrentWeapon");
    } else if (weapon->timesToUse == 1) {
        // The last use is spent by this attack, whether it hits or not.
        startRoutine(destroyCurrentWeapon(d.duration), "destroyCurrentWeapon");
    }
}

void PlayerCombat::weaponEvent(const char* what, const Weapon& w) {
    GameEvents::raise("weapon", {{"state", what}, {"name", w.weaponName}, {"uses", w.timesToUse}});
}

void PlayerCombat::equipWeapon(std::shared_ptr<Weapon> weapon) {
    if (!weapon) return;
    // Changes the fighter's own look first; the weapon's model is a separate matter and may be
    // missing.
    weaponLook(true);
    currentWeapon = weapon;
    // Blows struck with the weapon must name this fighter, whoever held it before.
    weapon->damageObject.inflictor = &object();
    eng::World* w = world();
    eng::SceneObject* bone = weaponBone.get();
    if (weapon->playerHandPrefab && weapon->playerHandPrefab->root && w && bone) {
        // Under the hand, at the template's own local placement.
        eng::SceneObject* copy = w->instantiate(*weapon->playerHandPrefab, bone);
        // The prefab is remembered so that SwapWeapon can pass it on to the dropped pickup, and
        // the copy so that it can later be found and removed.
        weapon->handPrefab = weapon->playerHandPrefab;
        weapon->inHand = copy;
        if (copy) copy->setActive(true);
    } else if (weapon->playerHandPrefab && !bone) {
        debugTrace("no weapon bone on " + object().name + "; " + weapon->weaponName +
                   " held without its model");
    }
    weaponEvent("taken", *weapon);
}

// Drops the held weapon at the hand, then picks up whatever is in range. With no weapon, world or
// bone nothing happens, not even the pickup.
void PlayerCombat::SwapWeapon() {
    std::shared_ptr<Weapon> weapon = currentWeapon;
    eng::World* w = world();
    eng::SceneObject* bone = weaponBone.get();
    if (!weapon || !w || !bone) return;
    if (eng::SceneObject* hand = weapon->inHand.get())
        if (auto* marker = hand->getComponent<HandWeapon>();
            marker && marker->pickupPrefab && marker->pickupPrefab->root)
            if (eng::SceneObject* dropped = w->instantiate(
                    *marker->pickupPrefab, bone->transform().position(), eng::Quat(1, 0, 0, 0)))
                if (auto* pickup = dropped->getComponent<WeaponPickup>()) {
                    // The same weapon, uses and all; taking it again builds a fresh in-hand copy.
                    pickup->weapon = *weapon;
                    pickup->weapon.playerHandPrefab = weapon->handPrefab;
                    // The pickup must not refer to the copy in this fighter's hand, which is
                    // hidden just below.
                    pickup->weapon.inHand.reset();
                }
    // Hidden rather than destroyed, and every HandWeapon under the bone, not only the current one.
    for (HandWeapon* h : bone->getComponentsInChildren<HandWeapon>())
        h->object().setActive(false);
    weaponEvent("dropped", *weapon);
    // Let go before the new item is reached for, as its pickup follows 0.2 seconds later. With
    // nothing in range the fighter is left empty-handed.
    currentWeapon.reset();
    interactWithItem();
}

eng::Routine PlayerCombat::destroyCurrentWeapon(float delay) {
    // Held from the start: a swap or the next weapon may change currentWeapon meanwhile.
    std::shared_ptr<Weapon> weapon = currentWeapon;
    if (!weapon) co_return;
    // Taken before the wait, together with the weapon, so the copy removed later is the one that
    // belonged to it.
    eng::Ref<eng::SceneObject> hand = weapon->inHand;
    weaponLook(false);
    co_await eng::waitSeconds(delay);
    if (weapon->degenerateType == DEGENERATETYPE::DEGENERATEONUSE)
        LevelServices::get().PlaySFX(weapon->breakSound);
    // Asked for only after the wait, since the fighter may have left its world meanwhile.
    eng::World* w = world();
    if (!w) co_return;
    // Where the remnant goes: the in-hand copy, read before it goes; without one, the hand.
    eng::Vec3 at = transform().position();
    if (eng::SceneObject* bone = weaponBone.get()) at = bone->transform().position();
    if (eng::SceneObject* h = hand.get()) {
        at = h->transform().position();
        w->destroy(h);
    }
    weapon->BreakWeapon(*w, at);
    weaponEvent("broken", *weapon);
    // If another weapon was taken during the delay, it stays equipped.
    if (currentWeapon == weapon) currentWeapon.reset();
}

// The claws are the fourth material, index 3. A model with fewer, or no renderer, gives null,
// which weaponLook reports and then leaves the look alone.
eng::Material* PlayerCombat::clawMaterial() {
    eng::SceneObject* model = character.get();
    auto* r = model ? model->getComponent<eng::MeshRenderer>() : nullptr;
    if (!r || r->materialCount() < 4) return nullptr;
    return r->material(3);
}

// Only two fighters change their look: one swaps a claw texture, index 1 when armed and 0 when
// not, the other hides its own two swords while it holds a weapon. An empty sword list is passed
// over without a message.
void PlayerCombat::weaponLook(bool armed) {
    if (PlayerName == kRorav) {
        eng::Material* m = clawMaterial();
        if (!m || clawTexture.size() < 2) {
            debugTrace(object().name + ": Rorav needs four materials on its model and two claw textures");
            return;
        }
        m->setTexture("_MainTex", clawTexture[armed ? 1 : 0]);
    } else if (PlayerName == kDeadHero && !swords.empty()) {
        if (swords.size() < 2) {
            debugTrace(object().name + ": DeadHero needs two swords");
            return;
        }
        for (size_t i = 0; i < 2; ++i)
            if (eng::SceneObject* sword = swords[i].get()) sword->setActive(!armed);
    }
}

// Empty when no weapon is held. Otherwise the handle shares ownership of the weapon, so a
// projectile in flight keeps its damage data after the weapon is gone from the hand.
DamageHandle PlayerCombat::projectileDamage() {
    if (!currentWeapon) return {};
    return DamageHandle(std::shared_ptr<DamageObject>(currentWeapon, &currentWeapon->damageObject));
}

} // namespace Fistline
