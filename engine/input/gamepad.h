#pragma once
// A game pad plays as the desktop keys do: the left stick and the d-pad are the arrow keys, the
// face buttons are the keys of PUNCH, KICK, JUMP and DEFEND, start and back are Esc. Pads only
// ever become keys, so the game keeps seeing touches on its on-screen controls and nothing else.
#include "engine/input/key.h"

#include <array>
#include <cstdint>
#include <functional>

namespace eng {

// Buttons by place, as a pad's layout names them (south is the bottom face button).
enum class PadButton : int {
    South,
    East,
    West,
    North,
    Start,
    Back,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};
enum class PadAxis : int { LeftX, LeftY };

class GamepadKeys {
public:
    using KeySink = std::function<void(Key, bool down)>;

    // The key a button stands for (Key::None for none).
    static Key keyFor(PadButton b);

    explicit GamepadKeys(KeySink sink) : sink_(std::move(sink)) {}

    void button(PadButton b, bool down);
    // value in [-1, 1]; positive y is down, as pads report it. The stick presses a direction past
    // kPress and lets it go under kRelease, so a stick resting near the edge does not chatter.
    void axis(PadAxis a, float value);
    // The pad went away: whatever it held is let go.
    void releaseAll();

    static constexpr float kPress = 0.5f;
    static constexpr float kRelease = 0.35f;

private:
    // Each key is held while any of its sources (a button, a stick direction) holds it.
    void setSource(Key k, uint32_t source, bool on);

    KeySink sink_;
    std::array<uint32_t, static_cast<size_t>(Key::Count)> holders_{};
    std::array<int, 2> stick_{}; // -1, 0 or 1 on each axis
};

} // namespace eng
