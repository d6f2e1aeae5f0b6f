#include "app/autoplay.h"

#include "game/core/health_system.h"
#include "game/core/unit_state.h"
#include "game/core/unit_types.h"
#include "game/enemies/breakable_object.h"
#include "game/enemies/enemy_actions.h"
#include "game/enemies/explosives.h"
#include "game/enemies/projectile.h"
#include "game/input/ui_joystick.h"
#include "game/player/pickups.h"
#include "game/player/player_combat.h"
#include "game/player/player_movement.h"

#include "engine/physics/physics.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_rect.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace app {
namespace {

using Fistline::UNITSTATE;

constexpr std::array<const char*, 4> kButtonNames = {"PUNCH", "KICK", "JUMP", "DEFEND"};

constexpr float kStick = 50; // past the joystick's reach: full speed
// Where a blow lands: the attack box reaches from about 0.45 to 1.35 ahead and a unit's body is
// about 0.35 wide on each side, so anything from 0.3 to 1.5 ahead is struck; aim for the middle.
constexpr float kStrikeNear = 0.35f, kStrikeFar = 1.25f;
// Depth: blows reach a metre either way, but enemies drift; line up closer than that.
constexpr float kLineUp = 0.3f;
// A shooter fires along its own depth lane about this wide.
constexpr float kLane = 1.1f;
// A shot in flight is thin: it strikes a fighter standing closer than this to its line.
constexpr float kShotLane = 0.5f;
constexpr float kStandingY = -3; // below this an enemy has fallen out of the stage

int sign(float v) { return v < 0 ? -1 : 1; }

bool isState(int s, std::initializer_list<UNITSTATE> list) {
    for (UNITSTATE u : list)
        if (s == static_cast<int>(u)) return true;
    return false;
}

int hpOf(const eng::SceneObject& o) {
    auto* h = o.getComponent<Fistline::HealthSystem>();
    return h ? h->CurrentHp : 1;
}

bool ranged(const Fistline::EnemyActions& e) {
    using Fistline::EnemyAttackType;
    switch (e.enemyAttackType) {
    case EnemyAttackType::None:
        return false;
    case EnemyAttackType::Knife:
        return !e.knifeThrown;
    default:
        return true;
    }
}

// Guns, spears and stars fly even from point-blank; the defence does not stop a shot.
bool shootsClose(const Fistline::EnemyActions& e) {
    using Fistline::EnemyAttackType;
    switch (e.enemyAttackType) {
    case EnemyAttackType::MachineGun:
    case EnemyAttackType::LaserGun:
    case EnemyAttackType::Spear:
    case EnemyAttackType::Shuriken:
        return true;
    default:
        return false;
    }
}

std::vector<Autoplay::Foe> foesIn(eng::World& w) {
    std::vector<Autoplay::Foe> out;
    for (eng::SceneObject* o : w.findAllWithTag("Enemy")) {
        if (!o->activeInHierarchy() || hpOf(*o) <= 0) continue;
        auto* e = o->getComponent<Fistline::EnemyActions>();
        if (!e || e->isDead) continue;
        Autoplay::Foe f;
        f.object = o;
        f.at = o->transform().position();
        if (f.at.y < kStandingY) continue;
        f.state = static_cast<int>(e->enemyState);
        f.facing = static_cast<int>(e->currentDirection);
        f.ranged = ranged(*e);
        f.shootsClose = shootsClose(*e);
        f.down = e->enemyState == UNITSTATE::KNOCKDOWNGROUNDED;
        f.flying = isState(f.state, {UNITSTATE::KNOCKDOWN, UNITSTATE::GROUNDHIT, UNITSTATE::DEATH});
        // A boss shows its name and a long health bar.
        auto* h = o->getComponent<Fistline::HealthSystem>();
        f.boss = h && h->MaxHp >= 60;
        out.push_back(f);
    }
    return out;
}

// How far ahead of itself an enemy's blow reaches a fighter.
float reachOf(const eng::SceneObject& o) {
    auto* e = o.getComponent<Fistline::EnemyActions>();
    return std::max(e ? e->attackRangeDistance : 1.4f, 1.4f) + 0.35f;
}

} // namespace

void Autoplay::stick(eng::World& w, long frame, eng::Vec2 toward) {
    if (controls_.stickHeld() && toward == stickAt_) return;
    // Not on the screen yet (the fight's first frame): nothing to touch.
    auto* joystick = w.findObjectOfType<Fistline::UIJoystick>();
    if (!joystick || !joystick->handle) return;
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Stick;
    e.stick = toward;
    controls_.inject(w, e, frame);
    stickAt_ = toward;
}

void Autoplay::releaseStick(eng::World& w, long frame) {
    if (!controls_.stickHeld()) return;
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::StickRelease;
    controls_.inject(w, e, frame);
}

void Autoplay::press(eng::World& w, long frame, Button b) {
    if (controls_.holding(kButtonNames[b])) return;
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Press;
    e.button = kButtonNames[b];
    controls_.inject(w, e, frame);
    // A tap: up again a few frames later (the defence is held on purpose instead).
    releaseAt_[b] = b == kDefend ? -1 : frame + 2;
}

void Autoplay::release(eng::World& w, long frame, Button b) {
    if (!controls_.holding(kButtonNames[b])) return;
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Release;
    e.button = kButtonNames[b];
    controls_.inject(w, e, frame);
    releaseAt_[b] = -1;
}

void Autoplay::randomInput(eng::World& w, long frame) {
    switch (std::uniform_int_distribution<int>(0, 5)(rng_)) {
    case 0:
        releaseStick(w, frame);
        break;
    case 1: {
        std::uniform_real_distribution<float> d(-80, 80);
        stick(w, frame, {d(rng_), d(rng_)});
        break;
    }
    default: {
        auto b = static_cast<Button>(std::uniform_int_distribution<int>(0, kButtons - 1)(rng_));
        if (controls_.holding(kButtonNames[b]))
            release(w, frame, b);
        else
            press(w, frame, b);
    }
    }
}

bool Autoplay::givenUp(const eng::SceneObject* o) const {
    for (const auto& r : givenUp_)
        if (r.get() == o) return true;
    return false;
}

bool Autoplay::pursue(eng::SceneObject* o, long frame) {
    if (errand_.get() != o) {
        errand_ = o;
        errandSince_ = frame;
    }
    // Six seconds without getting it: something is in the way, or it lies where none can reach.
    if (frame - errandSince_ < 360) return true;
    givenUp_.erase(std::remove_if(givenUp_.begin(), givenUp_.end(), [](const auto& r) { return !r.get(); }),
                   givenUp_.end());
    givenUp_.push_back(errand_);
    errand_ = nullptr;
    return false;
}

bool Autoplay::smashCrate(eng::World& w, long frame, eng::Vec3 at, int facing, float within) {
    // Nothing to fight: a crate close by that holds something (it looks it) is broken open.
    eng::SceneObject* crate = nullptr;
    float best = within;
    for (auto* b : w.findObjectsOfType<Fistline::BreakableObject>()) {
        if (!b->spawnItem || !b->object().activeInHierarchy() || givenUp(&b->object())) continue;
        eng::Vec3 q = b->object().transform().position();
        float d = std::abs(q.x - at.x) + 2 * std::abs(q.z - at.z);
        if (d < best) best = d, crate = &b->object();
    }
    if (!crate || !pursue(crate, frame)) return false;
    eng::Vec3 q = crate->transform().position();
    // Beside it on this side, level with it in depth, and kick (a punch goes over a low crate):
    // from a little way off, so that what drops out is not taken at once.
    const float side = at.x > q.x ? 1.f : -1.f;
    if (!goTo(w, frame, at, {q.x + side * 1.2f, q.y, q.z}, 0.12f, 0.2f)) return true;
    if (facing != -static_cast<int>(side)) {
        stick(w, frame, {side > 0 ? kStick : -kStick, 0});
        return true;
    }
    releaseStick(w, frame);
    if (frame >= nextPress_) {
        press(w, frame, kKick);
        nextPress_ = frame + 15;
    }
    return true;
}

// Walks toward `to` until within reach in width and depth; true when there.
bool Autoplay::goTo(eng::World& w, long frame, eng::Vec3 at, eng::Vec3 to, float reachX, float reachZ) {
    const float dx = to.x - at.x, dz = to.z - at.z;
    // Stick right walks toward -x, stick up toward -z.
    eng::Vec2 want{0, 0};
    if (std::abs(dx) > reachX) want.x = dx < 0 ? kStick : -kStick;
    if (std::abs(dz) > reachZ) want.y = dz < 0 ? kStick : -kStick;
    if (want == eng::Vec2{0, 0}) return true;
    stick(w, frame, want);
    return false;
}

void Autoplay::apply(eng::World& w, long frame) {
    if (menus_ && menus_->apply(w, frame)) {
        // A menu is up: nothing of the fight stays held.
        releaseStick(w, frame);
        for (int b = 0; b < kButtons; ++b)
            release(w, frame, static_cast<Button>(b));
        return;
    }
    for (int b = 0; b < kButtons; ++b)
        if (releaseAt_[b] >= 0 && frame >= releaseAt_[b]) release(w, frame, static_cast<Button>(b));
    if (noise_ > 0 && chance(noise_)) {
        randomInput(w, frame);
        return;
    }
    eng::SceneObject* me = w.findWithTag("Player");
    if (!me || hpOf(*me) <= 0) {
        releaseStick(w, frame);
        release(w, frame, kDefend);
        jumpPlan_ = 0;
        return;
    }
    fight(w, frame, *me);
}

void Autoplay::walkOn(eng::World& w, long frame, eng::Vec3 at) {
    // Blocked (a crate, a barrel, the end of the street not yet open): try the other depths.
    if (stuckSince_ >= 0 && frame - stuckSince_ > 20 && frame >= sidestepUntil_) {
        sidestep_ = chance(0.5) ? kStick : -kStick;
        sidestepUntil_ = frame + jitter(30, 70);
        stuckSince_ = -1;
    }
    if (frame < sidestepUntil_) {
        stick(w, frame, {kStick, sidestep_});
        return;
    }
    // On to the right, along the middle of the street.
    stick(w, frame, {kStick, std::abs(at.z) > 0.4f ? (at.z > 0 ? kStick : -kStick) : 0.f});
}

void Autoplay::fight(eng::World& w, long frame, eng::SceneObject& me) {
    const eng::Vec3 at = me.transform().position();
    auto* unit = me.getComponent<Fistline::UnitState>();
    const int state = unit ? static_cast<int>(unit->currentState) : 0;
    auto* moves = me.getComponent<Fistline::PlayerMovement>();
    auto* combat = me.getComponent<Fistline::PlayerCombat>();
    const int facing = moves ? static_cast<int>(moves->currentDirection) : -1; // -1 faces -x
    // The way the body is turned (the defence keeps that one): toward +z is facing -x.
    const int bodyFacing = me.transform().forward().z > 0 ? -1 : 1;
    auto* health = me.getComponent<Fistline::HealthSystem>();
    const bool hurt = health && health->CurrentHp * 2 < health->MaxHp;
    // Hit points a health pack would not be wasted on.
    const bool lacking = health && health->MaxHp - health->CurrentHp >= 6;
    const bool armed = combat && combat->GetCurrentWeapon();

    const bool free = isState(state, {UNITSTATE::IDLE, UNITSTATE::WALK, UNITSTATE::DEFEND});
    const bool striking = isState(state, {UNITSTATE::PUNCH, UNITSTATE::KICK});
    const bool airborne = isState(state, {UNITSTATE::JUMPING, UNITSTATE::JUMPKICK});

    std::vector<Foe> foes = foesIn(w);

    // Whether the stick is pushing against something: the fighter does not get on.
    const bool moved = std::abs(at.x - lastAt_.x) > 0.005f || std::abs(at.z - lastAt_.z) > 0.005f;
    lastAt_ = at;
    if (moved || !controls_.stickHeld() || !free)
        stuckSince_ = -1;
    else if (stuckSince_ < 0)
        stuckSince_ = frame;

    // Picks the enemy to fight: the nearest in width and depth, the current one kept unless
    // another is much nearer; those in the air cannot be struck.
    const Foe* target = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const Foe& f : foes) {
        float d = std::abs(f.at.x - at.x) + 2 * std::abs(f.at.z - at.z);
        if (f.flying) d += 6;
        if (f.object == target_.get()) d *= 0.7f;
        if (f.boss) d *= 0.4f;
        if (d < best) best = d, target = &f;
    }
    target_ = target ? target->object : nullptr;

    // In the air: a jump kick on its way down, facing the enemy.
    if (airborne) {
        release(w, frame, kDefend);
        // Up far too long: come down on someone's head and held there; steer off it.
        if (frame - jumpStarted_ > 90) {
            const Foe* under = nullptr;
            for (const Foe& f : foes)
                if (!under || std::abs(f.at.x - at.x) + std::abs(f.at.z - at.z) <
                                  std::abs(under->at.x - at.x) + std::abs(under->at.z - at.z))
                    under = &f;
            const float awayX = under && under->at.x > at.x ? -1.f : 1.f;
            const float awayZ = under ? (under->at.z > at.z ? -1.f : 1.f) : (at.z > 0 ? -1.f : 1.f);
            // Stick right walks toward -x, stick up toward -z.
            stick(w, frame, {-awayX * kStick, -awayZ * kStick});
            return;
        }
        if (jumpPlan_ == 1 && state == static_cast<int>(UNITSTATE::JUMPING)) {
            auto* rb = me.getComponent<eng::Rigidbody>();
            const float vy = rb ? rb->velocity().y : 0;
            const bool falling = frame - jumpStarted_ > 6 && vy <= 0;
            float dx = target ? target->at.x - at.x : 0;
            if (target && std::abs(dx) > 0.6f)
                stick(w, frame, {dx < 0 ? kStick : -kStick, 0});
            else
                releaseStick(w, frame);
            if ((falling && at.y < 1.3f) || frame - jumpStarted_ > 80) {
                press(w, frame, kKick);
                jumpPlan_ = 2;
            }
        }
        return;
    }
    jumpPlan_ = 0;
    if (!free && !striking) {
        // Hit, knocked down, standing up, landing, picking up: nothing to do until it ends.
        releaseStick(w, frame);
        release(w, frame, kDefend);
        return;
    }

    // Grenades about to burst and fires burning: out of them before anything else (the defence
    // does not keep them off), and never into them.
    struct Hazard {
        eng::Vec2 at;
        float radius;
    };
    std::vector<Hazard> hazards;
    for (auto* g : w.findObjectsOfType<Fistline::Grenade>()) {
        const eng::Vec3 q = g->object().transform().position();
        hazards.push_back({{q.x, q.z}, g->blastRadius + 0.6f});
    }
    for (auto* m : w.findObjectsOfType<Fistline::Molotov>())
        if (m->burning()) {
            const eng::Vec3 q = m->object().transform().position();
            hazards.push_back({{q.x, q.z}, m->fireRadius + 0.5f});
        }
    // How far a spot is outside every hazard (below 0 inside one).
    auto hazardRoom = [&](float x, float z) {
        float room = std::numeric_limits<float>::max();
        for (const Hazard& h : hazards)
            room = std::min(room, glm::length(eng::Vec2(x, z) - h.at) - h.radius);
        return room;
    };
    // Fleeing into a wall: no way out, better to stand and block for a while.
    if (fleeing_ && stuckSince_ >= 0 && frame - stuckSince_ > 8) noFleeUntil_ = frame + 45;
    fleeing_ = false;
    if (free && frame >= noFleeUntil_ && hazardRoom(at.x, at.z) < 0) {
        release(w, frame, kDefend);
        fleeing_ = true;
        // The way out that leaves the most room, inside the street and not into enemies; of
        // those, on toward the enemy (the thrower throws again at one who backs off) or the way on.
        eng::Vec2 on{-1, 0};
        if (target)
            on = glm::normalize(eng::Vec2(target->at.x - at.x, target->at.z - at.z) + eng::Vec2(0.001f, 0));
        eng::Vec2 bestWay{0, 0};
        float bestScore = -std::numeric_limits<float>::max();
        for (int i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i) * 0.785398f;
            const eng::Vec2 way{std::cos(a), std::sin(a)};
            const float x = at.x + way.x * 1.2f, z = at.z + way.y * 1.2f;
            float score = std::min(hazardRoom(x, z), 1.5f);
            if (z > 1.9f || z < -2.8f) score -= 3;
            score += 0.6f * glm::dot(way, on);
            for (const Foe& f : foes)
                if (!f.down && std::abs(f.at.x - x) < 1.2f && std::abs(f.at.z - z) < 0.8f) score -= 0.6f;
            if (score > bestScore) bestScore = score, bestWay = way;
        }
        // Stick right walks toward -x, stick up toward -z.
        stick(w, frame, {-bestWay.x * kStick, -bestWay.y * kStick});
        return;
    }

    // Who is winding up a blow that would reach the fighter: in reach and turned toward it.
    int threatFront = 0, threatBehind = 0;
    const Foe* nearestThreat = nullptr;
    bool nearestInFront = false;
    for (const Foe& f : foes) {
        const float dx = at.x - f.at.x, dz = std::abs(at.z - f.at.z);
        const bool turnedToMe = f.facing == sign(dx);
        if (f.state != static_cast<int>(UNITSTATE::ATTACK) || !turnedToMe) continue;
        // A shot, dodged below (a pistol fires from a step and a bit off, in depth too).
        if (f.ranged && (f.shootsClose || std::hypot(dx, dz) >= 1.2f)) continue;
        if (std::abs(dx) >= reachOf(*f.object) || dz >= 1.3f) continue;
        // In front when the enemy is where the body faces.
        const bool inFront = sign(-dx) == bodyFacing;
        (inFront ? threatFront : threatBehind)++;
        if (!nearestThreat || std::abs(dx) < std::abs(at.x - nearestThreat->at.x))
            nearestThreat = &f, nearestInFront = inFront;
    }
    // Blows from both sides: the nearer lands first, and one blocked is one blow less.
    if (free && nearestThreat && nearestInFront) {
        releaseStick(w, frame);
        press(w, frame, kDefend);
        return;
    }
    // Shots cannot be blocked: out of their line in depth while there is time, over them when
    // there is not; and no step back into a line a shot is coming down. Shooters winding up count
    // as shots on their way (their shot leaves from the hand, a little off their own depth).
    struct Shot {
        float z, t, lane;
        const Foe* from = nullptr; // a shooter still winding up
    };
    std::vector<Shot> shots;
    if (free) {
        for (auto* p : w.findObjectsOfType<Fistline::Projectile>()) {
            if (p->targetTag() != "Player" || !p->object().activeInHierarchy()) continue;
            const eng::Vec3 q = p->object().transform().position();
            const float dx = at.x - q.x;
            if (sign(dx) != static_cast<int>(p->direction) || std::abs(dx) > 9) continue;
            shots.push_back({q.z, std::abs(dx) / std::max(p->speed, 1.f), kShotLane});
        }
        for (const Foe& f : foes) {
            const float dx = at.x - f.at.x;
            if (!f.ranged || f.state != static_cast<int>(UNITSTATE::ATTACK) || f.facing != sign(dx) ||
                (std::hypot(dx, at.z - f.at.z) < 1.2f && !f.shootsClose) || std::abs(dx) > 9)
                continue;
            shots.push_back({f.at.z, 0.3f + std::abs(dx) / 16, kShotLane + 0.4f, &f});
        }
    }
    const Shot* danger = nullptr;
    for (const Shot& s : shots)
        if (std::abs(s.z - at.z) < s.lane && (!danger || s.t < danger->t)) danger = &s;
    if (danger) {
        release(w, frame, kDefend);
        const float need = (danger->lane + 0.05f - std::abs(at.z - danger->z)) / 1.5f;
        if (danger->t > need + 0.05f) {
            // The way in depth that keeps furthest from every line, away from the street's edges.
            auto clearance = [&](float z) {
                float c = std::numeric_limits<float>::max();
                for (const Shot& s : shots)
                    c = std::min(c, std::abs(s.z - z) - s.lane);
                if (z > 1.9f || z < -2.7f) c -= 2;
                return c;
            };
            const float toward = clearance(at.z + 0.7f) >= clearance(at.z - 0.7f) ? 1.f : -1.f;
            stick(w, frame, {0, toward > 0 ? -kStick : kStick});
            return;
        }
        // Next to the shooter and turned to it: a blow now stops the shot (a jump does not clear
        // it: it flies at chest height).
        if (const Foe* f = danger->from; f && std::abs(f->at.x - at.x) < kStrikeFar + 0.15f &&
                                         std::abs(f->at.x - at.x) > 0.2f && facing == sign(f->at.x - at.x)) {
            releaseStick(w, frame);
            if (frame >= nextPress_) {
                press(w, frame, kPunch);
                nextPress_ = frame + jitter(7, 11);
            }
            return;
        }
        if (danger->t > 0.12f) {
            releaseStick(w, frame);
            press(w, frame, kJump);
            jumpPlan_ = 1;
            jumpStarted_ = frame;
            return;
        }
    }
    // A depth it must not walk into: a line a shot is coming down.
    auto shotAt = [&](float z) {
        for (const Shot& s : shots)
            if (std::abs(s.z - z) < s.lane + 0.1f) return true;
        return false;
    };

    release(w, frame, kDefend);
    if (free && nearestThreat) {
        // Turned away from a blow on its way: turn to it (the defence then takes it). A step away
        // is too slow, and often there is no room (the edge of the view, a wall).
        stick(w, frame, {nearestThreat->at.x < at.x ? kStick : -kStick, 0});
        return;
    }

    // Items: health when hurt, or when short of some and it is nearer than the enemy; a weapon
    // when empty-handed and nothing is close.
    eng::SceneObject* item = nullptr;
    float itemBest = std::numeric_limits<float>::max();
    for (auto* p : w.findObjectsOfType<Fistline::HealthPickup>()) {
        if (!lacking || !p->object().activeInHierarchy() || givenUp(&p->object())) continue;
        float d = std::abs(p->object().transform().position().x - at.x) +
                  2 * std::abs(p->object().transform().position().z - at.z);
        if (!hurt && target && d > best) continue;
        if (d < itemBest) itemBest = d, item = &p->object();
    }
    if (!item && !armed)
        for (auto* p : w.findObjectsOfType<Fistline::WeaponPickup>()) {
            if (!p->object().activeInHierarchy() || givenUp(&p->object())) continue;
            float d = std::abs(p->object().transform().position().x - at.x) +
                      2 * std::abs(p->object().transform().position().z - at.z);
            if (d < itemBest && (!target || d < best * 0.6f)) itemBest = d, item = &p->object();
        }
    if (item && free && pursue(item, frame)) {
        if (goTo(w, frame, at, item->transform().position(), 0.4f, 0.3f)) {
            releaseStick(w, frame);
            if (!item->getComponent<Fistline::HealthPickup>() && frame >= nextPress_) {
                press(w, frame, kPunch); // takes it
                nextPress_ = frame + 20;
            }
        }
        return;
    }

    // Health is kept in its crate until it is needed; badly hurt, a crate close by comes first.
    if (!target) {
        if (free && !(lacking && smashCrate(w, frame, at, facing, 40))) walkOn(w, frame, at);
        return;
    }
    if (free && hurt && smashCrate(w, frame, at, facing, 8)) return;
    // Pushing against something (a crate, another body) and not getting on: round it.
    if (free && stuckSince_ >= 0 && frame - stuckSince_ > 12 && frame >= sidestepUntil_) {
        // In depth toward the middle of the street first, where there is room; in width when
        // the way in depth is what is blocked.
        sidestep_ = (at.z < 0) == chance(0.8) ? -kStick : kStick;
        sidestepUntil_ = frame + jitter(20, 40);
        stuckSince_ = -1;
        // Stuck again and again: back off in width while rounding it (the enemy may stand
        // where the view does not reach, waiting behind something, and must be drawn out).
        backOff_ = ++stuckTimes_ % 2 == 0;
    }
    const float dx = target->at.x - at.x, dz = target->at.z - at.z;
    const int side = sign(dx); // the enemy lies toward +x (1) or -x (-1)

    if (free) {
        // A shooter is closed in on out of its lane, and lined up with only when next to it.
        float wantZ = target->at.z;
        if (target->ranged && std::abs(dx) > 1.8f)
            wantZ = target->at.z + (at.z >= target->at.z ? kLane + 0.2f : -(kLane + 0.2f));
        // Several coming: let them come, rather than walk in among them and be got round.
        int coming = 0;
        for (const Foe& f : foes)
            if (&f != target && !f.ranged && !f.down && !f.flying && sign(f.at.x - at.x) == side &&
                std::abs(f.at.x - at.x) < 4.5f && std::abs(f.at.z - at.z) < 2)
                ++coming;
        const bool hold = coming > 0 && !target->ranged && std::abs(dx) < 3.5f;
        eng::Vec2 want{0, 0};
        if (std::abs(dx) > kStrikeFar && !hold)
            want.x = -side * kStick;
        else if (std::abs(dx) < kStrikeNear)
            want.x = side * kStick; // too close: back off
        // Out of the other shooters' lanes, as far as the blows still reach the enemy in depth.
        {
            auto laneRoom = [&](float z) {
                float room = kLane + 0.2f;
                for (const Foe& f : foes)
                    if (&f != target && f.ranged && !f.down && !f.flying && std::abs(f.at.x - at.x) < 9 &&
                        std::abs(f.at.x - at.x) > 0.4f)
                        room = std::min(room, std::abs(f.at.z - z));
                if (z > 1.9f || z < -2.7f) room -= 2;
                return room;
            };
            float bestZ = wantZ, bestRoom = laneRoom(wantZ);
            if (bestRoom < kLane + 0.2f && !(target->ranged && std::abs(dx) > 1.8f))
                for (float off : {-0.75f, -0.5f, -0.25f, 0.25f, 0.5f, 0.75f}) {
                    const float r = laneRoom(target->at.z + off);
                    if (r > bestRoom + 0.05f) bestRoom = r, bestZ = target->at.z + off;
                }
            wantZ = bestZ;
        }
        const float ez = wantZ - at.z;
        if (std::abs(ez) > kLineUp) want.y = ez < 0 ? kStick : -kStick;
        // Not into a shot's line: wait beside it.
        if (want.y != 0 && shotAt(at.z + (want.y < 0 ? 0.25f : -0.25f))) want.y = 0;
        // Nor into a fire or a grenade's blast.
        if (want.x != 0 && hazardRoom(at.x + (want.x < 0 ? 0.3f : -0.3f), at.z) < 0) want.x = 0;
        if (want.y != 0 && hazardRoom(at.x, at.z + (want.y < 0 ? 0.3f : -0.3f)) < 0) want.y = 0;

        // Caught between two: a jump kick out at the one in front (no blow is aimed at a fighter
        // in the air), rather than a chain that the one behind cuts short.
        bool between = false;
        for (const Foe& f : foes)
            if (&f != target && !f.shootsClose && !f.down && !f.flying && sign(f.at.x - at.x) == -side &&
                std::abs(f.at.x - at.x) < 1.8f && std::abs(f.at.z - at.z) < 1.1f)
                between = true;
        if (between && !target->down && std::abs(dz) < 0.6f && std::abs(dx) < 2.4f && facing == side &&
            frame >= nextJumpOut_) {
            press(w, frame, kJump);
            stick(w, frame, {-side * kStick, 0});
            jumpPlan_ = 1;
            jumpStarted_ = frame;
            nextJumpOut_ = frame + 90;
            return;
        }
        // Now and then, from a little way off and lined up, a jump kick.
        if (std::abs(dz) < kLineUp && facing == side && !target->down && !target->ranged &&
            std::abs(dx) > 1.6f && std::abs(dx) < 2.6f && chance(0.03)) {
            press(w, frame, kJump);
            stick(w, frame, {-side * kStick, 0});
            jumpPlan_ = 1;
            jumpStarted_ = frame;
            return;
        }
        if (frame < sidestepUntil_) {
            if (want.x != 0) {
                want.y = sidestep_;
                if (backOff_) want.x = -want.x;
            } else if (std::abs(dz) < 0.9f)
                want = {0, 0}; // near enough in depth to strike
            else
                want.x = sidestep_;
        }
        if (want != eng::Vec2{0, 0}) {
            stick(w, frame, want);
            return;
        }
        // In reach: turned toward it first (a touch of the stick turns the fighter at once).
        if (facing != side) {
            stick(w, frame, {-side * kStick, 0});
            return;
        }
    }
    releaseStick(w, frame);
    if (target->flying || frame < nextPress_) return;
    // A blow on its way: no further step of the chain, so the fighter is free to block it.
    if (!free && threatFront + threatBehind > 0) return;
    if (free) {
        // A fresh chain: kicks hit harder, punches land sooner.
        comboButton_ = target->down ? kKick : (chance(0.6) ? kKick : kPunch);
        if (armed) comboButton_ = kPunch; // the weapon swings on punch
    } else {
        // Mid-chain: the same button again queues its next step.
        comboButton_ = state == static_cast<int>(UNITSTATE::KICK) ? kKick : kPunch;
    }
    stuckTimes_ = 0;
    press(w, frame, comboButton_);
    nextPress_ = frame + jitter(7, 11);
}

} // namespace app
