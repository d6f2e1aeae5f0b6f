// The enemy body: start-up values, names, walking, attacking and the hit check.
#include "enemy_fixture.h"

#include "engine/content/text_asset.h"
#include "engine/scene/random.h"
#include "engine/scene/template.h"
#include "game/core/jump_state.h"

#include <cmath>
#include <map>
#include <set>

namespace enemytest {
namespace {

constexpr float kG = -9.81f * 0.02f; // one step of gravity

class Actions : public EnemyTest {
protected:
    // An enemy on the floor with its start-up done and a target to walk to.
    Enemy standing(eng::Vec3 pos = {0, 0, 0}, eng::Vec3 targetPos = {5, 0, 0}) {
        // All three exist before the first step, because start-up looks for the player and takes
        // it as the target. The AI goes off before that step too, so nothing is queued but what a
        // test asks for.
        floor();
        player(targetPos);
        Enemy e = enemy(pos);
        e->enableAI = false; // the tests drive it
        step(2);
        return e;
    }
};

TEST_F(Actions, RandomValuesAreDrawnInOrderFromTheWorldsGenerator) {
    Enemy e = enemy({0, 0, 0});
    e->randomizeValues = true;
    step();
    // Each field is its authored value times the next factor, so a draw added, dropped or moved
    // shifts the later ones and fails here.
    eng::Random r(1); // the world's seed: the same draws, in the same order
    EXPECT_FLOAT_EQ(e->walkSpeed, 1.95f * r.range(0.8f, 1.2f));
    EXPECT_FLOAT_EQ(e->walkBackwardSpeed, 1.2f * r.range(0.8f, 1.2f));
    EXPECT_FLOAT_EQ(e->attackInterval, 1.2f * r.range(0.7f, 1.5f));
    EXPECT_FLOAT_EQ(e->KnockdownTimeout, 0.f);
    // KnockdownTimeout is 0, so its factor cannot be seen in the product, but it is drawn all the
    // same. Without this discarded draw the two lines below would be compared against the wrong
    // factors.
    r.range(0.7f, 1.5f);
    EXPECT_FLOAT_EQ(e->KnockdownUpForce, 5.f * r.range(0.8f, 1.2f));
    EXPECT_FLOAT_EQ(e->KnockbackForce, 4.f * r.range(0.7f, 1.5f));
    EXPECT_FLOAT_EQ(e->attackIntervalNormal, e->attackInterval) << "taken after the randomising";
}

TEST_F(Actions, RandomFactorsCoverTheirWholeRanges) {
    Enemy e = enemy({0, 0, 0});
    step();
    struct Range {
        float lo = 10, hi = 0;
        void add(float f) { lo = std::min(lo, f), hi = std::max(hi, f); }
    } walk, back, interval, timeout, up, knock;
    for (int i = 0; i < 2000; ++i) {
        // Set back to 1 each time: SetRandomValues() multiplies what is there, so each field then
        // holds the bare factor instead of a growing product.
        e->walkSpeed = e->walkBackwardSpeed = e->attackInterval = 1;
        e->KnockdownTimeout = e->KnockdownUpForce = e->KnockbackForce = 1;
        e->SetRandomValues();
        walk.add(e->walkSpeed), back.add(e->walkBackwardSpeed), interval.add(e->attackInterval);
        timeout.add(e->KnockdownTimeout), up.add(e->KnockdownUpForce), knock.add(e->KnockbackForce);
    }
    struct Case {
        const char* what;
        Range got;
        float lo, hi;
    } cases[] = {{"walkSpeed", walk, 0.8f, 1.2f},          {"walkBackwardSpeed", back, 0.8f, 1.2f},
                 {"attackInterval", interval, 0.7f, 1.5f}, {"KnockdownTimeout", timeout, 0.7f, 1.5f},
                 {"KnockdownUpForce", up, 0.8f, 1.2f},     {"KnockbackForce", knock, 0.7f, 1.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_GE(c.got.lo, c.lo);
        EXPECT_LE(c.got.hi, c.hi);
        EXPECT_LT(c.got.lo, c.lo + 0.01f);
        EXPECT_GT(c.got.hi, c.hi - 0.01f);
    }
}

TEST_F(Actions, RandomNamesSkipEmptyLinesAndGiveUpAfterAHundredDraws) {
    Enemy e = enemy({0, 0, 0});
    step();
    e->enemyNamesList = eng::TextAsset::load(resources(), "Enemies/Names");
    ASSERT_TRUE(e->enemyNamesList);
    std::map<std::string, int> seen;
    for (int i = 0; i < 400; ++i)
        ++seen[e->GetRandomName()];
    // The expected counts are read from seen itself, so only the set of names is compared.
    // operator[] would add a missing name with a count of 0; the loop below is what catches that.
    EXPECT_EQ(seen, (std::map<std::string, int>{{"Alba", seen["Alba"]},
                                                {"Bruno", seen["Bruno"]},
                                                {"Cora", seen["Cora"]},
                                                {"Dario", seen["Dario"]}}));
    for (auto& [name, n] : seen)
        EXPECT_GT(n, 40) << name << ": every name comes up";

    for (const char* path : {"Enemies/Blank", "Enemies/Empty"}) {
        SCOPED_TRACE(path);
        e->enemyNamesList = eng::TextAsset::load(resources(), path);
        ASSERT_TRUE(e->enemyNamesList);
        // r is the world's generator and copy a snapshot of it. Once the snapshot has moved on by
        // 100, equal next values show that both stand at the same place, so the search for a name
        // cost 100 draws and no more.
        eng::Random& r = w().random();
        eng::Random copy = r;
        EXPECT_EQ(e->GetRandomName(), "");
        for (int i = 0; i < 100; ++i)
            copy.next();
        EXPECT_EQ(r.next(), copy.next()) << "exactly 100 draws";
    }

    e->enemyNamesList.reset();
    traces.clear();
    EXPECT_EQ(e->GetRandomName(), "");
    EXPECT_TRUE(traces.contains("no list of names was found, please create 'EnemyNames.txt' that contains a "
                                "list of enemy names and put it in the 'Resources' folder."));
}

// A missing list by itself just loads as nothing; a template that names one fails to load as a
// whole, and the trace gives the path of the field and the list it asked for.
TEST_F(Actions, ANamesListThatIsNotThereIsAContentError) {
    EXPECT_FALSE(eng::TextAsset::load(resources(), "Enemies/NoSuchList"));
    traces.clear();
    EXPECT_FALSE(resources().load<eng::Template>("Enemies/bad/MissingNames"));
    EXPECT_TRUE(traces.contains("/components/0/enemyNamesList")) << traces.dump();
    EXPECT_TRUE(traces.contains("no text resource \"Enemies/NoSuchList\"")) << traces.dump();
}

TEST_F(Actions, StartUpPicksANameFindsThePlayerAndBuildsTheHitMask) {
    player({5, 0, 0});
    Enemy plain = enemy({0, 0, 0}, "Plain");
    Enemy named = enemy({2, 0, 0}, "Named");
    // Set before the first step, since the name, the hit mask and the defendable states are put
    // together at start-up.
    named->pickARandomName = true;
    named->enemyNamesList = eng::TextAsset::load(resources(), "Enemies/Names");
    named->canHitEnemies = true;
    named->canHitDestroyableObjects = true;
    named->canDefendDuringAttack = true;
    Enemy nameless = enemy({-2, 0, 0}, "Nameless");
    nameless->pickARandomName = true;
    step();
    EXPECT_EQ(plain->enemyName, "");
    EXPECT_NE(named->enemyName, "");
    EXPECT_EQ(nameless->enemyName, "") << "no list: an empty name";
    EXPECT_EQ(plain->target.get(), w().findWithTag("Player"));
    EXPECT_EQ(plain->HitLayerMask, eng::LayerMask::named(layers(), {"Player"}));
    EXPECT_EQ(named->HitLayerMask, eng::LayerMask::named(layers(), {"Player", "Enemy", "DestroyableObject"}));
    EXPECT_EQ(plain->defendableStates.size(), 3u);
    EXPECT_EQ(named->defendableStates.back(), UNITSTATE::ATTACK);
}

// WalkTo() walks in beyond the proximity, backs off below proximity minus margin and holds
// between. The second and third targets are both about 1.12 away: that is under 2 - 0.5 = 1.5, so
// it backs off, but between 1.3 - 0.5 = 0.8 and 1.3, so it holds. Going in uses 1.95 along both
// axes, backing off 1.2 along x.
TEST_F(Actions, WalkToWalksInBacksOffOrHolds) {
    struct Case {
        const char* what;
        eng::Vec3 target;
        float proximity, margin;
        eng::Vec3 velocity; // x and z
        int speedSign;      // of "MovementSpeed" after the body has moved once
    } cases[] = {
        {"far: in along x and z", {5, 0, 2}, 1.4f, 0, glm::normalize(eng::Vec3(5, 0, 2)) * 1.95f, 1},
        {"near: back along x only", {1, 0, 0.5f}, 2, 0.5f, {-1.2f, 0, 0}, -1},
        {"inside the margin: hold", {1, 0, 0.5f}, 1.3f, 0.5f, {0, 0, 0}, 0},
        {"behind: in toward -x", {-4, 0, 0}, 1.4f, 0, {-1.95f, 0, 0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        Enemy e = standing({0, 0, 0}, c.target);
        e->GetDistanceToTarget();
        e->WalkTo(c.proximity, c.margin);
        EXPECT_EQ(e->enemyState, UNITSTATE::WALK);
        ASSERT_TRUE(e->hasPendingVelocity());
        EXPECT_NEAR(e->pendingVelocity().x, c.velocity.x, 1e-4);
        EXPECT_NEAR(e->pendingVelocity().z, c.velocity.z, 1e-4);
        EXPECT_NEAR(e->pendingVelocity().y, e.rb->velocity().y + kG, 1e-4) << "gravity goes on";
        step();
        EXPECT_NEAR(e.rb->velocity().x, c.velocity.x, 1e-3) << "applied at the physics step";
        e->GetDistanceToTarget();
        e->WalkTo(c.proximity, c.margin);
        float speed = e.animator->getFloat("MovementSpeed");
        if (c.speedSign == 0) {
            EXPECT_EQ(speed, 0);
        } else {
            // "MovementSpeed" is the square of the body's speed with the walk's sign: 1.95 gives
            // 3.80 going in, 1.2 gives -1.44 backing off. It follows the body and not the queue,
            // which is why it is read only after a step.
            EXPECT_NEAR(speed, c.speedSign * glm::dot(e.rb->velocity(), e.rb->velocity()), 1e-3);
        }
    }
}

// The target is ten metres on in +x each time, so a free walk is the full 1.95 along x and any
// other result is the surroundings' doing. The floor ends at x = 30, half a metre ahead of the
// body placed at 29.5.
TEST_F(Actions, WallsDropsAndTheGroundStopAWalk) {
    struct Case {
        const char* what;
        eng::Vec3 pos;
        bool wall, narrow, grounded, ignoreCliffs;
        float vx, vz; // the walk queued
    } cases[] = {
        {"open floor", {0, 0, 0}, false, false, true, false, 1.95f, 0},
        {"wall ahead: steps round it in depth", {0, 0, 0}, true, false, true, false, 0, 1.95f},
        {"wall ahead, the street too narrow to go round", {0, 0, 0}, true, true, true, false, 0, 0},
        {"edge of the floor ahead", {29.5f, 0, 0}, false, false, true, false, 0, 0},
        {"edge, cliffs ignored", {29.5f, 0, 0}, false, false, true, true, 1.95f, 0},
        {"in the air", {0, 6, 0}, false, false, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        floor();
        player(c.pos + eng::Vec3(10, 0, 0));
        if (c.wall) box("Wall", c.pos + eng::Vec3(0.75f, 1, 0), {0.4f, 2, 4}, env); // face at 0.55
        if (c.narrow) {
            box("Back", c.pos + eng::Vec3(0, 1, -0.7f), {4, 2, 0.4f}, env); // faces 0.5 off
            box("Front", c.pos + eng::Vec3(0, 1, 0.7f), {4, 2, 0.4f}, env);
        }
        Enemy e = enemy(c.pos);
        e->enableAI = false;
        e->lookaheadDistance = 0.3f;
        e->ignoreCliffs = c.ignoreCliffs;
        e.rb->setUseGravity(c.grounded);
        step(2);
        e->GetDistanceToTarget();
        e->WalkTo(1.4f, 0);
        EXPECT_EQ(e->isGrounded, c.grounded);
        EXPECT_EQ(e->pendingVelocity().x, c.vx);
        EXPECT_EQ(e->pendingVelocity().z, c.vz);
        if (c.wall) {
            // The walk may have turned moveDirection into depth to go round, so it is pointed at
            // the wall again before asking.
            e->moveDirection = {1, 0, 0};
            EXPECT_TRUE(e->WallSpotted());
        }
    }
}

TEST_F(Actions, SceneryBetweenItAndTheTargetIsWalkedRound) {
    // A dumpster square across the way; the street's back wall (face at z = -1) shuts one side
    // where the dumpster stands against it, so the way round is the other side.
    struct Case {
        const char* what;
        // With the back wall there, a walker at z = -0.6 is 0.4 from the dumpster's shut end at -1
        // and 1.6 from its open end at 1: the nearer way round is the one that does not lead
        // through.
        eng::Vec3 from, target;
        bool backWall;
    } cases[] = {
        {"open on both sides", {0, 0, 0}, {5, 0, 0}, false},
        {"shut toward the target's depth", {0, 0, -0.6f}, {5, 0, -0.65f}, true},
        {"from the other side", {5, 0, -0.6f}, {0, 0, -0.65f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        floor();
        player(c.target);
        box("Dumpster", {2.5f, 0.7f, 0}, {1.2f, 1.4f, 2}, env); // depth -1 .. 1
        if (c.backWall) box("BackWall", {2.5f, 1.5f, -1.25f}, {20, 3, 0.5f}, env);
        Enemy e = enemy(c.from);
        // The AI stays on here: it has to find the way itself, step after step, until it reports
        // attack range.
        e->lookaheadDistance = 0.3f;
        bool inReach = false;
        for (int i = 0; i < 400 && !inReach; ++i) { // 8 s
            step();
            inReach = e->range == RANGE::ATTACKRANGE;
        }
        EXPECT_TRUE(inReach) << "stands at " << e.root->transform().position().x << ", "
                             << e.root->transform().position().z << " in " << static_cast<int>(e->enemyState);
    }
}

TEST_F(Actions, AWalkWithNothingLeftToCoverStaysFinite) {
    floor();
    eng::SceneObject* spot = w().createObject("Spot"); // a target with no body to push us away
    spot->tag = "Player";
    Enemy e = enemy({0, 0, 0});
    e->enableAI = false;
    step(2);
    e->GetDistanceToTarget();
    e->WalkTo(0, 0); // at the target: the walk direction is the zero vector
    // Normalising a zero vector divides by zero and gives NaN, which fails both these comparisons
    // and the finite check on y.
    EXPECT_EQ(e->pendingVelocity().x, 0);
    EXPECT_EQ(e->pendingVelocity().z, 0);
    EXPECT_TRUE(std::isfinite(e->pendingVelocity().y));
    EXPECT_FALSE(e->WallSpotted());
    EXPECT_FALSE(e->PitfallSpotted());
    e->ZSpread = 1;
    e->enemyTactic = ENEMYTACTIC::KEEPMEDIUMDISTANCE;
    e->GetDistanceToTarget();
    e->WalkTo(3, 0); // backing off from a target straight ahead in depth: no x offset
    EXPECT_EQ(e->pendingVelocity().x, 0);
    EXPECT_TRUE(std::isfinite(e->pendingVelocity().y));
}

TEST_F(Actions, HeldStatesQueueAStandstillAndSetVelocityQueuesAnything) {
    Enemy e = standing();
    for (UNITSTATE s :
         {UNITSTATE::IDLE, UNITSTATE::ATTACK, UNITSTATE::DEFEND, UNITSTATE::HIT, UNITSTATE::DEATH,
          UNITSTATE::KNOCKDOWNGROUNDED, UNITSTATE::STANDUP, UNITSTATE::GROUNDHIT}) {
        e->enemyState = s;
        // Asks for 3 along x each time: a held state has to discard it, and on the ground the
        // vertical part is zero as well, where a walk would carry gravity on.
        e->Move({1, 0, 0}, 3);
        EXPECT_EQ(e->pendingVelocity(), eng::Vec3(0, 0, 0)) << unitStateName(s);
    }
    e->enemyState = UNITSTATE::WALK;
    e->Move({1, 0, 0}, 3);
    EXPECT_EQ(e->pendingVelocity().x, 3);
    e->enemyState = UNITSTATE::DEATH;
    // SetVelocity() goes by no state: the DEATH that makes Move() queue zero lets the 5 through,
    // and the step's gravity leaves about 4.80.
    e->SetVelocity({0, 5, 0});
    step();
    EXPECT_NEAR(e.rb->velocity().y, 5 + kG, 1e-3) << "whatever the state";
}

TEST_F(Actions, AHeldStateThatEndsInTheAirFallsToTheGround) {
    // Where a leaping attack ends: idle, a metre and a quarter up.
    Enemy e = standing();
    e.root->transform().setPosition({0, 1.25f, 0});
    e.rb->setVelocity({0, 0, 0});
    e->enemyState = UNITSTATE::IDLE;
    int landed = -1;
    for (int i = 0; i < 100 && landed < 0; ++i) {
        // Queued before every step: the fall must build up speed across these calls and not begin
        // anew with each.
        e->Move({0, 0, 0}, 0);
        step();
        if (e.root->transform().position().y < 0.02f) landed = i;
    }
    // Half a second by free fall; hovering down a step's gravity at a time takes six.
    ASSERT_GE(landed, 0) << "still at " << e.root->transform().position().y;
    // 40 steps are 0.8 s. Free fall from 1.25 m needs about 25; sinking only 0.196 * 0.02 m a step
    // would need about 318.
    EXPECT_LT(landed, 40);
    // On the ground it is held still again.
    e->Move({1, 0, 0}, 3);
    EXPECT_EQ(e->pendingVelocity(), eng::Vec3(0, 0, 0));
}

TEST_F(Actions, LooksAtItsTargetGraduallyAndTurnsAtOnce) {
    Enemy e = standing({0, 0, 0}, {-3, 0, 0});
    // Left is toward +x here and Right toward -x. Starting on the Left with the target at x = -3
    // asks for a full half turn.
    e->TurnToDir(DIRECTION::Left);
    EXPECT_NEAR(e.root->transform().forward().z, 1, 1e-4) << "Left looks along +z";
    e->LookAtTarget(e->target.get());
    // The direction changes at once, but the body turns by only 15 * 0.02 = 0.3 rad of the 3.14 it
    // has to go.
    EXPECT_EQ(e->currentDirection, DIRECTION::Right);
    EXPECT_EQ(e.bridge->currentDirection, DIRECTION::Right);
    eng::Vec3 f = e.root->transform().forward();
    EXPECT_NEAR(std::acos(std::clamp(f.z, -1.f, 1.f)), 15 * w().time().deltaTime, 1e-3)
        << "rotationSpeed x dt";
    e->TurnToDir(DIRECTION::Right);
    EXPECT_NEAR(e.root->transform().forward().z, -1, 1e-4);
}

class Attack : public Actions {
protected:
    // The three intervals differ, 0.5 now, 1.2 for melee and 3 for ranged, so the value left in
    // attackInterval tells which kind of attack set it, or that none did.
    Enemy armed(EnemyAttackType type) {
        Enemy e = standing();
        e->enemyAttackType = type;
        e->rangeAttack.animTrigger = "Throw";
        e->rangeAttackInterval = 3;
        e->attackIntervalNormal = 1.2f;
        e->attackInterval = 0.5f;
        e->enableAI = true; // busy attacking it only watches; off, it would idle at once
        return e;
    }
};

// The pistol goes by distance, ranged from 1.25 on and melee below. The kinds listed after it are
// ranged even at 0.5.
TEST_F(Attack, EachKindChoosesMeleeOrRanged) {
    struct Case {
        EnemyAttackType type;
        float distance;
        bool ranged;
    } cases[] = {
        {EnemyAttackType::None, 5, false},       {EnemyAttackType::Pistol, 1.25f, true},
        {EnemyAttackType::Pistol, 1.24f, false}, {EnemyAttackType::Grenade, 0.5f, true},
        {EnemyAttackType::Molotov, 0.5f, true},  {EnemyAttackType::MachineGun, 0.5f, true},
        {EnemyAttackType::LaserGun, 0.5f, true}, {EnemyAttackType::Spear, 0.5f, true},
        {EnemyAttackType::Shuriken, 0.5f, true}, {EnemyAttackType::Knife, 0.5f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << " at " << c.distance);
        fresh();
        Enemy e = armed(c.type);
        e->distance = c.distance;
        e->ATTACK();
        EXPECT_EQ(e->enemyState, UNITSTATE::ATTACK);
        EXPECT_EQ(e.animator->isTriggerSet("Throw"), c.ranged);
        EXPECT_EQ(e.animator->isTriggerSet("Punch1"), !c.ranged);
        if (c.type != EnemyAttackType::Knife) {
            EXPECT_EQ(e->attackInterval, c.ranged ? 3.f : 1.2f);
        }
        EXPECT_TRUE(e->isInvoking(&Fistline::EnemyActions::Ready));
        EXPECT_EQ(e->lastAttack.get(), &e->AttackList[0]) << "ranged attacks use the list too";
        EXPECT_EQ(e->AttackList[0].inflictor.get(), e.root);
    }
}

TEST_F(Attack, AKnifeIsThrownOnceThenMelee) {
    Enemy e = armed(EnemyAttackType::Knife);
    e->enemyTactic = ENEMYTACTIC::KEEPMEDIUMDISTANCE;
    e->distance = 4;
    e->ATTACK();
    EXPECT_TRUE(e.animator->isTriggerSet("Throw"));
    EXPECT_TRUE(e->knifeThrown);
    EXPECT_EQ(e->enemyTactic, ENEMYTACTIC::ENGAGE);
    EXPECT_EQ(e->attackRangeDistance, 1.2f);
    EXPECT_EQ(e->attackInterval, 0.5f) << "the knife leaves the interval alone";
    for (int i = 0; i < 3; ++i) {
        e.animator->resetTrigger("Throw");
        e->enemyState = UNITSTATE::IDLE;
        e->ATTACK();
        EXPECT_FALSE(e.animator->isTriggerSet("Throw")) << i;
        EXPECT_TRUE(e.animator->isTriggerSet("Punch1")) << i;
        EXPECT_EQ(e->attackInterval, 1.2f);
    }
}

TEST_F(Attack, TriggersRunAheadOfTheRecordsTheHitCheckUses) {
    Enemy e = armed(EnemyAttackType::None);
    e->AttackList.resize(3, e->AttackList[0]);
    const char* names[] = {"Punch1", "Punch2", "Punch3"};
    float durations[] = {0.3f, 0.4f, 0.5f};
    for (int i = 0; i < 3; ++i) {
        e->AttackList[i].animTrigger = names[i];
        e->AttackList[i].duration = durations[i];
    }
    // ATTACK() fires the trigger the counter points at, then moves the counter on and keeps the
    // record it now points at. With three records the first call plays Punch1 and keeps record 1,
    // the third plays Punch3 and wraps to record 0.
    int triggered[] = {0, 1, 2, 0, 1};
    int record[] = {1, 2, 0, 1, 2};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        for (const char* n : names)
            e.animator->resetTrigger(n);
        double started = w().time().time;
        e->ATTACK();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(e.animator->isTriggerSet(names[i]), i == triggered[k]);
        EXPECT_EQ(e->AttackCounter, record[k]);
        EXPECT_EQ(e->lastAttack.get(), &e->AttackList[record[k]]);
        EXPECT_EQ(e->lastAttackTime, static_cast<float>(started));
        // Ready comes after the duration of the record after the one that plays.
        int frames = 0;
        // The first pass plays Punch1 but lasts the 0.4 s of Punch2, 20 steps. The limit of 100
        // keeps an attack that does not end from hanging the test.
        while (e->enemyState == UNITSTATE::ATTACK && frames < 100) {
            step();
            ++frames;
        }
        EXPECT_NEAR(frames * 0.02, durations[record[k]], 0.021);
    }
}

TEST_F(Attack, RandomPicksDoNotAdvanceTheCounter) {
    Enemy e = armed(EnemyAttackType::None);
    e->AttackList.resize(3, e->AttackList[0]);
    e->PickRandomAttack = true;
    // The snapshot foretells each pick as long as an attack costs exactly one draw. The upper
    // bound is left out of the range, so 3 gives the indexes 0 to 2.
    eng::Random copy = w().random();
    for (int k = 0; k < 6; ++k) {
        int expected = copy.range(0, 3);
        e->ATTACK();
        EXPECT_EQ(e->AttackCounter, expected);
        EXPECT_EQ(e->lastAttack.get(), &e->AttackList[expected]);
    }
}

// A jump the test can switch on and off, put on the target, where ATTACK() looks for one.
class Jumper : public eng::Component, public JumpState {
public:
    bool jumping = true;
    bool jumpInProgressNow() const override { return jumping; }
};

TEST_F(Attack, HoldsBackWhileTheTargetIsInAJump) {
    Enemy e = armed(EnemyAttackType::None);
    auto* jumper = e->target->addComponent<Jumper>();
    e->ATTACK();
    EXPECT_EQ(e->enemyState, UNITSTATE::IDLE);
    EXPECT_FALSE(e.animator->isTriggerSet("Punch1"));
    e->AttackPlayerAirborne = true;
    e->ATTACK();
    EXPECT_EQ(e->enemyState, UNITSTATE::ATTACK);
    e->AttackPlayerAirborne = false;
    e->enemyState = UNITSTATE::IDLE;
    jumper->jumping = false;
    e->ATTACK();
    EXPECT_EQ(e->enemyState, UNITSTATE::ATTACK);
}

TEST_F(Attack, AnEmptyAttackListIsTracedAndSkipped) {
    Enemy e = armed(EnemyAttackType::None);
    e->AttackList.clear();
    e->ATTACK();
    EXPECT_EQ(e->enemyState, UNITSTATE::IDLE);
    EXPECT_TRUE(traces.contains("Enemy has no attacks in its AttackList")) << traces.dump();
    // No attack was begun, so there is no record to strike with; the hit check says so in the
    // trace instead of using one.
    e->CheckForHit();
    EXPECT_TRUE(traces.contains("checked for a hit with no attack under way"));
}

TEST_F(Attack, TheHitCheckStrikesEverythingInTheBoxButItself) {
    for (bool canHitEnemies : {true, false}) {
        SCOPED_TRACE(canHitEnemies);
        fresh();
        floor();
        Target t = player({1.0f, 0, 0.5f});
        Enemy a = enemy({0, 0, 0}, "A");
        Enemy b = enemy({0.7f, 0, 0}, "B");
        // Set before the first step, because the hit mask is built from it at start-up.
        a->canHitEnemies = canHitEnemies;
        a->enableAI = b->enableAI = false;
        a->AttackList[0].collDistance = 0.3f;
        a->AttackList[0].CollSize = 1.4f; // reaches back over its own body
        step(2);
        a->target = t.root;
        a->ATTACK();
        ASSERT_EQ(a->currentDirection, DIRECTION::Left);
        a->CheckForHit();
        ASSERT_EQ(t.probe->hits.size(), 1u);
        EXPECT_EQ(t.probe->hits[0], &a->AttackList[0]) << "the record itself, not a copy";
        // B stands in the box both times and the mask decides: the blow takes 2 from its 20, or
        // nothing.
        EXPECT_EQ(b.health->CurrentHp, canHitEnemies ? 18 : 20);
        EXPECT_EQ(a.health->CurrentHp, 20) << "never itself";
        EXPECT_EQ(a->enemyState, UNITSTATE::ATTACK);

        // Facing away, the box is on the other side.
        a->currentDirection = DIRECTION::Right;
        a->CheckForHit();
        EXPECT_EQ(t.probe->hits.size(), 1u);
    }
}

TEST_F(Attack, ABlowThatEndsTheAttackerEndsItsHitCheck) {
    floor();
    Target first = player({0.7f, 0, 0});
    Target second = player({0.7f, 0, 0.4f});
    Enemy a = enemy({0, 0, 0}, "A");
    a->enableAI = false;
    step(2);
    a->target = first.root;
    a->ATTACK();
    // The first blow takes the attacker with it at once, and its record with it.
    first.probe->onHit = [&](DamageObject&) { w().destroyImmediate(a.root); };
    a->CheckForHit();
    EXPECT_EQ(first.probe->hits.size(), 1u);
    EXPECT_TRUE(second.probe->hits.empty()) << "no blow after the attacker is gone";
}

} // namespace
} // namespace enemytest

namespace enemytest {
namespace {

TEST_F(Actions, OneThatComesDownOnAHeadSlidesOffOntoTheGround) {
    for (UNITSTATE held : {UNITSTATE::IDLE, UNITSTATE::ATTACK, UNITSTATE::WALK}) {
        SCOPED_TRACE(static_cast<int>(held));
        fresh();
        Enemy below = standing({0, 0, 0});
        // Kinematic, so the one below neither gives way nor is pushed down, and the one on top has
        // to do the sliding.
        below.rb->setKinematic(true);
        Enemy e = enemy({0, 1.85f, 0}, "OnTop");
        e->enableAI = false;
        e->enemyState = held;
        float lowest = 10;
        for (int i = 0; i < 50; ++i) { // a second
            // No direction and no speed, whatever the state: walking off the head is ruled out, so
            // the slide has to come about without it.
            e->Move({0, 0, 0}, 0);
            step();
            // The least height is kept and must be near 0 from both sides: well above, it is still
            // on the head; well below, it has sunk into the floor.
            lowest = std::min(lowest, e.root->transform().position().y);
        }
        EXPECT_NEAR(lowest, 0, 0.1f) << "on the ground within a second";
    }
}

} // namespace
} // namespace enemytest

namespace enemytest {
namespace {

TEST_F(Actions, TwoWalkingToTheSameSpotEndABodysWidthApart) {
    struct Case {
        const char* what;
        eng::Vec3 a, b;
    } cases[] = {
        {"from either side", {-2, 0, 0}, {2, 0, 0}},
        {"from either side, a little apart in depth", {-2, 0, 0.2f}, {2, 0, -0.1f}},
        {"one behind the other", {-2, 0, 0}, {-3.5f, 0, 0.05f}},
        {"from the front and the side", {0, 0, 2}, {2, 0, 0}},
    };
    const eng::Vec3 spot{0, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        Enemy a = standing(c.a, {9, 0, 0});
        Enemy b = enemy(c.b, "Other");
        b->enableAI = false;
        step(2);
        // At 2 m/s the farthest start, 3.5 m off, takes 1.75 s, so over a second is left for the
        // two to push against each other.
        for (int i = 0; i < 150; ++i) { // 3 s
            for (Enemy* e : {&a, &b}) {
                eng::Vec3 to = spot - e->root->transform().position();
                to.y = 0;
                float len = glm::length(to);
                // The state has to be WALK for Move() to obey, and IDLE within 0.05 of the spot,
                // where it holds still. The same test on len below keeps the division from meeting
                // a zero length.
                e->ai->enemyState = len > 0.05f ? UNITSTATE::WALK : UNITSTATE::IDLE;
                e->ai->Move(len > 0.05f ? to / len : eng::Vec3(0), len > 0.05f ? 2.f : 0.f);
            }
            step();
        }
        eng::Vec3 d = a.root->transform().position() - b.root->transform().position();
        d.y = 0;
        // The bodies touch when their centres are 0.3 + 0.3 = 0.6 apart; the 0.02 allows for a
        // slight overlap in the contact. Both want the same point, so anything less means one
        // stands inside the other.
        EXPECT_GE(glm::length(d), 0.6f - 0.02f) << "two bodies of radius 0.3 side by side";
    }
}

} // namespace
} // namespace enemytest
