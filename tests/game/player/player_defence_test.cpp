// The fighter's defensive side: blocking, blows taken, the series that knocks down, the knockdown
// itself, death, the way back to the menus and the continue.
#include "combat_fixture.h"
#include "support/fake_services.h"

#include "engine/scene/template.h"
#include "engine/store/kvstore.h"
#include "engine/ui/graphic.h"
#include "game/core/ads_link.h"
#include "game/core/fight_state.h"
#include "game/core/game_events.h"
#include "game/core/global_game_data.h"
#include "game/core/progress.h"
#include "game/ui/ui_fader.h"
#include "game/ui/ui_manager.h"

#include <cmath>

namespace playertest {
namespace {

// Hands blows straight to the fighter's Hit and reads back health, state, the count of blows in a
// series, the body's velocity and the announced game events. ready() comes before the first blow,
// because a blow too soon after time 0 would be ignored, and it empties the event list. Pushes and
// knockdown flights begin in the physics step, so velocities are read a step or two after the
// blow. Further down, the restart tests add a small set of screens and fake ads, and follow a
// death through the fade to the game-over screen, the menus or a continue.
class Defence : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        log = GameEvents::log().subscribe([this](const std::string& kind, const GameEvents::Fields& f) {
            // Sounds are left out, since some tests compare the list or its last entry exactly and
            // a sound would shift it.
            if (kind != "sfx") events.push_back(kind + " " + f.dump());
        });
    }
    void TearDown() override {
        CombatTest::TearDown();
        // This data is not part of the world, so a tournament flag or a fighter template set by
        // one test would reach the next.
        GlobalGameData::reset();
    }
    // An attacker standing at x.
    eng::SceneObject* attacker(float x) {
        auto* o = w().createObject("Attacker");
        o->transform().setPosition({x, 0, 0});
        return o;
    }
    // Past the first blow's threshold, which counts from time 0.
    Armed ready(eng::Vec3 pos = {0, 0, 0}, bool withFloor = true) {
        Armed f = armed(pos, withFloor);
        step(30);
        events.clear();
        return f;
    }
    int hp(const Armed& f) const { return f.health->CurrentHp; }

    eng::Subscription log;
    std::vector<std::string> events;
};

TEST_F(Defence, ABlockInFrontCostsNothingAndPushesAwayFromTheAttacker) {
    struct Case {
        const char* what;
        float attackerX;
        bool fromBehindToo;
        bool overrides;
        bool blocked;
    } cases[] = {
        {"in front", -1, false, false, true},
        {"from behind", 1, false, false, false},
        {"from behind, blocking all round", 1, true, false, true},
        {"in front, unblockable", -1, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        Armed f = ready();
        f->blockAttacksFromBehind = c.fromBehindToo;
        f->Defend(true);
        ASSERT_EQ(f.state->currentState, UNITSTATE::DEFEND);
        DamageObject d(3, attacker(c.attackerX));
        d.DefenceOverride = c.overrides;
        float before = f->dead() ? 0 : now();
        f->Hit(d);
        EXPECT_EQ(hp(f), c.blocked ? 20 : 17);
        EXPECT_EQ(f->seriesCount(), c.blocked ? 0 : 1);
        EXPECT_EQ(f.state->currentState, c.blocked ? UNITSTATE::DEFEND : UNITSTATE::HIT);
        if (c.blocked) {
            EXPECT_EQ(events, std::vector<std::string>{"block {\"target\":\"Fighter\"}"});
            step(); // the push starts at the next physics step
            float vx = f.rb->velocity().x;
            EXPECT_NEAR(std::abs(vx), 1.5f, 0.01f);
            EXPECT_EQ(vx > 0, c.attackerX < 0) << "away from the attacker";
            // The threshold counts from landed blows only: a second blow 0.1 s later is processed.
            until(before + 0.1f);
            f->Hit(d);
            EXPECT_EQ(events.size(), 2u);
        }
    }
}

// A plain blow pushes the fighter away from whoever struck it, in front or behind.
TEST_F(Defence, APlainBlowPushesAwayFromTheAttacker) {
    for (float side : {-1.f, 1.f}) {
        for (DIRECTION facing : {DIRECTION::Right, DIRECTION::Left}) {
            SCOPED_TRACE(testing::Message()
                         << "attacker at " << side << ", facing " << static_cast<int>(facing));
            fresh();
            Armed f = ready();
            // The movement and the combat each keep a facing, so both have to be set for the
            // fighter to agree with itself.
            f.move->SetDirection(facing);
            f->currentDirection = facing;
            step(); // the model's bridge takes the facing at the physics step
            DamageObject d(2, attacker(side));
            f->Hit(d);
            ASSERT_EQ(f.state->currentState, UNITSTATE::HIT);
            step(2);
            // The sign is folded in: an attacker at -1 asks for a velocity above 1, one at 1 for a
            // velocity below -1.
            EXPECT_GT(f.rb->velocity().x * -side, 1.f) << "away from the attacker";
        }
    }
}

// A blow with no one behind it (a grenade's) knocks the fighter toward -x; the landing shakes.
TEST_F(Defence, AKnockdownWithNoAttackerFliesTowardMinusXAndTheLandingShakes) {
    fltest::RecordingLevelServices level;
    // Both facings, to show that the direction is fixed in the world and not taken from the
    // fighter's back.
    for (DIRECTION facing : {DIRECTION::Right, DIRECTION::Left}) {
        SCOPED_TRACE(static_cast<int>(facing));
        fresh();
        // The recorder lives across the cases, so the shakes of the first would be counted in the
        // second.
        level.clear();
        Armed f = ready();
        f.move->SetDirection(facing);
        f->currentDirection = facing;
        step();
        DamageObject d(1, nullptr);
        d.knockDown = true;
        f->Hit(d);
        EXPECT_EQ(level.shakes, std::vector<float>{0.1f}) << "the blow";
        step(2);
        EXPECT_LT(f.rb->velocity().x, -3.9f);
        // Runs until the second shake, with a limit of 150 steps or 3 s, so that a landing that
        // never comes fails the check below and does not hang.
        for (int i = 0; i < 150 && level.shakes.size() < 2; ++i)
            step();
        EXPECT_EQ(level.shakes, (std::vector<float>{0.1f, 0.3f})) << "then the landing";
        EXPECT_EQ(level.count("Drop"), 1);
        EXPECT_LT(f.root->transform().position().x, -0.5f);
    }
}

TEST_F(Defence, BlowsCloserThanTheThresholdAreIgnored) {
    Armed f = ready();
    DamageObject d(2, attacker(-1));
    f->Hit(d);
    EXPECT_EQ(hp(f), 18);
    step(5); // 0.1 s
    f->Hit(d);
    EXPECT_EQ(hp(f), 18);
    step(6); // 0.22 s after the first
    f.state->SetState(UNITSTATE::IDLE);
    f->Hit(d);
    EXPECT_EQ(hp(f), 16);
}

TEST_F(Defence, BlowsInStatesThatCannotBeHitAreIgnored) {
    for (UNITSTATE s : {UNITSTATE::KNOCKDOWN, UNITSTATE::STANDUP, UNITSTATE::JUMPKICK, UNITSTATE::PICKUPITEM,
                        UNITSTATE::USEWEAPON}) {
        SCOPED_TRACE(unitStateName(s));
        fresh();
        Armed f = ready();
        f.state->SetState(s);
        DamageObject d(2, attacker(-1));
        f->Hit(d);
        EXPECT_EQ(hp(f), 20);
        EXPECT_EQ(f.state->currentState, s);
    }
    // A jump can be hit unless the fighter is made safe in the air.
    for (bool safe : {false, true}) {
        fresh();
        floor();
        // Put together by hand because armed() steps the world; here the safety flag is set before
        // the fighter's first step.
        Armed f;
        static_cast<Fighter&>(f) = fighter();
        f.health = f.root->addComponent<HealthSystem>();
        f.combat = f.root->addComponent<PlayerCombat>();
        f.combat->invulnerableDuringJump = safe;
        step(30);
        f.state->SetState(UNITSTATE::JUMPING);
        DamageObject d(2, attacker(-1));
        f->Hit(d);
        EXPECT_EQ(hp(f), safe ? 20 : 18) << (safe ? "safe" : "hittable");
    }
}

TEST_F(Defence, ThreeBlowsInASeriesKnockDownAndAPauseStartsAgain) {
    // A pause of 1.0 s keeps the series going and 2.5 s ends it, so the limit lies between.
    struct Case {
        float gapBeforeThird;
        UNITSTATE third;
    } cases[] = {{1.0f, UNITSTATE::KNOCKDOWN}, {2.5f, UNITSTATE::HIT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gapBeforeThird);
        fresh();
        Armed f = ready();
        DamageObject d(1, attacker(-1));
        f->Hit(d);
        EXPECT_EQ(f.state->currentState, UNITSTATE::HIT);
        until(now() + 0.45f);
        EXPECT_EQ(f.state->currentState, UNITSTATE::IDLE) << "Ready after the recovery time";
        until(now() + 0.55f);
        f->Hit(d);
        EXPECT_EQ(f.state->currentState, UNITSTATE::HIT);
        EXPECT_EQ(f->seriesCount(), 2);
        until(now() + c.gapBeforeThird);
        f->Hit(d);
        EXPECT_EQ(f.state->currentState, c.third);
        // A knockdown clears the count, and after the long pause the third blow is the first of a
        // new series.
        EXPECT_EQ(f->seriesCount(), c.third == UNITSTATE::KNOCKDOWN ? 0 : 1);
    }
}

TEST_F(Defence, AKnockDownBlowOrABlowInTheAirKnocksDownAtOnce) {
    {
        Armed f = ready();
        DamageObject d(1, attacker(-1));
        d.knockDown = true;
        d.knockDownOn = 5; // the fighter pays no heed to it
        f->Hit(d);
        EXPECT_EQ(f.state->currentState, UNITSTATE::KNOCKDOWN);
        EXPECT_EQ(f->seriesCount(), 0);
        EXPECT_EQ(events.back(), "knockdown {\"name\":\"Fighter\"}");
    }
    fresh();
    // Still falling after the 0.6 s of ready(), so a plain blow finds no ground below and knocks
    // down without the flag.
    Armed f = ready({0, 6, 0}, false);
    DamageObject d(1, attacker(-1));
    f->Hit(d);
    EXPECT_EQ(f.state->currentState, UNITSTATE::KNOCKDOWN) << "no floor under the fighter";
}

TEST_F(Defence, TheKnockdownFliesAwayFromTheAttackerLandsLiesAndStandsUp) {
    Armed f = ready();
    f->KnockdownTimeout = 0.5f;
    DamageObject d(1, attacker(-1)); // in front, at smaller x
    d.knockDown = true;
    f->Hit(d);
    // The facing is checked after the first step and the velocity after the second, since the
    // fighter turns to the attacker before the launch shows in its body.
    step();
    EXPECT_EQ(f->currentDirection, DIRECTION::Right) << "faces the attacker";
    step();
    EXPECT_GT(f.rb->velocity().x, 3.9f) << "away from the attacker";
    EXPECT_GT(f.rb->velocity().y, 4.f);
    // -1 means not seen yet; the loop ends when the fighter is idle or after 300 steps, 6 s.
    float landed = -1, stood = -1, idle = -1;
    for (int i = 0; i < 300 && idle < 0; ++i) {
        step();
        // Near the floor and no longer rising, since at take-off the height is also close to 0.
        if (landed < 0 && f.root->transform().position().y < 0.05f && f.rb->velocity().y <= 0) landed = now();
        if (stood < 0 && f.state->currentState == UNITSTATE::STANDUP) stood = now();
        if (idle < 0 && stood > 0 && f.state->currentState == UNITSTATE::IDLE) idle = now();
    }
    ASSERT_GT(landed, 0);
    ASSERT_GT(stood, 0);
    ASSERT_GT(idle, 0);
    // Half a second of slide, the time on the ground, then the stand-up.
    EXPECT_NEAR(stood - landed, 0.5f + 0.5f, 0.1f);
    EXPECT_NEAR(idle - stood, 0.8f, 0.03f);
    EXPECT_NEAR(f.rb->velocity().x, 0, 0.01f);
}

// Knocked onto a crate, which the combat's ground test does not see: the fall still ends.
TEST_F(Defence, AKnockdownOntoACrateEndsAndACrateIsGroundEnoughForAPlainHit) {
    floor();
    // Its top is at y 1, where the fighter starts, and it is on layer 0. It is 14 long so that the
    // flight ends on it and not past its edge.
    box("Crate", {0, 0.5f, 0}, {14, 1, 4}, 0);
    Armed f = ready({0, 1, 0}, false);
    // Pins the condition the test is about: the combat's ground test must fail here, while the
    // plain blow still has to be treated as one on the ground.
    ASSERT_FALSE(f->IsGrounded());
    DamageObject d(1, attacker(-1));
    f->Hit(d);
    EXPECT_EQ(f.state->currentState, UNITSTATE::HIT) << "standing still on the crate";
    step(60);
    d.knockDown = true;
    f->Hit(d);
    ASSERT_EQ(f.state->currentState, UNITSTATE::KNOCKDOWN);
    // 6 s. A wait for the ground test alone would never finish on the crate, so the fall needs an
    // upper time limit.
    step(6 * 50);
    EXPECT_EQ(f.state->currentState, UNITSTATE::IDLE) << "up again within the time cap";
    EXPECT_GT(f.root->transform().position().y, 0.9f) << "still on the crate";
}

TEST_F(Defence, ABlowDropsTheQueuedComboStep) {
    Armed f = ready();
    target();
    press(INPUTACTION::PUNCH);
    f->CheckForHit();
    step(3);
    press(INPUTACTION::PUNCH);
    ASSERT_TRUE(f->punchQueued());
    DamageObject d(1, attacker(-1));
    f->Hit(d);
    EXPECT_FALSE(f->punchQueued());
    // 0.6 s covers both the punch's own end at 0.3 s and the recovery from the hit, so a queued
    // step left behind would have shown up.
    step(30);
    EXPECT_EQ(f.state->currentState, UNITSTATE::IDLE) << "back from the hit, not into the next punch";
    EXPECT_EQ(f->comboStep(), 0);
}

TEST_F(Defence, DeathAtExactlyZeroHasNoHitReactionAndNothingMovesTheDeadFighterAgain) {
    Armed f = ready();
    // Equal to the damage below, so health lands on exactly 0, which must already count as death.
    f.health->CurrentHp = 3;
    target();
    press(INPUTACTION::PUNCH);
    step(3);
    press(INPUTACTION::PUNCH); // queued
    DamageObject d(3, attacker(-1));
    f->Hit(d);
    EXPECT_TRUE(f->dead());
    EXPECT_EQ(hp(f), 0);
    EXPECT_EQ(f.state->currentState, UNITSTATE::PUNCH) << "death leaves the state";
    EXPECT_FALSE(f.animator->isTriggerSet("Hit1") || f.animator->isTriggerSet("Hit2"));
    EXPECT_TRUE(f.animator->getBool("Death"));
    // A Ready left pending would fire after the death and return the fighter to idle or play the
    // queued step.
    EXPECT_FALSE(f->isInvoking(&PlayerCombat::Ready));
    EXPECT_TRUE(f.move->dead()) << "the movement hears the same message";
    EXPECT_NE(std::find(events.begin(), events.end(), "death {\"name\":\"Fighter\"}"), events.end());

    // A late Ready, a clip's event or a press: nothing.
    f->Ready();
    f.bridge->Ready();
    press(INPUTACTION::KICK);
    // Called directly, past the handling of presses, so the attack itself has to refuse a dead
    // fighter.
    f->doAttack(f->KickCombo[0], UNITSTATE::KICK, INPUTACTION::KICK);
    EXPECT_EQ(f.state->currentState, UNITSTATE::PUNCH);
    EXPECT_EQ(f->lastAttackRecord()->animTrigger, "P1");

    // Further blows at zero are taken, and the death is not repeated.
    step(20);
    // With 0.4 s gone and the state idle, the blow is neither too soon nor refused by the state,
    // so it does reach the health at 0.
    f.state->SetState(UNITSTATE::IDLE);
    f->Hit(d);
    EXPECT_EQ(std::count(events.begin(), events.end(), "death {\"name\":\"Fighter\"}"), 1);
}

TEST_F(Defence, DeathSwitchesTheEnemiesOff) {
    Armed f = ready();
    EnemyAI* e = listedEnemy({-3, 0, 0});
    e->enableAI = true;
    f->Death();
    EXPECT_FALSE(e->enableAI);
}

using fltest::FakeAds;

// Tests of the routine that follows a death. It waits 2 s, fades the cover in and acts about 3.3 s
// after the death; the paired checks at 1.98 and 2.04 s and at 3.28 and 3.34 s close in on those
// moments.
class Restart : public Defence {
protected:
    struct Ui {
        UIManager* manager = nullptr;
        eng::Image* cover = nullptr;
        eng::SceneObject* gameOver = nullptr;
        eng::SceneObject* hud = nullptr;
        eng::SceneObject* controls = nullptr;
    };
    // Call it after fresh(), as the screens belong to the current world. It leaves the HUD as the
    // one open screen and the cover off, as during a fight, so a change by the routine is visible.
    Ui ui() {
        Ui u;
        auto* root = w().createObject("UI");
        auto screen = [&](const char* name) {
            auto* o = w().createObject(name, root);
            return o;
        };
        u.gameOver = screen("GameOver");
        u.hud = screen("HUD");
        u.controls = screen("TouchScreenControls");
        auto* faderObject = w().createObject("Fader", root);
        u.cover = faderObject->addComponent<eng::Image>();
        u.cover->setEnabled(false);
        auto* fader = faderObject->addComponent<UIFader>();
        fader->img = u.cover;
        u.manager = root->addComponent<UIManager>();
        u.manager->UIMenus = {{"GameOver", u.gameOver}, {"HUD", u.hud}, {"TouchScreenControls", u.controls}};
        u.manager->UI_fader = fader;
        u.manager->DisableAllScreens();
        u.hud->setActive(true);
        return u;
    }
};

TEST_F(Restart, WithARewardedVideoTheGameOverScreenOpensAfterTheFade) {
    Armed f = ready();
    Ui u = ui();
    FakeAds ads;
    // An available rewarded video is what leads to the game-over screen instead of the menus.
    ads.rewarded = true;
    AdsLink::install(w().context(), &ads);
    f->Death();
    float died = now();
    until(died + 1.98f);
    EXPECT_FALSE(u.cover->enabled()) << "nothing for two seconds";
    until(died + 2.04f);
    EXPECT_TRUE(u.cover->enabled()) << "the fade out has begun";
    until(died + 3.28f);
    EXPECT_TRUE(u.hud->activeSelf());
    EXPECT_FALSE(u.gameOver->activeSelf());
    until(died + 3.34f);
    EXPECT_TRUE(u.gameOver->activeSelf());
    EXPECT_FALSE(u.hud->activeSelf());
    EXPECT_NEAR(u.cover->color.a, 1, 1e-4) << "the screen stays covered";
    EXPECT_EQ(ads.interstitialsShown, 0);
}

TEST_F(Restart, WithoutOneATournamentIsResetAndTheMenusLoad) {
    for (bool tournament : {false, true}) {
        SCOPED_TRACE(tournament ? "tournament" : "levels");
        fresh();
        Armed f = ready();
        Ui u = ui();
        FakeAds ads;
        ads.interstitial = true;
        AdsLink::install(w().context(), &ads);
        GlobalGameData::Tournament = tournament;
        // 6 is kept in level play, while a tournament must put it back to 1.
        Progress::setInt(w(), Progress::kNewTorniUnlock, 6);
        traces.clear();
        f->Death();
        float died = now();
        until(died + 3.28f);
        EXPECT_EQ(traces.count("Restarting Level and back to menu"), 0);
        until(died + 3.34f);
        EXPECT_EQ(traces.count("Restarting Level and back to menu"), 1);
        EXPECT_EQ(ads.interstitialsShown, 1);
        EXPECT_FALSE(u.gameOver->activeSelf());
        // 1 is also the value read when nothing is stored, so a reset and a removed entry both
        // pass.
        EXPECT_EQ(Progress::getInt(w(), Progress::kNewTorniUnlock, 1), tournament ? 1 : 6);
        EXPECT_GE(traces.count("CharacterSelection"), 1) << "the menu scene is asked for";
    }
}

// A late death (fire, a projectile in flight) after the last wave fell must not undo the win.
TEST_F(Restart, OnceTheLevelIsWonTheRestartDoesNothing) {
    // -1 stands for a win before the death. 2.5 s falls after the fade starts at 2 s and before
    // the action at 3.3 s, so the routine has to look at the win again after its waits.
    for (float wonAfter : {-1.f, 2.5f}) {
        SCOPED_TRACE(wonAfter < 0 ? "won before the death" : "won during the fade");
        fresh();
        Armed f = ready();
        Ui u = ui();
        FakeAds ads;
        // The early win is tried with a rewarded video and the late one without, so both ways out
        // of the routine are covered.
        ads.rewarded = wonAfter < 0;
        ads.interstitial = true;
        AdsLink::install(w().context(), &ads);
        traces.clear();
        if (wonAfter < 0) FightState::of(w()).setLevelComplete();
        f->Death();
        float died = now();
        if (wonAfter > 0) {
            until(died + wonAfter);
            FightState::of(w()).setLevelComplete();
        }
        until(died + 5);
        EXPECT_FALSE(u.gameOver->activeSelf());
        EXPECT_TRUE(u.hud->activeSelf()) << "the screens stay as the win left them";
        EXPECT_EQ(traces.count("Restarting Level and back to menu"), 0);
        EXPECT_EQ(ads.interstitialsShown, 0);
        // In the other case the fade had begun before the win, so the cover is not checked.
        if (wonAfter < 0) {
            EXPECT_FALSE(u.cover->enabled()) << "no fade either";
        }
    }
}

TEST_F(Restart, WithoutAScreenManagerTheRoutineEndsAndTheFighterStaysDead) {
    Armed f = ready();
    f->Death();
    step(200);
    EXPECT_FALSE(f->isRoutineRunning("ReStartLevel"));
    EXPECT_EQ(traces.count("Restarting Level and back to menu"), 0);
    EXPECT_TRUE(f->dead());
}

TEST_F(Restart, AContinueReplacesTheFighterWhereItFellAndPlayResumes) {
    Armed f = ready({3, 0, 1});
    Ui u = ui();
    EnemyAI* e = listedEnemy({-3, 0, 0});
    e->enableAI = true;
    GlobalGameData::Player1Prefab = resources().load<eng::Template>("Player/Continued");
    ASSERT_NE(GlobalGameData::Player1Prefab, nullptr);
    f->Death();
    until(now() + 3.4f);
    eng::Vec3 at = f.root->transform().position();
    u.cover->setEnabled(true);
    // Turns false once the object is destroyed, which the check after the step relies on.
    eng::Ref<eng::SceneObject> old = f.root;
    f->ContinueForFree();
    // Searched before a step runs: the old fighter may still exist here but must no longer be
    // found.
    eng::SceneObject* fresh = w().findWithTag("Player");
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, f.root) << "the old fighter is out of every search at once";
    EXPECT_NEAR(glm::length(fresh->transform().position() - at), 0, 1e-4);
    EXPECT_TRUE(u.hud->activeSelf());
    EXPECT_TRUE(u.controls->activeSelf());
    EXPECT_FALSE(u.gameOver->activeSelf());
    EXPECT_FALSE(u.cover->enabled()) << "the cover is lifted";
    EXPECT_TRUE(e->enableAI);
    // An enemy still aimed at the old fighter would be left with a target that is about to vanish.
    EXPECT_EQ(e->target.get(), fresh);
    step();
    EXPECT_FALSE(old) << "the dead fighter is gone";
    auto* combat = fresh->getComponent<PlayerCombat>();
    ASSERT_NE(combat, nullptr);
    EXPECT_FALSE(combat->dead());
    EXPECT_EQ(fresh->getComponent<HealthSystem>()->CurrentHp, 20);
    EXPECT_EQ(fresh->getComponent<UnitState>()->currentState, UNITSTATE::IDLE);
}

TEST_F(Defence, DefendingFacesByTheRootsYawAndFollowsTheHeldState) {
    struct Case {
        float yaw;
        DIRECTION facing;
    } cases[] = {{200, DIRECTION::Left}, {300, DIRECTION::Right}, {180, DIRECTION::Left},
                 {256, DIRECTION::Left}, {257, DIRECTION::Right}, {0, DIRECTION::Right}};
    // The switch lies between 256 and 257 degrees: 180, 200 and 256 give Left, while 257, 300 and
    // 0 give Right.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaw);
        fresh();
        Armed f = ready();
        // Starts from the opposite facing, so the right answer has to come from the yaw.
        f->currentDirection = c.facing == DIRECTION::Left ? DIRECTION::Right : DIRECTION::Left;
        f.root->transform().setRotation(eng::fromEuler(0, c.yaw, 0));
        f->Defend(true);
        EXPECT_EQ(f->currentDirection, c.facing);
        EXPECT_EQ(f.state->currentState, UNITSTATE::DEFEND);
        EXPECT_TRUE(f.animator->getBool("Defend"));
    }

    // With canTurnWhileDefending the facing from the movement input stands.
    fresh();
    Armed g = ready();
    g->canTurnWhileDefending = true;
    g->currentDirection = DIRECTION::Left;
    g->Defend(true);
    EXPECT_EQ(g->currentDirection, DIRECTION::Left);

    // Polled every frame while an input manager is in the scene.
    fresh();
    // Its presence makes the fighter follow the held button; the cases above have none, so their
    // direct calls to Defend are not undone by the next poll.
    w().createObject("Input")->addComponent<InputManager>();
    Armed h = ready();
    InputManager::OnDefendButtonPress(true);
    step();
    EXPECT_EQ(h.state->currentState, UNITSTATE::DEFEND);
    InputManager::OnDefendButtonPress(false);
    step();
    EXPECT_EQ(h.state->currentState, UNITSTATE::IDLE);
    EXPECT_FALSE(h.animator->getBool("Defend"));
}

} // namespace
} // namespace playertest

namespace playertest {
namespace {

TEST_F(Restart, AContinueAtTheViewsEdgeComesBackWholeOnScreen) {
    struct Case {
        const char* what;
        eng::Vec3 fell;
        bool moved;
    } cases[] = {
        {"well inside the view", {1, 0, 0}, false},
        {"at the view's left edge", {8, 0, 0}, true},
        {"past the view's right edge", {-12, 0, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        auto* o = w().createObject("Main Camera");
        o->tag = eng::Camera::kMainTag;
        // The camera stands at z 9 and is turned by 180 degrees to look along -z, so the left of
        // the view is toward +x, where the 8 lies.
        o->transform().setPosition({0, 3, 9});
        o->transform().setRotation(eng::fromEuler(12, 180, 0));
        auto* cam = o->addComponent<eng::Camera>();
        cam->fieldOfView = 45;
        eng::Vec3 back = PlayerCombat::comeBackInView(w(), c.fell);
        EXPECT_EQ(back.z, c.fell.z) << "at the same depth";
        EXPECT_EQ(back.x != c.fell.x, c.moved);
        // Small boxes 0.6 to either side at a height of 0.9 make sure there is room for the body
        // and not just for its centre.
        for (float side : {-1.f, 1.f})
            EXPECT_TRUE(cam->sees(eng::Bounds{back + eng::Vec3(side * 0.6f, 0.9f, 0), eng::Vec3(0.05f)}))
                << "the whole fighter, and a little beside it";
    }
}

} // namespace
} // namespace playertest
