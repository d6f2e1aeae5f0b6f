/*
 * Collects the menu buttons and the fight's controls into one JSON line and writes it only when it
 * differs from the last one written. Screen heights are counted from the bottom, so each y is
 * subtracted from the screen height on the way out.
 */
#include "app/controls_log.h"

#include "app/autoplay_menus.h"
#include "app/replay.h"

#include "engine/scene/world.h"
#include "engine/ui/screen.h"

#include <nlohmann/json.hpp>

namespace app {

void ControlsLog::frame(eng::World& world) {
    const auto& screen = world.system<eng::Screen>();
    const float h = static_cast<float>(screen.height());
    nlohmann::json c;
    c["screen"] = {screen.width(), screen.height()};
    c["buttons"] = nlohmann::json::array();
    for (const auto& b : AutoplayMenus::controlsOn(world)) {
        // The flipped top edge comes from the rectangle's upper side: on a screen 720 high, one
        // from y 100 to 150 prints y 570.
        const eng::Rect& r = b.rect;
        c["buttons"].push_back({{"name", b.name},
                                {"screen", b.screen},
                                {"labels", b.labels},
                                {"locked", b.locked},
                                {"rect", {r.min.x, h - r.max().y, r.size.x, r.size.y}}});
    }
    Replay at;
    eng::Vec2 p;
    if (at.stickScreenPoint(world, {0, 0}, p)) c["stick"] = {p.x, h - p.y};
    for (const char* name : {"PUNCH", "KICK", "JUMP", "DEFEND"})
        if (at.buttonScreenPoint(world, name, p)) c[name] = {p.x, h - p.y};
    std::string line = nlohmann::json{{"controls", c}}.dump();
    // Compared before the newline is added, because `last_` is kept without it.
    if (line == last_) return;
    last_ = line;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out_);
}

} // namespace app
