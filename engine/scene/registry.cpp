#include "engine/scene/registry.h"

#include "engine/scene/component.h"
#include "engine/scene/trace.h"

#include <map>
#include <unordered_map>

namespace eng {
namespace {
struct Tables {
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
};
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

void Registry::add(TypeInfo info) {
    auto& t = tables();
    if (t.byName.count(info.name)) {
        traceError("component type {} registered twice", info.name);
        return;
    }
    auto owned = std::make_unique<TypeInfo>(std::move(info));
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
