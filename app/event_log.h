#pragma once
// --events: the game's event log on standard output, one JSON line per event:
//   {"frame":N,"time":T,"event":"KIND",...the event's own values}
// Frames are numbered as --watch numbers them, so the two can be read side by side.
#include "game/core/game_events.h"

#include "engine/scene/event.h"

#include <cstdio>
#include <string>

namespace eng {
class World;
}

namespace app {

class EventLog {
public:
    // The log of world, whose clock stamps the events.
    explicit EventLog(eng::World& world, std::FILE* out = stdout);
    // The frame about to be stepped.
    void setFrame(long frame) { frame_ = frame; }
    void stop() { subscription_.reset(); }
    // One line, without its newline.
    static std::string line(long frame, double time, const std::string& kind,
                            const Fistline::GameEvents::Fields& fields);

private:
    std::FILE* out_;
    eng::World* world_ = nullptr;
    long frame_ = 0;
    eng::Subscription subscription_;
};

} // namespace app
