#pragma once
// --autoplay: a bot that plays as a player would, only through the on-screen controls (the pointer
// path a replay takes), from what is on the screen: where the fighter, the enemies and the items
// stand, which way they face, what they are doing (their pose), and the hit points shown.
//
// Each frame it picks an enemy to fight (the nearest by width and depth, kept while it lasts),
// walks up to it, lines up in depth first (a blow aimed off the enemy's depth misses), turns to
// face it and strikes in punch and kick combos, kicking enemies that lie on the ground. It holds
// the defence, facing the attacker, while an enemy in reach winds up a blow; steps away from one
// winding up behind it; jump-kicks out when caught between two and now and then from a little way
// off; keeps out of a shooter's lane while it closes in, and out of the other shooters' lanes
// while it fights; steps out of a shot's line (or strikes the shooter next to it) rather than
// block, since the defence stops no shot; walks over to weapons and health lying around (to
// health first when hurt); and walks on into the next area when no enemy is left, working around
// what blocks its way. Deterministic for a seed. With noise above 0 it mixes in random input (the
// soak runs).
#include "app/autoplay_menus.h"
#include "app/replay.h"

#include "engine/math/types.h"
#include "engine/scene/handle.h"

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace eng {
class World;
class SceneObject;
} // namespace eng

namespace app {

class Autoplay {
public:
    explicit Autoplay(uint64_t seed, double noise = 0) : rng_(seed ^ 0x9e3779b97f4a7c15ull), noise_(noise) {}
    // Before each frame: reads the scene and injects that frame's touches.
    void apply(eng::World& world, long frame);
    // --autoplay-level: in the menus it taps its way to that level (or stage) with the first
    // fighter; the fight it plays as ever.
    void playLevel(int level, bool tournament) {
        auto seeds = rng_; // a copy: the fight's own draws stay as they were
        menus_ = std::make_unique<AutoplayMenus>(seeds(), level, tournament);
    }
    // Why it cannot go on, empty while it can.
    std::string error() const { return menus_ ? menus_->error() : std::string(); }

    // What the bot sees of an enemy.
    struct Foe {
        eng::SceneObject* object = nullptr;
        eng::Vec3 at{0, 0, 0};
        int state = 0;            // its pose, as a UNITSTATE
        int facing = 0;           // -1 faces -x
        bool ranged = false;      // carries a gun or something to throw
        bool shootsClose = false; // shoots even from next to the fighter: its blows cannot be blocked
        bool down = false;        // lies on the ground: only a ground blow reaches it
        bool flying = false;      // knocked into the air: nothing reaches it
        bool boss = false;        // its fall ends the fight; its helpers only keep coming
    };

private:
    enum Button { kPunch, kKick, kJump, kDefend, kButtons };

    void fight(eng::World& w, long frame, eng::SceneObject& me);
    void walkOn(eng::World& w, long frame, eng::Vec3 at);
    // Breaks a crate that holds an item when one is within `within` (width plus twice the depth);
    // false when there is none.
    bool smashCrate(eng::World& w, long frame, eng::Vec3 at, int facing, float within);
    bool goTo(eng::World& w, long frame, eng::Vec3 at, eng::Vec3 to, float reachX, float reachZ);
    void stick(eng::World& w, long frame, eng::Vec2 toward);
    void releaseStick(eng::World& w, long frame);
    void press(eng::World& w, long frame, Button b);
    void release(eng::World& w, long frame, Button b);
    void randomInput(eng::World& w, long frame);
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    long jitter(long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng_); }

    Replay controls_; // only its injection: the same touches a replay gives
    std::mt19937_64 rng_;
    double noise_ = 0;
    eng::Vec2 stickAt_{0, 0};
    std::array<long, kButtons> releaseAt_{-1, -1, -1, -1};
    long nextPress_ = 0;
    Button comboButton_ = kPunch;
    int jumpPlan_ = 0;     // 0 none; 1 a jump kick on its way; 2 kicked
    long jumpStarted_ = 0; // frame of the take-off press
    long nextJumpOut_ = 0; // caught between two: the next jump out no sooner than this
    eng::Ref<eng::SceneObject> target_;
    // Walking on: where it stood, to notice when something blocks the way.
    eng::Vec3 lastAt_{0, 0, 0};
    long stuckSince_ = -1;
    float sidestep_ = 0;
    long sidestepUntil_ = -1;
    int stuckTimes_ = 0; // since the last blow
    bool backOff_ = false;
    std::unique_ptr<AutoplayMenus> menus_;
    bool fleeing_ = false;  // out of a fire or a blast, last frame
    long noFleeUntil_ = -1; // the way out was blocked
    // An item or crate it walks to, since when, and those it gave up on (out of reach).
    eng::Ref<eng::SceneObject> errand_;
    long errandSince_ = 0;
    std::vector<eng::Ref<eng::SceneObject>> givenUp_;
    // Takes on `o` as the thing to get to; false once that has taken too long (it is given up).
    bool pursue(eng::SceneObject* o, long frame);
    bool givenUp(const eng::SceneObject* o) const;
};

} // namespace app
