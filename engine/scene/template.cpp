/*
 * Copies object trees; the copy belongs to no world. cloneTree works in two passes: copyNode
 * builds the new tree and notes which copy stands for which original, then the remap functions of
 * the copied fields run against that record. The second pass has to wait for the whole tree,
 * because a field may refer to an object that is copied later. fillOpen runs the same field
 * functions over an existing tree with an empty record, so plain references stay as they are.
 */
#include "engine/scene/template.h"

#include "engine/scene/trace.h"

#include <unordered_map>

namespace eng {

const std::string& Template::name() const {
    static const std::string none;
    return root ? root->name : none;
}

// Zero stands for not counted yet; the first call walks the tree and later calls return that
// number, even if the tree has changed since.
size_t Template::objectCount() const {
    if (objects_ == 0 && root) root->visit([this](const SceneObject&) { ++objects_; });
    return objects_;
}

namespace {
class TreeRemapper : public Remapper {
public:
    std::unordered_map<Object*, Object*> map_;
    const OpenTargets* open_ = nullptr;
    // A pointer with no entry comes back unchanged, which keeps null and references to objects
    // outside the tree as they were.
    Object* map(Object* original) const override {
        auto it = map_.find(original);
        return it == map_.end() ? original : it->second;
    }
    Object* mapOpen(const void* key) const override {
        if (!open_) return nullptr;
        auto it = open_->find(key);
        return it == open_->end() ? nullptr : it->second;
    }
};

std::unique_ptr<SceneObject> copyNode(const SceneObject& src, TreeRemapper& remap,
                                      std::vector<std::pair<const Component*, Component*>>& pairs) {
    auto dst = std::make_unique<SceneObject>(src.name);
    dst->tag = src.tag;
    dst->setLayer(src.layer());
    dst->transform().setLocalPosition(src.transform().localPosition());
    dst->transform().setLocalRotation(src.transform().localRotation());
    dst->transform().setLocalScale(src.transform().localScale());
    if (!src.activeSelf()) dst->setActive(false);
    // The const_cast only makes a map key; the original is not written to here.
    remap.map_[const_cast<SceneObject*>(&src)] = dst.get();
    for (auto& c : src.components()) {
        if (c->destroyed()) continue;
        const TypeInfo* t = c->typeInfo();
        // A component that cannot be cloned costs only itself: the rest of the tree is still
        // copied.
        if (!t || !t->clone) {
            traceWarning("component {} on {} cannot be copied: its type is not registered", c->typeName(),
                         src.name);
            continue;
        }
        auto copy = t->clone(*c);
        remap.map_[c.get()] = copy.get();
        pairs.emplace_back(c.get(), copy.get());
        dst->addComponent(std::move(copy));
    }
    for (auto& ch : src.children()) {
        if (ch->destroyed()) continue;
        dst->adoptDetachedChild(copyNode(*ch, remap, pairs));
    }
    return dst;
}
} // namespace

std::unique_ptr<SceneObject> cloneTree(const SceneObject& original, const OpenTargets* targets,
                                       std::unordered_map<const Component*, Component*>* copies) {
    TreeRemapper remap;
    remap.open_ = targets && !targets->empty() ? targets : nullptr;
    std::vector<std::pair<const Component*, Component*>> pairs;
    auto root = copyNode(original, remap, pairs);
    for (auto& [src, dst] : pairs) {
        const TypeInfo* t = dst->typeInfo();
        void* self = t->self(*dst);
        for (auto& f : t->fields)
            if (f.remap) f.remap(self, remap);
        if (copies) copies->emplace(src, dst);
    }
    return root;
}

void fillOpen(SceneObject& root, const OpenTargets& targets) {
    TreeRemapper remap; // nothing inside moves: only open references change
    remap.open_ = &targets;
    root.visit([&](SceneObject& o) {
        for (auto& c : o.components()) {
            const TypeInfo* t = c->typeInfo();
            if (!t) continue;
            void* self = t->self(*c);
            for (auto& f : t->fields)
                if (f.remap) f.remap(self, remap);
        }
    });
}

} // namespace eng
