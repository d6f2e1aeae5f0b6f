/*
 * Keeps the process-wide table of component types and checks arguments that content gives to
 * methods called by name. Registration stores each type once under its name and indexes it by C++
 * type; lookups then return pointers into that store, or null for an unknown key. Nothing is ever
 * removed, so those pointers stay valid while the tables exist.
 */
#include "engine/scene/registry.h"

#include "engine/scene/component.h"
#include "engine/scene/trace.h"

#include <map>
#include <unordered_map>

namespace eng {
namespace {
struct Tables {
    // Owns the infos; the transparent comparison lets a string_view be looked up without building
    // a string.
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
};
// Built on the first call, so a registration made during static initialisation finds the tables
// ready.
Tables& tables() {
    static Tables t;
    return t;
}
} // namespace

const MethodInfo* TypeInfo::findMethod(std::string_view method) const {
    for (auto& m : methods)
        if (m.name == method) return &m;
    return nullptr;
}

const FieldInfo* TypeInfo::findField(std::string_view field) const {
    for (auto& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

const char* argKindName(ArgKind k) {
    switch (k) {
    case ArgKind::None:
        return "no argument";
    case ArgKind::String:
        return "a string";
    case ArgKind::Float:
        return "a number";
    case ArgKind::Int:
        return "an integer";
    case ArgKind::Object:
        return "an object";
    }
    return "?";
}

bool MethodInfo::enumValue(const MethodArg& a, int& out) const {
    if (a.given == ArgKind::String) {
        for (auto& [v, n] : enumValues)
            if (n == a.s) {
                out = v;
                return true;
            }
        return false;
    }
    // A number must equal a listed value; floats and objects are refused, and out is left
    // untouched on failure.
    if (a.given != ArgKind::Int) return false;
    for (auto& [v, n] : enumValues)
        if (v == a.i) {
            out = v;
            return true;
        }
    return false;
}

std::string MethodInfo::argumentProblem(const MethodArg& a) const {
    if (a.given == ArgKind::None) return {}; // the parameter's default
    if (isEnum()) {
        int v = 0;
        if (enumValue(a, v)) return {};
        std::string names;
        for (auto& [_, n] : enumValues)
            names += (names.empty() ? "" : ", ") + n;
        if (a.given == ArgKind::String) return fmt::format("\"{}\" is not one of {} ({})", a.s, name, names);
        if (a.given == ArgKind::Int)
            return fmt::format("{} is not one of the values {} takes ({})", a.i, name, names);
        return fmt::format("{} takes one of {}, not {}", name, names, argKindName(a.given));
    }
    // An integer fits a float parameter, since asFloat() converts it, but 2.5 given to an Int
    // method is reported rather than truncated.
    bool fits = a.given == kind || (kind == ArgKind::Float && a.given == ArgKind::Int);
    if (fits) return {};
    return fmt::format("{} takes {}, not {}", name, argKindName(kind), argKindName(a.given));
}

void Registry::add(TypeInfo info) {
    auto& t = tables();
    // The first registration wins: a repeated name returns before either table is touched.
    if (t.byName.count(info.name)) {
        traceError("component type {} registered twice", info.name);
        return;
    }
    auto owned = std::make_unique<TypeInfo>(std::move(info));
    // The raw pointer is taken here because the next line gives ownership away.
    t.byType[owned->type] = owned.get();
    t.byName.emplace(owned->name, std::move(owned));
}

const TypeInfo* Registry::byName(std::string_view name) {
    auto& t = tables();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::byType(std::type_index type) {
    auto& t = tables();
    auto it = t.byType.find(type);
    return it == t.byType.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::all() {
    std::vector<const TypeInfo*> out;
    for (auto& [_, info] : tables().byName)
        out.push_back(info.get());
    return out;
}

} // namespace eng
