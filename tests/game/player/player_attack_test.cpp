// The fighter's attacks: which presses start what, the combo chains and their window, the hit
// check, the jump kick and the attacks on enemies lying on the ground.
#include "combat_fixture.h"
#include "support/fake_services.h"

#include "game/core/game_events.h"

namespace playertest {
namespace {

using Attacks = CombatTest;

// Sends presses through the input manager to a fixture fighter and reads back its state, combo
// step, last attack record and the blows that targets noted. The combo tests go in order: press,
// hit check, then Ready once the record's 0.3 s are over, which returns the fighter to idle or
// plays the queued step. Hit checks are asked for by the tests themselves, while a jump kick makes
// its own. A step is 0.02 s, so 16 steps carry a punch past its end. Cases in a table are kept
// apart by fresh().
TEST_F(Attacks, EachPressInEachStateStartsWhatItShould) {
    struct Case {
        UNITSTATE state;
        INPUTACTION action;
        bool airborne;
        UNITSTATE after;
        const char* record; // "" when no attack starts
    } cases[] = {
        {UNITSTATE::IDLE, INPUTACTION::PUNCH, false, UNITSTATE::PUNCH, "P1"},
        {UNITSTATE::WALK, INPUTACTION::PUNCH, false, UNITSTATE::PUNCH, "P1"},
        {UNITSTATE::DEFEND, INPUTACTION::PUNCH, false, UNITSTATE::PUNCH, "P1"},
        {UNITSTATE::IDLE, INPUTACTION::KICK, false, UNITSTATE::KICK, "K1"},
        {UNITSTATE::IDLE, INPUTACTION::PUNCH, true, UNITSTATE::JUMPKICK, "JK"},
        {UNITSTATE::JUMPING, INPUTACTION::KICK, true, UNITSTATE::JUMPKICK, "JK"},
        {UNITSTATE::KICK, INPUTACTION::PUNCH, false, UNITSTATE::KICK, ""},
        {UNITSTATE::PUNCH, INPUTACTION::KICK, false, UNITSTATE::PUNCH, ""},
        {UNITSTATE::IDLE, INPUTACTION::JUMP, false, UNITSTATE::JUMPING, ""}, // the movement jumps
        {UNITSTATE::IDLE, INPUTACTION::DEFEND, false, UNITSTATE::IDLE, ""},
        {UNITSTATE::IDLE, INPUTACTION::WEAPONATTACK, false, UNITSTATE::IDLE, ""},
        {UNITSTATE::IDLE, INPUTACTION::NONE, false, UNITSTATE::IDLE, ""},
        {UNITSTATE::HIT, INPUTACTION::PUNCH, false, UNITSTATE::HIT, ""},
        {UNITSTATE::KNOCKDOWN, INPUTACTION::KICK, false, UNITSTATE::KNOCKDOWN, ""},
        {UNITSTATE::LAND, INPUTACTION::PUNCH, false, UNITSTATE::LAND, ""},
        {UNITSTATE::JUMPKICK, INPUTACTION::KICK, true, UNITSTATE::JUMPKICK, ""},
        {UNITSTATE::STANDUP, INPUTACTION::PUNCH, false, UNITSTATE::STANDUP, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << unitStateName(c.state) << " + " << static_cast<int>(c.action)
                                          << (c.airborne ? " in the air" : ""));
        fresh();
        // Airborne cases start at y 5 with no floor, so the same idle punch press that gives PUNCH
        // on the ground must give JUMPKICK here.
        Armed f = armed(c.airborne ? eng::Vec3(0, 5, 0) : eng::Vec3(0, 0, 0), !c.airborne);
        // The state is forced after armed() has stepped and just before the press, so nothing can
        // move the fighter out of it in between.
        f.state->SetState(c.state);
        press(c.action);
        EXPECT_EQ(stateName(f), unitStateName(c.after));
        const DamageObject* d = f->lastAttackRecord();
        EXPECT_EQ(d ? d->animTrigger : std::string(), c.record);
        if (d) {
            // The fixture's records carry a null inflictor, so the fighter must have written
            // itself in when the attack began.
            EXPECT_EQ(d->inflictor.get(), f.root);
        }
    }

    // Dead: nothing.
    fresh();
    Armed f = armed();
    f->Death();
    press(INPUTACTION::PUNCH);
    EXPECT_EQ(f->lastAttackRecord(), nullptr);
}

// The fighter's shout goes with each attack that starts (its sound's interval keeps it from every blow).
TEST_F(Attacks, EachAttackThatStartsShoutsAtTheFighter) {
    fltest::RecordingLevelServices level;
    Armed f = armed();
    f->attackVoiceSFX = "Shout";
    press(INPUTACTION::PUNCH);
    ASSERT_EQ(level.count("Shout"), 1);
    EXPECT_TRUE(level.sounds.back().positional);
    EXPECT_NEAR(level.sounds.back().at.y, f.root->transform().position().y + 1, 1e-4) << "at the head";
    press(INPUTACTION::KICK); // during the punch: nothing starts
    EXPECT_EQ(level.count("Shout"), 1);
}

// A record without an animation trigger and a chain without records are both refused before the
// state or the last record changes. The empty chain also must not be indexed, even though the step
// is 0.
TEST_F(Attacks, AnEmptyTriggerOrChainStartsNothing) {
    Armed f = armed();
    f->PunchCombo[0].animTrigger.clear();
    press(INPUTACTION::PUNCH);
    EXPECT_EQ(f.state->currentState, UNITSTATE::IDLE);
    f->KickCombo.clear();
    press(INPUTACTION::KICK);
    EXPECT_EQ(f.state->currentState, UNITSTATE::IDLE);
    EXPECT_EQ(f->lastAttackRecord(), nullptr);
}

// Each press after the previous Ready, inside the window, each punch landing.
TEST_F(Attacks, ThreeLandingPunchesPlayTheChainAndAFourthStartsItAgain) {
    Armed f = armed();
    // Something to hit, since with comboContinueOnHit on a miss would send the next press back to
    // step 0.
    target();
    std::vector<std::string> started;
    eng::Subscription log =
        GameEvents::log().subscribe([&](const std::string& kind, const GameEvents::Fields& j) {
            if (kind == "attack")
                started.push_back(j["name"].get<std::string>() + " " + j["action"].get<std::string>());
        });
    for (int i = 0; i < 4; ++i) {
        press(INPUTACTION::PUNCH);
        // Presses 0 to 3 give steps 0, 1, 2 and 0: past the last record the chain wraps round.
        EXPECT_EQ(f->comboStep(), i % 3) << "press " << i;
        f->CheckForHit();
        step(16); // past Ready at 0.3 s, well inside 0.8 s
        EXPECT_EQ(f.state->currentState, UNITSTATE::IDLE);
    }
    EXPECT_EQ(started, (std::vector<std::string>{"PunchCombo[0] PUNCH", "PunchCombo[1] PUNCH",
                                                 "PunchCombo[2] PUNCH", "PunchCombo[0] PUNCH"}));
}

TEST_F(Attacks, APressDuringAPunchIsQueuedOnceAndPlaysAtReady) {
    Armed f = armed();
    target();
    press(INPUTACTION::PUNCH);
    f->CheckForHit();
    step(5);
    press(INPUTACTION::PUNCH);
    EXPECT_TRUE(f->punchQueued());
    EXPECT_EQ(f->comboStep(), 0) << "not at the press";
    press(INPUTACTION::PUNCH); // a second press during the same punch
    // The queue holds a single step, so this press adds nothing and Ready moves on by one, to P2.
    EXPECT_EQ(f->comboStep(), 0);
    // armed() takes three steps, so the press fell at 0.06 s and Ready is due at 0.36 s. until()
    // stops at the first step not before 0.37 s, which is 0.38 s.
    until(0.3f + 3 * 0.02f + 0.01f); // the first punch's Ready
    EXPECT_EQ(f->comboStep(), 1);
    EXPECT_EQ(f->lastAttackRecord()->animTrigger, "P2");
    EXPECT_FALSE(f->punchQueued());
    EXPECT_EQ(f.state->currentState, UNITSTATE::PUNCH);
}

TEST_F(Attacks, AMissDropsTheQueuedStepAndTheNextPressStartsAgain) {
    Armed f = armed(); // nothing to hit
    step(60);          // the closed window is measured from time 0
    press(INPUTACTION::PUNCH);
    f->CheckForHit();
    EXPECT_FALSE(f->lastCheckHit());
    step(5);
    press(INPUTACTION::PUNCH);
    EXPECT_TRUE(f->punchQueued());
    step(12);
    EXPECT_EQ(f.state->currentState, UNITSTATE::IDLE) << "dropped at Ready";
    press(INPUTACTION::PUNCH);
    // The press comes well inside the 0.8 s window, so it is the miss that sends the chain back to
    // its start.
    EXPECT_EQ(f->comboStep(), 0);

    // Without the rule, the queued step plays even after a miss.
    fresh();
    Armed g = armed();
    // With this off, Ready plays the queued step without asking whether the check hit.
    g->comboContinueOnHit = false;
    press(INPUTACTION::PUNCH);
    g->CheckForHit();
    step(5);
    press(INPUTACTION::PUNCH);
    step(12);
    EXPECT_EQ(g->comboStep(), 1);
    EXPECT_EQ(g.state->currentState, UNITSTATE::PUNCH);
}

TEST_F(Attacks, APressAfterTheWindowStartsAtTheFirstStep) {
    Armed f = armed();
    target();
    press(INPUTACTION::PUNCH);
    f->CheckForHit();
    float started = now();
    // The window is the record's duration plus its comboResetTime, 0.3 + 0.5 = 0.8 s from the
    // start. This stops near 0.76 s, and the second wait near 0.82 s.
    until(started + 0.3f + 0.5f - 0.04f);
    press(INPUTACTION::PUNCH);
    EXPECT_EQ(f->comboStep(), 1) << "just inside";
    // The second punch must land too; otherwise the restart below could come from a miss and not
    // from the late press.
    f->CheckForHit();
    started = now();
    until(started + 0.3f + 0.5f + 0.02f);
    press(INPUTACTION::PUNCH);
    EXPECT_EQ(f->comboStep(), 0) << "just after";
}

TEST_F(Attacks, TheStepIndexIsSharedBetweenChainsUnlessAChangeRestarts) {
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "restart on change" : "shared");
        fresh();
        Armed f = armed();
        f->resetComboChainOnChangeCombo = restart;
        target();
        press(INPUTACTION::PUNCH);
        f->CheckForHit();
        step(16);
        press(INPUTACTION::KICK);
        EXPECT_EQ(f.state->currentState, UNITSTATE::KICK);
        // The punch was step 0, so the kick takes index 1 of its own chain, K2; with the restart
        // it begins at K1.
        EXPECT_EQ(f->lastAttackRecord()->animTrigger, restart ? "K1" : "K2");
    }
}

TEST_F(Attacks, TheHitCheckStrikesEveryDamageableColliderInTheBoxAimedAtTheStart) {
    Armed f = armed();
    // Right fronts -x, so -0.8 is in front at the record's collDistance, 0.8 is behind at the same
    // distance and -2.5 is out of reach.
    BlowProbe* front = target();
    BlowProbe* behind = target({0.8f, 1, 0});
    BlowProbe* far = target({-2.5f, 1, 0});
    auto* other = box("Default layer", {-0.8f, 1, 0.5f}, {0.5f, 0.5f, 0.5f}, 0);
    other->addComponent<BlowProbe>();
    f->CheckForHit(); // before any attack: nothing
    EXPECT_TRUE(front->hits.empty());

    press(INPUTACTION::PUNCH);
    // Turning after the start does not move the box.
    f->MovementInputEvent({-1, 0});
    f->CheckForHit();
    ASSERT_EQ(front->hits.size(), 1u);
    EXPECT_EQ(front->hits[0], &f->PunchCombo[0]) << "the record itself, by reference";
    // Left fronts +x, where this target stands; it stays unhit because the box was aimed at the
    // press, before the turn.
    EXPECT_TRUE(behind->hits.empty());
    EXPECT_TRUE(far->hits.empty());
    EXPECT_TRUE(other->getComponent<BlowProbe>()->hits.empty()) << "only enemies and breakables";
    EXPECT_TRUE(f->lastCheckHit());

    // Colliders that cannot be hit leave the flag; an empty box clears it.
    front->object().setLayer(0);
    // The first target has left the searched layer, and this box is on it without anything to take
    // a blow. The check therefore finds a collider but no hit, and the flag from the previous
    // check stands.
    box("Scenery", {-0.8f, 1, 0}, {0.2f, 0.2f, 0.2f}, layers().byName("Enemy"));
    f->CheckForHit();
    EXPECT_TRUE(f->lastCheckHit());
    w().destroyImmediate(w().findByName("Scenery"));
    f->CheckForHit();
    EXPECT_FALSE(f->lastCheckHit());
}

TEST_F(Attacks, AKnockDownRecordCountsItsChecksAndAResetStartsAgain) {
    Armed f = armed();
    auto* two = target({-0.8f, 1, 0.3f});
    target({-0.8f, 1, -0.3f});
    DamageObject& d = f->PunchCombo[0];
    d.knockDown = true;
    d.knockDownOn = 2;
    press(INPUTACTION::PUNCH);
    f->CheckForHit();
    EXPECT_EQ(d.knockDownHitCount, 1) << "once per check, however many are struck";
    f->CheckForHit();
    EXPECT_EQ(d.knockDownHitCount, 2);
    EXPECT_EQ(two->hits.size(), 2u);
    f.bridge->ResetHitCount();
    EXPECT_EQ(d.knockDownHitCount, 0);
    f->PunchCombo[1].knockDownHitCount = 0;
    d.knockDown = false;
    f->CheckForHit();
    EXPECT_EQ(d.knockDownHitCount, 0) << "only knockdown records count";
}

TEST_F(Attacks, AnEnemyIsKnockedDownOnlyAtTheCheckTheRecordAsksFor) {
    Armed f = armed();
    EnemyAI* e = listedEnemy({-1, 0, 0});
    auto* c = e->object().addComponent<eng::CapsuleCollider>();
    c->setRadius(0.3f);
    c->setHeight(1.8f);
    c->setCenter({0, 0.9f, 0});
    e->object().addComponent<HealthSystem>();
    e->enableAI = false;
    DamageObject& d = f->PunchCombo[0];
    d.knockDown = true;
    // The first check raises the count to 1 and gives a plain hit; the second reaches 2 and knocks
    // down.
    d.knockDownOn = 2;
    step();
    press(INPUTACTION::PUNCH);
    f->CheckForHit();
    EXPECT_EQ(e->enemyState, UNITSTATE::HIT);
    f->CheckForHit();
    EXPECT_EQ(e->enemyState, UNITSTATE::KNOCKDOWN);
}

TEST_F(Attacks, AJumpKickStopsTheFighterOnceAndHitsEachEnemyOnce) {
    // No floor, so the fighter falls through the whole test and no landing can end the kick early.
    Armed f = armed({0, 4, 0}, false);
    BlowProbe* tall = target({-0.8f, 0, 0}, {0.6f, 20, 0.6f});
    press(INPUTACTION::KICK);
    EXPECT_EQ(f.state->currentState, UNITSTATE::JUMPKICK);
    EXPECT_EQ(f->lastInput(), INPUTACTION::KICK);
    EXPECT_FALSE(f->isInvoking(&PlayerCombat::Ready)) << "a jump kick ends at landing";
    // The stop is kept as a pending zero velocity until a physics step applies it; the flag tells
    // it apart from no request at all.
    EXPECT_TRUE(f->hasPendingVelocity());
    EXPECT_EQ(f->pendingVelocity(), eng::Vec3(0, 0, 0));
    EXPECT_TRUE(f.animator->getBool("JumpKickActive"));
    step(3);
    EXPECT_TRUE(tall->hits.empty()) << "0.1 s before the first check";
    step(30);
    // The checks go on for the rest of the kick, so an enemy already struck has to be remembered
    // and passed over.
    EXPECT_EQ(tall->hits.size(), 1u);
    EXPECT_FALSE(f->hasPendingVelocity()) << "stopped once, then falling freely";
    EXPECT_EQ(f->PunchCombo[0].knockDownHitCount, 0);

    // Another enemy met later in the same kick is hit too, once.
    BlowProbe* second = target({-0.8f, 0, 0.2f}, {0.6f, 20, 0.6f});
    step(10);
    EXPECT_EQ(second->hits.size(), 1u);
    EXPECT_EQ(tall->hits.size(), 1u);
    // With no floor the landing is set by hand; the routine has to notice that the state left
    // JUMPKICK and end.
    f.state->SetState(UNITSTATE::LAND);
    step(2);
    EXPECT_FALSE(f->isRoutineRunning("JumpKickInProgress"));
}

// The lying enemy is tried on both sides of the limit: 1.4 gets a ground attack, 1.5 the ordinary
// one. Either way the press gives an attack.
TEST_F(Attacks, AGroundAttackReachesAnEnemyLyingJustInsideTheReach) {
    struct Case {
        float distance;
        INPUTACTION action;
        bool lying;
        UNITSTATE after;
    } cases[] = {
        {1.4f, INPUTACTION::PUNCH, true, UNITSTATE::GROUNDPUNCH},
        {1.4f, INPUTACTION::KICK, true, UNITSTATE::GROUNDKICK},
        {1.5f, INPUTACTION::PUNCH, true, UNITSTATE::PUNCH},
        {1.5f, INPUTACTION::KICK, true, UNITSTATE::KICK},
        {1.4f, INPUTACTION::PUNCH, false, UNITSTATE::PUNCH},
        {-1.4f, INPUTACTION::PUNCH, true, UNITSTATE::PUNCH}, // behind the fighter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.distance << (c.lying ? " lying" : " standing"));
        fresh();
        // listedEnemy appends to the registry, so an enemy left from the case before could be
        // picked as the nearest.
        EnemyManager::reset();
        Armed f = armed();
        // Negated because Right fronts -x: a distance of 1.4 lies at x -1.4, and -1.4 puts the
        // enemy behind at x 1.4.
        EnemyAI* e = listedEnemy({-c.distance, 0, 0});
        e->enemyState = c.lying ? UNITSTATE::KNOCKDOWNGROUNDED : UNITSTATE::IDLE;
        press(c.action);
        EXPECT_EQ(stateName(f), unitStateName(c.after));
    }

    // The nearest enemy in front decides: a standing one nearer hides one lying behind it.
    fresh();
    EnemyManager::reset();
    Armed f = armed();
    listedEnemy({-1.2f, 0, 0})->enemyState = UNITSTATE::KNOCKDOWNGROUNDED;
    // About 0.95 away, against 1.2 for the lying one, so this enemy is chosen and its standing
    // state gives the answer.
    listedEnemy({-0.9f, 0, 0.3f})->enemyState = UNITSTATE::IDLE;
    EXPECT_FALSE(f->NearbyEnemyDown());
}

// Right faces smaller x and Left greater x. An equal x counts as faced in neither direction, as
// the two rows at x 2 show.
TEST_F(Attacks, TheFacingTestIsStrict) {
    Armed f = armed({2, 0, 0});
    auto* o = w().createObject("Other");
    struct Case {
        float x;
        DIRECTION facing;
        bool faced;
    } cases[] = {{1, DIRECTION::Right, true}, {3, DIRECTION::Right, false}, {3, DIRECTION::Left, true},
                 {1, DIRECTION::Left, false}, {2, DIRECTION::Left, false},  {2, DIRECTION::Right, false}};
    for (const auto& c : cases) {
        o->transform().setPosition({c.x, 5, 7});
        f->currentDirection = c.facing;
        EXPECT_EQ(f->isFacingTarget(o), c.faced) << c.x << " " << static_cast<int>(c.facing);
    }
    EXPECT_FALSE(f->isFacingTarget(nullptr));
}

TEST_F(Attacks, AnAttackTurnsTheFighterToItsFacingAndStopsIt) {
    Armed f = armed();
    f->MovementInputEvent({-1, 0});
    EXPECT_EQ(f->currentDirection, DIRECTION::Left);
    f->MovementInputEvent({0, 1});
    EXPECT_EQ(f->currentDirection, DIRECTION::Left) << "no sideways input, no turn";
    press(INPUTACTION::PUNCH);
    EXPECT_NEAR(f.root->transform().forward().z, -1, 1e-5) << "Left looks along -z";
    EXPECT_EQ(f->pendingVelocity(), eng::Vec3(0, 0, 0));
    step(); // applied at the next physics step, in any state
    EXPECT_FALSE(f->hasPendingVelocity());
}

} // namespace
} // namespace playertest

namespace playertest {
namespace {

TEST_F(Attacks, StartUpTracesEachMissingPartAndPressesReachOnlyAnEnabledFighter) {
    auto* bare = w().createObject("Bare");
    bare->addComponent<PlayerCombat>();
    step();
    EXPECT_EQ(traces.count("No player animator found inside Bare"), 1);
    EXPECT_EQ(traces.count("No playerState component found on Bare"), 1);
    EXPECT_EQ(traces.count("No Rigidbody component found on Bare"), 1);
    press(INPUTACTION::PUNCH); // a fighter without its parts copes

    fresh();
    Armed f = armed();
    // Disabling the component stops presses from arriving, and enabling it again is enough to hear
    // them once more.
    f->setEnabled(false);
    press(INPUTACTION::PUNCH);
    EXPECT_EQ(f.state->currentState, UNITSTATE::IDLE);
    f->setEnabled(true);
    press(INPUTACTION::PUNCH);
    EXPECT_EQ(f.state->currentState, UNITSTATE::PUNCH);
}

TEST_F(Attacks, TheModelsRootMotionMovesTheUnitRootAlongItsFacing) {
    for (DIRECTION facing : {DIRECTION::Right, DIRECTION::Left}) {
        fresh();
        Armed f = armed();
        f->currentDirection = facing;
        f.animator->applyRootMotion = true;
        eng::Vec3 before = f.root->transform().position();
        // Plays the part of a clip whose root motion shifted the model 0.25 inside its root.
        f.model->transform().setLocalPosition({0.25f, 0, 0});
        f->lateUpdate();
        // The model goes back to zero once the root has taken the shift, or the same offset would
        // be added again next time.
        EXPECT_EQ(f.model->transform().localPosition(), eng::Vec3(0, 0, 0));
        EXPECT_NEAR(f.root->transform().position().x - before.x, 0.25f * -facingNumber(facing), 1e-5);
        // Too small to count, or without root motion: left where it is.
        f.model->transform().setLocalPosition({0.000001f, 0, 0});
        f->lateUpdate();
        EXPECT_NE(f.model->transform().localPosition(), eng::Vec3(0, 0, 0));
        f.animator->applyRootMotion = false;
        f.model->transform().setLocalPosition({0.5f, 0, 0});
        f->lateUpdate();
        EXPECT_EQ(f.model->transform().localPosition(), eng::Vec3(0.5f, 0, 0));
    }
}

TEST_F(Attacks, TheClipsEventsReachTheFighterThroughTheBridge) {
    Armed f = armed();
    BlowProbe* t = target();
    press(INPUTACTION::PUNCH);
    f.bridge->Check4Hit();
    EXPECT_EQ(t->hits.size(), 1u);
    f->PunchCombo[0].knockDown = true;
    f.bridge->Check4Hit();
    // One and not two: the earlier check ran while the record was no knockdown.
    EXPECT_EQ(f->PunchCombo[0].knockDownHitCount, 1);
    f.bridge->ResetHitCount();
    EXPECT_EQ(f->PunchCombo[0].knockDownHitCount, 0);
    f.bridge->Ready();
    EXPECT_EQ(f.state->currentState, UNITSTATE::IDLE);
    // And what the unit core sees of it.
    CombatUnit* unit = f.root->getComponent<CombatUnit>();
    ASSERT_EQ(unit, f.combat);
    EXPECT_EQ(unit->team(), Team::Player);
    f->Defend(true);
    EXPECT_TRUE(unit->IsDefending());
    unit->KnockDown(nullptr);
    EXPECT_EQ(f.state->currentState, UNITSTATE::KNOCKDOWN);
}

} // namespace
} // namespace playertest
