#pragma once
// A template: an object tree loaded from content that never runs; copies of it do.
#include "engine/scene/scene_object.h"

#include <memory>
#include <string>

namespace eng {

class Template {
public:
    Template() = default;
    Template(std::string path, std::unique_ptr<SceneObject> root)
        : path(std::move(path)), root(std::move(root)) {}
    std::string path;
    std::unique_ptr<SceneObject> root;
    const std::string& name() const;
};

// Deep copy of a tree, detached from any world: fields copied, owned records deep-copied,
// references that point inside the tree remapped to the copies, references outside kept.
std::unique_ptr<SceneObject> cloneTree(const SceneObject& original);

} // namespace eng
