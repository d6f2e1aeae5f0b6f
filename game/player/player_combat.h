#pragma once
// The player fighter's combat controller: button presses become attacks and combo chains, the
// jump kick and the attacks on enemies lying on the ground, and the hit check that hands the
// attack record to whatever the attack box touches; on the other side, blocking, blows taken,
// the knockdown, death, the way back to the menus and the continue. It fights through the unit
// core's combat face (CombatUnit), as the enemies do.
#include "engine/math/types.h"
#include "engine/physics/layer_mask.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/handle.h"
#include "engine/scene/routine.h"
#include "game/core/combat_unit.h"
#include "game/core/continuable.h"
#include "game/core/damage_handle.h"
#include "game/core/damage_object.h"
#include "game/core/unit_motor.h"
#include "game/core/unit_types.h"
#include "game/input/input_manager.h"
#include "game/player/weapon.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {
class Material;
class Rigidbody;
class Texture;
class World;
} // namespace eng

namespace Fistline {

class UnitAnimator;
class UnitState;

class PlayerCombat : public eng::Component, public CombatUnit, public Continuable {
public:
    eng::Ref<eng::SceneObject> weaponBone;
    eng::Ref<eng::SceneObject> character;
    std::string PlayerName;
    std::vector<std::shared_ptr<eng::Texture>> clawTexture;
    std::vector<eng::Ref<eng::SceneObject>> swords;
    float hitZRange = 2;
    std::vector<DamageObject> PunchCombo;
    std::vector<DamageObject> KickCombo;
    DamageObject JumpKickData;
    DamageObject GroundPunchData;
    DamageObject GroundKickData;
    bool blockAttacksFromBehind = false;
    bool comboContinueOnHit = true;
    bool resetComboChainOnChangeCombo = false;
    bool invulnerableDuringJump = false;
    bool canTurnWhileDefending = false;
    float hitRecoveryTime = 0.4f;
    float hitThreshold = 0.2f;
    float hitKnockBackForce = 1.5f;
    float GroundAttackDistance = 1.5f;
    int knockdownHitCount = 3;
    float KnockdownTimeout = 0;
    float KnockdownUpForce = 5;
    float KnockbackForce = 4;
    float KnockdownStandUpTime = 0.8f;
    std::string knockdownVoiceSFX;
    std::string hitVoiceSFX;
    std::string DeathVoiceSFX;
    std::string attackVoiceSFX; // the fighter's shout as an attack starts (its sound throttles it)
    std::string defenceHitSFX;
    DIRECTION currentDirection = DIRECTION::Right;
    eng::Ref<eng::SceneObject> itemInRange;
    DamageObject weaponData;

    // ---- life cycle ----
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void lateUpdate() override;

    // ---- attacks ----
    void MovementInputEvent(eng::Vec2 inputVector);
    void CombatInputEvent(INPUTACTION action);
    void doAttack(DamageObject& d, UNITSTATE state, INPUTACTION inputAction);
    void Ready() override;
    void CheckForHit() override;
    void resetHitCount() override;
    bool NearbyEnemyDown();
    bool isFacingTarget(const eng::SceneObject* g) const;
    void TurnToDir(DIRECTION dir);
    void SetVelocity(eng::Vec3 velocity) { motor.SetVelocity(velocity); }
    eng::Routine JumpKickInProgress();

    // ---- items and weapons ----
    void ItemInRange(eng::SceneObject* item) { itemInRange = item; }
    void ItemOutOfRange(eng::SceneObject* item);
    void interactWithItem();
    void pickupItem();
    void useCurrentWeapon();
    void equipWeapon(std::shared_ptr<Weapon> weapon);
    void SwapWeapon();
    eng::Routine destroyCurrentWeapon(float delay);
    const std::shared_ptr<Weapon>& GetCurrentWeapon() const { return currentWeapon; }

    // ---- defence, damage, death ----
    void Defend(bool defend);
    void Defend(DamageObject& d);
    void Hit(DamageObject& d) override;
    void UpdateHitCounter();
    bool IsGrounded();
    eng::Routine KnockDownSequence(eng::Ref<eng::SceneObject> inflictor);
    void Death() override;
    eng::Routine ReStartLevel();
    void ContinueForFree() override;
    const std::string& continueName() const override { return PlayerName; }
    bool continueDead() const override { return isDead; }
    // Restores the in-fight screens and the enemies after a continue.
    static void restartGameplay(eng::World& world);
    // Where a continued fighter comes back: `at`, moved toward the middle of the main camera's
    // view until the whole body is on screen.
    static eng::Vec3 comeBackInView(eng::World& world, eng::Vec3 at);

    // ---- what game/core sees ----
    bool IsDefending() const override { return state() == UNITSTATE::DEFEND; }
    void KnockDown(eng::SceneObject* inflictor) override;
    Team team() const override { return Team::Player; }
    int layer() const override { return object().layer(); }
    DIRECTION launchDirection() const override { return currentDirection; }
    eng::SceneObject* launchBone() const override { return weaponBone.get(); }
    // The held weapon's record; none without a weapon.
    DamageHandle projectileDamage() override;
    DamageHandle throwDamage() override { return DamageHandle(weaponData, *this); }

    // ---- read by tests and diagnostics ----
    int comboStep() const { return attackNum; }
    bool punchQueued() const { return continuePunchCombo; }
    bool kickQueued() const { return continueKickCombo; }
    bool dead() const { return isDead; }
    int seriesCount() const { return hitKnockDownCount; }
    bool lastCheckHit() const { return targetHit; }
    const DamageObject* lastAttackRecord() const { return lastAttack.get(); }
    INPUTACTION lastInput() const { return lastAttackInput; }
    bool hasPendingVelocity() const { return motor.hasPendingVelocity(); }
    eng::Vec3 pendingVelocity() const { return motor.pendingVelocity(); }
    const std::vector<UNITSTATE>& hitableStates() const { return HitableStates; }
    UNITSTATE state() const;

    static void reflect(eng::Reflect<PlayerCombat>& r);
    void checkLoaded(eng::LoadContext& c) const override;

protected:
    std::shared_ptr<Weapon> currentWeapon;

    static constexpr const char* kRorav = "Rorav";
    static constexpr const char* kDeadHero = "DeadHero";

private:
    void setState(UNITSTATE s);
    // The bare-hand or armed look of the fighters that have one.
    void weaponLook(bool armed);
    eng::Material* clawMaterial();
    void weaponEvent(const char* what, const Weapon& w);
    void setTrigger(const std::string& name);
    void setBool(const std::string& name, bool value);
    bool inList(const std::vector<UNITSTATE>& list, UNITSTATE s) const;
    float now() const;
    void startChain(std::vector<DamageObject>& chain, UNITSTATE state, INPUTACTION input);
    void continueChain(std::vector<DamageObject>& chain, UNITSTATE state, INPUTACTION input);
    void jumpKick();
    std::string recordName(const DamageObject& d) const;
    void playAtFighter(const std::string& sfx);
    void shake(float intensity);
    // Standing on something: the floor the ground test sees, or anything else the body rests on.
    bool supported();

    eng::Ref<UnitAnimator> animator;
    eng::Ref<UnitState> playerState;
    eng::Ref<eng::Rigidbody> rb;
    int attackNum = -1;
    DamageHandle lastAttack;
    bool continuePunchCombo = false;
    bool continueKickCombo = false;
    float lastAttackTime = 0;
    bool targetHit = false;
    int hitKnockDownCount = 0;
    int hitKnockDownResetTime = 2;
    float LastHitTime = 0;
    bool isDead = false;
    int EnemyLayer = -1;
    int DestroyableObjectLayer = -1;
    int EnvironmentLayer = -1;
    eng::LayerMask HitLayerMask;
    bool isGrounded = false;
    // fixedVelocity and updateVelocity, this component's pending velocity, are the motor's.
    UnitMotor motor;
    eng::Ref<InputManager> inputManager;
    INPUTACTION lastAttackInput = INPUTACTION::NONE;
    DIRECTION lastAttackDirection = static_cast<DIRECTION>(0);
    std::vector<UNITSTATE> AttackStates{UNITSTATE::IDLE,  UNITSTATE::WALK, UNITSTATE::JUMPING,
                                        UNITSTATE::PUNCH, UNITSTATE::KICK, UNITSTATE::DEFEND};
    std::vector<UNITSTATE> HitableStates{
        UNITSTATE::DEFEND, UNITSTATE::HIT,   UNITSTATE::IDLE, UNITSTATE::LAND,       UNITSTATE::PUNCH,
        UNITSTATE::KICK,   UNITSTATE::THROW, UNITSTATE::WALK, UNITSTATE::GROUNDKICK, UNITSTATE::GROUNDPUNCH};
    std::vector<UNITSTATE> DefendStates{UNITSTATE::IDLE, UNITSTATE::DEFEND, UNITSTATE::WALK};
    eng::Subscription combatSubscription;
    eng::Subscription movementSubscription;
};

} // namespace Fistline
