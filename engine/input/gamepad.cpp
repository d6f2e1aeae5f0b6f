/*
 * Turns pad buttons and stick positions into key presses and releases. Both go through setSource,
 * which keeps a bit mask of holders per key and calls the sink when a mask changes between empty
 * and non-empty. Stick values are first reduced to a direction of -1, 0 or 1.
 */
#include "engine/input/gamepad.h"

#include <cmath>

namespace eng {
namespace {

// Sources: one bit per button, then the stick's four directions.
constexpr uint32_t buttonBit(PadButton b) { return 1u << static_cast<int>(b); }
// Stick bits follow the button bits: Count is 10, so left is bit 10, right 11, up 12 and down 13.
constexpr int kStickBit = static_cast<int>(PadButton::Count);
constexpr uint32_t stickBit(int axis, int dir) { return 1u << (kStickBit + axis * 2 + (dir > 0 ? 1 : 0)); }

Key stickKey(int axis, int dir) {
    if (axis == 0) return dir < 0 ? Key::Left : Key::Right;
    return dir < 0 ? Key::Up : Key::Down;
}

} // namespace

Key GamepadKeys::keyFor(PadButton b) {
    switch (b) {
    case PadButton::West:
        return Key::Z; // PUNCH
    case PadButton::North:
        return Key::X; // KICK
    case PadButton::South:
        return Key::Space; // JUMP
    case PadButton::East:
        return Key::C; // DEFEND
    case PadButton::Start:
    case PadButton::Back:
        return Key::Escape;
    case PadButton::DpadUp:
        return Key::Up;
    case PadButton::DpadDown:
        return Key::Down;
    case PadButton::DpadLeft:
        return Key::Left;
    case PadButton::DpadRight:
        return Key::Right;
    case PadButton::Count:
        break;
    }
    return Key::None;
}

// With d-pad left and stick left both held, the mask for Left has bits 8 and 10. Letting go of one
// leaves the other, so no release is sent yet.
void GamepadKeys::setSource(Key k, uint32_t source, bool on) {
    if (k == Key::None) return;
    uint32_t& h = holders_[static_cast<size_t>(k)];
    const bool was = h != 0;
    h = on ? (h | source) : (h & ~source);
    const bool is = h != 0;
    if (was != is && sink_) sink_(k, is);
}

void GamepadKeys::button(PadButton b, bool down) {
    if (b == PadButton::Count) return;
    setSource(keyFor(b), buttonBit(b), down);
}

void GamepadKeys::axis(PadAxis a, float value) {
    const int i = a == PadAxis::LeftX ? 0 : 1;
    if (!std::isfinite(value)) value = 0;
    int dir = stick_[i];
    if (std::fabs(value) >= kPress)
        dir = value < 0 ? -1 : 1;
    else if (std::fabs(value) < kRelease)
        dir = 0;
    else if (dir != 0 && (value < 0) != (dir < 0))
        dir = 0; // crossed over without passing the press threshold
    if (dir == stick_[i]) return;
    // The old direction goes first, so a jump from -0.8 to 0.8 sends Left up, then Right down.
    if (stick_[i] != 0) setSource(stickKey(i, stick_[i]), stickBit(i, stick_[i]), false);
    stick_[i] = dir;
    if (dir != 0) setSource(stickKey(i, dir), stickBit(i, dir), true);
}

void GamepadKeys::releaseAll() {
    for (size_t k = 0; k < holders_.size(); ++k)
        if (holders_[k] != 0) {
            holders_[k] = 0;
            if (sink_) sink_(static_cast<Key>(k), false);
        }
    stick_ = {};
}

} // namespace eng
