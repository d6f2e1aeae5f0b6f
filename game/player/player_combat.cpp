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
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "game/core/ads_link.h"
#include "game/core/fight_state.h"
#include "game/core/game_events.h"
#include "game/core/global_game_data.h"
#include "game/core/health_system.h"
#include "game/core/level_services.h"
#include "game/core/progress.h"
#include "game/core/unit_animator.h"
#include "game/core/unit_attack.h"
#include "game/core/unit_state.h"
#include "game/enemies/enemy_ai.h"
#include "game/enemies/enemy_manager.h"
#include "game/player/pickups.h"
#include "game/player/player_movement.h"
#include "game/ui/ui_fader.h"
#include "game/ui/ui_manager.h"

#include <algorithm>
#include <cmath>

namespace Fistline {

namespace {

void debugTrace(std::string text) { eng::Trace::log(eng::TraceLevel::Debug, std::move(text)); }

const char* actionName(INPUTACTION a) {
    for (auto& [value, name] : eng::EnumNames<INPUTACTION>::values)
        if (value == a) return name;
    return "";
}

} // namespace

// ---- small helpers ----

UNITSTATE PlayerCombat::state() const { return playerState ? playerState->currentState : UNITSTATE::IDLE; }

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

float PlayerCombat::now() const {
    eng::World* w = world();
    return w ? static_cast<float>(w->time().time) : 0.f;
}

void PlayerCombat::playAtFighter(const std::string& sfx) {
    LevelServices::get().PlaySFXAtPosition(sfx, transform().position() + eng::Vec3(0, 1, 0));
}

void PlayerCombat::shake(float intensity) {
    if (eng::World* w = world()) LevelServices::get().ShakeCamera(*w, intensity);
}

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
    combatSubscription =
        InputManager::onCombatInputEvent.subscribe([this](INPUTACTION a) { CombatInputEvent(a); });
    movementSubscription =
        InputManager::onInputEvent.subscribe([this](eng::Vec2 v) { MovementInputEvent(v); });
}

void PlayerCombat::onDisable() {
    combatSubscription.reset();
    movementSubscription.reset();
}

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
    HitLayerMask =
        eng::LayerMask(eng::LayerMask::of(EnemyLayer).bits | eng::LayerMask::of(DestroyableObjectLayer).bits);

    if (!animator) eng::traceError("No player animator found inside {}", root.name);
    if (!playerState) eng::traceError("No playerState component found on {}", root.name);
    if (!rb) eng::traceError("No Rigidbody component found on {}", root.name);
    if (!invulnerableDuringJump) HitableStates.push_back(UNITSTATE::JUMPING);
    if (PlayerName == kRorav) {
        if (eng::Material* m = clawMaterial()) debugTrace("claw material: " + m->name);
        weaponLook(false);
    }
}

void PlayerCombat::update() {
    if (UnitAnimator* a = animator.get())
        if (eng::Animator* controller = a->animator.get()) isGrounded = controller->getBool("isGrounded");
    // Defend polling.
    if (!isDead && isGrounded && inList(DefendStates, state()) && inputManager)
        Defend(InputManager::isDefendKeyDown());
}

void PlayerCombat::fixedUpdate() { motor.applyPendingVelocity(); }

void PlayerCombat::lateUpdate() {
    // Root motion: the model's displacement is handed on to the unit root every frame.
    UnitAnimator* a = animator.get();
    if (!a) return;
    eng::Animator* controller = a->animator.get();
    if (!controller || !controller->applyRootMotion) return;
    eng::SceneObject& model = a->object();
    eng::Vec3 p = model.transform().localPosition();
    if (glm::length(p) < 0.00001f) return;
    model.transform().setLocalPosition({0, 0, 0});
    transform().setPosition(transform().position() + p * static_cast<float>(-facingNumber(currentDirection)));
}

// ---- input ----

void PlayerCombat::MovementInputEvent(eng::Vec2 inputVector) {
    if (inputVector.x != 0) currentDirection = static_cast<DIRECTION>(directionSignFromInput(inputVector.x));
}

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
    if (action == INPUTACTION::PUNCH && s != UNITSTATE::PUNCH && grounded && NearbyEnemyDown()) {
        if (!GroundPunchData.animTrigger.empty())
            doAttack(GroundPunchData, UNITSTATE::GROUNDPUNCH, INPUTACTION::PUNCH);
        return;
    }
    if (resetComboChainOnChangeCombo && action != lastAttackInput) attackNum = -1;

    if (action == INPUTACTION::PUNCH) {
        if (s != UNITSTATE::PUNCH && s != UNITSTATE::KICK && grounded) {
            startChain(PunchCombo, UNITSTATE::PUNCH, INPUTACTION::PUNCH);
        } else if (s == UNITSTATE::PUNCH && !continuePunchCombo && grounded &&
                   attackNum < static_cast<int>(PunchCombo.size()) - 1) {
            continuePunchCombo = true;
            continueKickCombo = false;
        } else if (!grounded) {
            jumpKick();
        }
        return;
    }
    if (action == INPUTACTION::KICK) {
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

void PlayerCombat::jumpKick() {
    if (JumpKickData.animTrigger.empty()) return;
    doAttack(JumpKickData, UNITSTATE::JUMPKICK, INPUTACTION::KICK);
    if (!isDead) startRoutine(JumpKickInProgress(), "JumpKickInProgress");
}

void PlayerCombat::startChain(std::vector<DamageObject>& chain, UNITSTATE st, INPUTACTION input) {
    const bool queued = st == UNITSTATE::PUNCH ? continuePunchCombo : continueKickCombo;
    const DamageObject* last = lastAttack.get();
    // The window is measured with the timings of whatever attack came last.
    if (last && now() < lastAttackTime + last->duration + last->comboResetTime && !queued &&
        attackNum < static_cast<int>(chain.size()) - 1)
        attackNum += 1;
    else
        attackNum = 0;
    if (attackNum < 0 || attackNum >= static_cast<int>(chain.size())) return;
    DamageObject& d = chain[static_cast<size_t>(attackNum)];
    if (d.animTrigger.empty()) return;
    doAttack(d, st, input);
}

void PlayerCombat::continueChain(std::vector<DamageObject>& chain, UNITSTATE st, INPUTACTION input) {
    continuePunchCombo = false;
    continueKickCombo = false;
    attackNum = attackNum < static_cast<int>(chain.size()) - 1 ? attackNum + 1 : 0;
    if (attackNum < 0 || attackNum >= static_cast<int>(chain.size())) return;
    DamageObject& d = chain[static_cast<size_t>(attackNum)];
    if (!d.animTrigger.empty()) doAttack(d, st, input);
}

// ---- attacks ----

void PlayerCombat::doAttack(DamageObject& d, UNITSTATE st, INPUTACTION inputAction) {
    // A late timer or clip event must not make a dead fighter attack.
    if (isDead) return;
    setTrigger(d.animTrigger);
    setState(st);
    BeginAttack(*this, DamageHandle(d, *this), lastAttack, lastAttackTime);
    lastAttackInput = inputAction;
    lastAttackDirection = currentDirection;
    TurnToDir(currentDirection);
    SetVelocity({0, 0, 0});
    if (st != UNITSTATE::JUMPKICK) invoke(&PlayerCombat::Ready, d.duration);
    playAtFighter(attackVoiceSFX);
    GameEvents::raise("attack", {{"name", recordName(d)}, {"action", actionName(inputAction)}});
}

void PlayerCombat::Ready() {
    if (isDead) return;
    if (comboContinueOnHit && !targetHit) {
        lastAttackTime = 0;
        continuePunchCombo = false;
        continueKickCombo = false;
    }
    if (continuePunchCombo)
        continueChain(PunchCombo, UNITSTATE::PUNCH, INPUTACTION::PUNCH);
    else if (continueKickCombo)
        continueChain(KickCombo, UNITSTATE::KICK, INPUTACTION::KICK);
    else
        setState(UNITSTATE::IDLE);
}

void PlayerCombat::CheckForHit() {
    DamageObject* attack = lastAttack.get();
    if (!attack || !world()) return;
    // Once per check, before any blow lands.
    if (attack->knockDown) attack->knockDownHitCount += 1;
    HitCheck hit = CheckAttackBox(*this, lastAttack, lastAttackDirection, hitZRange, HitLayerMask,
                                  [this](IDamagable<DamageObject>& target, DamageObject& record) {
                                      targetHit = true;
                                      target.Hit(record);
                                  });
    if (hit.colliders == 0) targetHit = false;
    if (lastAttackInput == INPUTACTION::WEAPONATTACK && targetHit && currentWeapon &&
        lastAttack.get() == &currentWeapon->damageObject)
        currentWeapon->onHitSomething();
}

void PlayerCombat::resetHitCount() {
    if (DamageObject* d = lastAttack.get()) d->knockDownHitCount = 0;
}

eng::Routine PlayerCombat::JumpKickInProgress() {
    setBool("JumpKickActive", true);
    // Each object once per kick, whether it could take the blow or not.
    std::vector<eng::Ref<eng::SceneObject>> alreadyHit;
    auto firstTime = [&alreadyHit](eng::SceneObject& o) {
        if (std::any_of(alreadyHit.begin(), alreadyHit.end(), [&o](auto& r) { return r.get() == &o; }))
            return false;
        alreadyHit.emplace_back(&o);
        return true;
    };
    auto blowAndShake = [this](IDamagable<DamageObject>& target, DamageObject& record) {
        target.Hit(record);
        shake(0.1f);
    };
    co_await eng::waitSeconds(0.1);
    while (state() == UNITSTATE::JUMPKICK) {
        CheckAttackBox(*this, lastAttack, currentDirection, hitZRange, HitLayerMask, blowAndShake, firstTime);
        co_await eng::nextFrame();
    }
}

bool PlayerCombat::NearbyEnemyDown() {
    eng::SceneObject* nearest = nullptr;
    float best = GroundAttackDistance;
    eng::Vec3 own = transform().position();
    for (auto& e : EnemyManager::activeEnemies) {
        eng::SceneObject* o = e.get();
        if (!o || !isFacingTarget(o)) continue;
        float d = glm::length(o->transform().position() - own);
        if (d < best) {
            best = d;
            nearest = o;
        }
    }
    if (!nearest) return false;
    auto* ai = nearest->getComponent<EnemyAI>();
    return ai && ai->enemyState == UNITSTATE::KNOCKDOWNGROUNDED;
}

bool PlayerCombat::isFacingTarget(const eng::SceneObject* g) const {
    if (!g) return false;
    float gx = g->transform().position().x;
    float x = transform().position().x;
    return (gx > x && currentDirection == DIRECTION::Left) ||
           (gx < x && currentDirection == DIRECTION::Right);
}

void PlayerCombat::TurnToDir(DIRECTION dir) {
    // Right looks along +z, Left along -z.
    motor.faceAtOnce(eng::Vec3(0, 0, static_cast<float>(-facingNumber(dir))));
}

// ---- items ----

void PlayerCombat::ItemOutOfRange(eng::SceneObject* item) {
    if (itemInRange.get() == item) itemInRange.reset();
}

void PlayerCombat::interactWithItem() {
    if (!itemInRange) return;
    setTrigger("Pickup");
    setState(UNITSTATE::PICKUPITEM);
    SetVelocity({0, 0, 0});
    invoke(&PlayerCombat::Ready, 0.3f);
    invoke(&PlayerCombat::pickupItem, 0.2f);
}

void PlayerCombat::pickupItem() {
    if (eng::SceneObject* item = itemInRange.get()) item->sendMessage(OnPickupMessage, &object());
}

void PlayerCombat::useCurrentWeapon() {
    if (!currentWeapon) return;
    std::shared_ptr<Weapon> weapon = currentWeapon;
    DamageObject& d = weapon->damageObject;
    setState(UNITSTATE::USEWEAPON);
    TurnToDir(currentDirection);
    SetVelocity({0, 0, 0});
    lastAttackInput = INPUTACTION::WEAPONATTACK;
    BeginAttack(*this, DamageHandle(std::shared_ptr<DamageObject>(weapon, &d)), lastAttack, lastAttackTime);
    lastAttackDirection = currentDirection;
    if (!d.animTrigger.empty()) setTrigger(d.animTrigger);
    if (!weapon->useSound.empty()) LevelServices::get().PlaySFX(weapon->useSound);
    invoke(&PlayerCombat::Ready, d.duration);
    GameEvents::raise("attack", {{"name", recordName(d)}, {"action", actionName(INPUTACTION::WEAPONATTACK)}});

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
    weaponLook(true);
    currentWeapon = weapon;
    weapon->damageObject.inflictor = &object();
    eng::World* w = world();
    eng::SceneObject* bone = weaponBone.get();
    if (weapon->playerHandPrefab && weapon->playerHandPrefab->root && w && bone) {
        // Under the hand, at the template's own local placement.
        eng::SceneObject* copy = w->instantiate(*weapon->playerHandPrefab, bone);
        weapon->handPrefab = weapon->playerHandPrefab;
        weapon->inHand = copy;
        if (copy) copy->setActive(true);
    } else if (weapon->playerHandPrefab && !bone) {
        debugTrace("no weapon bone on " + object().name + "; " + weapon->weaponName +
                   " held without its model");
    }
    weaponEvent("taken", *weapon);
}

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
                    pickup->weapon.inHand.reset();
                }
    for (HandWeapon* h : bone->getComponentsInChildren<HandWeapon>())
        h->object().setActive(false);
    weaponEvent("dropped", *weapon);
    currentWeapon.reset();
    interactWithItem();
}

eng::Routine PlayerCombat::destroyCurrentWeapon(float delay) {
    // Held from the start: a swap or the next weapon may change currentWeapon meanwhile.
    std::shared_ptr<Weapon> weapon = currentWeapon;
    if (!weapon) co_return;
    eng::Ref<eng::SceneObject> hand = weapon->inHand;
    weaponLook(false);
    co_await eng::waitSeconds(delay);
    if (weapon->degenerateType == DEGENERATETYPE::DEGENERATEONUSE)
        LevelServices::get().PlaySFX(weapon->breakSound);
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
    if (currentWeapon == weapon) currentWeapon.reset();
}

eng::Material* PlayerCombat::clawMaterial() {
    eng::SceneObject* model = character.get();
    auto* r = model ? model->getComponent<eng::MeshRenderer>() : nullptr;
    if (!r || r->materialCount() < 4) return nullptr;
    return r->material(3);
}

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

DamageHandle PlayerCombat::projectileDamage() {
    if (!currentWeapon) return {};
    return DamageHandle(std::shared_ptr<DamageObject>(currentWeapon, &currentWeapon->damageObject));
}

// ---- defence ----

void PlayerCombat::Defend(bool defend) {
    setBool("Defend", defend);
    if (!defend) {
        setState(UNITSTATE::IDLE);
        return;
    }
    if (!canTurnWhileDefending) {
        float yaw = eng::eulerAngles(transform().rotation()).y;
        int deg = static_cast<int>(std::lround(yaw));
        deg = ((deg % 360) + 360) % 360;
        currentDirection = deg >= 180 && deg <= 256 ? DIRECTION::Left : DIRECTION::Right;
    }
    TurnToDir(currentDirection);
    SetVelocity({0, 0, 0});
    setState(UNITSTATE::DEFEND);
}

void PlayerCombat::Defend(DamageObject& d) {
    if (UnitAnimator* a = animator.get()) a->ShowDefendEffect();
    playAtFighter(defenceHitSFX);
    bool facing = isFacingTarget(d.inflictor.get());
    if (UnitAnimator* a = animator.get()) a->AddForce(facing ? -hitKnockBackForce : hitKnockBackForce);
    GameEvents::raise("block", {{"target", object().name}});
}

// ---- blows ----

void PlayerCombat::Hit(DamageObject& d) {
    eng::World* w = world();
    if (!w) return;
    if (now() < LastHitTime + hitThreshold) return;
    if (!inList(HitableStates, state())) return;

    cancelInvoke();
    // A blow ends the combo the fighter had queued: its step must not fire after the reaction.
    continuePunchCombo = false;
    continueKickCombo = false;
    shake(0.1f);

    eng::Ref<eng::SceneObject> attacker = d.inflictor;
    if (state() == UNITSTATE::DEFEND && !d.DefenceOverride &&
        (isFacingTarget(attacker.get()) || blockAttacksFromBehind)) {
        Defend(d);
        return;
    }

    setBool("Defend", false);
    UpdateHitCounter();
    LastHitTime = now();
    if (UnitAnimator* a = animator.get()) a->ShowHitEffect();

    if (auto* health = object().getComponent<HealthSystem>()) {
        health->SubstractHealth(d.damage);
        GameEvents::raise("hit", {{"target", object().name},
                                  {"attacker", attacker ? nlohmann::ordered_json(attacker->name) : nullptr},
                                  {"damage", d.damage},
                                  {"hp", health->CurrentHp}});
        // The death came through the "Death" message.
        if (health->CurrentHp == 0) return;
    } else {
        GameEvents::raise("hit", {{"target", object().name},
                                  {"attacker", attacker ? nlohmann::ordered_json(attacker->name) : nullptr},
                                  {"damage", d.damage},
                                  {"hp", nullptr}});
    }

    // Resting on a crate or a unit counts as standing, not only the floor the ray sees.
    if (hitKnockDownCount < knockdownHitCount && supported() && !d.knockDown) {
        setTrigger(w->random().range(1, 3) == 1 ? "Hit1" : "Hit2");
        SetVelocity({0, 0, 0});
        setState(UNITSTATE::HIT);
        if (UnitAnimator* a = animator.get()) a->AddForce(isFacingTarget(attacker.get()) ? -1.5f : 1.5f);
        playAtFighter(d.hitSFX);
        playAtFighter(hitVoiceSFX);
        invoke(&PlayerCombat::Ready, hitRecoveryTime);
    } else {
        hitKnockDownCount = 0;
        stopRoutine("KnockDownSequence");
        startRoutine(KnockDownSequence(attacker), "KnockDownSequence");
        playAtFighter(d.hitSFX);
        playAtFighter(knockdownVoiceSFX);
    }
}

void PlayerCombat::UpdateHitCounter() {
    if (now() - LastHitTime < static_cast<float>(hitKnockDownResetTime))
        hitKnockDownCount += 1;
    else
        hitKnockDownCount = 1;
    LastHitTime = now();
}

bool PlayerCombat::IsGrounded() {
    eng::World* w = world();
    auto* capsule = object().getComponent<eng::CapsuleCollider>();
    if (!w || !capsule) return false;
    eng::Vec3 origin = transform().position() + capsule->center();
    float length = capsule->bounds().extents.y + 0.1f;
    return eng::PhysicsWorld::of(*w).raycastAny(origin, eng::Vec3(0, -1, 0), length,
                                                eng::LayerMask::of(EnvironmentLayer).bits);
}

bool PlayerCombat::supported() {
    if (IsGrounded()) return true;
    UNITSTATE s = state();
    if (s == UNITSTATE::JUMPING || s == UNITSTATE::JUMPKICK) return false;
    eng::Rigidbody* body = rb.get();
    return body && std::abs(body->velocity().y) < UnitMotor::kStillSpeed;
}

void PlayerCombat::KnockDown(eng::SceneObject* inflictor) {
    if (isDead) return;
    cancelInvoke();
    continuePunchCombo = false;
    continueKickCombo = false;
    hitKnockDownCount = 0;
    stopRoutine("KnockDownSequence");
    startRoutine(KnockDownSequence(inflictor), "KnockDownSequence");
}

eng::Routine PlayerCombat::KnockDownSequence(eng::Ref<eng::SceneObject> inflictor) {
    setState(UNITSTATE::KNOCKDOWN);
    GameEvents::raise("knockdown", {{"name", object().name}});
    if (UnitAnimator* a = animator.get()) a->stopAllRoutines();
    co_await eng::nextPhysicsStep();

    int dir = 1;
    if (eng::SceneObject* by = inflictor.get()) {
        dir = by->transform().position().x > transform().position().x ? 1 : -1;
        currentDirection = static_cast<DIRECTION>(dir);
        TurnToDir(currentDirection);
    }
    if (auto* movement = object().getComponent<PlayerMovement>()) {
        movement->CancelJump();
        movement->SetDirection(currentDirection);
    }
    setTrigger("KnockDown_Up");

    // Launch, away from the attacker and up, while still standing on something.
    const float step = eng::PhysicsWorld::of(*world()).stepDuration();
    const int launchCap = static_cast<int>(UnitMotor::kKnockdownPhaseCap / step);
    for (int n = 0; n < launchCap && supported(); ++n) {
        SetVelocity({-static_cast<float>(dir) * KnockbackForce, KnockdownUpForce, 0});
        co_await eng::nextPhysicsStep();
    }
    // Rise, then fall: each also ends once the body has settled on something the ray ignores.
    UnitMotor::Settle rise;
    while ((rb ? rb->velocity().y : 0.f) >= 0 && motor.stillMoving(rise))
        co_await eng::nextPhysicsStep();
    setTrigger("KnockDown_Down");
    UnitMotor::Settle fall;
    while (!IsGrounded() && motor.stillMoving(fall))
        co_await eng::nextPhysicsStep();

    setTrigger("KnockDown_End");
    shake(0.3f);
    if (UnitAnimator* a = animator.get()) a->ShowDustEffectLand();
    LevelServices::get().PlaySFXAtPosition("Drop", transform().position());
    float t = 0;
    const float speed = 2;
    eng::Vec3 c = rb ? rb->velocity() : eng::Vec3(0, 0, 0);
    while (t < 1) {
        auto& physics = eng::PhysicsWorld::of(*world());
        float vy = rb ? rb->velocity().y : 0.f;
        eng::Vec3 from(c.x, vy + physics.gravity().y * physics.stepDuration(), c.z);
        SetVelocity(eng::lerp(from, eng::Vec3(0, vy, 0), t));
        t += world()->time().deltaTime * speed;
        co_await eng::nextFrame();
    }

    SetVelocity({0, 0, 0});
    co_await eng::waitSeconds(KnockdownTimeout);
    setTrigger("StandUp");
    setState(UNITSTATE::STANDUP);
    co_await eng::waitSeconds(KnockdownStandUpTime);
    setState(UNITSTATE::IDLE);
}

// ---- death, back to the menus, continue ----

void PlayerCombat::Death() {
    if (isDead) return;
    debugTrace("Death");
    isDead = true;
    stopAllRoutines();
    if (UnitAnimator* a = animator.get()) a->stopAllRoutines();
    cancelInvoke();
    continuePunchCombo = false;
    continueKickCombo = false;
    SetVelocity({0, 0, 0});
    playAtFighter(DeathVoiceSFX);
    setBool("Death", true);
    GameEvents::raise("death", {{"name", object().name}});
    EnemyManager::PlayerHasDied();
    startRoutine(ReStartLevel(), "ReStartLevel");
}

eng::Routine PlayerCombat::ReStartLevel() {
    co_await eng::waitSeconds(2);
    eng::World* w = world();
    // A level already won stays won: no game over, no trip back to the menu.
    if (!w || FightState::of(*w).levelComplete()) co_return;
    UIManager* ui = w->findObjectOfType<UIManager>();
    if (!ui) co_return;
    eng::Ref<UIManager> keep = ui;
    if (UIFader* fader = ui->UI_fader.get()) fader->Fade(FADE::FadeOut, 1.3f, 0);
    co_await eng::waitSeconds(1.3);
    ui = keep.get();
    if (!ui || FightState::of(*w).levelComplete()) co_return;
    ui->DisableAllScreens();

    AdsLink* ads = AdsLink::current(*w);
    if (ads && ads->isRewardedVideoAvailable()) {
        ui->ShowMenu("GameOver");
        co_return;
    }
    if (GlobalGameData::Tournament) Progress::setInt(*w, Progress::kNewTorniUnlock, 1);
    if (ads && ads->isInterstitialReady()) ads->showInterstitialAdLumox();
    debugTrace("Restarting Level and back to menu");
    eng::SceneManager::of(*w).loadScene("CharacterSelection");
}

void PlayerCombat::ContinueForFree() {
    debugTrace("Continue for free");
    isDead = false;
    eng::World* w = world();
    if (!w) return;
    eng::Vec3 at = transform().localPosition();
    // Out of every search at once: enemies looking for the player now find the new one.
    object().setActive(false);
    w->destroy(&object());
    if (auto& prefab = GlobalGameData::Player1Prefab; prefab && prefab->root) {
        eng::SceneObject* fresh = w->instantiate(*prefab);
        if (fresh) fresh->transform().setPosition(at);
    } else {
        eng::traceError("No fighter chosen to continue with");
    }
    restartGameplay(*w);
}

void PlayerCombat::restartGameplay(eng::World& world) {
    UIManager* ui = world.findObjectOfType<UIManager>();
    debugTrace(fmt::format("restartGameplay with {}", ui ? ui->object().name : std::string("no UIManager")));
    if (!ui) return;
    if (UIFader* fader = ui->UI_fader.get())
        if (eng::Image* img = fader->img.get()) img->setEnabled(false);
    ui->restartGameplay();
}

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
        .field("knockdownVoiceSFX", &PlayerCombat::knockdownVoiceSFX)
        .field("hitVoiceSFX", &PlayerCombat::hitVoiceSFX)
        .field("DeathVoiceSFX", &PlayerCombat::DeathVoiceSFX)
        .field("attackVoiceSFX", &PlayerCombat::attackVoiceSFX)
        .field("defenceHitSFX", &PlayerCombat::defenceHitSFX)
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

static eng::Registration<PlayerCombat> reg("PlayerCombat");

} // namespace Fistline
