#pragma once
// The game's event log: what happened, by kind, with a few named values. Game code raises an
// event where it happens; whoever listens (the --events printer, tests, benchmarks) decides
// what to do with it. A new kind is one raise() where it happens.
#include "engine/scene/event.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Fistline {

class GameEvents {
public:
    // Values in the order written; the listener adds the frame and the time.
    using Fields = nlohmann::ordered_json;
    using Log = eng::Event<const std::string&, const Fields&>;

    static Log& log();
    static bool listening() { return log().subscriberCount() > 0; }
    static void raise(std::string_view kind, const Fields& fields = Fields::object());
};

} // namespace Fistline
