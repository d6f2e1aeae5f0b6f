#pragma once
#include "engine/content/load_context.h"
#include "engine/scene/scene_object.h"

#include <nlohmann/json_fwd.hpp>

#include <initializer_list>
#include <memory>
#include <string_view>

namespace eng {

// Builds a detached object tree from its JSON description. Keys listed in extraKeys are left for
// the caller (a template's "kind"). References are deferred in c; resolve them on the whole file.
std::unique_ptr<SceneObject> buildObject(const nlohmann::json& j, LoadContext& c,
                                         std::initializer_list<std::string_view> extraKeys = {});
// One component from {"type": "...", "enabled": b, field: value...}, or nothing on errors.
std::unique_ptr<Component> buildComponent(const nlohmann::json& j, LoadContext& c);

} // namespace eng
