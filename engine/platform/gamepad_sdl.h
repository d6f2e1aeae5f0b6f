#pragma once
// Game pads through SDL's game controller layer, plugged in or out at any time, turned into keys.
#include "engine/input/gamepad.h"

#include <memory>

union SDL_Event;

namespace eng {

class SdlGamepads {
public:
    explicit SdlGamepads(GamepadKeys::KeySink sink);
    ~SdlGamepads();
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    // True when the event was a pad's; its keys have gone to the sink.
    bool handle(const SDL_Event& e);
    int connected() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
