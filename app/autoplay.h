#pragma once
// --autoplay: a bot that plays as a player would, only through the on-screen controls (the pointer
// path a replay takes), from what is on the screen: where the fighter, the enemies and the items
// stand, what the enemies are doing, and the fighter's hit points (from the tagged objects).
//
// Each frame it picks the nearest enemy by width and depth and walks up to it, lines up in depth,
// and attacks with punch and kick combos; it holds the defence while an enemy close by winds up an
// attack, now and then jump-kicks from a little way off, walks over to weapons and health lying
// around (to health first when hurt), and walks on to the right into the next area when no enemy
// is left. Deterministic for a seed. With noise above 0 it mixes in random input (the soak runs).
#include "app/replay.h"

#include "engine/math/types.h"
#include "engine/scene/handle.h"

#include <cstdint>
#include <random>
#include <string>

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

private:
    void stick(eng::World& w, long frame, eng::Vec2 toward);
    void releaseStick(eng::World& w, long frame);
    void press(eng::World& w, long frame, const std::string& button);
    void release(eng::World& w, long frame, const std::string& button);
    void randomInput(eng::World& w, long frame);
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

    Replay controls_; // only its injection: the same touches a replay gives
    std::mt19937_64 rng_;
    double noise_ = 0;
    eng::Vec2 stickAt_{0, 0};
    long nextAttack_ = 0;
    int comboStep_ = 0;
    long jumpKickAt_ = -1;
    long releaseAt_[4] = {-1, -1, -1, -1};
    eng::Ref<eng::SceneObject> target_; // the enemy being fought
};

} // namespace app
