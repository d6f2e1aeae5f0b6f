#pragma once
// A template: an object tree loaded from content that never runs; copies of it do.
#include "engine/scene/scene_object.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace eng {

class World;

// The open targets of a copy by key (OpenTarget::key), and what each stands for in its world.
using OpenTargets = std::unordered_map<const void*, Object*>;
// A copied component from its original.
using CopyOf = std::function<Component*(const Component*)>;

// What a template refers to outside its file (objects of other scenes, surviving roots). The
// content loader fills it in; each copy finds the targets afresh in the world it goes into.
class OutsideRefs {
public:
    virtual ~OutsideRefs() = default;
    // The targets in world; false, with each missing one traced, when any is missing.
    virtual bool find(World& world, OpenTargets& targets) const = 0;
    // The copied components' own checks against what they now refer to; false (traced) on errors.
    virtual bool check(World& world, const CopyOf& copyOf) const = 0;
};

class Template {
public:
    Template() = default;
    Template(std::string path, std::unique_ptr<SceneObject> root)
        : path(std::move(path)), root(std::move(root)) {}
    std::string path;
    std::unique_ptr<SceneObject> root;
    mutable size_t objects_ = 0;
    std::shared_ptr<const OutsideRefs> outside; // none for a tree that stays inside its file
    const std::string& name() const;
    // Objects in the tree, counted once: what a copy of it makes.
    size_t objectCount() const;
};

// Deep copy of a tree, detached from any world: fields copied, owned records deep-copied,
// references that point inside the tree remapped to the copies, references outside kept, open
// ones filled from targets. copies, when given, receives each original component's copy.
std::unique_ptr<SceneObject> cloneTree(const SceneObject& original, const OpenTargets* targets = nullptr,
                                       std::unordered_map<const Component*, Component*>* copies = nullptr);
// Fills a detached tree's open references from targets, in place.
void fillOpen(SceneObject& root, const OpenTargets& targets);

} // namespace eng
