#pragma once
// The enemy unit's body: what an enemy can do and how it reacts, without the decisions. It
// walks toward or away from its target watching for walls and drops, attacks, checks whether
// its attack lands, reacts to blows and announces its death. EnemyAI derives from it and decides.
#include "engine/content/codec.h"
#include "engine/content/text_asset.h"
#include "engine/math/types.h"
#include "engine/physics/layer_mask.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/handle.h"
#include "engine/scene/routine.h"
#include "game/core/combat_unit.h"
#include "game/core/damage_handle.h"
#include "game/core/damage_object.h"
#include "game/core/unit_motor.h"
#include "game/core/unit_types.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {
class Rigidbody;
class CapsuleCollider;
} // namespace eng

namespace Fistline {

class UnitAnimator;

enum class EnemyAttackType : int32_t {
    None = 0,
    Knife = 1,
    Pistol = 2,
    Grenade = 3,
    Molotov = 4,
    MachineGun = 5,
    LaserGun = 6,
    Spear = 7,
    Shuriken = 8,
};

// Distance class of the target.
enum class RANGE : int32_t {
    ATTACKRANGE = 0,
    CLOSERANGE = 1,
    MIDRANGE = 2,
    FARRANGE = 3,
};

// What the enemy is told to do.
enum class ENEMYTACTIC : int32_t {
    ENGAGE = 0,
    KEEPCLOSEDISTANCE = 1,
    KEEPMEDIUMDISTANCE = 2,
    KEEPFARDISTANCE = 3,
    STANDSTILL = 4,
};

const char* rangeName(RANGE r);
const char* enemyTacticName(ENEMYTACTIC t);

// (Unit: the enemy's unit root)
using UnitEventHandler = std::function<void(eng::SceneObject* Unit)>;

class EnemyActions : public eng::Component, public CombatUnit {
public:
    eng::Ref<eng::SceneObject> target;
    eng::Ref<UnitAnimator> animator;
    eng::Ref<eng::SceneObject> GFX;
    eng::Ref<eng::Rigidbody> rb;
    eng::Ref<eng::CapsuleCollider> capsule;
    EnemyAttackType enemyAttackType = EnemyAttackType::None;
    std::vector<DamageObject> AttackList;
    DamageObject rangeAttack;
    float rangeAttackInterval = 0;
    bool PickRandomAttack = false;
    float hitZRange = 2;
    float defendChance = 0; // percent
    float hitRecoveryTime = 0.4f;
    float standUpTime = 1.1f;
    bool canDefendDuringAttack = false;
    bool AttackPlayerAirborne = false;
    DamageHandle lastAttack; // an entry of AttackList
    int AttackCounter = 0;
    bool canHitEnemies = false;
    bool canHitDestroyableObjects = false;
    float lastAttackTime = 0;
    bool knifeThrown = false;
    float startAttackRange = 1.2f;
    bool pickARandomName = false;
    std::shared_ptr<eng::TextAsset> enemyNamesList;
    std::string enemyName;
    float attackRangeDistance = 1.4f;
    float closeRangeDistance = 2;
    float midRangeDistance = 3;
    float farRangeDistance = 4.5f;
    float RangeMarging = 1;
    float walkSpeed = 1.95f;
    float walkBackwardSpeed = 1.2f;
    float sightDistance = 10;
    float attackInterval = 1.2f;
    float rotationSpeed = 15; // radians/s
    float lookaheadDistance = 0;
    bool ignoreCliffs = false;
    float KnockdownTimeout = 0;
    float KnockdownUpForce = 5;
    float KnockbackForce = 4;
    eng::LayerMask HitLayerMask;
    eng::LayerMask CollisionLayer;
    bool randomizeValues = true;
    float zSpreadMultiplier = 2;
    RANGE range = RANGE::ATTACKRANGE;
    ENEMYTACTIC enemyTactic = ENEMYTACTIC::ENGAGE;
    UNITSTATE enemyState = UNITSTATE::IDLE;
    DIRECTION currentDirection = DIRECTION::Right;
    bool targetSpotted = false;
    bool cliffSpotted = false;
    bool wallspotted = false;
    bool isGrounded = false;
    bool isDead = false;
    eng::Vec3 moveDirection{0, 0, 0};
    float distance = 0;
    // fixedVelocity and updateVelocity, the velocity waiting for the next physics step, are the
    // motor's: pendingVelocity() and hasPendingVelocity().
    float attackIntervalNormal = 0;
    std::vector<UNITSTATE> NoMovementStates{UNITSTATE::DEATH,
                                            UNITSTATE::ATTACK,
                                            UNITSTATE::DEFEND,
                                            UNITSTATE::GROUNDHIT,
                                            UNITSTATE::HIT,
                                            UNITSTATE::IDLE,
                                            UNITSTATE::KNOCKDOWNGROUNDED,
                                            UNITSTATE::STANDUP};
    std::vector<UNITSTATE> HitableStates{UNITSTATE::ATTACK,  UNITSTATE::DEFEND, UNITSTATE::HIT,
                                         UNITSTATE::IDLE,    UNITSTATE::KICK,   UNITSTATE::PUNCH,
                                         UNITSTATE::STANDUP, UNITSTATE::WALK,   UNITSTATE::KNOCKDOWNGROUNDED};
    float ZSpread = 0;
    eng::Vec3 distanceToTarget{0, 0, 0};
    std::vector<UNITSTATE> defendableStates{UNITSTATE::IDLE, UNITSTATE::WALK, UNITSTATE::DEFEND};
    // Raised with the enemy's unit root when it dies; shared by all enemies of the world.
    static eng::Event<eng::SceneObject*>& OnUnitDestroy(eng::World& world);

    // Being struck, and the reactions it starts.
    void Hit(DamageObject& d) override;
    void Defend();
    eng::Routine KnockDownSequence(eng::Ref<eng::SceneObject> inflictor);
    eng::Routine GroundHit();

    // Animation events: the end of an action and the frame an attack lands.
    void Ready() override;
    void CheckForHit() override;

    // What game/core sees of the enemy.
    bool IsDefending() const override { return enemyState == UNITSTATE::DEFEND; }
    void KnockDown(eng::SceneObject* inflictor) override;
    // The AI handles the death.
    void Death() override {}
    Team team() const override { return Team::Enemy; }
    int layer() const override { return object().layer(); }
    bool lyingDown() const override { return enemyState == UNITSTATE::KNOCKDOWNGROUNDED; }
    DIRECTION launchDirection() const override { return currentDirection; }
    eng::SceneObject* launchBone() const override { return nullptr; }
    DamageHandle projectileDamage() override { return DamageHandle(rangeAttack, *this); }
    DamageHandle throwDamage() override { return DamageHandle(rangeAttack, *this); }

    void ATTACK();
    void WalkTo(float proximityRange, float movementMargin);
    void Move(eng::Vec3 vector, float speed);
    void SetVelocity(eng::Vec3 velocity);
    void LookAtTarget(eng::SceneObject* _target);
    void TurnToDir(DIRECTION dir);
    bool IsGrounded();
    bool WallSpotted();
    bool PitfallSpotted();
    void ShowHitEffectAtPosition(eng::Vec3 pos);
    void SetRandomValues();
    std::string GetRandomName();
    void DestroyUnit();
    void OnStart();
    // The queued velocity goes to the body; run every physics step.
    void applyQueuedVelocity() { motor.applyPendingVelocity(); }
    bool hasPendingVelocity() const { return motor.hasPendingVelocity(); }
    eng::Vec3 pendingVelocity() const { return motor.pendingVelocity(); }
    // Binds the motor to the root, body and capsule; start-up does it, tests may too.
    void bindMotor();
    // How far off the target's depth this enemy's attack still reaches: half of hitZRange, or,
    // for a shot that flies straight along x, the lane the shot sweeps through a body.
    float depthReach() const;
    static constexpr float kShotLane = 0.4f;

    static void reflect(eng::Reflect<EnemyActions>& r);
    void checkLoaded(eng::LoadContext& c) const override;

protected:
    UnitMotor motor;
    bool inList(const std::vector<UNITSTATE>& list, UNITSTATE s) const;
    float capsuleRadius() const;
    double now() const;
    void setTrigger(const std::string& name);
    void setFloat(const std::string& name, float value);
    void copyDirectionToAnimator();
    void setTactic(ENEMYTACTIC tactic);

private:
    bool terrainAllows();
    bool resting() const;
    // Moves along `dir` at `speed` when the terrain allows it, else along its x part alone, else
    // its z part alone (sliding along a wall or a boundary); false when none is allowed. With
    // goRound, a wall across the way is gone round in depth on one side or the other.
    bool stepAllowed(eng::Vec3 dir, float speed, bool goRound);
    // The depth direction (-1, +1) of the way round under way; 0 for none.
    float detourSide = 0;
    bool detourTurned = false; // it has turned back once on this way round
};

} // namespace Fistline

namespace eng {

template <> struct EnumNames<Fistline::EnemyAttackType> {
    using E = Fistline::EnemyAttackType;
    static constexpr std::pair<E, const char*> values[] = {
        {E::None, "None"},         {E::Knife, "Knife"},     {E::Pistol, "Pistol"},
        {E::Grenade, "Grenade"},   {E::Molotov, "Molotov"}, {E::MachineGun, "MachineGun"},
        {E::LaserGun, "LaserGun"}, {E::Spear, "Spear"},     {E::Shuriken, "Shuriken"},
    };
};

template <> struct EnumNames<Fistline::RANGE> {
    using R = Fistline::RANGE;
    static constexpr std::pair<R, const char*> values[] = {
        {R::ATTACKRANGE, "ATTACKRANGE"},
        {R::CLOSERANGE, "CLOSERANGE"},
        {R::MIDRANGE, "MIDRANGE"},
        {R::FARRANGE, "FARRANGE"},
    };
};

template <> struct EnumNames<Fistline::ENEMYTACTIC> {
    using T = Fistline::ENEMYTACTIC;
    static constexpr std::pair<T, const char*> values[] = {
        {T::ENGAGE, "ENGAGE"},
        {T::KEEPCLOSEDISTANCE, "KEEPCLOSEDISTANCE"},
        {T::KEEPMEDIUMDISTANCE, "KEEPMEDIUMDISTANCE"},
        {T::KEEPFARDISTANCE, "KEEPFARDISTANCE"},
        {T::STANDSTILL, "STANDSTILL"},
    };
};

} // namespace eng
