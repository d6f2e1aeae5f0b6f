/*
 * Connects the fighter to its input, its components and the frame loop, and decides what a button
 * press means. onEnable subscribes to the input events, and start looks up the animator, state,
 * rigidbody and layers that the rest relies on. update refreshes isGrounded and polls the guard;
 * CombatInputEvent then weighs that flag, the unit state, the held weapon and the item in range to
 * pick one outcome. New attacks go on to startChain, jumpKick or doAttack, while a press in
 * mid-chain only sets a flag that Ready picks up when the current attack ends.
 */
#include "game/player/player_combat.h"

#include "engine/anim/animator.h"
#include "engine/content/layers.h"
#include "engine/content/reflect.h"
#include "engine/content/scene_manager.h"
#include "engine/math/placement.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/template.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "game/core/ads_link.h"
#include "game/core/fight_state.h"
#include "game/core/global_game_data.h"
#include "game/core/health_system.h"
#include "game/core/level_services.h"
#include "game/core/progress.h"
#include "game/core/sound_names.h"
#include "game/core/unit_animator.h"
#include "game/core/unit_attack.h"
#include "game/core/unit_state.h"
#include "game/player/pickups.h"
#include "game/player/player_combat_detail.h"
#include "game/player/player_movement.h"

#include <algorithm>
#include <cmath>

namespace Fistline {

using namespace player_combat_detail;

// ---- small helpers ----

UNITSTATE PlayerCombat::state() const { return playerState ? playerState->currentState : UNITSTATE::IDLE; }

// Without a UnitState this does nothing and state() answers IDLE, so the state lists then treat
// the fighter as idle.
void PlayerCombat::setState(UNITSTATE s) {
    if (UnitState* st = playerState.get()) st->SetState(s);
}

void PlayerCombat::setTrigger(const std::string& name) {
    if (UnitAnimator* a = animator.get()) a->SetAnimatorTrigger(name);
}

void PlayerCombat::setBool(const std::string& name, bool value) {
    if (UnitAnimator* a = animator.get()) a->SetAnimatorBool(name, value);
}

bool PlayerCombat::inList(const std::vector<UNITSTATE>& list, UNITSTATE s) const {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// Seconds of game time, or 0 without a world. startChain compares it with lastAttackTime, so that
// value has to be on the same clock.
float PlayerCombat::now() const {
    eng::World* w = world();
    return w ? static_cast<float>(w->time().time) : 0.f;
}

void PlayerCombat::playAtFighter(const std::string& sfx) {
    LevelServices::of(*world()).PlaySFXAtPosition(*world(), sfx, transform().position() + eng::Vec3(0, 1, 0));
}

void PlayerCombat::shake(float intensity) {
    if (eng::World* w = world()) LevelServices::of(*w).ShakeCamera(*w, intensity);
}

// Finds the record by address, not by content: the second element of PunchCombo gives
// "PunchCombo[1]", but a copy of it would fall through to its animTrigger. Callers must therefore
// pass on the reference they were given.
std::string PlayerCombat::recordName(const DamageObject& d) const {
    auto in = [&d](const std::vector<DamageObject>& chain, const char* name) -> std::string {
        for (size_t i = 0; i < chain.size(); ++i)
            if (&chain[i] == &d) return fmt::format("{}[{}]", name, i);
        return {};
    };
    if (auto n = in(PunchCombo, "PunchCombo"); !n.empty()) return n;
    if (auto n = in(KickCombo, "KickCombo"); !n.empty()) return n;
    if (&d == &JumpKickData) return "JumpKickData";
    if (&d == &GroundPunchData) return "GroundPunchData";
    if (&d == &GroundKickData) return "GroundKickData";
    if (currentWeapon && &d == &currentWeapon->damageObject) return currentWeapon->weaponName;
    return d.animTrigger;
}

// ---- life cycle ----

void PlayerCombat::onEnable() {
    // Both lambdas capture this, so the subscriptions are kept as members and dropped in
    // onDisable; a disabled fighter must not go on receiving presses.
    combatSubscription =
        InputManager::onCombatInputEvent(*world()).subscribe([this](INPUTACTION a) { CombatInputEvent(a); });
    movementSubscription =
        InputManager::onInputEvent(*world()).subscribe([this](eng::Vec2 v) { MovementInputEvent(v); });
}

void PlayerCombat::onDisable() {
    combatSubscription.reset();
    movementSubscription.reset();
}

// The handles are filled first because motor.bind needs the rigidbody. Missing parts are only
// logged further down, and the later code tests each handle before using it.
void PlayerCombat::start() {
    eng::SceneObject& root = object();
    animator = root.getComponentInChildren<UnitAnimator>();
    playerState = root.getComponent<UnitState>();
    rb = root.getComponent<eng::Rigidbody>();
    if (eng::World* w = world()) inputManager = w->findObjectOfType<InputManager>();
    motor.bind(root, rb.get(), root.getComponent<eng::CapsuleCollider>());

    if (eng::World* w = world()) {
        eng::Layers& layers = eng::Layers::of(*w);
        EnemyLayer = layers.byName("Enemy");
        DestroyableObjectLayer = layers.byName("DestroyableObject");
        EnvironmentLayer = layers.byName("Environment");
    }
    // Attack boxes look only at enemies and destroyable objects. Both CheckForHit and the jump
    // kick use this mask, so a new kind of target on another layer has to be added here.
    HitLayerMask =
        eng::LayerMask(eng::LayerMask::of(EnemyLayer).bits | eng::LayerMask::of(DestroyableObjectLayer).bits);

    if (!animator) eng::traceError("No player animator found inside {}", root.name);
    if (!playerState) eng::traceError("No playerState component found on {}", root.name);
    if (!rb) eng::traceError("No Rigidbody component found on {}", root.name);
    // HitableStates starts without JUMPING, so the flag works by adding it. It is read once here,
    // after the fields are loaded; flipping it later does not change the list. JUMPKICK is not
    // added in either case.
    if (!invulnerableDuringJump) HitableStates.push_back(UNITSTATE::JUMPING);
    if (PlayerName == kRorav) {
        if (eng::Material* m = clawMaterial()) debugTrace("claw material: " + m->name);
        weaponLook(false);
    }
}

// Ground contact comes from the animator's parameter, not from a physics query here. Without an
// animator the flag keeps its last value, at first false, which rules out the guard and makes
// every accepted punch or kick a jump kick.
void PlayerCombat::update() {
    if (UnitAnimator* a = animator.get())
        if (eng::Animator* controller = a->animator.get()) isGrounded = controller->getBool("isGrounded");
    // Defend polling.
    if (!isDead && isGrounded && inList(DefendStates, state()) && inputManager)
        Defend(InputManager::isDefendKeyDown(*world()));
}

// SetVelocity only leaves a request with the motor; it reaches the body here, in step with
// physics.
void PlayerCombat::fixedUpdate() { motor.applyPendingVelocity(); }

void PlayerCombat::lateUpdate() {
    // Root motion: the model's displacement is handed on to the unit root every frame.
    UnitAnimator* a = animator.get();
    if (!a) return;
    eng::Animator* controller = a->animator.get();
    if (!controller || !controller->applyRootMotion) return;
    eng::SceneObject& model = a->object();
    eng::Vec3 p = model.transform().localPosition();
    // Displacements too small to matter are left on the model, which spares both transforms a
    // write on frames without root motion.
    if (glm::length(p) < 0.00001f) return;
    // The offset is cleared before the root moves; left in place, it would be added again on the
    // next frame.
    model.transform().setLocalPosition({0, 0, 0});
    // The negated facing number is positive for Right and negative for Left, as in TurnToDir, so a
    // displacement of 0.02 is added as 0.02 or -0.02 depending on the side.
    transform().setPosition(transform().position() + p * static_cast<float>(-facingNumber(currentDirection)));
}

// ---- input ----

void PlayerCombat::MovementInputEvent(eng::Vec2 inputVector) {
    // Purely vertical input has x at 0 and keeps the old direction. The direction can change in
    // the middle of an attack, which is why doAttack stores its own copy for the hit check.
    if (inputVector.x != 0) currentDirection = static_cast<DIRECTION>(directionSignFromInput(inputVector.x));
}

// The tests run from most to least specific and the first match wins: take an item, swap weapons,
// use the weapon, strike a fallen enemy, then the combos. Moving the weapon test above the swap,
// for example, would make swapping unreachable.
void PlayerCombat::CombatInputEvent(INPUTACTION action) {
    if (!inList(AttackStates, state()) || isDead) return;
    const UNITSTATE s = state();
    const bool grounded = isGrounded;

    if (action == INPUTACTION::PUNCH && itemInRange && grounded && !currentWeapon) {
        interactWithItem();
        return;
    }
    if (action == INPUTACTION::PUNCH && itemInRange && grounded && currentWeapon && currentWeapon->inHand) {
        SwapWeapon();
        return;
    }
    if (action == INPUTACTION::PUNCH && grounded && currentWeapon) {
        useCurrentWeapon();
        return;
    }
    // A running punch chain is not broken off for a fallen enemy. The return stands outside the
    // inner test, so a fighter with no ground punch does nothing here instead of punching over the
    // enemy.
    if (action == INPUTACTION::PUNCH && s != UNITSTATE::PUNCH && grounded && NearbyEnemyDown()) {
        if (!GroundPunchData.animTrigger.empty())
            doAttack(GroundPunchData, UNITSTATE::GROUNDPUNCH, INPUTACTION::PUNCH);
        return;
    }
    // With -1, the next chain opens at step 0 whether startChain adds one or resets. Otherwise a
    // kick after punch step 0 could open at kick step 1.
    if (resetComboChainOnChangeCombo && action != lastAttackInput) attackNum = -1;

    if (action == INPUTACTION::PUNCH) {
        if (s != UNITSTATE::PUNCH && s != UNITSTATE::KICK && grounded) {
            startChain(PunchCombo, UNITSTATE::PUNCH, INPUTACTION::PUNCH);
        } else if (s == UNITSTATE::PUNCH && !continuePunchCombo && grounded &&
                   attackNum < static_cast<int>(PunchCombo.size()) - 1) {
            // A press during a punch is remembered, not played, and at most one step ahead. In a
            // chain of three it is accepted at steps 0 and 1 but not at 2, so the last blow always
            // ends the chain.
            continuePunchCombo = true;
            continueKickCombo = false;
        } else if (!grounded) {
            jumpKick();
        }
        return;
    }
    if (action == INPUTACTION::KICK) {
        // Airborne kicks leave here, so the branches below need no ground test of their own. A
        // kick pressed during a punch matches none of them unless an enemy lies nearby, and is
        // then ignored.
        if (!grounded) {
            jumpKick();
        } else if (s != UNITSTATE::KICK && NearbyEnemyDown()) {
            if (!GroundKickData.animTrigger.empty())
                doAttack(GroundKickData, UNITSTATE::GROUNDKICK, INPUTACTION::KICK);
        } else if (s != UNITSTATE::KICK && s != UNITSTATE::PUNCH) {
            startChain(KickCombo, UNITSTATE::KICK, INPUTACTION::KICK);
        } else if (s == UNITSTATE::KICK && !continueKickCombo &&
                   attackNum < static_cast<int>(KickCombo.size()) - 1) {
            continueKickCombo = true;
            continuePunchCombo = false;
        }
    }
}

// Hands every attack record to the trigger check at load time, under its field name, so a message
// can point at the data. A new DamageObject field needs a line here as well as in reflect.
void PlayerCombat::checkLoaded(eng::LoadContext& c) const {
    AttackTriggers t(object(), c);
    t.check("PunchCombo", PunchCombo);
    t.check("KickCombo", KickCombo);
    t.check("JumpKickData", JumpKickData);
    t.check("GroundPunchData", GroundPunchData);
    t.check("GroundKickData", GroundKickData);
    t.check("weaponData", weaponData);
}

// The strings are what content and messages refer to, separate from the C++ names: renaming a
// member is harmless, renaming its string cuts it off from existing data. CheckForHit and the
// other methods listed at the end can be called by name.
void PlayerCombat::reflect(eng::Reflect<PlayerCombat>& r) {
    r.field("weaponBone", &PlayerCombat::weaponBone)
        .field("character", &PlayerCombat::character)
        .field("PlayerName", &PlayerCombat::PlayerName)
        .field("clawTexture", &PlayerCombat::clawTexture)
        .field("swords", &PlayerCombat::swords)
        .field("hitZRange", &PlayerCombat::hitZRange)
        .field("PunchCombo", &PlayerCombat::PunchCombo)
        .field("KickCombo", &PlayerCombat::KickCombo)
        .field("JumpKickData", &PlayerCombat::JumpKickData)
        .field("GroundPunchData", &PlayerCombat::GroundPunchData)
        .field("GroundKickData", &PlayerCombat::GroundKickData)
        .field("blockAttacksFromBehind", &PlayerCombat::blockAttacksFromBehind)
        .field("comboContinueOnHit", &PlayerCombat::comboContinueOnHit)
        .field("resetComboChainOnChangeCombo", &PlayerCombat::resetComboChainOnChangeCombo)
        .field("invulnerableDuringJump", &PlayerCombat::invulnerableDuringJump)
        .field("canTurnWhileDefending", &PlayerCombat::canTurnWhileDefending)
        .field("hitRecoveryTime", &PlayerCombat::hitRecoveryTime)
        .field("hitThreshold", &PlayerCombat::hitThreshold)
        .field("hitKnockBackForce", &PlayerCombat::hitKnockBackForce)
        .field("GroundAttackDistance", &PlayerCombat::GroundAttackDistance)
        .field("knockdownHitCount", &PlayerCombat::knockdownHitCount)
        .field("KnockdownTimeout", &PlayerCombat::KnockdownTimeout)
        .field("KnockdownUpForce", &PlayerCombat::KnockdownUpForce)
        .field("KnockbackForce", &PlayerCombat::KnockbackForce)
        .field("KnockdownStandUpTime", &PlayerCombat::KnockdownStandUpTime)
        .field("knockdownVoiceSFX", &PlayerCombat::knockdownVoiceSFX, unknownSound)
        .field("hitVoiceSFX", &PlayerCombat::hitVoiceSFX, unknownSound)
        .field("DeathVoiceSFX", &PlayerCombat::DeathVoiceSFX, unknownSound)
        .field("attackVoiceSFX", &PlayerCombat::attackVoiceSFX, unknownSound)
        .field("defenceHitSFX", &PlayerCombat::defenceHitSFX, unknownSound)
        .field("currentDirection", &PlayerCombat::currentDirection)
        .field("weaponData", &PlayerCombat::weaponData)
        .method(ReadyMessage, &PlayerCombat::Ready)
        .method("CheckForHit", &PlayerCombat::CheckForHit)
        .method("resetHitCount", &PlayerCombat::resetHitCount)
        .method("Death", &PlayerCombat::Death)
        .method("ContinueForFree", &PlayerCombat::ContinueForFree)
        .method("pickupItem", &PlayerCombat::pickupItem)
        .method("interactWithItem", &PlayerCombat::interactWithItem)
        .method("useCurrentWeapon", &PlayerCombat::useCurrentWeapon)
        .method("SwapWeapon", &PlayerCombat::SwapWeapon)
        .method(ItemInRangeMessage, &PlayerCombat::ItemInRange)
        .method(ItemOutOfRangeMessage, &PlayerCombat::ItemOutOfRange)
        .method("KnockDown", &PlayerCombat::KnockDown);
}

// Runs during static initialisation, which makes the type known under this name before any level
// is loaded.
static eng::Registration<PlayerCombat> regPlayerCombat("PlayerCombat");

} // namespace Fistline
