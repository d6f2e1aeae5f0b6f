/*
 * Finds a state's text by scanning the EnumNames table, so 13 gives KNOCKDOWN.
 */
#include "game/core/unit_types.h"

namespace Fistline {

const char* unitStateName(UNITSTATE s) {
    for (auto& [value, name] : eng::EnumNames<UNITSTATE>::values)
        if (value == s) return name;
    return "";
}

} // namespace Fistline
