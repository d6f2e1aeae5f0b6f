/*
 * Translates between key codes and their content names by a linear search of EnumNames<Key> in
 * either direction.
 */
#include "engine/input/key.h"

namespace eng {

const char* keyName(Key key) {
    for (auto& [k, name] : EnumNames<Key>::values)
        if (k == key) return name;
    return "";
}

std::optional<Key> keyByName(std::string_view name) {
    for (auto& [k, n] : EnumNames<Key>::values)
        if (name == n) return k;
    return std::nullopt;
}

} // namespace eng
