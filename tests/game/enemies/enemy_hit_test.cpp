// The enemy's side of a blow: blocks, flinches, knockdowns with their whole arc, ground hits.
#include "enemy_fixture.h"

#include "support/fake_services.h"

#include "game/core/game_events.h"

#include <set>

namespace enemytest {
namespace {

// Lands blows by calling Hit directly on an enemy prepared by ready(), then compares its state,
// health, triggers, sounds, shakes and logged events with what the blow should cause. SetUp
// subscribes to the game log once, and ready() empties the recorded events and services after its
// start-up steps, so they hold only what follows. Immediate effects are read straight after Hit.
// Longer ones, such as the flight and the lying, are followed step by step, and Knockdown::run
// turns those steps into a list of frames that can be searched by state or trigger. Reading
// triggers through triggersSet also clears them, so the order of reads matters.
class Reactions : public EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        // Each event is stored as its kind, a space and its fields as JSON text, so the tests
        // compare whole strings, including the order of the fields.
        log = GameEvents::log().subscribe([this](const std::string& kind, const GameEvents::Fields& f) {
            events.push_back(kind + " " + f.dump());
        });
    }
    // An idle enemy at the origin, an attacker at +x; the level's services record sounds and shakes.
    struct Scene {
        Enemy e;
        Target attacker;
    };
    Scene ready(eng::Vec3 attackerPos = {1, 0, 0}) {
        floor();
        Scene s;
        s.attacker = player(attackerPos);
        s.e = enemy({0, 0, 0});
        s.e->sightDistance = 0; // on, but never deciding: off, it would be put back to IDLE every frame
        // Short, distinct times: the knockdown tests add these up (0.5 + 0.3) to check which delay
        // ran when.
        s.e->KnockdownTimeout = 0.5f;
        s.e->standUpTime = 0.3f;
        step(2);
        // Cleared last, after the start-up steps, so that events and sounds from building the
        // scene are not counted as effects of a blow.
        events.clear();
        level.clear();
        return s;
    }
    eng::SceneObject* hitEffect() { return w().findByName("HitEffect"); }
    // Returns the triggers that are set and resets them. A second call therefore reports only what
    // was set in between, which is how a sequence of frames shows each trigger once.
    std::set<std::string> triggersSet(const Enemy& e) {
        std::set<std::string> out;
        for (const char* t : {"Hit1", "Hit2", "Defend", "KnockDown_Up", "KnockDown_Down", "KnockDown_End",
                              "StandUp", "GroundHit", "Death"})
            if (e.animator->isTriggerSet(t)) {
                out.insert(t);
                e.animator->resetTrigger(t);
            }
        return out;
    }

    fltest::RecordingLevelServices level;
    eng::Subscription log;
    std::vector<std::string> events;
};

// The state decides first whether a blow counts at all, then whether it may be blocked. Rows in
// the air, on a ground hit or dying ignore even a ground blow. A flinching or rising enemy still
// takes damage, and a lying one takes only ground blows.
TEST_F(Reactions, WhatABlowDoesInEachState) {
    struct Case {
        const char* what;
        UNITSTATE state;
        float defendChance;
        bool defenceOverride = false, groundAttack = false, canDefendDuringAttack = false;
        UNITSTATE after;
        int hp; // after a blow of 3 from 20
    } cases[] = {
        {"idle, always blocks", UNITSTATE::IDLE, 100, false, false, false, UNITSTATE::DEFEND, 20},
        {"walking, always blocks", UNITSTATE::WALK, 100, false, false, false, UNITSTATE::DEFEND, 20},
        {"blocking, blocks again", UNITSTATE::DEFEND, 100, false, false, false, UNITSTATE::DEFEND, 20},
        {"unblockable blow", UNITSTATE::IDLE, 100, true, false, false, UNITSTATE::HIT, 17},
        {"never blocks", UNITSTATE::IDLE, 0, false, false, false, UNITSTATE::HIT, 17},
        {"attacking cannot block", UNITSTATE::ATTACK, 100, false, false, false, UNITSTATE::HIT, 17},
        {"attacking may block", UNITSTATE::ATTACK, 100, false, false, true, UNITSTATE::DEFEND, 20},
        {"flinching", UNITSTATE::HIT, 100, false, false, false, UNITSTATE::HIT, 17},
        {"getting up", UNITSTATE::STANDUP, 0, false, false, false, UNITSTATE::HIT, 17},
        {"in the air", UNITSTATE::KNOCKDOWN, 0, false, true, false, UNITSTATE::KNOCKDOWN, 20},
        {"hit on the ground", UNITSTATE::GROUNDHIT, 0, false, true, false, UNITSTATE::GROUNDHIT, 20},
        {"dying", UNITSTATE::DEATH, 0, false, true, false, UNITSTATE::DEATH, 20},
        {"lying, a standing blow", UNITSTATE::KNOCKDOWNGROUNDED, 0, false, false, false,
         UNITSTATE::KNOCKDOWNGROUNDED, 20},
        {"lying, a ground blow", UNITSTATE::KNOCKDOWNGROUNDED, 100, false, true, false, UNITSTATE::GROUNDHIT,
         17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        Scene s = ready();
        s.e->canDefendDuringAttack = c.canDefendDuringAttack;
        // Start-up runs again after canDefendDuringAttack is set, so whatever it derives from that
        // flag sees the row's value.
        s.e->OnStart();
        s.e->defendChance = c.defendChance;
        s.e->enemyState = c.state;
        DamageObject d = blow(s.attacker.root);
        d.DefenceOverride = c.defenceOverride;
        d.isGroundAttack = c.groundAttack;
        s.e->Hit(d);
        EXPECT_EQ(s.e->enemyState, c.after);
        EXPECT_EQ(s.e.health->CurrentHp, c.hp);
        // A blow is ignored when neither state nor health changed. DEFEND is left out because a
        // second block also keeps both, yet counts as a reaction; flinching again keeps HIT but
        // drops health to 17.
        bool ignored = c.after == c.state && c.hp == 20 && c.after != UNITSTATE::DEFEND;
        EXPECT_EQ(hitEffect() != nullptr, c.hp != 20) << "the effect comes with the damage";
        // A block or a wound restarts the wait for the enemy's own next attack, while an ignored
        // blow leaves the time at 0.
        EXPECT_EQ(s.e->lastAttackTime, ignored ? 0.f : static_cast<float>(w().time().time));
        std::set<std::string> t = triggersSet(s.e);
        if (c.after == UNITSTATE::DEFEND) {
            EXPECT_EQ(t, std::set<std::string>{"Defend"});
            EXPECT_EQ(level.names(), std::vector<std::string>{"DefendHit"});
            EXPECT_FALSE(level.sounds.front().positional);
            EXPECT_EQ(events, std::vector<std::string>{"block {\"target\":\"Enemy\"}"});
            EXPECT_TRUE(level.shakes.empty()) << "a block shakes nothing";
        } else if (c.after == UNITSTATE::HIT) {
            EXPECT_EQ(t.size(), 1u);
            // Either flinch animation may be chosen, so the test asks for exactly one trigger and
            // accepts both names.
            EXPECT_TRUE(t.count("Hit1") || t.count("Hit2"));
            EXPECT_EQ(level.names(), std::vector<std::string>{"Smack"});
            EXPECT_EQ(level.shakes, std::vector<float>{0.1f}) << "the camera shakes with the blow";
            EXPECT_TRUE(level.slowMotions.empty()) << "a plain blow does not slow the game";
            EXPECT_EQ(events.back(),
                      "hit {\"target\":\"Enemy\",\"attacker\":\"Fighter\",\"damage\":3,\"hp\":17}");
        } else if (c.after == UNITSTATE::GROUNDHIT && c.hp == 17) {
            EXPECT_EQ(t, std::set<std::string>{"GroundHit"});
        } else {
            EXPECT_TRUE(t.empty());
            EXPECT_TRUE(events.empty());
        }
    }
}

// With a chance of 30, about 120 of 400 blows are blocked. The tolerance of 0.07 accepts 92 to
// 148, about three standard deviations either way, so random runs rarely fail.
TEST_F(Reactions, BlocksFollowTheChance) {
    Scene s = ready();
    s.e->defendChance = 30;
    int blocked = 0;
    for (int i = 0; i < 400; ++i) {
        // Both resets are needed in each round: a flinching enemy cannot block, and unblocked
        // blows of 3 would use up 20 health by the seventh.
        s.e->enemyState = UNITSTATE::IDLE;
        s.e.health->CurrentHp = 20;
        DamageObject d = blow(s.attacker.root);
        s.e->Hit(d);
        blocked += s.e->enemyState == UNITSTATE::DEFEND;
    }
    EXPECT_NEAR(blocked / 400.0, 0.3, 0.07);

    s.e->defendChance = 0;
    for (int i = 0; i < 500; ++i) {
        s.e->enemyState = UNITSTATE::IDLE;
        s.e.health->CurrentHp = 20;
        DamageObject d = blow(s.attacker.root);
        s.e->Hit(d);
        ASSERT_EQ(s.e->enemyState, UNITSTATE::HIT) << "a chance of 0 never blocks";
    }
}

TEST_F(Reactions, AFlinchFacesThePushesAwayAndRecovers) {
    for (float side : {1.f, -1.f}) {
        SCOPED_TRACE(side);
        fresh();
        Scene s = ready({side, 0, 0});
        // Turned away from the attacker first, so that the facing checked below can only come from
        // the blow.
        s.e->TurnToDir(side > 0 ? DIRECTION::Right : DIRECTION::Left); // facing away
        s.e->enemyTactic = ENEMYTACTIC::ENGAGE;
        // Leaves an older Ready call pending at 5 s. The blow has to replace it with its own
        // recovery call.
        s.e->invoke(&Fistline::EnemyActions::Ready, 5);
        DamageObject d = blow(s.attacker.root);
        s.e->Hit(d);
        EXPECT_EQ(s.e->currentDirection, side > 0 ? DIRECTION::Left : DIRECTION::Right);
        EXPECT_NEAR(s.e.root->transform().forward().z, side, 1e-4) << "turned at once";
        step();
        // Multiplying by side mirrors the check: an attacker at +x must push toward -x, and one at
        // -x toward +x, and both give a value below -3.
        EXPECT_LT(s.e.rb->velocity().x * side, -3) << "pushed away with the knock-back force";
        // Ready after the recovery time, not the cancelled one.
        int frames = 1;
        // The count starts at 1 for the step already taken. The limit of 100 frames is 2 s, so the
        // loop ends even if the enemy never recovers.
        while (s.e->enemyState == UNITSTATE::HIT && frames < 100) {
            step();
            ++frames;
        }
        // Recovery takes 0.4 s, or 20 frames of 0.02 s, with one frame of tolerance either way.
        EXPECT_NEAR(frames * 0.02f, 0.4f, 0.021f);
        EXPECT_EQ(s.e->enemyState, UNITSTATE::IDLE);
    }
}

// With knockDownOn at 3, counts 1 and 2 only flinch and count 3 knocks down. The count belongs to
// whoever strikes; Hit reads it and leaves it unchanged.
TEST_F(Reactions, AKnockDownBlowFlinchesUntilItsCountIsReached) {
    Scene s = ready();
    DamageObject d = blow(s.attacker.root, 1);
    d.knockDown = true;
    d.knockDownOn = 3;
    for (int count = 1; count <= 3; ++count) {
        d.knockDownHitCount = count;
        // Back to IDLE before each blow, since an enemy still in KNOCKDOWN would ignore the next
        // one.
        s.e->enemyState = UNITSTATE::IDLE;
        s.e->Hit(d);
        EXPECT_EQ(s.e->enemyState, count < 3 ? UNITSTATE::HIT : UNITSTATE::KNOCKDOWN) << count;
    }
    EXPECT_EQ(d.knockDownHitCount, 3) << "the enemy never counts";
}

TEST_F(Reactions, TheLastBlowHitsButDoesNotFlinch) {
    Scene s = ready();
    // A blow of 3 on 2 health stops at 0, and the event still reports the full damage of 3. Death
    // takes precedence over the knockdown that the blow also asks for.
    s.e.health->CurrentHp = 2;
    DamageObject d = blow(s.attacker.root);
    d.knockDown = true;
    s.e->Hit(d);
    EXPECT_EQ(s.e->enemyState, UNITSTATE::DEATH);
    EXPECT_TRUE(s.e->isDead);
    EXPECT_NE(hitEffect(), nullptr);
    std::set<std::string> t = triggersSet(s.e);
    EXPECT_EQ(t, std::set<std::string>{"Death"});
    // The hit event comes last, because the death is logged while the health is being reduced,
    // before Hit logs the blow.
    EXPECT_EQ(events.back(), "hit {\"target\":\"Enemy\",\"attacker\":\"Fighter\",\"damage\":3,\"hp\":0}");
}

// The effect's height is collHeight above the attacker, here 2 + 1.5 = 3.5. When the blow names no
// attacker, it is measured from the struck enemy itself.
TEST_F(Reactions, ABlowWithNoAttackerUsesOwnHeightAndTurnsNowhere) {
    Scene s = ready({1, 2, 0});
    DamageObject d = blow(s.attacker.root);
    d.collHeight = 1.5f;
    s.e->Hit(d);
    ASSERT_NE(hitEffect(), nullptr);
    EXPECT_NEAR(hitEffect()->transform().position().y, 3.5f, 1e-4) << "the attacker's height";
    // Removed at once, because hitEffect searches by name and could otherwise find this one again
    // after the second blow.
    w().destroyImmediate(hitEffect());

    DamageObject grenade = blow(nullptr);
    grenade.collHeight = 1.5f;
    s.e->TurnToDir(DIRECTION::Right);
    s.e->currentDirection = DIRECTION::Right;
    s.e->enemyState = UNITSTATE::IDLE;
    events.clear();
    s.e->Hit(grenade);
    ASSERT_NE(hitEffect(), nullptr);
    EXPECT_NEAR(hitEffect()->transform().position().y, s.e.root->transform().position().y + 1.5f, 1e-4);
    EXPECT_EQ(s.e->enemyState, UNITSTATE::HIT);
    EXPECT_EQ(s.e->currentDirection, DIRECTION::Right);
    EXPECT_NEAR(s.e.root->transform().forward().z, -1, 1e-4) << "no turn";
    // The first blow left 17 of 20 health, so the second ends at 14. The attacker is written as
    // null and not left out.
    EXPECT_EQ(events.back(), "hit {\"target\":\"Enemy\",\"attacker\":null,\"damage\":3,\"hp\":14}");

    // An attacker removed since the blow began.
    w().destroyImmediate(s.attacker.root);
    s.e->enemyState = UNITSTATE::IDLE;
    // Copies a blow made while the attacker still existed. Hit must cope with an attacker that has
    // gone in the meantime and still make the enemy flinch.
    DamageObject late = d;
    s.e->Hit(late);
    EXPECT_EQ(s.e->enemyState, UNITSTATE::HIT);
}

class Knockdown : public Reactions {
protected:
    // One sample taken after a step. The triggers are those set since the previous sample, not all
    // that were ever set.
    struct Frame {
        double t;
        UNITSTATE state;
        float x, y, vx;
        std::set<std::string> triggers;
    };
    std::vector<Frame> run(Enemy& e, double seconds) {
        std::vector<Frame> out;
        // Steps at 50 per second, so 4 seconds give 200 frames.
        for (int i = 0; i < seconds * 50; ++i) {
            step();
            eng::Vec3 p = e.root->transform().position();
            out.push_back({w().time().time, e->enemyState, p.x, p.y, e.rb->velocity().x, triggersSet(e)});
        }
        return out;
    }
    // Gives -1 when the state never appears, so callers must check for a positive time before
    // subtracting one result from another.
    static double firstTime(const std::vector<Frame>& fs, UNITSTATE s) {
        for (auto& f : fs)
            if (f.state == s) return f.t;
        return -1;
    }
    // Follows the order of frames. Triggers set within the same frame come out alphabetically,
    // because each frame holds a sorted set.
    static std::vector<std::string> triggerOrder(const std::vector<Frame>& fs) {
        std::vector<std::string> out;
        for (auto& f : fs)
            for (auto& t : f.triggers)
                out.push_back(t);
        return out;
    }
};

TEST_F(Knockdown, UpAwayDownSlideLieAndStandUp) {
    Scene s = ready();
    DamageObject d = blow(s.attacker.root);
    d.knockDown = true;
    s.e->Hit(d);
    ASSERT_EQ(s.e->enemyState, UNITSTATE::KNOCKDOWN);
    auto fs = run(s.e, 4);
    EXPECT_EQ(triggerOrder(fs),
              (std::vector<std::string>{"KnockDown_Up", "KnockDown_Down", "KnockDown_End", "StandUp"}));
    EXPECT_EQ(s.e->currentDirection, DIRECTION::Left) << "facing the attacker";
    float top = 0;
    for (auto& f : fs)
        if (f.state == UNITSTATE::KNOCKDOWN) top = std::max(top, f.y);
    EXPECT_GT(top, 0.8f) << "flies up";
    double landed = firstTime(fs, UNITSTATE::KNOCKDOWNGROUNDED);
    double up = firstTime(fs, UNITSTATE::STANDUP);
    double idle = firstTime(fs, UNITSTATE::IDLE);
    ASSERT_GT(landed, 0);
    // The lying state covers both the slide and the rest, so about 1 s passes between landing and
    // standing up, not KnockdownTimeout alone.
    EXPECT_NEAR(up - landed, 0.5 + 0.5, 0.05) << "a half-second slide, then KnockdownTimeout lying";
    EXPECT_NEAR(idle - up, 0.3, 0.03) << "standUpTime";
    // Points into fs, which is not changed afterwards. A match is certain, because landed was
    // already checked to be positive.
    const Frame* atLanding = nullptr;
    for (auto& f : fs)
        if (f.state == UNITSTATE::KNOCKDOWNGROUNDED) {
            atLanding = &f;
            break;
        }
    EXPECT_LT(atLanding->x, -0.8f) << "away from the attacker";
    EXPECT_LT(atLanding->vx, -1) << "still sliding on landing";
    // Only frames later than 0.55 s after landing must be still: the half-second slide plus a
    // small margin.
    for (auto& f : fs)
        if (f.state == UNITSTATE::KNOCKDOWNGROUNDED && f.t > landed + 0.55) {
            EXPECT_NEAR(f.vx, 0, 1e-3) << f.t;
        }
    EXPECT_NEAR(fs.back().y, 0, 0.05);
    EXPECT_EQ(level.count("Drop"), 1);
    EXPECT_EQ(level.shakes, (std::vector<float>{0.1f, 0.3f})) << "the blow, then the landing";
}

TEST_F(Knockdown, FliesAwayFromTheAttackerAndTowardMinusXWithoutOne) {
    struct Case {
        const char* what;
        float attackerX; // 0: no attacker (a grenade's blow)
        float side;      // where the enemy lands
    } cases[] = {{"attacker at +x", 1, -1}, {"attacker at -x", -1, 1}, {"no attacker", 0, -1}};
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        // Even the row with no attacker keeps a fighter in the scene, at +3; only the blow is made
        // without one.
        Scene s = ready({c.attackerX == 0 ? 3.f : c.attackerX, 0, 0});
        DamageObject d = blow(c.attackerX == 0 ? nullptr : s.attacker.root);
        d.knockDown = true;
        s.e->Hit(d);
        auto fs = run(s.e, 1.5);
        double landed = firstTime(fs, UNITSTATE::KNOCKDOWNGROUNDED);
        ASSERT_GT(landed, 0);
        EXPECT_GT(s.e.root->transform().position().x * c.side, 0.8f);
    }
}

// Slow motion needs three things together: the blow asks for it, the blow is not blocked, and the
// camera has the effect. Only the second row meets all three.
TEST_F(Reactions, ABlowWithSlowMotionSlowsTheGame) {
    struct Case {
        const char* what;
        bool slowMotion, blocked, cameraHasIt;
        size_t slowed;
    } cases[] = {{"plain blow", false, false, true, 0},
                 {"slow-motion blow", true, false, true, 1},
                 {"slow-motion blow, blocked", true, true, true, 0},
                 {"no slow motion on the camera", true, false, false, 0}};
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        Scene s = ready();
        level.cameraHasSlowMotion = c.cameraHasIt;
        s.e->defendChance = c.blocked ? 100 : 0;
        DamageObject d = blow(s.attacker.root);
        d.slowMotionEffect = c.slowMotion;
        s.e->Hit(d);
        ASSERT_EQ(level.slowMotions.size(), c.slowed);
        if (c.slowed) {
            EXPECT_FLOAT_EQ(level.slowMotions[0], 0.2f);
        }
    }
}

TEST_F(Knockdown, AWallAtTheSideIsNotGroundToLaunchFrom) {
    // Pressed against a stage's depth limit: the launch must not climb the wall and fly the enemy
    // over the stage's end.
    Scene s = ready();
    // The box is centred at z 0.549 and 0.5 deep, so its near face lies at 0.299. The enemy's
    // capsule has a radius of 0.3 and so presses 1 mm into it.
    box("DepthLimit", {0, 1.5f, 0.299f + 0.25f}, {20, 3, 0.5f}, env);
    step(1);
    DamageObject d = blow(s.attacker.root);
    d.knockDown = true;
    s.e->Hit(d);
    auto fs = run(s.e, 4);
    // The highest point is taken over all states, so a climb up the 3 m wall would break the upper
    // limit of 2 whenever it happened.
    float top = 0;
    for (auto& f : fs)
        top = std::max(top, f.y);
    EXPECT_GT(top, 0.8f) << "flies up";
    EXPECT_LT(top, 2) << "as high as in the open";
    EXPECT_GT(firstTime(fs, UNITSTATE::KNOCKDOWNGROUNDED), 0);
    EXPECT_NEAR(fs.back().y, 0, 0.05);
}

TEST_F(Knockdown, LandingOnSomethingTheGroundTestIgnoresStillEnds) {
    // The floor is not on the enemy's ground layers: to the ground test it is never there.
    Scene s = ready();
    // The floor still holds the body up physically, but the ground test no longer sees it. The
    // knockdown must reach its end without that test, or the enemy would stay in a state that
    // ignores blows.
    s.e->CollisionLayer = eng::LayerMask::named(layers(), {"DestroyableObject"});
    DamageObject d = blow(s.attacker.root);
    d.knockDown = true;
    s.e->Hit(d);
    auto fs = run(s.e, 6);
    EXPECT_GT(firstTime(fs, UNITSTATE::KNOCKDOWNGROUNDED), 0);
    EXPECT_GT(firstTime(fs, UNITSTATE::STANDUP), 0);
    EXPECT_EQ(fs.back().state, UNITSTATE::IDLE) << "hittable again";
}

TEST_F(Knockdown, AGroundHitReplacesTheLyingAndIgnoresFurtherBlows) {
    Scene s = ready();
    DamageObject d = blow(s.attacker.root);
    d.knockDown = true;
    s.e->Hit(d);
    // Waits for the landing for at most 250 steps, or 5 s; the check that follows reports a
    // landing that never came.
    for (int i = 0; i < 250 && s.e->enemyState != UNITSTATE::KNOCKDOWNGROUNDED; ++i)
        step();
    ASSERT_EQ(s.e->enemyState, UNITSTATE::KNOCKDOWNGROUNDED);
    // Thirty steps are 0.6 s: past the half-second slide, but short of the full second after which
    // it would stand up.
    step(30); // slid to a stop, lying
    // Called only for its clearing effect, so the knockdown's triggers do not show up in the order
    // checked below.
    triggersSet(s.e);
    DamageObject ground = blow(s.attacker.root, 2);
    ground.isGroundAttack = true;
    s.e->Hit(ground);
    double hitAt = w().time().time;
    EXPECT_EQ(s.e->enemyState, UNITSTATE::GROUNDHIT);
    EXPECT_EQ(s.e.health->CurrentHp, 15);
    EXPECT_EQ(level.count("EnemyGroundPunchHit"), 1);
    s.e->Hit(ground);
    EXPECT_EQ(s.e.health->CurrentHp, 15) << "nothing lands during a ground hit";
    auto fs = run(s.e, 2);
    EXPECT_EQ(triggerOrder(fs), (std::vector<std::string>{"GroundHit", "StandUp"}));
    // The ground hit starts its own wait. Had the earlier lying period gone on, the enemy would
    // have begun to rise about 0.4 s after this blow instead of 0.5 s.
    EXPECT_NEAR(firstTime(fs, UNITSTATE::IDLE) - hitAt, 0.5 + 0.3, 0.03) << "KnockdownTimeout + standUpTime";
    // The state stays GROUNDHIT while the enemy gets up, although the StandUp trigger is sent, so
    // blows are ignored until IDLE. The limit of 0.79 is the expected 0.8 s less half a frame.
    for (auto& f : fs)
        if (f.t < hitAt + 0.79) {
            EXPECT_EQ(f.state, UNITSTATE::GROUNDHIT) << f.t;
        }
}

} // namespace
} // namespace enemytest
