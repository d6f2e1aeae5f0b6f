// The autoplay bot's rules, each alone on a small situation made up by hand: whether it applies,
// and what it wants (the stick, the defence, a button). The fighter stands at the origin facing
// -x on a street from z -3.15 to 2.35, unhurt, unless a case says otherwise.
#include "app/autoplay_rules.h"
#include "app/autoplay_situation.h"

#include "engine/physics/physics.h"
#include "support/world_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace app::bot;
using eng::Vec2;
using eng::Vec3;
using Fistline::UNITSTATE;

// Gathers everything one rule test needs: a situation, the bot's memory, seeded dice and the frame
// built from them. A case from the table edits a fresh Bot, frame() turns it into an assessed
// Frame, and the rule found by name is asked first whether it applies and then what it wants. The
// answer is held against a Want or a check of the case's own, and the memory is looked at
// afterwards, since rules write to it as they decide. The tests after the table cover what single
// cases can't: the table's completeness, the odds, the pinned dice, the order of rules and the
// street's depth read from walls.
struct Bot {
    Situation s;
    Memory m;
    // Must stay declared before dice, which is built from it: members are initialised in the order
    // they are declared. The fixed seed makes cases that roll dice come out the same on each run.
    eng::Random rng{7};
    Dice dice{rng};
    std::optional<Frame> f;
    // Only the addresses matter, as distinct identities. Foes, items and crates draw from the same
    // eight, and nothing checks the bound, so one Bot can hold eight of them together; shots and
    // fires take none.
    eng::Object ids[8]; // stand-ins for what the scene holds
    int used = 0;

    Bot() {
        s.frame = 1000;
        // Both are 20, so lowering hp alone makes the fighter hurt: the cases use 5 of 20 for
        // "fetch" and 12 of 20 for "crate".
        s.me.hp = s.me.maxHp = 20;
        s.me.bodyFacing = -1;
    }
    // Use the returned reference before adding another foe: it refers to an element inside s.foes,
    // and growing that container can move its elements.
    Foe& foe(Vec3 at, int facing, UNITSTATE state = UNITSTATE::IDLE) {
        Foe e;
        e.id = &ids[used++];
        e.at = at;
        e.facing = facing;
        e.state = state;
        s.foes.push_back(e);
        return s.foes.back();
    }
    // A gunman already winding up. Cases that want an idle one set ranged on a plain foe()
    // instead.
    Foe& shooter(Vec3 at, int facing) {
        Foe& e = foe(at, facing, UNITSTATE::ATTACK);
        e.ranged = e.shootsClose = true;
        return e;
    }
    void item(Vec3 at, bool health) { s.items.push_back({&ids[used++], at, health}); }
    void crate(Vec3 at) { s.crates.push_back({&ids[used++], at}); }
    // Builds the frame anew on every call, from the situation as it stands, so changes to s belong
    // before it. The earlier Frame is destroyed and references to it must not be kept, while m and
    // the dice carry on from call to call.
    Frame& frame() {
        f.emplace(s, m, dice);
        f->assess();
        return *f;
    }
};

// The fields of an Intent that the table compares. Left at its defaults it means the stick stays
// as it is and no button is pressed.
struct Want {
    Intent::Stick stick = Intent::Stick::Keep;
    Vec2 walk{0, 0};
    bool defend = false;
    std::optional<Button> tap;
};
// Depth goes into the second part of walk, its y: push(-1, 1) is toward -x and toward the front,
// +z.
Want push(float x, float z, std::optional<Button> tap = {}) {
    return {Intent::Stick::Push, {x, z}, false, tap};
}
// Not the same as keep(): here the stick is released, there it is left alone.
Want letGo(std::optional<Button> tap = {}) { return {Intent::Stick::LetGo, {0, 0}, false, tap}; }
Want keep() { return {}; }

// How far a case is taken depends on its fields. With applies false, want() is never called; with
// applies true and an empty want, the rule must decline when asked; with check set, want is not
// looked at, so those cases pass nullopt.
struct Case {
    const char* rule;
    const char* what;
    std::function<void(Bot&)> setUp;
    bool applies;
    std::optional<Want> want = {}; // when it applies: nothing when it declines after all
    // Called after want() and before the intent is compared, to see what the rule wrote down. A
    // case that does not apply never gets this far.
    std::function<void(const Memory&)> remembers = {};
    // Instead of `want`, where the dice choose among several.
    std::function<void(const std::optional<Intent>&)> check = {};
};

// The same number as s.frame in Bot's constructor, and the two must change together. Cases write
// times around it: kNow - 30 is thirty frames ago, kNow + 10 ten frames ahead.
constexpr long kNow = 1000;

// Each entry asks one rule by name, so the order of the rule table plays no part here. A rule
// added to that table needs an entry too, or EveryRuleHasItsCases fails.
const Case kCases[] = {
    {"held up", "in the air for two seconds beside an enemy: steers off him",
     [](Bot& b) {
         b.s.me.state = UNITSTATE::JUMPING;
         b.m.jumpStarted = kNow - 100;
         // He is at +0.3 in x and +0.2 in z, so away from him is negative on both axes: (-1, -1).
         b.foe({0.3f, 0, 0.2f}, 1);
     },
     true, push(-1, -1)},
    {"held up", "held up against the street's front edge: steers off in width alone",
     [](Bot& b) {
         b.s.me.state = UNITSTATE::JUMPING;
         // At z 1.8, with the enemy at 1.7, away from him in depth would be +z, but the front edge
         // at 2.35 is only 0.55 off. The depth part is dropped and (-1, 0) is left.
         b.s.me.at = {0, 1.7f, 1.8f};
         b.m.jumpStarted = kNow - 100;
         b.foe({0.3f, 0, 1.7f}, 1);
     },
     true, push(-1, 0)},
    {"held up", "a jump of half a second is no hold-up",
     [](Bot& b) {
         b.s.me.state = UNITSTATE::JUMPING;
         b.m.jumpStarted = kNow - 30;
     },
     false},
    {"in the air", "falling low in a planned jump kick: kicks, steering to the enemy",
     [](Bot& b) {
         b.s.me.state = UNITSTATE::JUMPING;
         b.s.me.at.y = 1;
         b.s.me.climb = -1;
         // Plan 1 is a kick still to come; the rule moves it to 2 when it presses the button.
         b.m.jumpPlan = 1;
         b.m.jumpStarted = kNow - 20;
         b.foe({-2, 0, 0}, 1);
     },
     true, push(-1, 0, kKick), [](const Memory& m) { EXPECT_EQ(m.jumpPlan, 2); }},
    {"in the air", "still rising: no kick yet, the stick let go over the enemy",
     [](Bot& b) {
         b.s.me.state = UNITSTATE::JUMPING;
         b.s.me.at.y = 1;
         b.s.me.climb = 2;
         b.m.jumpPlan = 1;
         b.m.jumpStarted = kNow - 20;
         // At 0.3 he is practically underneath, so there is nothing to steer toward; the case
         // before has him 2 away and steers.
         b.foe({-0.3f, 0, 0}, 1);
     },
     true, letGo()},
    {"busy", "hit: lets go of everything", [](Bot& b) { b.s.me.state = UNITSTATE::HIT; }, true, letGo()},
    {"busy", "a punch goes on", [](Bot& b) { b.s.me.state = UNITSTATE::PUNCH; }, false},
    {"flee", "in a fire by the front wall: out toward the enemy, away from the wall",
     [](Bot& b) {
         b.s.me.at.z = 1.6f;
         // The fighter is 0.5 to the fire's +x side, yet leaves toward the enemy at -5, and the
         // front wall 0.75 away turns the depth part negative. The result has length 1, hence
         // 0.7071 on each axis, where "held up" gives plain signs.
         b.s.fires.push_back({{-0.5f, 1.6f}, 1, false});
         b.foe({-5, 0, 1.6f}, 1);
     },
     true, push(-0.7071f, -0.7071f), [](const Memory& m) { EXPECT_TRUE(m.fleeing); }},
    {"flee", "the way out was blocked a moment ago: stays",
     [](Bot& b) {
         b.s.fires.push_back({{0, 0}, 1, true});
         // The fire is right under the fighter, so it is this wait, ten frames into the future,
         // that holds the rule back.
         b.m.noFleeUntil = kNow + 10;
     },
     false},
    {"flee", "outside the blast's room",
     [](Bot& b) {
         b.s.fires.push_back({{2.2f, 0}, 1, true});
     },
     false},
    {"block", "a blow winding up in front: holds the defence",
     [](Bot& b) {
         // Facing 1 at x -1 means he looks at the fighter. The next two cases change one thing
         // each: he stands on the other side, still looking at the fighter, or stays in front and
         // looks away.
         b.foe({-1, 0, 0.3f}, 1, UNITSTATE::ATTACK);
     },
     true, Want{Intent::Stick::LetGo, {0, 0}, true, {}}},
    {"block", "a blow winding up behind is not blocked as it stands",
     [](Bot& b) {
         b.foe({1, 0, 0}, -1, UNITSTATE::ATTACK);
     },
     false},
    {"block", "an enemy winding up turned away",
     [](Bot& b) {
         b.foe({-1, 0, 0}, -1, UNITSTATE::ATTACK);
     },
     false},
    {"dodge", "a shot coming from afar: out of its line, away from the front wall",
     [](Bot& b) {
         b.s.me.at.z = 1.6f;
         // The last value is 10 for every shot in the table, so distance tells the cases apart:
         // from 6 the fighter steps aside, from 1.5 it is too late for that. Under "jump shot",
         // 2.5 still leaves time to jump and 1 does not.
         b.s.shots.push_back({{-6, 1, 1.6f}, 1, 10});
     },
     true, push(0, -1)},
    {"dodge", "a shot about to land: no time to step aside",
     [](Bot& b) {
         b.s.shots.push_back({{-1.5f, 1, 0}, 1, 10});
     },
     false},
    {"dodge", "a shot flying away",
     [](Bot& b) {
         b.s.shots.push_back({{-6, 1, 0}, -1, 10});
     },
     false},
    {"hit shooter", "next to a gunman winding up, turned to him: punches",
     [](Bot& b) {
         // The punch moves nextPress past the present frame, the same field that makes "strike"
         // wait further down.
         b.shooter({-1, 0, 0}, 1);
     },
     true, letGo(kPunch), [](const Memory& m) { EXPECT_GT(m.nextPress, kNow); }},
    {"hit shooter", "turned away from him",
     [](Bot& b) {
         // Turns facing only; bodyFacing keeps the -1 from the constructor.
         b.s.me.facing = 1;
         b.shooter({-1, 0, 0}, 1);
     },
     false},
    {"jump shot", "a shot too close to step aside from: jumps",
     [](Bot& b) {
         b.s.shots.push_back({{-2.5f, 1, 0}, 1, 10});
     },
     true, letGo(kJump),
     [](const Memory& m) {
         // Sets up what follows in the air: "in the air" takes up plan 1 for its kick, and "held
         // up" judges the jump by when it started.
         EXPECT_EQ(m.jumpPlan, 1);
         EXPECT_EQ(m.jumpStarted, kNow);
     }},
    {"jump shot", "too late even to jump",
     [](Bot& b) {
         b.s.shots.push_back({{-1, 1, 0}, 1, 10});
     },
     false},
    {"face blow", "a blow winding up behind: turns to it",
     [](Bot& b) {
         // The same enemy that "block" refuses because he is behind. Pushing toward him is what
         // turns the fighter round.
         b.foe({1, 0, 0}, -1, UNITSTATE::ATTACK);
     },
     true, push(1, 0)},
    {"face blow", "a blow out of reach in depth",
     [](Bot& b) {
         b.foe({1, 0, 1.5f}, -1, UNITSTATE::ATTACK);
     },
     false},
    {"fetch", "hurt, health lying ahead: walks over",
     [](Bot& b) {
         b.s.me.hp = 5;
         b.item({-2, 0, 0}, true);
     },
     true, push(-1, 0)},
    {"fetch", "on a weapon, empty-handed: takes it with a punch",
     [](Bot& b) {
         // Close enough to pick up, 0.2 and 0.1 off; the item 2 away in the case above is walked
         // to instead.
         b.item({-0.2f, 0, 0.1f}, false);
     },
     true, letGo(kPunch)},
    {"fetch", "unhurt: health is left for later",
     [](Bot& b) {
         b.item({-2, 0, 0}, true);
     },
     false},
    {"fetch", "armed: a weapon is left",
     [](Bot& b) {
         b.s.me.armed = true;
         b.item({-2, 0, 0}, false);
     },
     false},
    {"fetch", "six seconds after it: given up",
     [](Bot& b) {
         b.s.me.hp = 5;
         b.item({-2, 0, 0}, true);
         // The errand has to name this very item for its age of 400 frames to count. The rule
         // still applies, but then declines and puts the item among those given up, which leaves
         // the frame to later rules.
         b.m.errand = b.s.items[0].id;
         b.m.errandSince = kNow - 400;
     },
     true, std::nullopt, [](const Memory& m) { EXPECT_EQ(m.givenUp.size(), 1u); }},
    {"crate", "nobody about and short of health: over to the crate's side",
     [](Bot& b) {
         b.s.me.hp = 12;
         b.crate({-3, 0.4f, 0});
     },
     true, push(-1, 0)},
    {"crate", "beside it and turned to it: kicks it",
     [](Bot& b) {
         b.s.me.hp = 12;
         // 1.2 away is near enough to kick, where 3 away means walking over first.
         b.crate({-1.2f, 0.4f, 0});
     },
     true, letGo(kKick)},
    {"crate", "fighting, and not badly hurt",
     [](Bot& b) {
         b.s.me.hp = 12;
         b.crate({-1.2f, 0.4f, 0});
         b.foe({-3, 0, 0}, 1);
     },
     false},
    {"walk on", "nobody about: on toward -x and the street's middle", [](Bot& b) { b.s.me.at.z = 1; }, true,
     push(-1, -1)},
    {"walk on", "stuck a while: steps aside in depth",
     [](Bot& b) {
         b.s.stickHeld = true;
         b.m.stuckSince = kNow - 30;
     },
     true, std::nullopt, [](const Memory& m) { EXPECT_GT(m.sidestepUntil, kNow); },
     [](const std::optional<Intent>& got) {
         // Which way he steps is left to the dice, so any depth other than zero will do, while the
         // walk toward -x must go on.
         ASSERT_TRUE(got);
         EXPECT_EQ(got->stick, Intent::Stick::Push);
         EXPECT_EQ(got->walk.x, -1);
         EXPECT_NE(got->walk.y, 0) << "a step aside in depth";
     }},
    {"walk on", "an enemy about",
     [](Bot& b) {
         b.foe({-5, 0, 0}, 1);
     },
     false},
    {"nobody", "nobody about in the middle of a punch: leaves it be",
     [](Bot& b) { b.s.me.state = UNITSTATE::PUNCH; }, true, keep()},
    {"round", "pushing against something toward the enemy: picks a way round, wants nothing itself",
     [](Bot& b) {
         b.s.stickHeld = true;
         b.m.stuckSince = kNow - 13;
         b.foe({-4, 0, 0}, 1);
     },
     true, std::nullopt,
     [](const Memory& m) {
         // The rule declines, so its whole effect is in the memory: a time to sidestep until, the
         // stuck clock cleared to -1, and a count that "close in" reads to stop going round a
         // gunman's lane.
         EXPECT_GT(m.sidestepUntil, kNow);
         EXPECT_EQ(m.stuckSince, -1);
         EXPECT_EQ(m.stuckTimes, 1);
     }},
    {"round", "pushed to and fro against a body, never quite still: as stuck",
     [](Bot& b) {
         b.s.stickHeld = true;
         b.m.stuckSince = kNow - 13;
         // About 0.11 from where the fighter is now, which still counts as the same spot; the 0.5
         // of the next case counts as having moved.
         b.m.stuckAt = {0.1f, 0, -0.05f};
         b.foe({-4, 0, 0}, 1);
     },
     true, std::nullopt, [](const Memory& m) { EXPECT_GT(m.sidestepUntil, kNow); }},
    {"round", "got on a step since: not stuck",
     [](Bot& b) {
         b.s.stickHeld = true;
         b.m.stuckSince = kNow - 13;
         b.m.stuckAt = {0.5f, 0, 0};
         b.foe({-4, 0, 0}, 1);
     },
     false},
    {"round", "still rounding",
     [](Bot& b) {
         b.s.stickHeld = true;
         b.m.stuckSince = kNow - 13;
         // A way round is already being walked for five more frames, so no new one is picked.
         b.m.sidestepUntil = kNow + 5;
         b.foe({-4, 0, 0}, 1);
     },
     false},
    {"jump out", "between two: jump-kicks out at the one in front",
     [](Bot& b) {
         b.foe({-1, 0, 0}, 1);
         b.foe({1, 0, 0.2f}, -1);
     },
     true, push(-1, 0, kJump), [](const Memory& m) { EXPECT_EQ(m.nextJumpOut, kNow + 90); }},
    {"jump out", "jumped out a moment ago",
     [](Bot& b) {
         b.foe({-1, 0, 0}, 1);
         b.foe({1, 0, 0.2f}, -1);
         // The jump itself sets this 90 frames ahead; with 30 of them left the rule stays out,
         // though the two enemies stand as before.
         b.m.nextJumpOut = kNow + 30;
     },
     false},
    {"jump out", "the one behind is far",
     [](Bot& b) {
         b.foe({-1, 0, 0}, 1);
         b.foe({3, 0, 0}, -1);
     },
     false},
    {"jump kick", "a shooter is not jump-kicked",
     [](Bot& b) {
         // The same spot as in AJumpKickIsAnOccasionalChoice, where the rule applies on each try;
         // being ranged is the only difference.
         b.foe({-2, 0, 0}, 1).ranged = true;
     },
     false},
    {"jump kick", "too close for a jump kick",
     [](Bot& b) {
         b.foe({-1, 0, 0}, 1);
     },
     false},
    {"close in", "an enemy ahead and off in depth: walks up and lines up",
     [](Bot& b) {
         b.foe({-3, 0, 0.5f}, 1);
     },
     true, push(-1, 1)},
    {"close in", "too close: backs off",
     [](Bot& b) {
         b.foe({-0.2f, 0, 0}, 1);
     },
     true, push(1, 0)},
    {"close in", "a gunman afar: closes in out of his lane",
     [](Bot& b) {
         // He stands at the fighter's own depth, so a straight approach would run along his lane;
         // the +1 in depth leads out of it.
         b.foe({-5, 0, 0}, 1).ranged = true;
     },
     true, push(-1, 1)},
    {"close in", "another coming behind the one ahead: lets them come, lined up already",
     [](Bot& b) {
         b.foe({-2.5f, 0, 0}, 1);
         b.foe({-3.5f, 0, 0.3f}, 1);
     },
     true, std::nullopt},
    {"close in", "a gunman afar, and stuck twice on the way round his lane: straight at him",
     [](Bot& b) {
         b.foe({-5, 0, 0}, 1).ranged = true;
         // With two failed tries counted, the depth part is given up: (-1, 1) for the same gunman
         // above becomes (-1, 0).
         b.m.stuckTimes = 2;
     },
     true, push(-1, 0)},
    {"close in", "the others do not come: in among them after all",
     [](Bot& b) {
         b.foe({-2.5f, 0, 0}, 1);
         b.foe({-3.5f, 0, 0.3f}, 1);
         // The same pair as in the case that lets them come, now waited on for 150 frames. Without
         // this limit both sides could stand off for good.
         b.m.holdSince = kNow - 150;
     },
     true, push(-1, 0)},
    {"close in", "not into a fire ahead",
     [](Bot& b) {
         b.foe({-4, 0, 0}, 1);
         // The fire lies between the fighter and the enemy at -4. The rule declines rather than
         // look for another path.
         b.s.fires.push_back({{-1.5f, 0}, 0.9f, false});
     },
     true, std::nullopt},
    {"close in", "not into a shot's line in depth",
     [](Bot& b) {
         b.foe({-1, 0, 1}, 1);
         // Lining up with the enemy at z 1 would mean stepping across z 0.8, the line the shot
         // flies along.
         b.s.shots.push_back({{-6, 1, 0.8f}, 1, 10});
     },
     true, std::nullopt},
    {"turn", "in reach behind: turns",
     [](Bot& b) {
         b.foe({1, 0, 0}, -1);
     },
     true, push(1, 0)},
    {"turn", "in reach ahead",
     [](Bot& b) {
         b.foe({-1, 0, 0}, 1);
     },
     false},
    {"strike",
     "in reach and turned to him: a punch or a kick",
     [](Bot& b) {
         b.foe({-0.8f, 0, 0}, 1);
     },
     true,
     std::nullopt,
     {},
     [](const std::optional<Intent>& got) {
         // An ASSERT here returns from the lambda alone, which is enough to keep the lines below
         // from reading an empty intent.
         ASSERT_TRUE(got);
         EXPECT_EQ(got->stick, Intent::Stick::LetGo);
         ASSERT_TRUE(got->tap);
         EXPECT_TRUE(*got->tap == kPunch || *got->tap == kKick);
     }},
    {"strike", "armed: the weapon swings on punch",
     [](Bot& b) {
         b.s.me.armed = true;
         b.foe({-0.8f, 0, 0}, 1);
     },
     true, letGo(kPunch), [](const Memory& m) { EXPECT_GE(m.nextPress, kNow + 7); }},
    {"strike", "lying down: kicked",
     [](Bot& b) {
         b.foe({-0.8f, 0, 0}, 1).down = true;
     },
     true, letGo(kKick)},
    {"strike", "a blow just thrown: waits",
     [](Bot& b) {
         b.foe({-0.8f, 0, 0}, 1);
         // Waiting is an answer, not a refusal: the rule lets go of the stick and keeps the frame,
         // so rules after it are not asked.
         b.m.nextPress = kNow + 3;
     },
     true, letGo()},
    {"strike", "mid-chain with a blow coming: no further step",
     [](Bot& b) {
         b.s.me.state = UNITSTATE::KICK;
         b.foe({-0.8f, 0, 0}, 1, UNITSTATE::ATTACK);
     },
     true, letGo()},
    {"strike", "nobody to strike", [](Bot&) {}, false},
};

// GoogleTest finds this by argument type when it prints a parameter; without it a failure would
// show the raw bytes of the Case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.rule << ": " << c.what; }

class BotRule : public testing::TestWithParam<Case> {};

TEST_P(BotRule, AppliesAndWants) {
    const Case& c = GetParam();
    SCOPED_TRACE(std::string(c.rule) + ": " + c.what);
    // Looked up by name, so a misspelt rule in the table stops here instead of being called
    // through null.
    const Rule* r = rule(c.rule);
    ASSERT_NE(r, nullptr) << c.rule;
    Bot b;
    c.setUp(b);
    Frame& f = b.frame();
    // want() is only reached for a rule that applies, as the early return below sees to.
    ASSERT_EQ(r->when(f), c.applies);
    if (!c.applies) return;
    std::optional<Intent> got = r->want(f);
    if (c.remembers) c.remembers(b.m);
    // Ends the test here, so neither the presence of an intent nor its fields are compared with
    // want.
    if (c.check) return c.check(got);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << (got ? "wants something" : "declines");
    if (!got) return;
    EXPECT_EQ(got->stick, c.want->stick);
    // A tolerance is needed because the table rounds: 0.7071 stands for 0.70710678, well within
    // 0.0001.
    EXPECT_NEAR(got->walk.x, c.want->walk.x, 1e-4f);
    EXPECT_NEAR(got->walk.y, c.want->walk.y, 1e-4f);
    EXPECT_EQ(got->defend, c.want->defend);
    EXPECT_EQ(got->tap, c.want->tap);
}

// Test names must be unique and may hold only letters, digits and underscores. The index in front
// tells apart cases of one rule, and spaces are replaced, so the first case becomes "0_held_up".
std::string caseName(const testing::TestParamInfo<Case>& info) {
    std::string out = std::to_string(info.index) + "_";
    for (const char* p = info.param.rule; *p; ++p)
        out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return out;
}

INSTANTIATE_TEST_SUITE_P(Cases, BotRule, testing::ValuesIn(kCases), caseName);

TEST(BotRules, EveryRuleHasItsCases) {
    std::set<std::string> tried;
    for (const Case& c : kCases)
        tried.insert(c.rule);
    std::set<std::string> names;
    for (const Rule& r : rules()) {
        // insert() reports false for a name already there, which catches two rules sharing one
        // name; looking up by name could not tell them apart.
        EXPECT_TRUE(names.insert(std::string(r.name)).second) << "twice: " << r.name;
        EXPECT_TRUE(tried.count(std::string(r.name))) << "no case for " << r.name;
    }
    for (const auto& t : tried)
        EXPECT_TRUE(names.count(t)) << "a case for a rule the table lacks: " << t;
}

// A jump kick now and then, from a little way off: a roll of the dice each frame.
TEST(BotRules, AJumpKickIsAnOccasionalChoice) {
    // One Bot serves all the tries, so its generator moves on from roll to roll. A fresh one each
    // time would repeat the first roll of seed 7.
    Bot b;
    b.foe({-2, 0, 0}, 1);
    int jumps = 0, tries = 2000;
    for (int i = 0; i < tries; ++i) {
        Frame& f = b.frame();
        ASSERT_TRUE(rule("jump kick")->when(f));
        if (auto got = rule("jump kick")->want(f)) {
            ++jumps;
            EXPECT_EQ(got->tap, kJump);
            EXPECT_EQ(got->walk, Vec2(-1, 0));
        }
    }
    // Of 2000 tries, 21 to 132 must jump: above 2000 / 100 = 20 and below 2000 / 15 = 133 in whole
    // numbers.
    EXPECT_GT(jumps, tries / 100);
    EXPECT_LT(jumps, tries / 15);
}

// The dice draw from the engine's generator alone, so the browser build's bot plays a seed as the
// desktop's does: a seed's draws are pinned, and both ends of a range come up.
TEST(BotRules, TheDiceAreTheSameOnEveryTarget) {
    eng::Random rng{7};
    Dice dice{rng};
    std::vector<long> drawn;
    for (int i = 0; i < 8; ++i)
        drawn.push_back(dice.between(20, 40));
    // Any change to the generator, or to how between() maps a draw onto a range, alters these
    // numbers and with them how a seed plays.
    EXPECT_EQ(drawn, (std::vector<long>{38, 29, 37, 24, 35, 39, 29, 22}));

    std::set<long> seen;
    for (int i = 0; i < 400; ++i) {
        long d = dice.between(-2, 2);
        ASSERT_GE(d, -2);
        ASSERT_LE(d, 2);
        seen.insert(d);
    }
    // Five values lie from -2 to 2 with both ends included; a range that left out its upper end
    // would give four.
    EXPECT_EQ(seen.size(), 5u) << "both ends reachable";
    EXPECT_EQ(dice.between(3, 3), 3);
    for (int i = 0; i < 400; ++i) {
        ASSERT_FALSE(dice.chance(0));
        ASSERT_TRUE(dice.chance(1));
    }
}

// The first rule that applies and wants something has the frame; one that declines passes it on.
TEST(BotRules, TheFirstRuleThatWantsSomethingHasTheFrame) {
    std::string_view chosen;
    {
        Bot b; // a blow coming from the enemy in reach: blocked, not struck back
        b.foe({-1, 0, 0}, 1, UNITSTATE::ATTACK);
        Intent i = decide(b.frame(), &chosen);
        EXPECT_EQ(chosen, "block");
        EXPECT_TRUE(i.defend);
    }
    {
        Bot b; // stuck against something next to the enemy: rounding declines, the blow follows
        b.s.stickHeld = true;
        b.m.stuckSince = kNow - 13;
        b.foe({-0.8f, 0, 0}, 1);
        Intent i = decide(b.frame(), &chosen);
        EXPECT_EQ(chosen, "strike");
        EXPECT_TRUE(i.tap);
        // A rule that declines still leaves its marks in the memory, even though "strike" took
        // this frame.
        EXPECT_GT(b.m.sidestepUntil, kNow) << "the way round was still chosen";
    }
}

// The street's depth comes from the level's walls: long boxes of the environment standing on the
// ground in front of the fighter and behind it; the floor, short props and triggers do not count.
class Street : public fltest::WorldTest {
protected:
    // The position is the box's middle and size its full extent, so a wall's inner face lies half
    // its thickness from at.
    void box(const char* name, Vec3 at, Vec3 size, bool trigger = false) {
        eng::SceneObject* o = w().createObject(name);
        o->setLayer(layers().byName("Environment"));
        o->transform().setPosition(at);
        auto* c = o->addComponent<eng::BoxCollider>();
        c->setSize(size);
        c->setTrigger(trigger);
    }
};

TEST_F(Street, ReadFromTheLevelsWalls) {
    // Its top is at y 0, the ground the other boxes stand on.
    box("Floor", {-20, -0.5f, 0}, {60, 1, 10});
    box("BackWall", {-20, 2, -4.1f}, {60, 4, 1});
    box("FrontKerb", {-20, 1, 3.1f}, {60, 2, 0.5f});
    // Reaches from z -1.5 to -0.5, nearer than the back wall, so the result would show it if it
    // counted.
    box("Bin", {-3, 0.5f, -1}, {1, 1, 1});
    // Long, and between the fighter and the kerb, so only its being a trigger keeps it from
    // passing for the front wall.
    box("AreaTrigger", {-12, 3, 1}, {30, 6, 0.5f}, true);
    w().step(0.02);
    // The full name is needed because plain Street means the fixture inside its own tests.
    const app::bot::Street s = readStreet(w(), {0, 0, 0});
    // The inner faces: -4.1 + 0.5 = -3.6 for the back wall and 3.1 - 0.25 = 2.85 for the kerb.
    EXPECT_FLOAT_EQ(s.back, -3.6f);
    EXPECT_FLOAT_EQ(s.front, 2.85f);
}

TEST_F(Street, TheUsualDepthWithoutWalls) {
    box("Floor", {-20, -0.5f, 0}, {60, 1, 10});
    const app::bot::Street s = readStreet(w(), {0, 0, 0});
    // Compared with a default Street rather than with numbers, so the test holds if the usual
    // depth is changed.
    EXPECT_FLOAT_EQ(s.back, app::bot::Street{}.back);
    EXPECT_FLOAT_EQ(s.front, app::bot::Street{}.front);
}

} // namespace
