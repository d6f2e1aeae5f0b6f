/*
 * Parses the layer table from content and answers lookups between slot numbers and names from a
 * cached copy. Lookups go through table(), which loads again when the content root differs from
 * the last one used or when reload() has dropped the table. The parser reports a bad entry and
 * carries on, so the good entries still reach the table.
 */
#include "engine/content/layers.h"

#include "engine/content/reflect.h"
#include "engine/content/resources.h"
#include "engine/scene/context.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

namespace eng {
namespace {
using LayerTable = Layers::Table;

AssetKind<LayerTable> layerKind("Layers", [](const nlohmann::json& j, LoadContext& c) {
    auto t = std::make_shared<LayerTable>();
    auto s = c.at("layers");
    if (!j.contains("layers") || !j["layers"].is_object()) {
        c.error("expected an object of slot numbers to names");
        return t;
    }
    for (auto& [k, v] : j["layers"].items()) {
        auto s2 = c.at(k);
        int slot = -1;
        try {
            slot = std::stoi(k);
        } catch (...) {
        }
        // Printing the number back and comparing it with the key admits just the plain form: "08"
        // parses to 8 but prints as "8", and stoi reads "3x" as 3, so both are refused. A key on
        // which stoi throws leaves slot at -1.
        if (slot < 0 || slot > 31 || std::to_string(slot) != k) {
            c.error("a layer slot is a number from 0 to 31");
            continue;
        }
        if (!v.is_string()) {
            c.error("a layer name is a string");
            continue;
        }
        auto name = v.get<std::string>();
        // A name finds one slot; a second slot of the same name could never be reached.
        if (!name.empty() && std::find(t->names.begin(), t->names.end(), name) != t->names.end()) {
            c.error(fmt::format("the layer name \"{}\" is used twice", name));
            continue;
        }
        t->names[slot] = std::move(name);
    }
    for (auto& [k, v] : j.items())
        if (k != "kind" && k != "layers") {
            auto s3 = c.at(k);
            c.error("unknown key");
        }
    return t;
});

} // namespace

Layers& Layers::of(Context& context) { return context.get<Layers>(); }
Layers& Layers::of(const World& world) { return of(world.context()); }

Layers* Layers::of(LoadContext& c) {
    if (c.resources()) return &of(c.resources()->context());
    c.error("layer names need a session's content");
    return nullptr;
}

const Layers::Table& Layers::table() {
    Resources& res = Resources::of(context_);
    if (!table_ || loadedFor_ != res.contentRoot()) {
        loadedFor_ = res.contentRoot();
        table_ = res.load<LayerTable>("Settings/Layers");
        if (!table_) {
            // The fallback is cached like a loaded table, so a failed load is not tried again
            // until the root changes or reload() is called.
            table_ = std::make_shared<LayerTable>();
            table_->names[0] = "Default";
        }
    }
    return *table_;
}

int Layers::byName(std::string_view name) {
    // Unnamed slots hold an empty string, so an empty name would otherwise match the first of
    // them.
    if (name.empty()) return -1;
    auto& t = table();
    for (int i = 0; i < 32; ++i)
        if (t.names[i] == name) return i;
    return -1;
}

std::string Layers::name(int layer) {
    return layer >= 0 && layer < 32 ? table().names[layer] : std::string();
}

unsigned Layers::mask(std::initializer_list<std::string_view> names) {
    // Names in slots 0 and 3 give 1 | 8 = 9; an unknown name adds no bit.
    unsigned m = 0;
    for (auto n : names) {
        int l = byName(n);
        if (l >= 0)
            m |= 1u << l;
        else
            traceWarning("no layer named {}", std::string(n));
    }
    return m;
}

} // namespace eng
