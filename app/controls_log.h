#pragma once
// --controls: what a finger can press, printed as one JSON line whenever it changes, so a check
// driving the game from outside (the browser tests) taps where a player would:
//
//   {"controls":{"screen":[W,H],"buttons":[{"name":N,"screen":S,"labels":[...],"locked":B,
//     "rect":[X,Y,W,H]},...],"stick":[X,Y],"PUNCH":[X,Y],...}}
//
// Pixels of the drawable, origin at the top left; the fight's controls are their centres.
#include <cstdio>
#include <string>

namespace eng {
class World;
}

namespace app {

class ControlsLog {
public:
    explicit ControlsLog(std::FILE* out) : out_(out) {}
    void frame(eng::World& world);

private:
    std::FILE* out_;
    std::string last_;
};

} // namespace app
