#include "engine/content/load_context.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/trace.h"

#include <set>

namespace eng {

std::string LoadError::text() const {
    return fmt::format("content error in {} at {}: {}", file, pointer.empty() ? "/" : pointer, reason);
}

std::string LoadContext::pointer() const {
    std::string out;
    for (auto& t : path_) {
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

void LoadContext::adoptErrors(const LoadContext& inner) {
    for (auto& e : inner.errors_)
        errors_.push_back(e);
}

void LoadContext::traceErrors() const {
    for (auto& e : errors_)
        Trace::log(TraceLevel::Error, e.text());
}

void LoadContext::resolve(SceneObject* root, const std::vector<SceneObject*>& sceneRoots) {
    for (auto& r : refs_) {
        SceneObject* target = nullptr;
        if (root) {
            target = root->find(r.path);
        } else {
            std::string_view p = r.path;
            size_t slash = p.find('/');
            std::string_view first = p.substr(0, slash);
            for (SceneObject* s : sceneRoots)
                if (s->name == first) {
                    target = slash == std::string_view::npos ? s : s->find(p.substr(slash + 1));
                    break;
                }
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
}

} // namespace eng
