#pragma once
// An animation controller: named parameters, states playing clips, transitions. A content asset of
// kind "controller":
//   {"kind": "controller",
//    "parameters": {"Punch1": "trigger", "isGrounded": "bool", "MovementSpeed": "float",
//                   "Combo": {"type": "int", "default": 0}},
//    "entry": "Idle",
//    "states": [
//      {"name": "Idle", "clip": {"asset": "Anim/Idle"}, "speed": 1,
//       "behaviours": [{"type": "SomeBehaviour", "field": 1}],
//       "transitions": [
//         {"to": "Walk", "when": [["MovementSpeed", ">", 0.1]], "fade": 0.1},
//         {"to": "Jump", "when": ["JumpUp"]}]},
//      {"name": "Punch1", "clip": {"asset": "Anim/Punch1"},
//       "transitions": [{"to": "Idle", "exitTime": 1, "fade": 0.1}]}],
//    "anyState": [{"to": "Hit1", "when": ["Hit1"], "toSelf": true, "fade": 0.05}]}
// A condition is "Name" or ["Name"] (trigger set, or bool true), ["Name", false] (bool equal),
// ["Name", ">" | "<", x] (float or int), ["Name", "==" | "!=", n] (int). All must hold. A transition
// with "exitTime" (normalized: 1 is one play of the clip) also waits until the state has played that
// far. "fade" is the cross-fade in seconds. Firing consumes the triggers it tested. Any-state
// transitions are tried first, then the state's own, in order; "toSelf" (default false) lets an
// any-state transition restart the state it leads to. "clip" may also be written inline as a clip
// body (see clip.h).
#include "engine/anim/clip.h"
#include "engine/anim/state_behaviour.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class LoadContext;

enum class AnimParamType { Trigger, Bool, Float, Int };
const char* paramTypeName(AnimParamType t);

struct AnimParam {
    std::string name;
    AnimParamType type = AnimParamType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class ConditionOp { IsSet, Equals, NotEqual, Greater, Less };

struct AnimCondition {
    int param = -1;
    ConditionOp op = ConditionOp::IsSet;
    float threshold = 0; // Greater/Less/Equals/NotEqual; a bool's wanted value as 0 or 1
};

struct AnimTransition {
    int to = -1;
    std::vector<AnimCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 0;
    float fade = 0;
    bool toSelf = false; // any-state transitions only
};

struct AnimState {
    std::string name;
    std::shared_ptr<AnimClip> clip; // may be empty: the state then lasts one second and poses nothing
    float speed = 1;
    std::vector<AnimTransition> transitions;
    std::vector<std::unique_ptr<StateBehaviour>> behaviours; // prototypes, copied per animator
    std::vector<int> trackBones; // per clip track: index into AnimController::bones
    float length() const { return clip && clip->length > 0 ? clip->length : 1.f; }
};

class AnimController {
public:
    std::string path;
    std::vector<AnimParam> params;
    std::vector<AnimState> states;
    std::vector<AnimTransition> anyState;
    int entry = 0;
    std::vector<std::string> bones; // every bone path any clip animates, each once

    int findParam(std::string_view name) const;
    int findState(std::string_view name) const;

    static std::shared_ptr<AnimController> read(const nlohmann::json& j, LoadContext& c);

    // Names already reported as unknown by some animator using this controller.
    mutable std::set<std::string, std::less<>> reportedNames;
};

} // namespace eng
