/*
 * Gathers content errors with their place in the file and connects the references a load has
 * queued. References wait in refs_ until resolve() runs, because their targets may be read later
 * than they are. A scene load looks up outside references at once; a template load keeps them in
 * open_, and inheritOpen() carries them over to the load that copies the template. Component
 * checks come last, after the references are assigned. Failures are added to errors_ and the work
 * goes on, so one load can report several.
 */
#include "engine/content/load_context.h"

#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/template.h"
#include "engine/scene/trace.h"

#include <set>
#include <string_view>
#include <unordered_map>

namespace eng {

std::string LoadError::text() const {
    return fmt::format("content error in {} at {}: {}", file, pointer.empty() ? "/" : pointer, reason);
}

// Takes the current position away and starts again at the given pointer with an empty path, so
// errors reported meanwhile are placed there. The destructor puts the old position back, so nested
// ones must end in reverse order.
LoadContext::Relocate::Relocate(LoadContext& c, std::string pointer)
    : c_(c), prefix_(std::move(c.prefix_)), path_(std::move(c.path_)) {
    c_.prefix_ = std::move(pointer);
    c_.path_.clear();
}
LoadContext::Relocate::~Relocate() {
    c_.prefix_ = std::move(prefix_);
    c_.path_ = std::move(path_);
}

std::string LoadContext::pointer() const { return prefix_ + pointerOf(path_); }

// Escapes in a single pass, so the "~" of an inserted escape is not escaped again: the tokens
// "a/b" and "c~d" give "/a~1b/c~0d". No tokens give "", the whole document.
std::string LoadContext::pointerOf(const std::vector<std::string>& tokens) {
    std::string out;
    for (auto& t : tokens) {
        out += '/';
        for (char ch : t) {
            if (ch == '~')
                out += "~0";
            else if (ch == '/')
                out += "~1";
            else
                out += ch;
        }
    }
    return out;
}

void LoadContext::error(std::string reason) { errors_.push_back({file_, pointer(), std::move(reason)}); }

void LoadContext::errorAt(std::string pointer, std::string reason) {
    errors_.push_back({file_, std::move(pointer), std::move(reason)});
}

// Each error keeps the file and pointer it was reported with, not those of this context.
void LoadContext::adoptErrors(const LoadContext& inner) {
    for (auto& e : inner.errors_)
        errors_.push_back(e);
}

void LoadContext::traceErrors() const {
    for (auto& e : errors_)
        Trace::log(TraceLevel::Error, e.text());
}

namespace {
// Finds objects by path as SceneObject::find does (the first child of a name), through an index
// of each parent's children built on first use: a scene's references cost their number, not
// their number times the objects they are looked up among.
class PathIndex {
public:
    explicit PathIndex(const std::vector<SceneObject*>& roots) {
        auto& top = byParent_[nullptr];
        // try_emplace keeps the first root of a name and ignores later ones. The keys are views
        // into the objects' names, so no name may change and no object may go while the index
        // lives.
        for (SceneObject* s : roots)
            top.try_emplace(s->name, s);
    }
    SceneObject* child(const SceneObject* parent, std::string_view name) {
        // A parent's children are indexed once; a child added or renamed after that is not seen.
        auto [it, fresh] = byParent_.try_emplace(parent);
        if (fresh)
            for (auto& c : parent->children())
                if (!c->destroyed()) it->second.try_emplace(c->name, c.get());
        auto found = it->second.find(name);
        return found == it->second.end() ? nullptr : found->second;
    }
    // A path below from; "" and "." segments stay where they are.
    SceneObject* below(SceneObject* from, std::string_view path) {
        // "Body//Arm" steps to Body, skips the empty segment, then steps to Arm. A missing child
        // makes from null, which ends the loop and is returned.
        while (from && !path.empty()) {
            size_t slash = path.find('/');
            std::string_view part = path.substr(0, slash);
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
            if (!part.empty() && part != ".") from = child(from, part);
        }
        return from;
    }

private:
    std::unordered_map<const SceneObject*, std::unordered_map<std::string_view, SceneObject*>> byParent_;
};
// The first root of that name decides: when the rest of the path is not below it, later roots of
// the same name are not tried.
SceneObject* underRoots(const std::vector<SceneObject*>& roots, std::string_view p) {
    size_t slash = p.find('/');
    std::string_view first = p.substr(0, slash);
    for (SceneObject* s : roots)
        if (s->name == first) return slash == std::string_view::npos ? s : s->find(p.substr(slash + 1));
    return nullptr;
}

bool hasType(const SceneObject& o, std::string_view type) {
    for (auto& c : o.components())
        if (!c->destroyed() && c->typeName() == type) return true;
    return false;
}

// An object outside the file; target null with a reason when there is none.
SceneObject* findOutsideObject(const LoadContext::PendingRef& r,
                               const std::vector<LoadContext::OutsideRoot>& outside, std::string& why) {
    // Scene and survivor narrow together: a root must meet both when both are given.
    std::vector<SceneObject*> roots;
    for (auto& o : outside)
        if ((r.scene.empty() || o.scene == r.scene) && (!r.survivor || o.survives)) roots.push_back(o.root);
    if (roots.empty()) {
        why = !r.scene.empty() ? fmt::format("scene \"{}\" is not loaded", r.scene)
              : r.survivor     ? std::string("no root survives scene loads")
                               : std::string("nothing outside this file is loaded");
        return nullptr;
    }
    if (!r.byTypeOrTag) {
        if (SceneObject* t = underRoots(roots, r.path)) return t;
        why = fmt::format("reference to missing object \"{}\"{}", r.path,
                          !r.scene.empty() ? fmt::format(" in scene \"{}\"", r.scene)
                                           : " among surviving roots");
        return nullptr;
    }
    SceneObject* found = nullptr;
    for (SceneObject* s : roots)
        s->visit([&](SceneObject& o) {
            // An empty tag or type matches any object. The visit carries on after a match, and the
            // test of found keeps the first one.
            if (!found && !o.destroyed() && (r.tag.empty() || o.tag == r.tag) &&
                (r.type.empty() || hasType(o, r.type)))
                found = &o;
        });
    if (!found)
        why = fmt::format("no loaded object{}{}{}", r.type.empty() ? "" : fmt::format(" with a {}", r.type),
                          r.tag.empty() ? "" : fmt::format(" tagged \"{}\"", r.tag),
                          r.scene.empty() ? "" : fmt::format(" in scene \"{}\"", r.scene));
    return found;
}
// The component of target a reference asks for (target itself for an object reference); null,
// with the reason, when it has none.
Object* pick(const LoadContext::PendingRef& r, SceneObject* target, std::string_view componentType,
             std::string& why) {
    // A component must pass both tests: the type name, if one is given, and accepts, which asks
    // whether it fits the field's type. The first that passes is taken.
    if (!r.wantComponent) return target;
    for (auto& own : target->components())
        if ((componentType.empty() || own->typeName() == componentType) && r.accepts(own.get()))
            return own.get();
    why = fmt::format("object \"{}\" has no component {}", r.path,
                      componentType.empty() ? std::string_view("of the field's type") : componentType);
    return nullptr;
}
} // namespace

Object* LoadContext::findOutside(const PendingRef& r, const std::vector<OutsideRoot>& outside,
                                 std::string& why) {
    SceneObject* target = findOutsideObject(r, outside, why);
    if (!target) return nullptr;
    // A search by type picks that component.
    return pick(r, target, r.componentType.empty() ? r.type : r.componentType, why);
}

// Call before resolve(), which looks these entries up or keeps them open. Each copy shares the
// original's target, so its key still matches the copied fields, while the owner becomes the
// copied component, or null if it was not copied.
void LoadContext::inheritOpen(const std::vector<OpenRef>& open,
                              const std::unordered_map<const Component*, Component*>& copies) {
    for (auto& o : open) {
        OpenRef mine = o;
        auto it = copies.find(o.ref.owner);
        mine.ref.owner = it == copies.end() ? nullptr : it->second;
        open_.push_back(std::move(mine));
    }
}

void LoadContext::checkOpenOwners(const std::vector<OpenRef>& open, const CopyOf& copyOf,
                                  Resources* resources, std::vector<LoadError>& errors) {
    // Holds owners already handled, so a component with several open references is checked once.
    std::set<const Component*> done;
    for (auto& o : open) {
        Component* c = o.ref.owner ? copyOf(o.ref.owner) : nullptr;
        if (!c || !done.insert(o.ref.owner).second) continue;
        // Reported in the file the reference is written in.
        LoadContext inner(o.file, resources);
        {
            Relocate at(inner, o.ownerPointer);
            c->checkLoaded(inner);
        }
        for (auto& e : inner.errors())
            errors.push_back(e);
    }
}

void LoadContext::resolve(SceneObject* root, const std::vector<SceneObject*>& sceneRoots,
                          const std::vector<OutsideRoot>& outside) {
    PathIndex index(sceneRoots);
    // Entries below this index were inherited and carry owner pointers from their own files; those
    // added from here on get theirs from checks_.
    const size_t openBefore = open_.size();
    for (auto& r : refs_) {
        std::string why;
        Object* found = nullptr;
        if (r.outside()) {
            if (root) {
                // A template cannot know what its copies will find: each copy looks it up.
                if (!r.assignOpen) {
                    errors_.push_back({file_, r.pointer, "only a scene refers to objects outside its file"});
                    continue;
                }
                auto target = std::make_shared<OpenTarget>();
                // Writes the open target into the field, which is later recognised by the target's
                // key. The kept copy then drops both callbacks, since they hold the address of
                // this field, but retains accepts, which pick() needs.
                r.assignOpen(*target);
                PendingRef kept = r;
                kept.assign = nullptr;
                kept.assignOpen = nullptr;
                open_.push_back({std::move(target), std::move(kept), file_, {}});
                continue;
            }
            found = findOutside(r, outside, why);
        } else {
            SceneObject* target = nullptr;
            if (root) {
                target = index.below(root, r.path);
            } else {
                // In a scene the first segment names a root: "Root/Child" finds Root among the
                // roots, then Child below it. In a template the whole path starts below root.
                std::string_view p = r.path;
                size_t slash = p.find('/');
                if (SceneObject* s = index.child(nullptr, p.substr(0, slash)))
                    target = slash == std::string_view::npos ? s : index.below(s, p.substr(slash + 1));
            }
            if (!target)
                why = fmt::format("reference to missing object \"{}\"", r.path);
            else
                found = pick(r, target, r.componentType, why);
        }
        if (!found) {
            errors_.push_back({file_, r.pointer, std::move(why)});
            continue;
        }
        r.assign(found);
    }
    refs_.clear();
    for (size_t i = openBefore; i < open_.size(); ++i)
        for (auto& [pointer, comp] : checks_)
            if (comp == open_[i].ref.owner) open_[i].ownerPointer = pointer;
    // A scene finds now what the templates it copies left open.
    if (!root && !open_.empty()) {
        OpenTargets targets;
        for (auto& o : open_) {
            std::string why;
            if (Object* f = findOutside(o.ref, outside, why))
                targets[o.target->key()] = f;
            else
                errors_.push_back({o.file, o.ref.pointer, std::move(why)});
        }
        // Fields are filled only if the load has no errors so far, and owners are checked after
        // that so they see the filled references. The owners are already this scene's components,
        // so the mapping returns them unchanged.
        if (ok()) {
            for (SceneObject* r : sceneRoots)
                fillOpen(*r, targets);
            checkOpenOwners(
                open_, [](const Component* c) { return const_cast<Component*>(c); }, resources_, errors_);
        }
        open_.clear();
    }
    // Runs even when some references failed, so checkLoaded() may meet one that is still null. The
    // list is moved out first, so the loop does not depend on checks_ staying unchanged.
    auto checks = std::move(checks_);
    checks_.clear();
    for (auto& [pointer, comp] : checks) {
        Relocate at(*this, pointer);
        comp->checkLoaded(*this);
    }
}

bool LoadContext::makeObjects(size_t n) {
    if (objectsMade_ > kMaxObjectsPerLoad) return false; // said already
    if (objectsMade_ + n > kMaxObjectsPerLoad) {
        error(fmt::format("the file makes more than {} objects (copies of templates included)",
                          kMaxObjectsPerLoad));
        // One past the limit marks the error as reported, so later calls return false without
        // repeating it. Reaching the limit exactly is allowed: with two places left, a request for
        // 2 passes and one for 3 fails.
        objectsMade_ = kMaxObjectsPerLoad + 1;
        return false;
    }
    objectsMade_ += n;
    return true;
}

} // namespace eng
