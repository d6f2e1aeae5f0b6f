#include "engine/content/load_context.h"

#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/trace.h"

#include <set>
#include <string_view>
#include <unordered_map>

namespace eng {

std::string LoadError::text() const {
    return fmt::format("content error in {} at {}: {}", file, pointer.empty() ? "/" : pointer, reason);
}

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
        for (SceneObject* s : roots)
            top.try_emplace(s->name, s);
    }
    SceneObject* child(const SceneObject* parent, std::string_view name) {
        auto [it, fresh] = byParent_.try_emplace(parent);
        if (fresh)
            for (auto& c : parent->children())
                if (!c->destroyed()) it->second.try_emplace(c->name, c.get());
        auto found = it->second.find(name);
        return found == it->second.end() ? nullptr : found->second;
    }
    // A path below from; "" and "." segments stay where they are.
    SceneObject* below(SceneObject* from, std::string_view path) {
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
SceneObject* findOutside(const LoadContext::PendingRef& r,
                         const std::vector<LoadContext::OutsideRoot>& outside, std::string& why) {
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
} // namespace

void LoadContext::resolve(SceneObject* root, const std::vector<SceneObject*>& sceneRoots,
                          const std::vector<OutsideRoot>& outside) {
    PathIndex index(sceneRoots);
    for (auto& r : refs_) {
        SceneObject* target = nullptr;
        if (r.outside()) {
            if (root) {
                errors_.push_back({file_, r.pointer, "only a scene refers to objects outside its file"});
                continue;
            }
            std::string why;
            target = findOutside(r, outside, why);
            if (!target) {
                errors_.push_back({file_, r.pointer, why});
                continue;
            }
            if (r.componentType.empty() && !r.type.empty()) r.componentType = r.type;
        } else if (root) {
            target = index.below(root, r.path);
        } else {
            std::string_view p = r.path;
            size_t slash = p.find('/');
            if (SceneObject* s = index.child(nullptr, p.substr(0, slash)))
                target = slash == std::string_view::npos ? s : index.below(s, p.substr(slash + 1));
        }
        if (!target) {
            errors_.push_back({file_, r.pointer, fmt::format("reference to missing object \"{}\"", r.path)});
            continue;
        }
        if (!r.wantComponent) {
            r.assign(target);
            continue;
        }
        Component* c = nullptr;
        for (auto& own : target->components())
            if ((r.componentType.empty() || own->typeName() == r.componentType) && r.accepts(own.get())) {
                c = own.get();
                break;
            }
        if (!c) {
            errors_.push_back(
                {file_, r.pointer,
                 fmt::format("object \"{}\" has no component {}", r.path,
                             r.componentType.empty() ? "of the field's type" : r.componentType)});
            continue;
        }
        r.assign(c);
    }
    refs_.clear();
    auto checks = std::move(checks_);
    checks_.clear();
    for (auto& [pointer, comp] : checks) {
        Relocate at(*this, pointer);
        comp->checkLoaded(*this);
    }
}

} // namespace eng
