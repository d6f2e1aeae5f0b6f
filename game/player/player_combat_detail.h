#pragma once
// Helpers the files of PlayerCombat's definition share.
#include "engine/content/reflect.h"
#include "engine/scene/trace.h"
#include "game/input/input_manager.h"

#include <string>

namespace Fistline::player_combat_detail {

using eng::debugTrace;

inline const char* actionName(INPUTACTION a) {
    for (auto& [value, name] : eng::EnumNames<INPUTACTION>::values)
        if (value == a) return name;
    return "";
}

} // namespace Fistline::player_combat_detail
