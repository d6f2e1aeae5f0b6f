/*
 * Loads templates by path, logs how each request went and puts copies into a world. A caller asks
 * requestTemplate first, tests for null, then hands the result to copyTemplate.
 */
#include "game/level/content_loading.h"

#include "engine/content/resources.h"
#include "engine/scene/template.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/core/game_events.h"

namespace Fistline {

void reportLoad(eng::World& world, const std::string& path, bool found) {
    GameEvents::raise(&world, "load", {{"path", path}, {"found", found}});
}

std::shared_ptr<eng::Template> requestTemplate(eng::World& world, const std::string& path,
                                               const std::string& wantedBy) {
    auto t = eng::Resources::of(world).load<eng::Template>(path);
    // A template without a root counts as not found, because copyTemplate dereferences the root
    // unchecked.
    if (t && !t->root) t.reset();
    reportLoad(world, path, t != nullptr);
    if (!t) eng::trace("{}: template \"{}\" not found; skipped", wantedBy, path);
    return t;
}

eng::SceneObject* copyTemplate(eng::World& world, const eng::Template& tmpl, eng::Vec3 position,
                               std::optional<eng::Quat> rotation, std::optional<eng::Vec3> scale) {
    auto copy = eng::cloneTree(*tmpl.root);
    // Placement is set while the copy is still outside the world, so adopt receives it already in
    // position.
    copy->transform().setLocalPosition(position);
    if (rotation) copy->transform().setLocalRotation(*rotation);
    if (scale) copy->transform().setLocalScale(*scale);
    return world.adopt(std::move(copy));
}

} // namespace Fistline
