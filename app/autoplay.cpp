#include "app/autoplay.h"

#include "game/core/health_system.h"
#include "game/core/unit_types.h"
#include "game/enemies/enemy_actions.h"
#include "game/player/player_movement.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include <array>
#include <cmath>
#include <limits>

namespace app {
namespace {

constexpr std::array<const char*, 4> kButtons = {"PUNCH", "KICK", "JUMP", "DEFEND"};
// Things a player walks over to pick up, by tag.
constexpr std::array<const char*, 3> kItemTags = {"Item", "Weapon", "HealthPickup"};

constexpr float kStick = 50;        // past the joystick's reach: full speed
constexpr float kReachX = 1.1f;     // close enough in width to land a blow
constexpr float kReachZ = 0.25f;    // and in depth
constexpr float kGuardRange = 2.2f; // an enemy winding up this close is blocked

int buttonIndex(const std::string& b) {
    for (size_t i = 0; i < kButtons.size(); ++i)
        if (b == kButtons[i]) return static_cast<int>(i);
    return 0;
}

// Its width-and-depth distance, depth weighted (lining up in depth is slower).
float distance(eng::Vec3 a, eng::Vec3 b) { return std::abs(a.x - b.x) + 2 * std::abs(a.z - b.z); }

bool alive(const eng::SceneObject& o) {
    auto* h = o.getComponent<Fistline::HealthSystem>();
    return !h || h->CurrentHp > 0;
}

// What the enemy's pose shows: an attack on its way.
bool windingUp(const eng::SceneObject& o) {
    auto* e = o.getComponent<Fistline::EnemyActions>();
    return e && e->enemyState == Fistline::UNITSTATE::ATTACK;
}

} // namespace

void Autoplay::stick(eng::World& w, long frame, eng::Vec2 toward) {
    if (controls_.stickHeld() && toward == stickAt_) return;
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

void Autoplay::press(eng::World& w, long frame, const std::string& button) {
    if (controls_.holding(button)) return;
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Press;
    e.button = button;
    controls_.inject(w, e, frame);
    // A tap: up again a few frames later (the defence is held on purpose instead).
    releaseAt_[buttonIndex(button)] = button == "DEFEND" ? -1 : frame + 3;
}

void Autoplay::release(eng::World& w, long frame, const std::string& button) {
    if (!controls_.holding(button)) return;
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Release;
    e.button = button;
    controls_.inject(w, e, frame);
    releaseAt_[buttonIndex(button)] = -1;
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
        const char* b = kButtons[std::uniform_int_distribution<size_t>(0, kButtons.size() - 1)(rng_)];
        if (controls_.holding(b))
            release(w, frame, b);
        else
            press(w, frame, b);
    }
    }
}

void Autoplay::apply(eng::World& w, long frame) {
    for (size_t i = 0; i < kButtons.size(); ++i)
        if (releaseAt_[i] >= 0 && frame >= releaseAt_[i]) release(w, frame, kButtons[i]);
    if (noise_ > 0 && chance(noise_)) {
        randomInput(w, frame);
        return;
    }
    eng::SceneObject* me = w.findWithTag("Player");
    if (!me || !alive(*me)) {
        releaseStick(w, frame);
        release(w, frame, "DEFEND");
        return;
    }
    const eng::Vec3 at = me->transform().position();
    auto* hp = me->getComponent<Fistline::HealthSystem>();
    const bool hurt = hp && hp->CurrentHp * 2 < hp->MaxHp;

    // A jump kick under way: the kick at the top of the jump.
    if (jumpKickAt_ >= 0) {
        if (frame >= jumpKickAt_) {
            press(w, frame, "KICK");
            jumpKickAt_ = -1;
        }
        return;
    }

    eng::SceneObject* target = nullptr;
    float best = std::numeric_limits<float>::max();
    bool threatened = false;
    eng::SceneObject* kept = target_.get();
    for (eng::SceneObject* e : w.findAllWithTag("Enemy")) {
        if (!e->activeInHierarchy() || !alive(*e)) continue;
        eng::Vec3 p = e->transform().position();
        float d = distance(at, p);
        // The one already fought stays the target unless another is much nearer.
        float score = e == kept ? d * 0.6f : d;
        if (score < best) {
            best = score;
            target = e;
        }
        if (d < kGuardRange && windingUp(*e)) threatened = true;
    }
    if (threatened) {
        releaseStick(w, frame);
        press(w, frame, "DEFEND");
        return;
    }
    release(w, frame, "DEFEND");

    // Items: health when hurt, weapons when nothing is close.
    eng::SceneObject* item = nullptr;
    float itemBest = std::numeric_limits<float>::max();
    for (const char* tag : kItemTags)
        for (eng::SceneObject* o : w.findAllWithTag(tag)) {
            if (!o->activeInHierarchy()) continue;
            float d = distance(at, o->transform().position());
            if (d < itemBest) {
                itemBest = d;
                item = o;
            }
        }
    target_ = target;
    if (item && (hurt || !target || itemBest < best * 0.5f)) target = item, best = itemBest;

    if (!target) {
        // The area is cleared: on into the next one (stick right walks toward -x).
        stick(w, frame, {kStick, 0});
        return;
    }
    const eng::Vec3 to = target->transform().position();
    const float dx = to.x - at.x, dz = to.z - at.z;
    const bool isItem = target == item;
    // Stick right walks toward -x, stick up toward -z.
    eng::Vec2 want{0, 0};
    if (std::abs(dx) > (isItem ? 0.3f : kReachX)) want.x = dx < 0 ? kStick : -kStick;
    if (std::abs(dz) > kReachZ) want.y = dz < 0 ? kStick : -kStick;

    // From a little way off, lined up in depth: now and then a jump kick.
    if (!isItem && std::abs(dz) <= kReachZ && std::abs(dx) > 1.6f && std::abs(dx) < 2.6f && chance(0.02)) {
        stick(w, frame, {dx < 0 ? kStick : -kStick, 0});
        press(w, frame, "JUMP");
        jumpKickAt_ = frame + 12;
        return;
    }
    if (want != eng::Vec2{0, 0}) {
        stick(w, frame, want);
        return;
    }
    // In reach: face it with a touch of the stick, then the combo.
    if (auto* m = me->getComponent<Fistline::PlayerMovement>(); m && !isItem) {
        const int facing = static_cast<int>(m->currentDirection); // -1 faces -x
        if ((dx < 0) != (facing < 0)) {
            stick(w, frame, {dx < 0 ? kStick : -kStick, 0});
            return;
        }
    }
    releaseStick(w, frame);
    if (isItem) {
        if (frame >= nextAttack_) {
            press(w, frame, "PUNCH"); // picks it up
            nextAttack_ = frame + 20;
        }
        return;
    }
    if (frame >= nextAttack_) {
        // Punch, punch, kick... with a little randomness in the rhythm.
        const bool kick = comboStep_ % 3 == 2 || chance(0.15);
        press(w, frame, kick ? "KICK" : "PUNCH");
        ++comboStep_;
        nextAttack_ = frame + 10 + std::uniform_int_distribution<long>(0, 6)(rng_);
        if (comboStep_ % 6 == 0) nextAttack_ += 20; // let the combo end
    }
}

} // namespace app
