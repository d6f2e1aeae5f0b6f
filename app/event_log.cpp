/*
 * Subscribes to the world's game events and writes each as a JSON line, stamped with the frame
 * last given to setFrame and the world's clock.
 */
#include "app/event_log.h"

#include "engine/scene/world.h"

#include <cmath>

namespace app {

EventLog::EventLog(eng::World& world, std::FILE* out) : out_(out), world_(&world) {
    // The handler captures `this`, so the log must stay where it is while subscribed.
    subscription_ = Fistline::GameEvents::log(world).subscribe(
        [this](const std::string& kind, const Fistline::GameEvents::Fields& fields) {
            double time = world_ ? world_->time().time : 0.0;
            std::string s = line(frame_, time, kind, fields);
            s += '\n';
            std::fwrite(s.data(), 1, s.size(), out_);
        });
}

std::string EventLog::line(long frame, double time, const std::string& kind,
                           const Fistline::GameEvents::Fields& fields) {
    Fistline::GameEvents::Fields j;
    j["frame"] = frame;
    // Four decimals: 1.23456 becomes 1.2346.
    j["time"] = std::round(time * 1e4) / 1e4;
    j["event"] = kind;
    // Added last, so an event's own "time" would replace the stamp.
    if (fields.is_object())
        for (auto& [key, value] : fields.items())
            j[key] = value;
    // Non-finite numbers print as null.
    return j.dump();
}

} // namespace app
