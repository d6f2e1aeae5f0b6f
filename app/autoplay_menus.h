#pragma once
// --autoplay-level: the bot's way through the menus to the chosen level (or tournament stage)
// with the first fighter, tapping as a player would: a pointer down on a button it sees, up a
// few frames later, after a moment to look at each new screen.
//
// It reads only what the screen showed last frame (the UI's draw list): which screen a drawn
// element belongs to, the buttons under the labels (what a finger on the label would press, so
// nothing covered by a loading screen counts) and whether a button looks locked. On the main
// menu it picks levels or the tournament; on the selection screens it turns the page to its
// level, or goes back when the screen is of the other mode; on the fighter selection it taps the
// first fighter's card, then FIGHT!; a rating pop-up is put off for later. Anything else (the
// boot screen, loading, the fight) is not its business.
#include "app/replay.h"

#include "engine/scene/random.h"
#include "engine/ui/ui_rect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace app {

class AutoplayMenus {
public:
    AutoplayMenus(uint64_t seed, int level, bool tournament);
    // Before each frame: true while one of the menus is up (it then has the screen), false
    // anywhere else.
    bool apply(eng::World& world, long frame);
    // Why it cannot go on (the chosen level is still locked), empty while it can.
    const std::string& error() const { return error_; }

    // A button on the screen as a player sees it.
    struct Control {
        std::vector<std::string> labels; // its captions, top to bottom as drawn
        std::string name;                // the button's object
        std::string screen;              // the menu it belongs to, empty for none of them
        eng::Rect rect;                  // where it is, in screen pixels
        bool locked = false;             // drawn dimmed: it cannot be pressed
        bool says(const std::string& text) const;
    };
    // Every labelled button the screen showed last frame, bottom first.
    static std::vector<Control> controlsOn(eng::World& world);

private:
    // What to tap on this screen; null when there is nothing to do (or error_ says why).
    const Control* choose(const std::string& screen, const std::vector<Control>& shown);
    // The finger at downAt_, going down or up.
    void touch(eng::World& w, long frame, eng::InputEvent::Type type);
    void tap(eng::World& world, long frame, const Control& c);
    long jitter(int lo, int hi) { return rng_.range(lo, hi + 1); }

    Replay taps_; // only its injection: the input path a replay takes
    eng::Random rng_;
    int level_;
    bool tournament_;
    std::string error_;
    std::string aim_;  // the screen and the button it means to tap next
    long readyAt_ = 0; // no tap before this frame
    long upAt_ = -1;   // the frame the finger comes up, while it is down
    eng::Vec2 downAt_{0, 0};
    long lastUp_ = 0;
    bool levelChosen_ = false; // its level was tapped on the way to the fighter selection
    bool fighterChosen_ = false;
};

} // namespace app
