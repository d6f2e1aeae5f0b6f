// The enemy's decisions: distance classes, the depth spread, the decision step and death.
#include "enemy_fixture.h"
#include "support/fake_services.h"

#include "game/core/game_events.h"

#include <cmath>

namespace enemytest {
namespace {

// Builds small scenes of a floor, a fighter and one or more enemies, then either steps the world
// or calls one enemy method directly and checks the resulting state, velocity and triggers. A
// decision shows in enemyState first, and its velocity is read from the body after a further step.
// Where a test needs one particular choice, it writes fields such as ZSpread or cliffSpotted by
// hand after a few steps of start-up. Tests driven by a table call fresh() for each row, so
// nothing carries over. The Death tests start from a lethal blow to the health component and
// follow the registry, the events and the delayed removal.
class AI : public EnemyTest {};

// Attack range is judged on x and depth separately, the other classes on the straight distance. A
// target 1 ahead and 1.4 deep is 1.72 away, past the attack range of 1.4, yet counts as
// ATTACKRANGE once hitZRange is 3, because 1.4 is under half of it. The x limit is inclusive and
// the depth limit exclusive, and the sign of either does not matter.
TEST_F(AI, DistanceClassesAtTheirBoundaries) {
    struct Case {
        const char* what;
        eng::Vec3 target;
        RANGE expected;
        // Rows that stop early keep these values. The last row puts the close range (4) above the
        // medium one (3), and a target at 3.5 must then be FARRANGE, not CLOSERANGE.
        float close = 2, mid = 3, zRange = 2;
    } cases[] = {
        {"1 ahead, 0.9 deep", {1, 0, 0.9f}, RANGE::ATTACKRANGE},
        {"1 ahead, 1.5 deep", {1, 0, 1.5f}, RANGE::CLOSERANGE},
        {"1 ahead, exactly half the depth reach deep", {1, 0, 1}, RANGE::CLOSERANGE},
        {"1 ahead, just inside half the depth reach", {1, 0, 0.99f}, RANGE::ATTACKRANGE},
        {"behind, just inside half the depth reach", {-1, 0, -0.99f}, RANGE::ATTACKRANGE},
        {"1.4 deep with a depth reach of 3", {1, 0, 1.4f}, RANGE::ATTACKRANGE, 2, 3, 3},
        {"exactly 1.5 deep with a depth reach of 3", {1, 0, 1.5f}, RANGE::CLOSERANGE, 2, 3, 3},
        {"at the attack range", {1.4f, 0, 0}, RANGE::ATTACKRANGE},
        {"behind, at the attack range", {-1.4f, 0, 0}, RANGE::ATTACKRANGE},
        {"just past the attack range", {1.41f, 0, 0}, RANGE::CLOSERANGE},
        {"just short of the medium range", {2.99f, 0, 0}, RANGE::CLOSERANGE},
        {"at the medium range", {3, 0, 0}, RANGE::MIDRANGE},
        {"4 ahead, 4.2 straight", {4, 0, std::sqrt(4.2f * 4.2f - 16)}, RANGE::MIDRANGE},
        {"4 ahead, 4.6 straight", {4, 0, std::sqrt(4.6f * 4.6f - 16)}, RANGE::FARRANGE},
        {"at the far range", {4.5f, 0, 0}, RANGE::FARRANGE},
        {"close range past the medium one", {3.5f, 0, 0}, RANGE::FARRANGE, 4, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        auto* self = w().createObject("Enemy");
        self->transform().setPosition({0, 0, 0});
        auto* ai = self->addComponent<EnemyAI>();
        ai->closeRangeDistance = c.close;
        ai->midRangeDistance = c.mid;
        ai->hitZRange = c.zRange;
        auto* t = w().createObject("Target");
        t->transform().setPosition(c.target);
        ai->target = t;
        EXPECT_EQ(ai->GetDistanceToTarget(), c.expected);
        // The call that returns the class also refreshes these fields. The vector runs from the
        // enemy to the target and keeps its sign, so a target behind gives a negative x.
        EXPECT_NEAR(ai->distance, glm::length(c.target), 1e-5);
        EXPECT_NEAR(ai->distanceToTarget.x, c.target.x, 1e-5);
        EXPECT_NEAR(ai->distanceToTarget.z, c.target.z, 1e-5);
    }
    fresh();
    // Without a target the answer is the farthest class, so a lone enemy is never taken to be in
    // attack range.
    auto* ai = w().createObject("Alone")->addComponent<EnemyAI>();
    EXPECT_EQ(ai->GetDistanceToTarget(), RANGE::FARRANGE) << "no target";
}

// ZSpread has two phases: at first it holds the enemy's index in enemyList, and some steps later
// it becomes a depth offset. Code that reads it early gets 0, 1, 2 and not metres.
TEST_F(AI, AWaveSpreadsOverTheDepthInTheOrderItRegistered) {
    floor();
    player({8, 0, 0});
    Enemy a = enemy({0, 0, -3}, "A", 0.5f);
    Enemy b = enemy({-2, 0, 0}, "B", 0.5f);
    Enemy c = enemy({-4, 0, 3}, "C", 0.5f);
    step();
    EXPECT_EQ(a->ZSpread, 0);
    EXPECT_EQ(b->ZSpread, 1) << "the place in the list until the spread is set";
    EXPECT_EQ(c->ZSpread, 2);
    ASSERT_EQ(EnemyManager::enemyList.size(), 3u);
    EXPECT_EQ(EnemyManager::enemyList[2].get(), c.root);
    step(6);
    // The cap works on the upper side only: the first enemy keeps -2, while the third ends at 1.3,
    // which is the attack range of 1.4 less 0.1.
    EXPECT_FLOAT_EQ(a->ZSpread, -2);
    EXPECT_FLOAT_EQ(b->ZSpread, 0);
    EXPECT_FLOAT_EQ(c->ZSpread, 1.3f) << "capped just below the attack range";
}

// The walk aims at the fighter's depth minus ZSpread. While engaging, the spread is first held
// between 0 and 0.9, so -2 aims at 0 and 1.3 aims at -0.9. Keeping a medium distance applies no
// such limit, and -2 aims at +2.
TEST_F(AI, WalksAtItsSpreadClampedWhileEngaging) {
    struct Case {
        ENEMYTACTIC tactic;
        float spread, aimedZ;
    } cases[] = {
        {ENEMYTACTIC::ENGAGE, -2, 0},
        {ENEMYTACTIC::ENGAGE, 0.5f, -0.5f},
        // Engaging, no wider than the attack reaches in depth (half of hitZRange 2, less 0.1):
        // from any further off it would never come into attack range.
        {ENEMYTACTIC::ENGAGE, 1.3f, -0.9f},
        {ENEMYTACTIC::KEEPMEDIUMDISTANCE, -2, 2},
    };
    for (const auto& c : cases) {
        fresh();
        floor();
        player({6, 0, 0});
        Enemy e = enemy({0, 0, 0});
        // With the AI off, the steps do not start a walk of their own, so the pending velocity
        // read below comes from the direct WalkTo call.
        e->enableAI = false;
        step(2);
        e->enemyTactic = c.tactic;
        e->ZSpread = c.spread;
        e->GetDistanceToTarget();
        e->WalkTo(1.4f, 0);
        // The full speed of 1.95 is split along the aimed direction. For a spread of 1.3 the aim
        // is (6, 0, -0.9), about 6.07 long, which gives a z velocity of about -0.29.
        eng::Vec3 aim = glm::normalize(eng::Vec3(6, 0, c.aimedZ)) * 1.95f;
        EXPECT_NEAR(e->pendingVelocity().z, aim.z, 1e-4) << static_cast<int>(c.tactic) << " " << c.spread;
    }
}

// The sight limit lies between the two positions used here: 12 is out of sight and 9.5 is within
// it. Spotting takes one step and the walk begins on the next, hence the two single steps.
TEST_F(AI, WatchesUntilThePlayerComesIntoSight) {
    floor();
    Target t = player({12, 0, 0});
    Enemy e = enemy({0, 0, 0});
    step(30);
    EXPECT_FALSE(e->targetSpotted);
    EXPECT_EQ(e->enemyState, UNITSTATE::IDLE);
    EXPECT_EQ(e.root->transform().position().x, 0) << "no decision: no walking";
    EXPECT_EQ(e->range, RANGE::FARRANGE) << "the distance is measured all the same";
    t.root->transform().setPosition({9.5f, 0, 0});
    step();
    EXPECT_TRUE(e->targetSpotted);
    step();
    EXPECT_EQ(e->enemyState, UNITSTATE::WALK);
    // Twenty steps of 0.02 s at a speed of 1.95 cover up to 0.78, so 0.3 leaves room for the body
    // to gather speed.
    step(20);
    EXPECT_GT(e.root->transform().position().x, 0.3f);
}

TEST_F(AI, WithTheAIOffItIsReturnedToIdleEveryFrame) {
    floor();
    player({3, 0, 0});
    Enemy e = enemy({0, 0, 0});
    e->enableAI = false;
    step(2);
    for (int i = 0; i < 3; ++i) {
        e->enemyState = UNITSTATE::WALK;
        // The trigger is cleared before each step. Otherwise one left from an earlier round would
        // pass the check without the enemy having returned to idle in this one.
        e.animator->resetTrigger("Idle");
        e.animator->setFloat("MovementSpeed", 2);
        e.rb->setVelocity({2, 0, 0});
        step();
        EXPECT_EQ(e->enemyState, UNITSTATE::IDLE);
        EXPECT_TRUE(e.animator->isTriggerSet("Idle"));
        EXPECT_EQ(e.animator->getFloat("MovementSpeed"), 0);
        EXPECT_TRUE(e->hasPendingVelocity());
        EXPECT_EQ(e->pendingVelocity(), eng::Vec3(0, 0, 0));
    }
    // The zero velocity was only pending until now; one more step is needed before it can be read
    // from the body.
    step();
    EXPECT_NEAR(e.rb->velocity().x, 0, 1e-4);
    EXPECT_FALSE(e->targetSpotted) << "it does not even watch";
}

// Runs for 300 steps, or 6 s, with the fighter 1.2 away, inside the attack range of 1.4. At
// roughly 1.2 s between attacks, this leaves room for at least the four that are required.
TEST_F(AI, EngagedInAttackRangeItAttacksOncePerInterval) {
    floor();
    player({1.2f, 0, 0});
    Enemy e = enemy({0, 0, 0});
    e->AttackList[0].duration = 0.3f;
    std::vector<double> attacks;
    UNITSTATE before = e->enemyState;
    int idleFrames = 0;
    for (int i = 0; i < 300; ++i) {
        step();
        // An attack lasts many frames, so only the change into ATTACK is recorded. Counting every
        // frame in that state would give gaps of one frame.
        if (e->enemyState == UNITSTATE::ATTACK && before != UNITSTATE::ATTACK)
            attacks.push_back(w().time().time);
        if (e->enemyState == UNITSTATE::IDLE) ++idleFrames;
        EXPECT_NE(e->enemyState, UNITSTATE::WALK) << "in range it never walks";
        before = e->enemyState;
    }
    ASSERT_GE(attacks.size(), 4u);
    for (size_t i = 1; i < attacks.size(); ++i)
        EXPECT_GT(attacks[i] - attacks[i - 1], 1.2) << i;
    // Each gap is over 1.2 s, so the average must fall between 1.2 and 1.25 s. That lets an attack
    // start about two frames late on average, but no more.
    EXPECT_LT(attacks.back() - attacks.front(), 1.25 * (attacks.size() - 1)) << "and soon after it";
    EXPECT_GT(idleFrames, 150);
}

// In attack range with a drop spotted ahead: no attack; one that keeps close backs off to its distance.
TEST_F(AI, AtADropInAttackRangeItDoesNotAttack) {
    struct Case {
        const char* what;
        ENEMYTACTIC tactic;
        bool cliff;
        UNITSTATE after;
        float vx; // sign of the walk: +1 toward the player (at +x), -1 away, 0 standing
    } cases[] = {
        {"engaging, no drop", ENEMYTACTIC::ENGAGE, false, UNITSTATE::ATTACK, 0},
        {"engaging, at a drop", ENEMYTACTIC::ENGAGE, true, UNITSTATE::IDLE, 0},
        {"keeping close, at a drop", ENEMYTACTIC::KEEPCLOSEDISTANCE, true, UNITSTATE::WALK, -1},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        floor();
        player({1, 0, 0});
        Enemy e = enemy({0, 0, 0});
        step(2);
        e->enemyTactic = c.tactic;
        e->enemyState = UNITSTATE::IDLE;
        // Puts the last attack far enough back that the interval between attacks cannot be what
        // holds the enemy in IDLE at the drop.
        e->lastAttackTime = -10;
        e->range = e->GetDistanceToTarget();
        ASSERT_EQ(e->range, RANGE::ATTACKRANGE);
        e->cliffSpotted = c.cliff;
        e->ignoreCliffs = true; // the walk itself does not look again
        // Makes one decision directly, so that the state checked next follows from the
        // cliffSpotted value just written and not from a new look at the floor.
        e->AI();
        EXPECT_EQ(e->enemyState, c.after);
        if (c.vx != 0) {
            step();
            // Multiplying by the expected sign lets one comparison serve both directions: a
            // velocity of -1 with vx -1 gives 1, which passes.
            EXPECT_GT(e.rb->velocity().x * c.vx, 0.5f);
        }
    }
}

// Outside attack range: in it, any tactic attacks.
TEST_F(AI, StandStillOnlyTurns) {
    floor();
    player({2.5f, 0, 0});
    Enemy e = enemy({0, 0, 0});
    e->enemyTactic = ENEMYTACTIC::STANDSTILL;
    step(5);
    // Starts the enemy facing away, so that ending on Left shows that it turned by itself.
    e->TurnToDir(DIRECTION::Right);
    for (int i = 0; i < 60; ++i) {
        step();
        EXPECT_EQ(e->enemyState, UNITSTATE::IDLE);
    }
    EXPECT_EQ(e->enemyState, UNITSTATE::IDLE);
    EXPECT_NEAR(e.root->transform().position().x, 0, 1e-3);
    // DIRECTION::Left goes with a forward axis of +z and a target at +x; Right goes with -z. The
    // facing along x therefore has to be read from the forward axis's z.
    EXPECT_EQ(e->currentDirection, DIRECTION::Left);
    EXPECT_NEAR(e.root->transform().forward().z, 1, 1e-3) << "turned toward the player";
}

// A lost target is not replaced until reTargetAfterContinue is called. That call finds the new
// fighter at once and also leaves the lookup switched on, so a third fighter is found with no
// further call.
TEST_F(AI, AContinueMakesItLookForThePlayerAgain) {
    floor();
    Target t = player({3, 0, 0});
    Enemy e = enemy({0, 0, 0});
    step(2);
    w().destroy(t.root);
    step(2);
    EXPECT_FALSE(e->target);
    EXPECT_EQ(e->enemyState, UNITSTATE::IDLE);
    Target again = player({5, 0, 0});
    step();
    EXPECT_FALSE(e->target) << "not looked up again without a continue";
    e->reTargetAfterContinue();
    EXPECT_EQ(e->target.get(), again.root);
    w().destroy(again.root);
    step();
    Target third = player({4, 0, 0});
    step();
    EXPECT_EQ(e->target.get(), third.root) << "after a continue, every frame";
}

class Death : public EnemyTest {
protected:
    // Copies of what the unit looked like while its destroy event was being handled. The starting
    // values differ from the expected ones, so an event that never came cannot pass.
    struct Seen {
        int destroyed = 0;
        int layer = -1;
        UNITSTATE state = UNITSTATE::IDLE;
        size_t listed = 0;
        std::vector<std::string> events;
    };
};

TEST_F(Death, TheDeathCrySoundsWhereTheEnemyFellOnce) {
    fltest::RecordingLevelServices level;
    floor();
    player({5, 0, 0});
    // Placed off the origin, so a cry sounded at the world's centre would fail the distance check.
    Enemy e = enemy({1, 0, -0.5f});
    step(2);
    level.clear();
    e.health->SubstractHealth(100);
    e.health->SubstractHealth(5); // a further blow at zero
    ASSERT_EQ(level.count("EnemyDeath"), 1);
    auto cry = std::find_if(level.sounds.begin(), level.sounds.end(),
                            [](auto& s) { return s.name == "EnemyDeath"; });
    EXPECT_TRUE(cry->positional);
    EXPECT_NEAR(glm::distance(cry->at, e.root->transform().position()), 0, 1e-4);
}

TEST_F(Death, OrderOfEffectsAndTheDestroyedEvent) {
    floor();
    player({5, 0, 0});
    Enemy e = enemy({0, 0, 0});
    enemy({-3, 0, 0}, "Other");
    step(2);
    ASSERT_EQ(EnemyManager::enemyList.size(), 2u);
    Seen seen;
    auto sub = EnemyActions::OnUnitDestroy.subscribe([&](eng::SceneObject* unit) {
        EXPECT_EQ(unit, e.root);
        ++seen.destroyed;
        seen.layer = unit->layer();
        seen.state = unit->getComponent<EnemyAI>()->enemyState;
        seen.listed = EnemyManager::enemyList.size();
    });
    auto log = GameEvents::log().subscribe([&](const std::string& kind, const GameEvents::Fields& f) {
        seen.events.push_back(kind + " " + f.dump());
    });

    // A call due in 5 s, left pending so that the cancelling at death can be seen.
    e->invoke(&Fistline::EnemyActions::Ready, 5);
    e.health->SubstractHealth(100);
    EXPECT_TRUE(e->isDead);
    EXPECT_FALSE(e->enableAI);
    EXPECT_TRUE(e.animator->getBool("isDead"));
    EXPECT_TRUE(e.animator->isTriggerSet("Death"));
    EXPECT_FALSE(e.animator->isTriggerSet("GroundHit"));
    EXPECT_FALSE(e->isInvoking(&Fistline::EnemyActions::Ready)) << "pending calls cancelled";
    EXPECT_EQ(e->enemyState, UNITSTATE::DEATH);
    EXPECT_EQ(seen.destroyed, 1);
    EXPECT_EQ(seen.layer, layers().byName("Default"));
    EXPECT_EQ(seen.state, UNITSTATE::DEATH);
    // Two enemies were registered, so a count of 1 means that listeners already see the list
    // without the dead one.
    EXPECT_EQ(seen.listed, 1u) << "out of the registry first";
    EXPECT_EQ(seen.events, (std::vector<std::string>{"death {\"name\":\"Enemy\"}"}));

    // Every further blow at zero sends "Death" again: it runs once.
    e.health->SubstractHealth(1);
    // Calls it directly as well, so the guard has to sit in Death itself and not in the health
    // component.
    e->Death();
    EXPECT_EQ(seen.destroyed, 1);

    // The fade-out: no renderers, so the unit goes right after its two-second delay.
    w().runSeconds(1.9);
    EXPECT_FALSE(e.root->destroyed());
    w().runSeconds(0.2);
    step();
    EXPECT_EQ(w().findByName("Enemy"), nullptr);
    EXPECT_EQ(seen.events.back(), "destroyed {\"name\":\"Enemy\"}");
}

TEST_F(Death, LyingOnTheGroundItTakesTheGroundHitInstead) {
    floor();
    player({5, 0, 0});
    Enemy e = enemy({0, 0, 0});
    e->KnockdownTimeout = 0.5f;
    step(2);
    // The state before the lethal blow picks the animation: lying down gives GroundHit in place of
    // Death.
    e->enemyState = UNITSTATE::KNOCKDOWNGROUNDED;
    e.health->SubstractHealth(100);
    EXPECT_TRUE(e.animator->isTriggerSet("GroundHit"));
    EXPECT_FALSE(e.animator->isTriggerSet("Death"));
    EXPECT_EQ(e->enemyState, UNITSTATE::DEATH);
    // Twice the KnockdownTimeout of 0.5 s, so a pending stand-up would have shown by now.
    w().runSeconds(1);
    EXPECT_FALSE(e.animator->isTriggerSet("StandUp")) << "the dead do not get up";
}

// A dead enemy is back in IDLE, a state in which blows normally land. The refusal must therefore
// rest on something other than enemyState.
TEST_F(Death, TheDeadAreNotHitAgain) {
    floor();
    Target t = player({1, 0, 0});
    Enemy e = enemy({0, 0, 0});
    step(2);
    e.health->SubstractHealth(100);
    step(3);
    ASSERT_EQ(e->enemyState, UNITSTATE::IDLE) << "the idle decision step puts a dead enemy back to IDLE";
    size_t objects = w().objectCount();
    e.health->invulnerable = true;
    DamageObject d = blow(t.root);
    e->Hit(d);
    EXPECT_EQ(e->enemyState, UNITSTATE::IDLE);
    EXPECT_FALSE(e.animator->isTriggerSet("Hit1") || e.animator->isTriggerSet("Hit2"));
    EXPECT_EQ(w().objectCount(), objects) << "no hit effect";
    w().runSeconds(2.5);
    EXPECT_EQ(w().findByName("Enemy"), nullptr) << "the fade-out was not stopped by the blow";
}

} // namespace
} // namespace enemytest

namespace enemytest {
namespace {

// Enemies that used to stand in WALK with no speed beside the fighter for ever, or fire past it
// for ever: each now comes into attack range, with the fighter in its reach, and strikes.
TEST_F(AI, NoStallBesideTheFighter) {
    struct Case {
        const char* what;
        EnemyAttackType kind;
        float attackRange, spread;
        eng::Vec3 fighter;
        bool wallBehind, onACrate;
    } cases[] = {
        // Backing off along x alone into a wave's boundary, two metres off the fighter's depth.
        {"a shooter against a boundary", EnemyAttackType::Shuriken, 6, 0, {4.5f, 0, 2}, true, false},
        {"a brawler against a boundary, close but off in depth",
         EnemyAttackType::None,
         1.4f,
         0,
         {0.5f, 0, 1.1f},
         true,
         false},
        // Its place in the wave's spread lies further off the fighter's depth than its blow reaches:
        // walking along it, it never comes into attack range.
        {"a brawler spread wide", EnemyAttackType::None, 1.4f, 1.3f, {3, 0, 1.3f}, false, false},
        // Standing on a crate, which the ground test does not count.
        {"a brawler on a crate", EnemyAttackType::None, 1.4f, 0, {3, 0, 0}, false, true},
        // In attack range but off the straight shot's lane.
        {"a shooter off the fighter's lane", EnemyAttackType::Shuriken, 6, 0, {4, 0, 0.8f}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        floor();
        eng::Vec3 start{0, 0, 0};
        if (c.wallBehind) box("Boundary", {-0.85f, 2, 0}, {1, 4, 10}, env); // its face touches the enemy
        if (c.onACrate) {
            box("Crate", {0, 0.5f, 0}, {1, 1, 1}, layers().byName("DestroyableObject"));
            start.y = 1;
        }
        Target t = player(c.fighter);
        Enemy e = enemy(start);
        e->enemyAttackType = c.kind;
        e->attackRangeDistance = c.attackRange;
        e->AttackList[0].duration = 0.3f;
        step(10);
        // Written only after ten steps, because the wave sets its own spread during the first few
        // and would overwrite an earlier value.
        e->ZSpread = c.spread; // after the wave's own spread is set
        bool struck = false;
        UNITSTATE before = e->enemyState;
        // Allows 10 s of 50 steps each. An attack that misses does not end the loop, so the enemy
        // may try again from a better place.
        for (int i = 0; i < 10 * 50 && !struck; ++i) {
            step();
            if (e->enemyState == UNITSTATE::ATTACK && before != UNITSTATE::ATTACK) {
                eng::Vec3 d = t.root->transform().position() - e.root->transform().position();
                if (c.kind == EnemyAttackType::None) {
                    // Called by hand on the frame the attack begins; the blow counts only if the
                    // fighter's probe records it.
                    e->CheckForHit(); // the clip's hit frame
                    struck = !t.probe->hits.empty();
                } else {
                    struck = std::abs(d.z) < EnemyActions::kShotLane; // a straight shot's lane
                }
            }
            before = e->enemyState;
        }
        EXPECT_TRUE(struck) << "still " << static_cast<int>(e->enemyState) << " at "
                            << e.root->transform().position().x << ", " << e.root->transform().position().z;
    }
}

} // namespace
} // namespace enemytest
