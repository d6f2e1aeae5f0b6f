/*
 * Turns JSON descriptions into detached object trees and supplies the loader for template files.
 * buildObject recurses through the children and hands component entries to buildComponent; both
 * report to the LoadContext, whose scopes track the JSON pointer, and read on past a bad key or
 * value so that one load can report several errors. References and late checks only collect in the
 * context during this walk, so resolve has to run after the tree is complete. The template loader
 * does that, then moves the references still open into the Template.
 */
#include "engine/content/object_loader.h"

#include "engine/content/codec.h"
#include "engine/content/layers.h"
#include "engine/content/outside_refs.h"
#include "engine/content/resources.h"
#include "engine/scene/template.h"
#include "engine/scene/trace.h"

#include <nlohmann/json.hpp>

namespace eng {

std::unique_ptr<Component> buildComponent(const json& j, LoadContext& c) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        c.error("a component needs a \"type\"");
        return nullptr;
    }
    auto typeName = j["type"].get<std::string>();
    const TypeInfo* t = Registry::byName(typeName);
    if (!t || !t->create) {
        auto s = c.at("type");
        c.error(fmt::format("unknown component type \"{}\"", typeName));
        return nullptr;
    }
    auto comp = t->create();
    if (j.contains("enabled")) {
        auto s = c.at("enabled");
        bool e = true;
        Codec<bool>::read(j["enabled"], e, c);
        comp->setEnabled(e);
    }
    // The context may already hold errors from elsewhere in the file, so the count, not ok(),
    // tells whether this component's own fields were read cleanly.
    const size_t before = c.errors().size();
    // Makes defer stamp this component as owner of the references its fields queue; cleared
    // afterwards so that later ones do not get it.
    c.building(comp.get());
    readFields(t->fields, t->self(*comp), j, c, {"type", "enabled"});
    c.building(nullptr);
    if (c.errors().size() != before) return comp; // the load fails already; checks need sound fields
    auto problems = comp->contentProblems();
    for (auto& p : problems) {
        auto s = c.at(p.field);
        c.error(p.reason);
    }
    if (!problems.empty()) return nullptr;
    // The pointer is recorded now because the scopes that form it are gone when the check runs.
    // The raw component pointer survives the moves of its unique_ptr into the object.
    c.checkLater(comp.get());
    return comp;
}

std::unique_ptr<SceneObject> buildObject(const json& j, LoadContext& c,
                                         std::initializer_list<std::string_view> extraKeys) {
    if (!j.is_object()) {
        c.error(fmt::format("expected an object, found {}", jsonTypeName(j)));
        return nullptr;
    }
    std::unique_ptr<SceneObject> o;
    // A copy of another template as the starting point, then this description on top.
    if (j.contains("copyOf")) {
        auto s = c.at("copyOf");
        std::string path;
        if (!j["copyOf"].is_string()) {
            c.error("expected a template path");
        } else {
            auto base = loadAssetFor<Template>(j["copyOf"].get<std::string>(), c);
            // Null when the base leaves nothing open, which selects the plain clone below.
            auto* open = base ? dynamic_cast<const TemplateOutsideRefs*>(base->outside.get()) : nullptr;
            // The whole copy is counted before anything is cloned: with 49990 objects made, a base
            // of 20 would reach 50010 and is refused.
            if (base && base->root && !c.makeObjects(base->objectCount())) {
                // A copy too large to make: the error is said.
            } else if (base && base->root && open) {
                // What the base leaves open stays open in this copy, for this file to resolve.
                std::unordered_map<const Component*, Component*> copies;
                // The clone fills copies with base component to new component, so that inherited
                // references belong to the copy and not to the shared template.
                o = cloneTree(*base->root, nullptr, &copies);
                c.inheritOpen(open->refs(), copies);
            } else if (base && base->root)
                o = cloneTree(*base->root);
        }
    }
    // Reached without copyOf, and also when the copy failed; a blank object then lets the rest of
    // the description be checked.
    if (!o) {
        if (!c.makeObjects(1)) return nullptr;
        o = std::make_unique<SceneObject>("Object");
    }

    for (auto& [key, value] : j.items()) {
        bool isKnown = false;
        for (auto k : {"name", "tag", "layer", "active", "position", "rotation", "scale", "components",
                       "children", "copyOf"})
            isKnown |= key == k;
        for (auto k : extraKeys)
            isKnown |= key == k;
        // A misspelled key such as "postion" becomes an error here instead of being silently
        // ignored.
        if (!isKnown) {
            auto s = c.at(key);
            c.error(fmt::format("unknown key \"{}\"", key));
        }
    }
    if (j.contains("name")) {
        auto s = c.at("name");
        Codec<std::string>::read(j["name"], o->name, c);
    }
    if (j.contains("tag")) {
        auto s = c.at("tag");
        std::string tag = o->tag;
        Codec<std::string>::read(j["tag"], tag, c);
        o->tag = std::move(tag);
    }
    if (j.contains("layer")) {
        auto s = c.at("layer");
        auto& l = j["layer"];
        if (l.is_string()) {
            if (Layers* layers = Layers::of(c)) {
                int n = layers->byName(l.get<std::string>());
                if (n < 0)
                    c.error(fmt::format("unknown layer \"{}\"", l.get<std::string>()));
                else
                    o->setLayer(n);
            }
        } else if (l.is_number_integer() && l.get<int64_t>() >= 0 && l.get<int64_t>() < 32) {
            // Compared whole: a narrowing read would take 2^32 + 8 for slot 8.
            o->setLayer(static_cast<int>(l.get<int64_t>()));
        } else {
            // JSON reals land here too, even 3.0, because only integers count as slot numbers.
            c.error("a layer is a name or a slot number from 0 to 31");
        }
    }
    if (j.contains("position")) {
        auto s = c.at("position");
        // Starts from the present value, a copied template's or the default, so that is what gets
        // written back if the read sets nothing. Rotation and scale do the same.
        Vec3 p = o->transform().localPosition();
        Codec<Vec3>::read(j["position"], p, c);
        o->transform().setLocalPosition(p);
    }
    if (j.contains("rotation")) {
        auto s = c.at("rotation");
        Quat q = o->transform().localRotation();
        Codec<Quat>::read(j["rotation"], q, c);
        o->transform().setLocalRotation(q);
    }
    if (j.contains("scale")) {
        auto s = c.at("scale");
        Vec3 v = o->transform().localScale();
        // A single number scales all axes alike: 2 gives (2, 2, 2). If it is refused, v keeps the
        // present scale.
        if (float k = 1; j["scale"].is_number()) {
            if (readFinite(j["scale"], k, c)) v = Vec3(k);
        } else
            Codec<Vec3>::read(j["scale"], v, c);
        o->transform().setLocalScale(v);
    }
    if (j.contains("components")) {
        auto s = c.at("components");
        auto& list = j["components"];
        if (!list.is_array())
            c.error("expected an array of components");
        else
            for (size_t i = 0; i < list.size(); ++i) {
                // Adds the index to the pointer for this entry only, so an unknown type in the
                // third component is reported at /components/2/type.
                auto s2 = c.at(i);
                if (auto comp = buildComponent(list[i], c)) o->addComponent(std::move(comp));
            }
    }
    if (j.contains("children")) {
        auto s = c.at("children");
        auto& list = j["children"];
        if (!list.is_array())
            c.error("expected an array of objects");
        else
            for (size_t i = 0; i < list.size(); ++i) {
                auto s2 = c.at(i);
                // extraKeys is not passed down, so "kind" is accepted on a template's root but is
                // an unknown key on a child.
                if (auto child = buildObject(list[i], c)) o->adoptDetachedChild(std::move(child));
            }
    }
    if (j.contains("active")) {
        auto s = c.at("active");
        bool a = true;
        Codec<bool>::read(j["active"], a, c);
        o->setActive(a);
    }
    return o;
}

namespace {
AssetKind<Template> templateKind("template", [](const json& j, LoadContext& c) -> std::shared_ptr<Template> {
    auto root = buildObject(j, c, {"kind"});
    if (!root) return nullptr;
    // Must come before the ok() test, since resolving can add errors, and before takeOpen, which
    // moves out the references it left open.
    c.resolve(root.get());
    if (!c.ok()) return nullptr;
    auto t = std::make_shared<Template>(c.file(), std::move(root));
    if (auto open = c.takeOpen(); !open.empty())
        t->outside = std::make_shared<TemplateOutsideRefs>(std::move(open));
    return t;
});
} // namespace

} // namespace eng
