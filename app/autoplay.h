#pragma once
// --autoplay: a bot that plays as a player would, only through the on-screen controls (the pointer
// path a replay takes), from what is on the screen: where the fighter, the enemies and the items
// stand, which way they face, what they are doing (their pose), and the hit points shown.
//
// Each frame it reads the screen once into a situation (app/autoplay_situation.h), asks its table
// of rules what it wants (app/autoplay_rules.h: blocking, dodging shots, fleeing fires, fetching
// items, walking on, closing in and striking) and turns that into touches here. Deterministic for
// a seed. With noise above 0 it mixes in random input (the soak runs).
#include "app/autoplay_menus.h"
#include "app/autoplay_rules.h"
#include "app/autoplay_situation.h"
#include "app/replay.h"

#include "engine/math/types.h"
#include "engine/scene/handle.h"
#include "engine/scene/random.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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
        menus_ = std::make_unique<AutoplayMenus>(seeds.next(), level, tournament);
    }
    // Why it cannot go on, empty while it can.
    std::string error() const { return menus_ ? menus_->error() : std::string(); }
    // The rule that had the last frame ("" when none did).
    std::string_view lastRule() const { return lastRule_; }

private:
    using Button = bot::Button;

    void fight(eng::World& w, long frame, eng::SceneObject& me);
    // The intent as touches: the defence, the stick, a button tapped.
    void touch(eng::World& w, long frame, const bot::Intent& want);
    void stick(eng::World& w, long frame, eng::Vec2 toward);
    void releaseStick(eng::World& w, long frame);
    void press(eng::World& w, long frame, Button b);
    void release(eng::World& w, long frame, Button b);
    void randomInput(eng::World& w, long frame);
    bool chance(double p) { return bot::Dice{rng_}.chance(p); }

    Replay controls_; // only its injection: the same touches a replay gives
    eng::Random rng_; // the engine's: every target draws the same numbers for a seed
    double noise_ = 0;
    eng::Vec2 stickAt_{0, 0};
    std::array<long, bot::kButtons> releaseAt_{-1, -1, -1, -1};
    std::unique_ptr<AutoplayMenus> menus_;
    bot::Memory memory_;
    bot::Situation seen_; // kept from frame to frame for its storage
    // The street's walls are read once a fight (the fighter is new in each).
    eng::Ref<eng::SceneObject> streetOf_;
    bot::Street street_;
    eng::Ref<eng::Object> joystick_;
    std::string_view lastRule_;
};

} // namespace app
