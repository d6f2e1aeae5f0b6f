/*
 * Turns a controller's JSON into an AnimController in which names have become indices: conditions
 * point into params, transitions into states, and clip tracks into one shared bone list.
 * AnimController::read drives the work and the helpers each fill one piece in place. The order
 * matters: parameters first, then the names of the states, then their bodies, because conditions
 * and transitions look names up as they are read. Helpers mostly record a problem in the
 * LoadContext and carry on, so one load can report several mistakes; read then compares error
 * counts and gives back null if any were added.
 */
#include "engine/anim/controller.h"

#include "engine/content/codec.h"
#include "engine/content/resources.h"

#include <nlohmann/json.hpp>

namespace eng {

// Exact match by linear search. The result is a position in params, which conditions store, so
// reordering params after reading would redirect them.
int AnimController::findParam(std::string_view name) const {
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].name == name) return static_cast<int>(i);
    return -1;
}

// While names are still being filled in, this finds only the states named so far; read uses that
// to spot duplicates.
int AnimController::findState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Returns the same spellings that parseType accepts, so error messages show types as they are
// written in content. "?" is reached only by a value outside the enum.
const char* paramTypeName(AnimParamType t) {
    switch (t) {
    case AnimParamType::Trigger:
        return "trigger";
    case AnimParamType::Bool:
        return "bool";
    case AnimParamType::Float:
        return "float";
    case AnimParamType::Int:
        return "int";
    }
    return "?";
}

namespace {

// A JSON value that is not a string equals none of the literals, so it ends in the error branch as
// well. On failure t keeps its earlier value.
bool parseType(const json& j, AnimParamType& t, LoadContext& c) {
    if (j == "trigger")
        t = AnimParamType::Trigger;
    else if (j == "bool")
        t = AnimParamType::Bool;
    else if (j == "float")
        t = AnimParamType::Float;
    else if (j == "int")
        t = AnimParamType::Int;
    else {
        c.error("a parameter type is \"trigger\", \"bool\", \"float\" or \"int\"");
        return false;
    }
    return true;
}

// Accepts the short form "float" and the object form with an optional default. Failures are not
// returned: they are recorded in c, and read drops the whole controller because of them.
void readParam(const std::string& name, const json& j, AnimParam& p, LoadContext& c) {
    p.name = name;
    if (j.is_string()) {
        parseType(j, p.type, c);
        return;
    }
    if (!j.is_object() || !j.contains("type")) {
        c.error("a parameter is a type name or {\"type\": ..., \"default\": ...}");
        return;
    }
    rejectUnknownKeys(j, {"type", "default"}, c);
    {
        // The inner block ends this location before the one for "default" begins, so the two do
        // not nest.
        auto s = c.at("type");
        if (!parseType(j["type"], p.type, c)) return;
    }
    if (!j.contains("default")) return;
    auto s = c.at("default");
    const json& d = j["default"];
    // The type has to be known by now, since it picks the field that receives the default.
    // {"type": "int", "default": 3} sets defaultInt to 3 and leaves defaultFloat at 0 and
    // defaultBool at false.
    switch (p.type) {
    case AnimParamType::Trigger:
        c.error("a trigger has no default");
        break;
    case AnimParamType::Bool:
        Codec<bool>::read(d, p.defaultBool, c);
        break;
    case AnimParamType::Float:
        Codec<float>::read(d, p.defaultFloat, c);
        break;
    case AnimParamType::Int:
        Codec<int>::read(d, p.defaultInt, c);
        break;
    }
}

// Tells the forms apart by element count, then checks that the form suits the parameter's type. It
// needs ctl.params to be complete. After an error out may be half filled, which is harmless only
// because the controller is then discarded.
void readCondition(const json& j, const AnimController& ctl, AnimCondition& out, LoadContext& c) {
    std::string name;
    if (j.is_string())
        name = j.get<std::string>();
    else if (j.is_array() && !j.empty() && j.size() <= 3 && j[0].is_string())
        name = j[0].get<std::string>();
    else {
        c.error("a condition is \"Name\", [\"Name\"], [\"Name\", true|false] or [\"Name\", "
                "\">\"|\"<\"|\"==\"|\"!=\", value]");
        return;
    }
    out.param = ctl.findParam(name);
    if (out.param < 0) {
        c.error(fmt::format("unknown parameter \"{}\"", name));
        return;
    }
    AnimParamType type = ctl.params[out.param].type;
    // A bare string counts as one element, so "JumpUp" and ["JumpUp"] take the same path.
    size_t n = j.is_array() ? j.size() : 1;
    if (n == 1) {
        if (type != AnimParamType::Trigger && type != AnimParamType::Bool) {
            c.error(fmt::format("\"{}\" is a {}: compare it with a value", name, paramTypeName(type)));
            return;
        }
        // A bool named alone becomes "equals 1", the same result as ["Name", true]; a trigger is
        // tested for being set.
        out.op = type == AnimParamType::Trigger ? ConditionOp::IsSet : ConditionOp::Equals;
        out.threshold = 1;
        return;
    }
    if (n == 2) {
        if (type != AnimParamType::Bool || !j[1].is_boolean()) {
            c.error(fmt::format("[\"{}\", value] compares a bool with true or false", name));
            return;
        }
        out.op = ConditionOp::Equals;
        // Thresholds are floats for every type, so ["isGrounded", false] is stored as Equals with
        // 0.
        out.threshold = j[1].get<bool>() ? 1.f : 0.f;
        return;
    }
    // Exactly three elements remain here: the shape check above refused empty and longer arrays,
    // and lengths one and two have returned.
    if (!j[1].is_string() || !j[2].is_number()) {
        c.error("expected [\"Name\", operator, number]");
        return;
    }
    std::string op = j[1].get<std::string>();
    if (auto s = c.at(2); !readFinite(j[2], out.threshold, c)) return;
    // Triggers and bools are not numeric, so with three elements they match no branch below and
    // reach the error. A float takes only ">" and "<".
    bool numeric = type == AnimParamType::Float || type == AnimParamType::Int;
    if (op == ">" && numeric)
        out.op = ConditionOp::Greater;
    else if (op == "<" && numeric)
        out.op = ConditionOp::Less;
    else if (op == "==" && type == AnimParamType::Int)
        out.op = ConditionOp::Equals;
    else if (op == "!=" && type == AnimParamType::Int)
        out.op = ConditionOp::NotEqual;
    else
        c.error(
            fmt::format("operator \"{}\" does not apply to the {} \"{}\"", op, paramTypeName(type), name));
    // If no operator was accepted, out.op is still its initial IsSet and this second error stays
    // silent. The test looks at how the number is written: ["Combo", "==", 2] passes, but 2.0 is
    // parsed as a floating-point number and is refused.
    if ((out.op == ConditionOp::Equals || out.op == ConditionOp::NotEqual) && !j[2].is_number_integer())
        c.error("an int is compared with a whole number");
}

// Serves both kinds of transition. anyState decides which keys are allowed: "exitTime" only on a
// state's own transitions, "toSelf" only on any-state ones. Only a non-object or a missing or
// non-string "to" stops the reading early.
void readTransition(const json& j, const AnimController& ctl, bool anyState, AnimTransition& t,
                    LoadContext& c) {
    if (!j.is_object()) {
        c.error(fmt::format("expected a transition object, found {}", jsonTypeName(j)));
        return;
    }
    rejectUnknownKeys(j, {"to", "when", "exitTime", "fade", "toSelf"}, c);
    if (!j.contains("to") || !j["to"].is_string()) {
        c.error("a transition needs \"to\": a state name");
        return;
    }
    {
        auto s = c.at("to");
        std::string to = j["to"].get<std::string>();
        // Works for states further down the file too, since all names are in place before the
        // first transition is read.
        t.to = ctl.findState(to);
        if (t.to < 0) c.error(fmt::format("no state \"{}\"", to));
    }
    if (j.contains("when")) {
        auto s = c.at("when");
        const json& list = j["when"];
        if (!list.is_array())
            c.error("\"when\" is an array of conditions");
        else {
            // Sized up front so that conditions keep the positions they have in the file, even
            // when one of them fails to read.
            t.conditions.resize(list.size());
            for (size_t i = 0; i < list.size(); ++i) {
                auto s2 = c.at(i);
                readCondition(list[i], ctl, t.conditions[i], c);
            }
        }
    }
    if (j.contains("exitTime")) {
        auto s = c.at("exitTime");
        if (anyState) c.error("an any-state transition has no exit time");
        Codec<float>::read(j["exitTime"], t.exitTime, c);
        if (t.exitTime < 0) c.error("the exit time cannot be negative");
        // A separate flag is needed because 0 is both an accepted exit time and the value left
        // when the key is absent.
        t.hasExitTime = true;
    }
    if (j.contains("fade")) {
        auto s = c.at("fade");
        Codec<float>::read(j["fade"], t.fade, c);
        if (t.fade < 0) c.error("the fade cannot be negative");
    }
    if (j.contains("toSelf")) {
        auto s = c.at("toSelf");
        if (!anyState) c.error("\"toSelf\" applies to any-state transitions");
        Codec<bool>::read(j["toSelf"], t.toSelf, c);
    }
    // With no conditions there would be nothing left to hold, and with no exit time nothing to
    // wait for, so such a transition could fire from any state at any moment.
    if (anyState && t.conditions.empty()) c.error("an any-state transition needs a condition");
}

// Creates one prototype per entry. A bad entry is reported and skipped, so the ones after it are
// still checked.
void readBehaviours(const json& list, AnimState& st, LoadContext& c) {
    if (!list.is_array()) {
        c.error("\"behaviours\" is an array of {\"type\": ...}");
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        auto s = c.at(i);
        const json& j = list[i];
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
            c.error("a behaviour needs a \"type\"");
            continue;
        }
        std::string type = j["type"].get<std::string>();
        const TypeInfo* t = Registry::byName(type);
        // clone is required along with create because animators work on copies of the prototype.
        if (!t || !t->create || !t->clone) {
            auto s2 = c.at("type");
            c.error(fmt::format("unknown component type \"{}\"", type));
            continue;
        }
        auto comp = t->create();
        // The registry also knows components that are not behaviours, so the created object itself
        // is tested. On rejection comp still owns it and frees it.
        if (!dynamic_cast<StateBehaviour*>(comp.get())) {
            auto s2 = c.at("type");
            c.error(fmt::format("{} is not a state behaviour", type));
            continue;
        }
        if (j.contains("enabled")) {
            auto s2 = c.at("enabled");
            bool e = true;
            Codec<bool>::read(j["enabled"], e, c);
            comp->setEnabled(e);
        }
        readFields(t->fields, t->self(*comp), j, c, {"type", "enabled"});
        // Ownership passes from comp to the state here. The static_cast relies on the dynamic_cast
        // above having succeeded.
        st.behaviours.emplace_back(static_cast<StateBehaviour*>(comp.release()));
    }
}

// Fills in everything but the name, which read has already stored. Absent keys keep the defaults,
// such as speed 1.
void readState(const json& j, AnimController& ctl, AnimState& st, LoadContext& c) {
    rejectUnknownKeys(j, {"name", "clip", "speed", "behaviours", "transitions"}, c);
    if (j.contains("clip")) {
        auto s = c.at("clip");
        const json& clip = j["clip"];
        // Three cases: an object with "asset" is loaded by path, any other non-null value is read
        // as an inline clip, and null leaves the state without a clip, as if the key were absent.
        if (clip.is_object() && clip.contains("asset")) {
            std::string path;
            if (readAssetSpec(clip, c, path)) st.clip = loadAssetFor<AnimClip>(path, c);
        } else if (!clip.is_null()) {
            st.clip = AnimClip::read(clip, c);
        }
    }
    if (j.contains("speed")) {
        auto s = c.at("speed");
        Codec<float>::read(j["speed"], st.speed, c);
        // Zero is accepted; only negative speeds are refused.
        if (st.speed < 0) c.error("a state's speed cannot be negative");
    }
    if (j.contains("behaviours")) {
        auto s = c.at("behaviours");
        readBehaviours(j["behaviours"], st, c);
    }
    if (j.contains("transitions")) {
        auto s = c.at("transitions");
        const json& list = j["transitions"];
        if (!list.is_array())
            c.error("\"transitions\" is an array");
        else {
            st.transitions.resize(list.size());
            for (size_t i = 0; i < list.size(); ++i) {
                auto s2 = c.at(i);
                readTransition(list[i], ctl, false, st.transitions[i], c);
            }
        }
    }
}
} // namespace

std::shared_ptr<AnimController> AnimController::read(const json& j, LoadContext& c) {
    if (!j.is_object()) {
        c.error(fmt::format("expected a controller object, found {}", jsonTypeName(j)));
        return nullptr;
    }
    // Only errors added from here on count against this controller. If c already holds two, the
    // result depends on whether there are still two at the end.
    size_t before = c.errors().size();
    auto ctl = std::make_shared<AnimController>();
    ctl->path = c.file();
    rejectUnknownKeys(j, {"kind", "parameters", "entry", "states", "anyState"}, c);

    if (j.contains("parameters")) {
        auto s = c.at("parameters");
        const json& ps = j["parameters"];
        if (!ps.is_object())
            c.error("\"parameters\" maps names to types");
        else
            for (auto& [name, value] : ps.items()) {
                auto s2 = c.at(name);
                // JSON objects are iterated in sorted key order, so indices do not follow the
                // file: with "MovementSpeed" written before "Combo", Combo still gets index 0.
                ctl->params.emplace_back();
                readParam(name, value, ctl->params.back(), c);
            }
    }

    // Refusing an empty array also guarantees that the default entry, 0, is a valid index.
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty()) {
        auto s = c.at("states");
        c.error("a controller needs \"states\": a non-empty array");
        return nullptr;
    }
    const json& states = j["states"];
    // Names first: transitions may lead to states further down.
    ctl->states.resize(states.size());
    for (size_t i = 0; i < states.size(); ++i) {
        auto s = c.at("states");
        auto s2 = c.at(i);
        if (!states[i].is_object() || !states[i].contains("name") || !states[i]["name"].is_string()) {
            c.error("a state needs a \"name\"");
            continue;
        }
        std::string name = states[i]["name"].get<std::string>();
        // Looked up before the name is stored, otherwise each state would find itself. For Idle,
        // Walk, Idle the error is placed at index 2.
        if (ctl->findState(name) >= 0) {
            auto s3 = c.at("name");
            c.error(fmt::format("two states are named \"{}\"", name));
        }
        ctl->states[i].name = name;
    }
    // Stops before the bodies, where a missing name or parameter would set off further errors
    // about unknown states and parameters.
    if (c.errors().size() != before) return nullptr;
    for (size_t i = 0; i < states.size(); ++i) {
        auto s = c.at("states");
        auto s2 = c.at(i);
        readState(states[i], *ctl, ctl->states[i], c);
    }
    if (j.contains("entry")) {
        auto s = c.at("entry");
        // Assigns and tests at once, so an unknown name leaves -1 behind and has to be reset
        // below. Without "entry" the first state is the entry.
        if (!j["entry"].is_string() || (ctl->entry = ctl->findState(j["entry"].get<std::string>())) < 0) {
            c.error("\"entry\" names no state");
            ctl->entry = 0;
        }
    }
    if (j.contains("anyState")) {
        auto s = c.at("anyState");
        const json& list = j["anyState"];
        if (!list.is_array())
            c.error("\"anyState\" is an array of transitions");
        else {
            ctl->anyState.resize(list.size());
            for (size_t i = 0; i < list.size(); ++i) {
                auto s2 = c.at(i);
                readTransition(list[i], *ctl, true, ctl->anyState[i], c);
            }
        }
    }

    // Every animated bone once; each state maps its clip's tracks onto that list.
    for (auto& st : ctl->states) {
        if (!st.clip) continue;
        // Adds one index per track, which keeps trackBones parallel to the clip's tracks. If one
        // clip moves Hips and Spine and the next Spine and Head, bones becomes Hips, Spine, Head
        // and the states get {0, 1} and {1, 2}.
        for (auto& tr : st.clip->tracks) {
            int idx = -1;
            for (size_t b = 0; b < ctl->bones.size(); ++b)
                if (ctl->bones[b] == tr.bone) idx = static_cast<int>(b);
            if (idx < 0) {
                idx = static_cast<int>(ctl->bones.size());
                ctl->bones.push_back(tr.bone);
            }
            st.trackBones.push_back(idx);
        }
    }
    if (c.errors().size() != before) return nullptr;
    return ctl;
}

namespace {
AssetKind<AnimController>
    controllerKind("controller", [](const json& j, LoadContext& c) -> std::shared_ptr<AnimController> {
        auto ctl = AnimController::read(j, c);
        // Behaviours live outside any tree: a reference to an object cannot resolve.
        c.resolve(nullptr);
        // Asked after resolve, so an error recorded there also turns the result into null.
        return c.ok() ? ctl : nullptr;
    });
} // namespace

} // namespace eng
