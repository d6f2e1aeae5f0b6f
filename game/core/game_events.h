#pragma once
// The game's event log: what happened, by kind, with a few named values. Game code raises an
// event where it happens, in its own world; whoever listens to that world's log (the --events
// printer, tests, benchmarks) decides what to do with it. A new kind is one raise() where it
// happens.
#include "engine/scene/event.h"
#include "engine/scene/world.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Fistline {

class GameEvents : public eng::System {
public:
    // Values in the order written; the listener adds the frame and the time.
    using Fields = nlohmann::ordered_json;
    using Log = eng::Event<const std::string&, const Fields&>;

    explicit GameEvents(eng::World& w);
    static GameEvents& of(eng::World& w) { return w.system<GameEvents>(); }
    // The world's log.
    static Log& log(eng::World& w) { return of(w).log_; }
    static bool listening(const eng::World* w);
    // Nothing without a world or a listener.
    static void raise(eng::World* w, std::string_view kind, const Fields& fields = Fields::object());

private:
    Log log_;
    eng::Subscription scenes_;
};

} // namespace Fistline
