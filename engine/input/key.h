/*
 * Defines the key codes and the table that pairs them with text names. keyName() and keyByName()
 * both search that one table, so a name written out reads back as the same code. Input sizes its
 * per-key arrays by Key::Count and indexes them with the enum value, so the values have to run
 * from 0 without gaps.
 */
#pragma once
// Key codes. Content names keys by the strings in EnumNames<Key> (for example "Z", "Space",
// "Left", "PadButton0"); replays and the bot use the same names.
#include "engine/content/codec.h"

#include <optional>
#include <string_view>

namespace eng {

enum class Key : int {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Space, Return, Escape, Tab, Backspace,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Left, Right, Up, Down,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    // The first game pad's buttons.
    PadButton0, PadButton1, PadButton2, PadButton3, PadButton4, PadButton5, PadButton6, PadButton7,
    PadButton8, PadButton9,
    // Not a key: its value is the number of codes above it, so a new key goes before it.
    Count
};

// A code added to Key needs a row here too; without one keyName() returns "" for it and
// keyByName() cannot find it. Names match exactly, so "space" does not find Key::Space.
template <> struct EnumNames<Key> {
    static constexpr std::pair<Key, const char*> values[] = {
        {Key::None, "None"},
        {Key::A, "A"}, {Key::B, "B"}, {Key::C, "C"}, {Key::D, "D"}, {Key::E, "E"}, {Key::F, "F"},
        {Key::G, "G"}, {Key::H, "H"}, {Key::I, "I"}, {Key::J, "J"}, {Key::K, "K"}, {Key::L, "L"},
        {Key::M, "M"}, {Key::N, "N"}, {Key::O, "O"}, {Key::P, "P"}, {Key::Q, "Q"}, {Key::R, "R"},
        {Key::S, "S"}, {Key::T, "T"}, {Key::U, "U"}, {Key::V, "V"}, {Key::W, "W"}, {Key::X, "X"},
        {Key::Y, "Y"}, {Key::Z, "Z"},
        {Key::Digit0, "Digit0"}, {Key::Digit1, "Digit1"}, {Key::Digit2, "Digit2"}, {Key::Digit3, "Digit3"},
        {Key::Digit4, "Digit4"}, {Key::Digit5, "Digit5"}, {Key::Digit6, "Digit6"}, {Key::Digit7, "Digit7"},
        {Key::Digit8, "Digit8"}, {Key::Digit9, "Digit9"},
        {Key::Space, "Space"}, {Key::Return, "Return"}, {Key::Escape, "Escape"}, {Key::Tab, "Tab"},
        {Key::Backspace, "Backspace"},
        {Key::LeftShift, "LeftShift"}, {Key::RightShift, "RightShift"}, {Key::LeftControl, "LeftControl"},
        {Key::RightControl, "RightControl"}, {Key::LeftAlt, "LeftAlt"}, {Key::RightAlt, "RightAlt"},
        {Key::Left, "Left"}, {Key::Right, "Right"}, {Key::Up, "Up"}, {Key::Down, "Down"},
        {Key::F1, "F1"}, {Key::F2, "F2"}, {Key::F3, "F3"}, {Key::F4, "F4"}, {Key::F5, "F5"}, {Key::F6, "F6"},
        {Key::F7, "F7"}, {Key::F8, "F8"}, {Key::F9, "F9"}, {Key::F10, "F10"}, {Key::F11, "F11"},
        {Key::F12, "F12"},
        {Key::PadButton0, "PadButton0"}, {Key::PadButton1, "PadButton1"}, {Key::PadButton2, "PadButton2"},
        {Key::PadButton3, "PadButton3"}, {Key::PadButton4, "PadButton4"}, {Key::PadButton5, "PadButton5"},
        {Key::PadButton6, "PadButton6"}, {Key::PadButton7, "PadButton7"}, {Key::PadButton8, "PadButton8"},
        {Key::PadButton9, "PadButton9"},
    };
};

// "Z" for Key::Z; "" for a value outside the table.
const char* keyName(Key key);
// Gives nullopt for a string outside the table. "None" is in the table, so a result with a value
// can still be Key::None.
std::optional<Key> keyByName(std::string_view name);

} // namespace eng
