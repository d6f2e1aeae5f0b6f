#pragma once
// Templates and assets the level asks for by resource path. Every request is an event of the
// game's log ("load": path, found), so a run shows what a level was made of and what it lacked.
#include "engine/math/types.h"

#include <memory>
#include <optional>
#include <string>

namespace eng {
class SceneObject;
class Template;
class World;
} // namespace eng

namespace Fistline {

// The template at path, or nothing (traced, naming what wanted it).
std::shared_ptr<eng::Template> requestTemplate(eng::World& world, const std::string& path,
                                               const std::string& wantedBy);

// A copy of tmpl placed at position; rotation and scale are the template's own unless given.
eng::SceneObject* copyTemplate(eng::World& world, const eng::Template& tmpl, eng::Vec3 position,
                               std::optional<eng::Quat> rotation = std::nullopt,
                               std::optional<eng::Vec3> scale = std::nullopt);

// Raises the "load" event for an asset request made elsewhere.
void reportLoad(eng::World& world, const std::string& path, bool found);

} // namespace Fistline
