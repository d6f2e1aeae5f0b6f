/*
 * Finds the world objects that a template's open references name, separately for each copy, and
 * runs the owners' checks on that copy. Both steps trace their errors and return false if there
 * were any.
 */
#include "engine/content/outside_refs.h"

#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"

namespace eng {

std::vector<LoadContext::OutsideRoot> TemplateOutsideRefs::rootsOf(World& world) {
    // Without a scene manager the scene names stay empty, as for roots made by code.
    const SceneManager* scenes = world.findSystem<SceneManager>();
    std::vector<LoadContext::OutsideRoot> roots;
    for (SceneObject* r : world.roots())
        if (!r->destroyed())
            roots.push_back({r, scenes ? scenes->sceneOf(r) : std::string(), r->surviveSceneLoads()});
    return roots;
}

bool TemplateOutsideRefs::find(World& world, OpenTargets& targets) const {
    auto roots = rootsOf(world);
    bool ok = true;
    for (auto& o : refs_) {
        std::string why;
        if (Object* found = LoadContext::findOutside(o.ref, roots, why)) {
            targets[o.target->key()] = found;
            continue;
        }
        traceError("{}", LoadError{o.file, o.ref.pointer, why}.text());
        // The loop goes on, so each missing object is traced in one pass; targets may then be only
        // partly filled.
        ok = false;
    }
    return ok;
}

bool TemplateOutsideRefs::check(World& world, const CopyOf& copyOf) const {
    std::vector<LoadError> errors;
    LoadContext::checkOpenOwners(refs_, copyOf, &Resources::of(world), errors);
    for (auto& e : errors)
        traceError("{}", e.text());
    return errors.empty();
}

} // namespace eng
