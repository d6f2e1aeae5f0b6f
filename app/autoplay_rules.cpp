#include "app/autoplay_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace app::bot {
namespace {

using eng::Vec2;
using Fistline::UNITSTATE;

// ---- how the fight works, as the bot judges it

// Where a blow lands: the attack box reaches from about 0.45 to 1.35 ahead and a unit's body is
// about 0.35 wide on each side, so anything from 0.3 to 1.5 ahead is struck; aim for the middle.
constexpr float kStrikeNear = 0.35f, kStrikeFar = 1.25f;
// Depth: blows reach a metre either way, but enemies drift; line up closer than that.
constexpr float kLineUp = 0.3f;
// A shooter fires along its own depth lane about this wide; the bot keeps a little further off.
constexpr float kLane = 1.1f, kLaneRoom = kLane + 0.2f;
// A shot in flight is thin: it strikes a fighter standing closer than this to its line. A shot not
// yet fired may leave from the hand, a little off the shooter's depth.
constexpr float kShotLane = 0.5f, kAimSpread = 0.4f;
// Shots further off than this are not looked at; a shot about to be fired flies about this fast
// and leaves the hand this long after the wind-up is seen.
constexpr float kShotSight = 9, kShotSpeed = 16, kWindUp = 0.3f;
// A pistol or a thrower fires only from further than this; closer, it strikes like anyone.
constexpr float kPointBlank = 1.2f;
// A blow winding up reaches a fighter no further off in depth than this.
constexpr float kBlowDepth = 1.3f;
// The fighter walks this fast in depth; a jump leaves the ground this long after the press.
constexpr float kDepthSpeed = 1.5f, kTakeOff = 0.12f;
// Kept this far inside the street's walls: a body's width and a little.
constexpr float kEdge = 0.45f;
// Fires and blasts are given this much room beyond their radius.
constexpr float kBlastRoom = 0.6f, kFireRoom = 0.5f;

// ---- how it picks an enemy: the nearest, depth counting double, the current one kept unless
// another is much nearer, a boss first (its helpers only keep coming); those in the air last.
constexpr float kDepthWeight = 2, kFlyingExtra = 6, kKeepTarget = 0.7f, kBossFirst = 0.4f;

// ---- timings, in frames (60 a second)
constexpr long kHeldUp = 90;   // in the air this long: come down on a head and held there
constexpr long kKickLate = 80; // a jump kick no later than this after the take-off
constexpr long kRising = 6;    // a jump still rises this long after the press
constexpr long kFleeStuck = 8; // fleeing into a wall this long: no way out
constexpr long kStandAndBlock = 45;
constexpr long kWalkOnStuck = 20;  // walking on against something: try another depth
constexpr long kRoundStuck = 12;   // closing in against something: round it
constexpr long kJumpOutEvery = 90; // caught between two
constexpr long kPickUpGap = 20, kCrateKickGap = 15;
constexpr long kChainGapMin = 7, kChainGapMax = 11;
constexpr long kErrand = 360; // six seconds without getting it: given up
constexpr int kStuckTimesAtLane = 2;
constexpr long kHoldFor = 120; // letting several come this long at most

constexpr float kGettingOn = 0.15f; // walked this far from where it stood: not stuck
constexpr float kKickHeight = 1.3f; // a jump kick is let go below this on the way down
constexpr float kSteerInAir = 0.6f; // steered toward the enemy in the air when further off
// Items: health when hurt, or short of some and nearer than the enemy; a weapon when
// empty-handed and much nearer than the enemy.
constexpr float kWeaponNearer = 0.6f;
constexpr float kCrateNear = 8, kCrateAnywhere = 40; // how far a crate is looked for, hurt or not
constexpr float kCrateStandOff = 1.2f;               // kicked from here: what drops out is not taken at once
constexpr float kMiddleBand = 0.4f;                  // walking on keeps within this of the street's middle

int sign(float v) { return v < 0 ? -1 : 1; }
bool in(UNITSTATE s, std::initializer_list<UNITSTATE> list) {
    return std::find(list.begin(), list.end(), s) != list.end();
}
// Width plus twice the depth: the way items and enemies are weighed.
float distance(eng::Vec3 a, eng::Vec3 b) { return std::abs(a.x - b.x) + kDepthWeight * std::abs(a.z - b.z); }

// Walks toward `to` until within reach in width and depth; nothing when there.
std::optional<Intent> walkTo(eng::Vec3 at, eng::Vec3 to, float reachX, float reachZ) {
    const float dx = to.x - at.x, dz = to.z - at.z;
    Vec2 walk{0, 0};
    if (std::abs(dx) > reachX) walk.x = static_cast<float>(sign(dx));
    if (std::abs(dz) > reachZ) walk.y = static_cast<float>(sign(dz));
    if (walk == Vec2{0, 0}) return std::nullopt;
    return Intent::push(walk);
}

Intent turnTo(int side) { return Intent::push({static_cast<float>(side), 0}); }

Intent jumpToward(Frame& f, int side) {
    f.m.jumpPlan = 1;
    f.m.jumpStarted = f.s.frame;
    return turnTo(side).andTap(kJump);
}

// The next blow of a chain, when it is time.
Intent blow(Frame& f, Intent i, Button b, long gapMin, long gapMax) {
    if (f.s.frame < f.m.nextPress) return i;
    f.m.nextPress = f.s.frame + (gapMin == gapMax ? gapMin : f.dice.between(gapMin, gapMax));
    return i.andTap(b);
}

// ---- the rules, in the order they are asked

// Up far too long: it came down on someone's head and is held there; steer off it.
bool heldUpWhen(const Frame& f) { return f.airborne && f.s.frame - f.m.jumpStarted > kHeldUp; }
std::optional<Intent> heldUpWant(Frame& f) {
    const eng::Vec3 at = f.s.me.at;
    const Foe* under = nullptr;
    for (const Foe& e : f.s.foes)
        if (!under || std::abs(e.at.x - at.x) + std::abs(e.at.z - at.z) <
                          std::abs(under->at.x - at.x) + std::abs(under->at.z - at.z))
            under = &e;
    const float awayX = under && under->at.x > at.x ? -1.f : 1.f;
    float awayZ = under ? (under->at.z > at.z ? -1.f : 1.f) : (at.z > 0 ? -1.f : 1.f);
    // Held against the street's edge, a push that way would stop the whole push: off in width alone.
    if (!f.inStreet(at.z + awayZ * kEdge)) awayZ = 0;
    return Intent::push({awayX, awayZ});
}

// In the air: a jump kick on its way down, steered toward the enemy.
bool inTheAirWhen(const Frame& f) { return f.airborne; }
std::optional<Intent> inTheAirWant(Frame& f) {
    if (f.m.jumpPlan != 1 || f.s.me.state != UNITSTATE::JUMPING) return Intent::keep();
    const bool falling = f.s.frame - f.m.jumpStarted > kRising && f.s.me.climb <= 0;
    const float dx = f.target ? f.target->at.x - f.s.me.at.x : 0;
    Intent i = f.target && std::abs(dx) > kSteerInAir ? turnTo(sign(dx)) : Intent::letGo();
    if ((falling && f.s.me.at.y < kKickHeight) || f.s.frame - f.m.jumpStarted > kKickLate) {
        f.m.jumpPlan = 2;
        i.andTap(kKick);
    }
    return i;
}

// Hit, knocked down, standing up, landing, picking up: nothing to do until it ends.
bool busyWhen(const Frame& f) { return !f.free && !f.striking; }
std::optional<Intent> busyWant(Frame&) { return Intent::letGo(); }

// Grenades about to burst and fires burning: out of them before anything else (the defence does
// not keep them off). The way out that leaves the most room, inside the street and not into
// enemies; of those, on toward the enemy (the thrower throws again at one who backs off) or on.
bool fleeWhen(const Frame& f) {
    return f.free && f.s.frame >= f.m.noFleeUntil && f.hazardRoom(f.s.me.at.x, f.s.me.at.z) < 0;
}
std::optional<Intent> fleeWant(Frame& f) {
    constexpr float kStep = 1.2f, kRoomCap = 1.5f, kOffStreet = 3, kOnward = 0.6f, kCrowded = 0.6f;
    constexpr float kCrowdX = 1.2f, kCrowdZ = 0.8f;
    const eng::Vec3 at = f.s.me.at;
    f.m.fleeing = true;
    Vec2 on{-1, 0};
    if (f.target) on = glm::normalize(Vec2(f.target->at.x - at.x, f.target->at.z - at.z) + Vec2(0.001f, 0));
    Vec2 bestWay{0, 0};
    float bestScore = -std::numeric_limits<float>::max();
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 0.785398f;
        const Vec2 way{std::cos(a), std::sin(a)};
        const float x = at.x + way.x * kStep, z = at.z + way.y * kStep;
        float score = std::min(f.hazardRoom(x, z), kRoomCap);
        if (!f.inStreet(z)) score -= kOffStreet;
        score += kOnward * glm::dot(way, on);
        for (const Foe& e : f.s.foes)
            if (!e.down && std::abs(e.at.x - x) < kCrowdX && std::abs(e.at.z - z) < kCrowdZ)
                score -= kCrowded;
        if (score > bestScore) bestScore = score, bestWay = way;
    }
    return Intent::push(bestWay);
}

// A blow on its way from where the body faces: the defence takes it (from both sides, the
// nearer lands first, and one blocked is one blow less).
bool blockWhen(const Frame& f) { return f.free && f.threat && f.threatInFront; }
std::optional<Intent> blockWant(Frame&) {
    Intent i = Intent::letGo();
    i.defend = true;
    return i;
}

// Shots cannot be blocked: out of their line in depth while there is time, the way that keeps
// furthest from every line and off the street's walls.
bool dodgeWhen(const Frame& f) {
    if (!f.danger) return false;
    constexpr float kSlack = 0.05f;
    const float need = (f.danger->lane + kSlack - std::abs(f.s.me.at.z - f.danger->z)) / kDepthSpeed;
    return f.danger->t > need + kSlack;
}
std::optional<Intent> dodgeWant(Frame& f) {
    constexpr float kProbe = 0.7f, kOffStreet = 2;
    auto clearance = [&](float z) {
        float c = std::numeric_limits<float>::max();
        for (const Line& l : f.lines)
            c = std::min(c, std::abs(l.z - z) - l.lane);
        if (!f.inStreet(z)) c -= kOffStreet;
        return c;
    };
    const float z = f.s.me.at.z;
    return Intent::push({0, clearance(z + kProbe) >= clearance(z - kProbe) ? 1.f : -1.f});
}

// No time to step aside, next to the shooter and turned to it: a blow now stops the shot (a jump
// does not clear it: it flies at chest height).
bool hitShooterWhen(const Frame& f) {
    if (!f.danger || !f.danger->from) return false;
    const float dx = f.danger->from->at.x - f.s.me.at.x;
    return std::abs(dx) < kStrikeFar + 0.15f && std::abs(dx) > 0.2f && f.s.me.facing == sign(dx);
}
std::optional<Intent> hitShooterWant(Frame& f) {
    return blow(f, Intent::letGo(), kPunch, kChainGapMin, kChainGapMax);
}

// No time to step aside: over the shot, while the jump still leaves the ground before it comes.
bool jumpShotWhen(const Frame& f) { return f.danger && f.danger->t > kTakeOff; }
std::optional<Intent> jumpShotWant(Frame& f) {
    f.m.jumpPlan = 1;
    f.m.jumpStarted = f.s.frame;
    return Intent::letGo().andTap(kJump);
}

// Turned away from a blow on its way: turn to it (the defence then takes it). A step away is too
// slow, and often there is no room (the edge of the view, a wall).
bool faceBlowWhen(const Frame& f) { return f.free && f.threat; }
std::optional<Intent> faceBlowWant(Frame& f) { return turnTo(sign(f.threat->at.x - f.s.me.at.x)); }

// Health or a weapon worth the walk: over to it; a weapon is taken with a punch.
bool fetchWhen(const Frame& f) { return f.free && f.item; }
std::optional<Intent> fetchWant(Frame& f) {
    if (!f.m.pursue(f.item->id, f.s.frame)) return std::nullopt;
    if (auto walk = walkTo(f.s.me.at, f.item->at, 0.4f, 0.3f)) return walk;
    if (f.item->health) return Intent::letGo();
    return blow(f, Intent::letGo(), kPunch, kPickUpGap, kPickUpGap);
}

// Health is kept in its crate until it is needed: with nobody to fight, any crate when short of
// some; badly hurt, a crate close by comes first. Kicked from beside it, level in depth (a punch
// goes over a low crate).
bool crateWhen(const Frame& f) { return f.free && (f.target ? f.hurt : f.lacking); }
std::optional<Intent> crateWant(Frame& f) {
    const eng::Vec3 at = f.s.me.at;
    const Crate* crate = nullptr;
    float best = f.target ? kCrateNear : kCrateAnywhere;
    for (const Crate& c : f.s.crates) {
        if (f.m.gaveUp(c.id)) continue;
        const float d = distance(c.at, at);
        if (d < best) best = d, crate = &c;
    }
    if (!crate || !f.m.pursue(crate->id, f.s.frame)) return std::nullopt;
    const float side = at.x > crate->at.x ? 1.f : -1.f;
    const eng::Vec3 stand{crate->at.x + side * kCrateStandOff, crate->at.y, crate->at.z};
    if (auto walk = walkTo(at, stand, 0.12f, 0.2f)) return walk;
    if (f.s.me.facing != -static_cast<int>(side)) return turnTo(-static_cast<int>(side));
    return blow(f, Intent::letGo(), kKick, kCrateKickGap, kCrateKickGap);
}

// Nobody to fight: on into the next area, along the middle of the street; blocked (a crate, a
// barrel, the end of the street not yet open), the other depths are tried for a while.
bool walkOnWhen(const Frame& f) { return !f.target && f.free; }
std::optional<Intent> walkOnWant(Frame& f) {
    Memory& m = f.m;
    const long frame = f.s.frame;
    if (m.stuckSince >= 0 && frame - m.stuckSince > kWalkOnStuck && frame >= m.sidestepUntil) {
        m.sidestep = f.dice.chance(0.5) ? -1.f : 1.f;
        m.sidestepUntil = frame + f.dice.between(30, 70);
        m.stuckSince = -1;
    }
    if (frame < m.sidestepUntil) return Intent::push({-1, m.sidestep});
    const float z = f.s.me.at.z;
    return Intent::push({-1, std::abs(z) > kMiddleBand ? (z > 0 ? -1.f : 1.f) : 0.f});
}

// Nobody to fight and in the middle of a blow: it ends.
bool nobodyWhen(const Frame& f) { return !f.target; }
std::optional<Intent> nobodyWant(Frame&) { return Intent::keep(); }

// Pushing against something (a crate, another body) and not getting on: round it for a while, in
// depth toward the middle of the street first, where there is room. Stuck again and again, it
// backs off in width while rounding (the enemy may wait where the view does not reach, behind
// something, and must be drawn out). Wants nothing itself: closing in walks the way round.
bool roundWhen(const Frame& f) {
    return f.free && f.target && f.m.stuckSince >= 0 && f.s.frame - f.m.stuckSince > kRoundStuck &&
           f.s.frame >= f.m.sidestepUntil;
}
std::optional<Intent> roundWant(Frame& f) {
    Memory& m = f.m;
    m.sidestep = (f.s.me.at.z < 0) == f.dice.chance(0.8) ? 1.f : -1.f;
    m.sidestepUntil = f.s.frame + f.dice.between(20, 40);
    m.stuckSince = -1;
    m.backOff = ++m.stuckTimes % 2 == 0;
    return std::nullopt;
}

int sideOf(const Frame& f) { return sign(f.target->at.x - f.s.me.at.x); }

// Caught between two: a jump kick out at the one in front (no blow is aimed at a fighter in the
// air), rather than a chain that the one behind cuts short.
bool jumpOutWhen(const Frame& f) {
    constexpr float kBehindX = 1.8f, kBehindZ = 1.1f, kLevelZ = 0.6f, kNearX = 2.4f;
    if (!f.free || !f.target || f.target->down || f.s.frame < f.m.nextJumpOut) return false;
    const eng::Vec3 at = f.s.me.at;
    const int side = sideOf(f);
    if (std::abs(f.target->at.z - at.z) >= kLevelZ || std::abs(f.target->at.x - at.x) >= kNearX ||
        f.s.me.facing != side)
        return false;
    for (const Foe& e : f.s.foes)
        if (&e != f.target && !e.shootsClose && !e.down && !e.flying && sign(e.at.x - at.x) == -side &&
            std::abs(e.at.x - at.x) < kBehindX && std::abs(e.at.z - at.z) < kBehindZ)
            return true;
    return false;
}
std::optional<Intent> jumpOutWant(Frame& f) {
    f.m.nextJumpOut = f.s.frame + kJumpOutEvery;
    return jumpToward(f, sideOf(f));
}

// Now and then, from a little way off and lined up, a jump kick.
bool jumpKickWhen(const Frame& f) {
    constexpr float kFrom = 1.6f, kTo = 2.6f;
    if (!f.free || !f.target) return false;
    const float dx = std::abs(f.target->at.x - f.s.me.at.x);
    return std::abs(f.target->at.z - f.s.me.at.z) < kLineUp && f.s.me.facing == sideOf(f) &&
           !f.target->down && !f.target->ranged && dx > kFrom && dx < kTo;
}
std::optional<Intent> jumpKickWant(Frame& f) {
    if (!f.dice.chance(0.03)) return std::nullopt;
    return jumpToward(f, sideOf(f));
}

// Where it stands to strike in depth: level with the enemy, out of the lane of a shooter it
// closes in on (lined up only when next to it), and out of the other shooters' lanes as far as
// the blows still reach.
float strikeDepth(const Frame& f, bool shooterFar) {
    constexpr float kLaneSightMin = 0.4f;
    const eng::Vec3 at = f.s.me.at;
    const Foe& t = *f.target;
    float wantZ = t.at.z;
    if (shooterFar) wantZ = t.at.z + (at.z >= t.at.z ? kLaneRoom : -kLaneRoom);
    auto laneRoom = [&](float z) {
        float room = kLaneRoom;
        for (const Foe& e : f.s.foes)
            if (&e != &t && e.ranged && !e.down && !e.flying && std::abs(e.at.x - at.x) < kShotSight &&
                std::abs(e.at.x - at.x) > kLaneSightMin)
                room = std::min(room, std::abs(e.at.z - z));
        if (!f.inStreet(z)) room -= 2;
        return room;
    };
    float bestZ = wantZ, bestRoom = laneRoom(wantZ);
    if (bestRoom < kLaneRoom && !shooterFar)
        for (float off : {-0.75f, -0.5f, -0.25f, 0.25f, 0.5f, 0.75f}) {
            const float r = laneRoom(t.at.z + off);
            if (r > bestRoom + 0.05f) bestRoom = r, bestZ = t.at.z + off;
        }
    return bestZ;
}

// Up to the enemy: in width to striking distance (backing off when too close), in depth to the
// depth it strikes from. Several coming: let them come, rather than walk in among them and be
// got round. Never into a shot's line, a fire or a blast; round what it is stuck against.
bool closeInWhen(const Frame& f) { return f.free && f.target; }
std::optional<Intent> closeInWant(Frame& f) {
    constexpr float kShooterFar = 1.8f, kComingX = 4.5f, kComingZ = 2, kHoldWithin = 3.5f;
    constexpr float kProbe = 0.3f, kLineProbe = 0.25f, kLineRoom = 0.1f, kRoundNearZ = 0.9f;
    const eng::Vec3 at = f.s.me.at;
    const Foe& t = *f.target;
    const float dx = t.at.x - at.x, dz = t.at.z - at.z;
    const int side = sign(dx);
    // Stuck again and again on the way round its lane: straight at it instead.
    const bool shooterFar = t.ranged && std::abs(dx) > kShooterFar && f.m.stuckTimes < kStuckTimesAtLane;
    int coming = 0;
    for (const Foe& e : f.s.foes)
        if (&e != &t && !e.ranged && !e.down && !e.flying && sign(e.at.x - at.x) == side &&
            std::abs(e.at.x - at.x) < kComingX && std::abs(e.at.z - at.z) < kComingZ)
            ++coming;
    bool hold = coming > 0 && !t.ranged && std::abs(dx) < kHoldWithin;
    if (!hold)
        f.m.holdSince = -1;
    else if (f.m.holdSince < 0)
        f.m.holdSince = f.s.frame;
    else if (f.s.frame - f.m.holdSince > kHoldFor)
        hold = false; // they do not come: in among them after all
    Vec2 walk{0, 0};
    if (std::abs(dx) > kStrikeFar && !hold)
        walk.x = static_cast<float>(side);
    else if (std::abs(dx) < kStrikeNear)
        walk.x = static_cast<float>(-side); // too close: back off
    const float ez = strikeDepth(f, shooterFar) - at.z;
    if (std::abs(ez) > kLineUp) walk.y = static_cast<float>(sign(ez));
    auto onALine = [&](float z) {
        for (const Line& l : f.lines)
            if (std::abs(l.z - z) < l.lane + kLineRoom) return true;
        return false;
    };
    if (walk.y != 0 && onALine(at.z + walk.y * kLineProbe)) walk.y = 0;
    if (walk.x != 0 && f.hazardRoom(at.x + walk.x * kProbe, at.z) < 0) walk.x = 0;
    if (walk.y != 0 && f.hazardRoom(at.x, at.z + walk.y * kProbe) < 0) walk.y = 0;
    if (f.s.frame < f.m.sidestepUntil) {
        if (walk.x != 0) {
            walk.y = f.m.sidestep;
            if (f.m.backOff) walk.x = -walk.x;
        } else if (std::abs(dz) < kRoundNearZ)
            walk = {0, 0}; // near enough in depth to strike
        else
            walk.x = f.m.sidestep;
    }
    if (walk == Vec2{0, 0}) return std::nullopt;
    return Intent::push(walk);
}

// In reach and turned away: turned toward it (a touch of the stick turns the fighter at once).
bool turnWhen(const Frame& f) { return f.free && f.target && f.s.me.facing != sideOf(f); }
std::optional<Intent> turnWant(Frame& f) { return turnTo(sideOf(f)); }

// In reach: a chain of punches and kicks, ground kicks at one lying down. A fresh chain: kicks hit
// harder, punches land sooner (a weapon swings on punch); mid-chain, the same button again queues
// its next step, unless a blow is on its way (the fighter is then free to block it).
bool strikeWhen(const Frame& f) { return f.target != nullptr; }
std::optional<Intent> strikeWant(Frame& f) {
    Intent i = Intent::letGo();
    if (f.target->flying || f.s.frame < f.m.nextPress) return i;
    if (!f.free && f.threats > 0) return i;
    Button b;
    if (f.free) {
        b = f.target->down ? kKick : (f.dice.chance(0.6) ? kKick : kPunch);
        if (f.s.me.armed) b = kPunch;
    } else
        b = f.s.me.state == UNITSTATE::KICK ? kKick : kPunch;
    f.m.stuckTimes = 0;
    return blow(f, i, b, kChainGapMin, kChainGapMax);
}

constexpr std::array kRules = {
    Rule{"held up", heldUpWhen, heldUpWant},
    Rule{"in the air", inTheAirWhen, inTheAirWant},
    Rule{"busy", busyWhen, busyWant},
    Rule{"flee", fleeWhen, fleeWant},
    Rule{"block", blockWhen, blockWant},
    Rule{"dodge", dodgeWhen, dodgeWant},
    Rule{"hit shooter", hitShooterWhen, hitShooterWant},
    Rule{"jump shot", jumpShotWhen, jumpShotWant},
    Rule{"face blow", faceBlowWhen, faceBlowWant},
    Rule{"fetch", fetchWhen, fetchWant},
    Rule{"crate", crateWhen, crateWant},
    Rule{"walk on", walkOnWhen, walkOnWant},
    Rule{"nobody", nobodyWhen, nobodyWant},
    Rule{"round", roundWhen, roundWant},
    Rule{"jump out", jumpOutWhen, jumpOutWant},
    Rule{"jump kick", jumpKickWhen, jumpKickWant},
    Rule{"close in", closeInWhen, closeInWant},
    Rule{"turn", turnWhen, turnWant},
    Rule{"strike", strikeWhen, strikeWant},
};

} // namespace

bool Memory::gaveUp(Id o) const {
    for (const auto& r : givenUp)
        if (r.get() == o) return true;
    return false;
}

bool Memory::pursue(Id o, long frame) {
    if (errand.get() != o) {
        errand = o;
        errandSince = frame;
    }
    if (frame - errandSince < kErrand) return true;
    givenUp.erase(std::remove_if(givenUp.begin(), givenUp.end(), [](const auto& r) { return !r.get(); }),
                  givenUp.end());
    givenUp.push_back(errand);
    errand = nullptr;
    return false;
}

float Frame::hazardRoom(float x, float z) const {
    float room = std::numeric_limits<float>::max();
    for (const Fire& h : s.fires)
        room = std::min(room, glm::length(Vec2(x, z) - h.at) - h.radius - (h.blast ? kBlastRoom : kFireRoom));
    return room;
}

bool Frame::inStreet(float z) const { return z >= s.street.back + kEdge && z <= s.street.front - kEdge; }

void Frame::assess() {
    const Me& me = s.me;
    const eng::Vec3 at = me.at;
    free = in(me.state, {UNITSTATE::IDLE, UNITSTATE::WALK, UNITSTATE::DEFEND});
    striking = in(me.state, {UNITSTATE::PUNCH, UNITSTATE::KICK});
    airborne = in(me.state, {UNITSTATE::JUMPING, UNITSTATE::JUMPKICK});
    hurt = me.hp * 2 < me.maxHp;
    lacking = me.maxHp - me.hp >= 6;

    // Pushing against something: the stick is held and the fighter gets no further than a step
    // from where it stood (pushed back and forth against a body or a crate, it never stands still).
    if (!s.stickHeld || !free)
        m.stuckSince = -1;
    else if (m.stuckSince < 0 || glm::length(Vec2(at.x - m.stuckAt.x, at.z - m.stuckAt.z)) > kGettingOn) {
        m.stuckAt = at;
        m.stuckSince = s.frame;
    }
    // Fleeing into a wall: no way out, better to stand and block for a while.
    if (m.fleeing && m.stuckSince >= 0 && s.frame - m.stuckSince > kFleeStuck)
        m.noFleeUntil = s.frame + kStandAndBlock;
    if (!airborne && (free || striking)) m.fleeing = false;
    if (!airborne) m.jumpPlan = 0;

    target = nullptr;
    targetScore = std::numeric_limits<float>::max();
    for (const Foe& e : s.foes) {
        float d = distance(e.at, at);
        if (e.flying) d += kFlyingExtra;
        if (e.id == m.target.get()) d *= kKeepTarget;
        if (e.boss) d *= kBossFirst;
        if (d < targetScore) targetScore = d, target = &e;
    }
    m.target = target ? target->id : nullptr;

    // Who is winding up a blow that would reach the fighter: in reach and turned toward it.
    threat = nullptr;
    threats = 0;
    for (const Foe& e : s.foes) {
        const float dx = at.x - e.at.x, dz = std::abs(at.z - e.at.z);
        if (e.state != UNITSTATE::ATTACK || e.facing != sign(dx)) continue;
        // A shot, dodged instead.
        if (e.ranged && (e.shootsClose || std::hypot(dx, dz) >= kPointBlank)) continue;
        if (std::abs(dx) >= e.reach || dz >= kBlowDepth) continue;
        const bool inFront = sign(-dx) == me.bodyFacing;
        ++threats;
        if (!threat || std::abs(dx) < std::abs(at.x - threat->at.x)) threat = &e, threatInFront = inFront;
    }

    // Shots on their way, and shooters winding up (their shot is as good as on its way).
    lines.clear();
    if (free) {
        for (const Shot& p : s.shots) {
            const float dx = at.x - p.at.x;
            if (sign(dx) != p.direction || std::abs(dx) > kShotSight) continue;
            lines.push_back({p.at.z, std::abs(dx) / std::max(p.speed, 1.f), kShotLane});
        }
        for (const Foe& e : s.foes) {
            const float dx = at.x - e.at.x;
            if (!e.ranged || e.state != UNITSTATE::ATTACK || e.facing != sign(dx) ||
                (std::hypot(dx, at.z - e.at.z) < kPointBlank && !e.shootsClose) || std::abs(dx) > kShotSight)
                continue;
            lines.push_back({e.at.z, kWindUp + std::abs(dx) / kShotSpeed, kShotLane + kAimSpread, &e});
        }
    }
    danger = nullptr;
    for (const Line& l : lines)
        if (std::abs(l.z - at.z) < l.lane && (!danger || l.t < danger->t)) danger = &l;

    item = nullptr;
    float itemBest = std::numeric_limits<float>::max();
    for (const Item& i : s.items) {
        if (m.gaveUp(i.id)) continue;
        const float d = distance(i.at, at);
        if (i.health) {
            if (!lacking || (!hurt && target && d > targetScore)) continue;
        } else if (me.armed || (item && item->health) || (target && d >= targetScore * kWeaponNearer))
            continue;
        if (d < itemBest) itemBest = d, item = &i;
    }
}

std::span<const Rule> rules() { return kRules; }

const Rule* rule(std::string_view name) {
    for (const Rule& r : kRules)
        if (r.name == name) return &r;
    return nullptr;
}

Intent decide(Frame& f, std::string_view* chosen) {
    for (const Rule& r : kRules) {
        if (!r.when(f)) continue;
        if (auto i = r.want(f)) {
            if (chosen) *chosen = r.name;
            return *i;
        }
    }
    if (chosen) *chosen = {};
    return Intent::keep();
}

} // namespace app::bot
