/*
 * Carries out what an enemy unit is told to do, with enemyState deciding whether it may move.
 * OnStart binds the motor, finds a target and builds the hit mask, so it has to run before the
 * rest. Walking goes from WalkTo through stepAllowed, which tries directions against the wall and
 * drop probes, to Move, which hands a velocity to the motor. ATTACK sets the animation trigger and
 * records lastAttack, which CheckForHit later tests against the units in reach, and a delayed
 * Ready returns the unit to IDLE. The probes read the shared field moveDirection, so it must be
 * set before they are asked.
 */
#include "game/enemies/enemy_actions.h"

#include "engine/content/layers.h"
#include "engine/content/reflect.h"
#include "engine/content/resources.h"
#include "engine/math/placement.h"
#include "engine/physics/physics.h"
#include "engine/scene/template.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/core/game_events.h"
#include "game/core/jump_state.h"
#include "game/core/unit_animator.h"
#include "game/core/unit_attack.h"
#include "game/enemies/enemy_manager.h"

#include <algorithm>
#include <cmath>

namespace Fistline {

// The event is held by the world's EnemyManager, so a listener hears the enemies of that world
// alone. DestroyUnit raises it.
eng::Event<eng::SceneObject*>& EnemyActions::OnUnitDestroy(eng::World& world) {
    return EnemyManager::of(world).unitDestroyed;
}

namespace {

using eng::debugTrace;

// A zero vector stays zero instead of turning into NaN.
eng::Vec3 normalised(eng::Vec3 v) {
    float len = glm::length(v);
    return len > 0 ? v / len : eng::Vec3(0, 0, 0);
}

template <class E> const char* enumName(E v) {
    for (auto& [value, name] : eng::EnumNames<E>::values)
        if (value == v) return name;
    // A value outside the table gives an empty string, not a null pointer, so callers can put the
    // result straight into an event or a log.
    return "";
}

} // namespace

const char* rangeName(RANGE r) { return enumName(r); }
const char* enemyTacticName(ENEMYTACTIC t) { return enumName(t); }

bool EnemyActions::inList(const std::vector<UNITSTATE>& list, UNITSTATE s) const {
    return std::find(list.begin(), list.end(), s) != list.end();
}

double EnemyActions::now() const {
    eng::World* w = world();
    return w ? w->time().time : 0.0;
}

float EnemyActions::capsuleRadius() const {
    eng::CapsuleCollider* c = capsule.get();
    return c ? c->radius() : 0.f;
}

// Takes rb and capsule as they are now; if either handle is changed later, this has to run again
// for the motor to follow.
void EnemyActions::bindMotor() { motor.bind(object(), rb.get(), capsule.get()); }

void EnemyActions::setTrigger(const std::string& name) {
    if (UnitAnimator* a = animator.get()) a->SetAnimatorTrigger(name);
}

void EnemyActions::setFloat(const std::string& name, float value) {
    if (UnitAnimator* a = animator.get()) a->SetAnimatorFloat(name, value);
}

// The animator keeps its own copy of the direction, so a change to currentDirection has to be
// followed by this call.
void EnemyActions::copyDirectionToAnimator() {
    if (UnitAnimator* a = animator.get()) a->currentDirection = currentDirection;
}

void EnemyActions::setTactic(ENEMYTACTIC tactic) {
    // Compared before the assignment, so giving the same tactic again raises no event.
    bool changed = tactic != enemyTactic;
    enemyTactic = tactic;
    if (changed)
        GameEvents::raise(world(), "tactic", {{"name", object().name}, {"tactic", enemyTacticName(tactic)}});
}

void EnemyActions::Ready() {
    // IDLE is one of the NoMovementStates, so setting it first makes the Move below hold the unit
    // still.
    enemyState = UNITSTATE::IDLE;
    setTrigger("Idle");
    setFloat("MovementSpeed", 0);
    Move({0, 0, 0}, 0);
}

// ---- start-up ----

void EnemyActions::SetRandomValues() {
    eng::World* w = world();
    if (!w) return;
    eng::Random& r = w->random();
    // The order of the draws is part of what a seed reproduces.
    walkSpeed *= r.range(0.8f, 1.2f);
    walkBackwardSpeed *= r.range(0.8f, 1.2f);
    // OnStart copies attackInterval into attackIntervalNormal, and ATTACK restores it from there
    // after melee blows, so this scaling lasts only if it happens before OnStart.
    attackInterval *= r.range(0.7f, 1.5f);
    KnockdownTimeout *= r.range(0.7f, 1.5f);
    KnockdownUpForce *= r.range(0.8f, 1.2f);
    KnockbackForce *= r.range(0.7f, 1.5f);
}

std::string EnemyActions::GetRandomName() {
    if (!enemyNamesList) {
        debugTrace("no list of names was found, please create 'EnemyNames.txt' that contains a list of enemy "
                   "names and put it in the 'Resources' folder.");
        return "";
    }
    // Every line feed and carriage return separates, so "\r\n" leaves an empty line between.
    std::vector<std::string> lines;
    std::string current;
    for (char ch : enemyNamesList->text) {
        if (ch == '\n' || ch == '\r') {
            lines.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before the next line
            // is gathered.
            current.clear();
        } else {
            current += ch;
        }
    }
    // The text after the last separator is a line too; a file that ends in a line feed therefore
    // adds one empty entry.
    lines.push_back(std::move(current));
    eng::World* w = world();
    if (!w || lines.empty()) return "";
    std::string name;
    // Empty lines are drawn again, up to 100 times, so a list of nothing but blank lines ends with
    // an empty name instead of looping for ever. The number of draws, and so the random sequence
    // that follows, depends on the file's contents.
    for (int draw = 0; draw < 100; ++draw) {
        name = lines[static_cast<size_t>(w->random().range(0, static_cast<int>(lines.size())))];
        if (!name.empty()) break;
    }
    return name;
}

void EnemyActions::OnStart() {
    bindMotor();
    if (pickARandomName) enemyName = GetRandomName();
    eng::World* w = world();
    // A target that is already set is kept; the search by tag only fills an empty handle.
    if (!target && w) target = w->findWithTag("Player");
    if (w) EnemyManager::of(*w).getActiveEnemies();
    // The test for an existing entry keeps ATTACK from being listed twice, if it was there already
    // or OnStart runs again.
    if (canDefendDuringAttack && !inList(defendableStates, UNITSTATE::ATTACK))
        defendableStates.push_back(UNITSTATE::ATTACK);
    if (w) {
        eng::Layers& layers = eng::Layers::of(*w);
        // Assigned, not added to, so any earlier mask is replaced. The two flags below are read
        // only here and must be set before start-up to count.
        HitLayerMask = eng::LayerMask::named(layers, {"Player"});
        if (canHitEnemies) HitLayerMask = HitLayerMask | eng::LayerMask::named(layers, {"Enemy"});
        if (canHitDestroyableObjects)
            HitLayerMask = HitLayerMask | eng::LayerMask::named(layers, {"DestroyableObject"});
    }
    // ATTACK overwrites attackInterval with rangeAttackInterval for ranged attacks, so the melee
    // value is kept aside here.
    attackIntervalNormal = attackInterval;
}

// ---- walking ----

void EnemyActions::Move(eng::Vec3 vector, float speed) {
    // Held still, vertically too, in every state that does not walk; one that ends in the air
    // (after a leaping attack, say) falls on instead of hovering down a little every step, and
    // one that has come down on a unit's head slides off it.
    if (!IsGrounded()) {
        eng::LayerMask units = eng::LayerMask::named(eng::Layers::of(*world()), {"Player", "Enemy"});
        if (auto slide = motor.slideOffUnit(units, CollisionLayer)) {
            // The slide comes before the state test, so it overrides both a standing state and a
            // requested walk.
            motor.SetVelocity(*slide);
            return;
        }
    }
    // The state wins over the arguments: a caller that wants to walk must leave NoMovementStates
    // first, as WalkTo does by setting WALK. The y part of the vector is ignored.
    if (inList(NoMovementStates, enemyState))
        motor.SetVelocity(IsGrounded() ? eng::Vec3(0, 0, 0) : motor.walkVelocity(0, 0));
    else
        motor.SetVelocity(motor.walkVelocity(vector.x * speed, vector.z * speed));
}

void EnemyActions::SetVelocity(eng::Vec3 velocity) { motor.SetVelocity(velocity); }

void EnemyActions::LookAtTarget(eng::SceneObject* _target) {
    if (!_target) return;
    float own = transform().position().x;
    // A target at a smaller x gives Right; an equal or greater x gives Left. With no target the
    // last direction stands.
    currentDirection = _target->transform().position().x < own ? DIRECTION::Right : DIRECTION::Left;
    copyDirectionToAnimator();
    // Turns gradually at rotationSpeed, so the body may lag behind currentDirection; TurnToDir
    // closes that gap at once.
    motor.turnToward(eng::Vec3(0, 0, static_cast<float>(facingNumber(currentDirection))), rotationSpeed);
}

void EnemyActions::TurnToDir(DIRECTION dir) {
    motor.faceAtOnce(eng::Vec3(0, 0, static_cast<float>(facingNumber(dir))));
}

// Judges the step in moveDirection, which the caller must have set. Off the ground the drop test
// is left out, but a unit still rising or falling is refused, since resting() wants almost no
// vertical speed.
bool EnemyActions::terrainAllows() {
    // Standing on a crate or a bin, which the ground test does not count, it may still walk, and
    // off it: the drop there is only down to the street. Without this it would stand up there in
    // WALK for ever.
    if (!IsGrounded()) return resting() && !WallSpotted();
    return !WallSpotted() && !PitfallSpotted();
}

bool EnemyActions::resting() const {
    eng::Rigidbody* body = rb.get();
    return body && std::abs(body->velocity().y) < UnitMotor::kStillSpeed;
}

// Keeps the unit within a band, using the field distance, which is not worked out here and must be
// up to date. With a range of 3 and a margin of 1 it approaches from 3 upward, backs off at 2 or
// less and stands in between. The state becomes WALK even when it stands.
void EnemyActions::WalkTo(float proximityRange, float movementMargin) {
    eng::SceneObject* t = target.get();
    LookAtTarget(t);
    enemyState = UNITSTATE::WALK;
    if (!t) return;
    // An engaging enemy aims at a depth its attack still reaches from: a spread any wider leaves it
    // standing beside the fighter for ever, out of attack range.
    float spread = enemyTactic == ENEMYTACTIC::ENGAGE
                       ? std::clamp(ZSpread, 0.f, std::min(attackRangeDistance, depthReach() - 0.1f))
                       : ZSpread;
    // Adding the spread to the unit's own position makes d.z zero when it stands that far short of
    // the target in z, so units with different spreads stop at different depths.
    eng::Vec3 d = t->transform().position() - (transform().position() + eng::Vec3(0, 0, spread));
    eng::Rigidbody* body = rb.get();
    // The animator gets the squared speed of the body, not of the velocity just queued: 1.95 shows
    // as about 3.8. Backing off passes it negated, 1.2 as -1.44, so the sign tells the direction.
    auto speedSquared = [&] { return body ? glm::dot(body->velocity(), body->velocity()) : 0.f; };
    if (distance >= proximityRange) {
        if (stepAllowed({d.x, 0, d.z}, walkSpeed, true)) {
            setFloat("MovementSpeed", speedSquared());
            return;
        }
    } else if (distance <= proximityRange - movementMargin) {
        // Backing off along x alone never lines an engaging enemy up in depth: it would keep its
        // distance beside the fighter, and against a wall stand there for ever.
        const bool lineUp = enemyTactic == ENEMYTACTIC::ENGAGE && std::abs(d.z) >= depthReach();
        if (stepAllowed({-d.x, 0, lineUp ? d.z : 0.f}, walkBackwardSpeed, false)) {
            setFloat("MovementSpeed", -speedSquared());
            return;
        }
    }
    // Reached inside the band or when no step was allowed; without it the velocity of an earlier
    // step could carry on.
    Move({0, 0, 0}, 0);
    setFloat("MovementSpeed", 0);
}

bool EnemyActions::stepAllowed(eng::Vec3 dir, float speed, bool goRound) {
    auto tryStep = [&](eng::Vec3 v) {
        // A direction of almost no length is refused, or a step that moves nowhere would count as
        // success and end the search for another way.
        if (std::abs(v.x) < 1e-3f && std::abs(v.z) < 1e-3f) return false;
        moveDirection = v;
        if (!terrainAllows()) return false;
        // Normalised again for each try, so sliding along x or z alone keeps the full speed.
        Move(normalised(moveDirection), speed);
        return true;
    };
    if (tryStep(dir)) {
        // The way is clear: a way round, if one was under way, is over.
        if (goRound) {
            detourSide = 0;
            detourTurned = false;
        }
        return true;
    }
    // tryStep leaves moveDirection alone when it refuses a tiny vector, so it is set again to make
    // the wall probe below look along the wanted way.
    moveDirection = dir;
    // Tells a wall from a drop: a drop, or a unit off the ground, gets the plain sideways tries
    // and no detour.
    const bool wallAcross = goRound && IsGrounded() && WallSpotted();
    if (tryStep({dir.x, 0, 0})) return true;
    if (!wallAcross) {
        if (tryStep({0, 0, dir.z})) return true;
        moveDirection = dir;
        return false;
    }
    // Scenery across the way (a car, a dumpster): step along it in depth until the way ahead
    // clears, toward the target's depth first. The side taken is kept, or stepping toward the
    // target's depth would undo it and leave the unit dithering in front of the obstacle.
    // Shut on the side taken, it turns back once; shut there too (a wall across the whole
    // street), it stands rather than pace from edge to edge.
    const bool underWay = detourSide != 0;
    // A new detour takes the sign of dir.z, so -2 gives -1, while 0 and above give +1.
    float first = underWay ? detourSide : dir.z < 0 ? -1.f : 1.f;
    if (tryStep({0, 0, first})) {
        detourSide = first;
        return true;
    }
    // Trace: +1 is shut at the outset, so -1 is taken and detourTurned stays false. When -1 later
    // shuts, the unit turns to +1 and detourTurned becomes true. If +1 shuts as well, this try is
    // skipped and the unit stands.
    if (!(underWay && detourTurned) && tryStep({0, 0, -first})) {
        detourTurned = underWay;
        detourSide = -first;
        return true;
    }
    moveDirection = dir;
    return false;
}

float EnemyActions::depthReach() const {
    switch (enemyAttackType) {
    case EnemyAttackType::MachineGun:
    case EnemyAttackType::LaserGun:
    case EnemyAttackType::Spear:
    case EnemyAttackType::Shuriken:
    case EnemyAttackType::Pistol:
        // The narrower limit wins: a hitZRange of 2 gives 0.4, one of 0.6 gives 0.3.
        return std::min(kShotLane, hitZRange * 0.5f);
    case EnemyAttackType::Knife:
        // A knife counts as a shot until it is thrown, then as melee, so with hitZRange 2 the
        // reach grows from 0.4 to 1 and WalkTo allows a wider spread.
        return knifeThrown ? hitZRange * 0.5f : std::min(kShotLane, hitZRange * 0.5f);
    default:
        return hitZRange * 0.5f;
    }
}

bool EnemyActions::IsGrounded() {
    eng::CapsuleCollider* c = capsule.get();
    if (!c) return isGrounded = false;
    eng::Bounds b = c->bounds();
    // The probe goes from the capsule's centre to a point 0.1 above its lowest edge. Each call
    // probes afresh and stores the answer in isGrounded; without a capsule the unit counts as
    // airborne.
    isGrounded = motor.groundCheck(b.center, b.center - eng::Vec3(0, b.extents.y - 0.1f, 0), CollisionLayer);
    return isGrounded;
}

bool EnemyActions::WallSpotted() {
    eng::CapsuleCollider* c = capsule.get();
    if (!c) return wallspotted = false;
    // Probes at the capsule's centre moved lookaheadDistance along moveDirection. The length of
    // moveDirection makes no difference, and a zero direction probes the unit's own place.
    wallspotted = motor.wallCheck(
        transform().position() + c->center() + normalised(moveDirection) * lookaheadDistance, CollisionLayer);
    return wallspotted;
}

bool EnemyActions::PitfallSpotted() {
    if (ignoreCliffs) return cliffSpotted = false;
    // Looks ahead along x only. For a direction of (3, 0, 4) the normalised x is 0.6, so a radius
    // of 0.3 and a lookahead of 0.2 probe 0.3 ahead; a step purely in depth probes under the unit
    // itself.
    eng::Vec3 origin =
        transform().position() + eng::Vec3(0, 0.3f, 0) +
        eng::Vec3(1, 0, 0) * (capsuleRadius() + lookaheadDistance) * normalised(moveDirection).x;
    cliffSpotted = motor.dropCheck(origin, 1, CollisionLayer);
    return cliffSpotted;
}

// ---- attacking ----

void EnemyActions::ATTACK() {
    eng::SceneObject* t = target.get();
    // Leaves before anything is changed, so against a jumping target the enemy keeps its state and
    // may be told to attack again later.
    if (!AttackPlayerAirborne && t)
        if (auto* jumper = jumpStateOf(*t); jumper && jumper->jumpInProgressNow()) return;
    if (AttackList.empty()) {
        eng::traceWarning("{} has no attacks in its AttackList; attack skipped", object().name);
        return;
    }
    if (AttackCounter < 0 || AttackCounter >= static_cast<int>(AttackList.size())) {
        eng::traceWarning("{}: AttackCounter {} is outside its AttackList; starting again from 0",
                          object().name, AttackCounter);
        AttackCounter = 0;
    }
    // Set before Move, which holds the unit still because ATTACK is one of the NoMovementStates.
    enemyState = UNITSTATE::ATTACK;
    Move({0, 0, 0}, 0);
    LookAtTarget(t);
    // CheckForHit strikes toward currentDirection, so the body is snapped round to match rather
    // than left partway through its turn.
    TurnToDir(currentDirection);
    eng::World* w = world();
    if (PickRandomAttack && w) AttackCounter = w->random().range(0, static_cast<int>(AttackList.size()));

    bool ranged = false;
    switch (enemyAttackType) {
    case EnemyAttackType::Grenade:
    case EnemyAttackType::Molotov:
    case EnemyAttackType::MachineGun:
    case EnemyAttackType::LaserGun:
    case EnemyAttackType::Spear:
    case EnemyAttackType::Shuriken:
        ranged = true;
        break;
    case EnemyAttackType::Pistol:
        // Under 1.25 a pistol carrier falls through to the melee branch and uses AttackList.
        ranged = distance >= 1.25f;
        break;
    default:
        break;
    }
    if (ranged) {
        setTrigger(rangeAttack.animTrigger);
        attackInterval = rangeAttackInterval;
    } else if (enemyAttackType == EnemyAttackType::Knife && !knifeThrown) {
        // One throw from the long range, then in to melee.
        setTrigger(rangeAttack.animTrigger);
        setTactic(ENEMYTACTIC::ENGAGE);
        knifeThrown = true;
        // The shorter range brings the enemy in for melee from now on. knifeThrown is not reset
        // here, so later attacks take the melee branch below.
        attackRangeDistance = startAttackRange;
    } else {
        setTrigger(AttackList[static_cast<size_t>(AttackCounter)].animTrigger);
        attackInterval = attackIntervalNormal;
    }
    // In sequence, with three attacks and AttackCounter 2, trigger 2 is set and the counter wraps
    // to 0. A random pick does not advance it, so there the trigger and the record are the same
    // entry.
    if (!PickRandomAttack) AttackCounter = (AttackCounter + 1) % static_cast<int>(AttackList.size());

    // The record after the one whose trigger was set: the hit check and the delay use it.
    DamageObject& next = AttackList[static_cast<size_t>(AttackCounter)];
    BeginAttack(*this, DamageHandle(next, *this), lastAttack, lastAttackTime);
    // Ends the attack even if no animation event calls Ready; KnockDown cancels it.
    invoke(&EnemyActions::Ready, next.duration);
}

void EnemyActions::CheckForHit() {
    // The animation decides when this runs, so it can arrive with no attack recorded.
    if (!lastAttack || !world()) {
        debugTrace(object().name + " checked for a hit with no attack under way");
        return;
    }
    CheckAttackBox(*this, lastAttack, currentDirection, hitZRange, HitLayerMask);
}

void EnemyActions::ShowHitEffectAtPosition(eng::Vec3 pos) {
    eng::World* w = world();
    if (!w) return;
    auto effect = eng::Resources::of(*w).load<eng::Template>("HitEffect");
    // A missing effect is skipped silently; the blow itself does not depend on it.
    if (!effect || !effect->root) return;
    w->instantiate(*effect, pos, eng::Quat(1, 0, 0, 0));
}

void EnemyActions::KnockDown(eng::SceneObject* inflictor) {
    // A Ready still pending from ATTACK would otherwise put the unit back to IDLE in the middle of
    // the fall.
    cancelInvoke();
    // Has to come before startRoutine, or it would stop the new sequence too. A knockdown already
    // under way is dropped and begins again.
    stopAllRoutines();
    startRoutine(KnockDownSequence(inflictor));
}

void EnemyActions::DestroyUnit() {
    // Only announces the death; the unit's object is not removed here.
    if (eng::World* w = world()) OnUnitDestroy(*w).raise(&object());
}

void EnemyActions::checkLoaded(eng::LoadContext& c) const {
    AttackTriggers t(object(), c);
    t.check("AttackList", AttackList);
    t.check("rangeAttack", rangeAttack);
}

void EnemyActions::reflect(eng::Reflect<EnemyActions>& r) {
    r.field("target", &EnemyActions::target)
        .field("animator", &EnemyActions::animator)
        .field("GFX", &EnemyActions::GFX)
        .field("rb", &EnemyActions::rb)
        .field("capsule", &EnemyActions::capsule)
        .field("enemyAttackType", &EnemyActions::enemyAttackType)
        .field("AttackList", &EnemyActions::AttackList,
               [](const std::vector<DamageObject>& v) {
                   // Refuses an empty list with a message; ATTACK also checks for one at run time,
                   // since the list is public and can change after loading.
                   return v.empty() ? "AttackList must hold at least one attack; the enemy could never attack"
                                    : std::string();
               })
        .field("rangeAttack", &EnemyActions::rangeAttack)
        .field("rangeAttackInterval", &EnemyActions::rangeAttackInterval)
        .field("PickRandomAttack", &EnemyActions::PickRandomAttack)
        .field("hitZRange", &EnemyActions::hitZRange)
        .field("defendChance", &EnemyActions::defendChance, eng::atLeast(0, 100))
        .field("hitRecoveryTime", &EnemyActions::hitRecoveryTime)
        .field("standUpTime", &EnemyActions::standUpTime)
        .field("canDefendDuringAttack", &EnemyActions::canDefendDuringAttack)
        .field("AttackPlayerAirborne", &EnemyActions::AttackPlayerAirborne)
        .field("canHitEnemies", &EnemyActions::canHitEnemies)
        .field("canHitDestroyableObjects", &EnemyActions::canHitDestroyableObjects)
        .field("pickARandomName", &EnemyActions::pickARandomName)
        .field("enemyNamesList", &EnemyActions::enemyNamesList)
        .field("enemyName", &EnemyActions::enemyName)
        .field("attackRangeDistance", &EnemyActions::attackRangeDistance)
        .field("closeRangeDistance", &EnemyActions::closeRangeDistance)
        .field("midRangeDistance", &EnemyActions::midRangeDistance)
        .field("farRangeDistance", &EnemyActions::farRangeDistance)
        .field("RangeMarging", &EnemyActions::RangeMarging)
        .field("walkSpeed", &EnemyActions::walkSpeed, eng::atLeast(0, 100))
        .field("walkBackwardSpeed", &EnemyActions::walkBackwardSpeed)
        .field("sightDistance", &EnemyActions::sightDistance)
        .field("attackInterval", &EnemyActions::attackInterval)
        .field("rotationSpeed", &EnemyActions::rotationSpeed)
        .field("lookaheadDistance", &EnemyActions::lookaheadDistance)
        .field("ignoreCliffs", &EnemyActions::ignoreCliffs)
        .field("KnockdownTimeout", &EnemyActions::KnockdownTimeout)
        .field("KnockdownUpForce", &EnemyActions::KnockdownUpForce)
        .field("KnockbackForce", &EnemyActions::KnockbackForce)
        .field("CollisionLayer", &EnemyActions::CollisionLayer)
        .field("randomizeValues", &EnemyActions::randomizeValues)
        .field("zSpreadMultiplier", &EnemyActions::zSpreadMultiplier)
        .field("range", &EnemyActions::range)
        .field("enemyTactic", &EnemyActions::enemyTactic)
        .field("enemyState", &EnemyActions::enemyState)
        .field("currentDirection", &EnemyActions::currentDirection)
        .field("ZSpread", &EnemyActions::ZSpread)
        .method(ReadyMessage, &EnemyActions::Ready)
        .method("CheckForHit", &EnemyActions::CheckForHit)
        .method("ATTACK", &EnemyActions::ATTACK)
        .method("Defend", &EnemyActions::Defend)
        .method("KnockDown", &EnemyActions::KnockDown)
        .method("SetRandomValues", &EnemyActions::SetRandomValues)
        .method("DestroyUnit", &EnemyActions::DestroyUnit)
        .method("OnStart", &EnemyActions::OnStart);
}

// Constructed during static initialisation, before main, which makes the type known under this
// name without a call from elsewhere.
static eng::Registration<EnemyActions> regEnemyActions("EnemyActions");

} // namespace Fistline
