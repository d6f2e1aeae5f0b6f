#pragma once
// The 32 named layer slots, listed in content ("Settings/Layers").
#include <initializer_list>
#include <string>
#include <string_view>

namespace eng {

class Layers {
public:
    static int byName(std::string_view name); // -1 when no slot has that name
    static std::string name(int layer);       // "" for an unnamed slot
    static unsigned mask(std::initializer_list<std::string_view> names);
    static void reload();
};

} // namespace eng
