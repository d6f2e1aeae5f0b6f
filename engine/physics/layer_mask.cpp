/*
 * Reads a layer mask from JSON given as an integer, a layer name or a list of names. Names are
 * turned into bits through the session's layer table. The target is written once the whole value
 * has been read without error, so a failure leaves the earlier mask in place.
 */
#include "engine/physics/layer_mask.h"

#include "engine/content/codec.h"

#include <nlohmann/json.hpp>

namespace eng {

void Codec<LayerMask>::read(const json& j, LayerMask& v, LoadContext& c) {
    Layers* layers = nullptr;
    auto byName = [&](const json& n, uint32_t& bits) {
        // The table is looked up at the first name and reused for the rest of a list; an integer
        // does without it.
        if (!layers && !(layers = Layers::of(c))) return false;
        int l = layers->byName(n.get<std::string>());
        if (l < 0) {
            c.error(fmt::format("no layer named \"{}\"", n.get<std::string>()));
            return false;
        }
        bits |= 1u << l;
        return true;
    };
    if (j.is_number_integer()) {
        auto n = j.get<int64_t>();
        if (n < 0 || n > 0xffffffffLL) {
            c.error(fmt::format("layer mask {} out of range", n));
            return;
        }
        v.bits = static_cast<uint32_t>(n);
        return;
    }
    if (j.is_string()) {
        uint32_t bits = 0;
        if (byName(j, bits)) v.bits = bits;
        return;
    }
    if (j.is_array()) {
        uint32_t bits = 0;
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            auto s = c.at(i);
            if (!j[i].is_string()) {
                c.error(fmt::format("expected a layer name, found {}", jsonTypeName(j[i])));
                ok = false;
                continue;
            }
            // byName stands before the &&, so later names are still checked and reported after a
            // bad one.
            ok = byName(j[i], bits) && ok;
        }
        if (ok) v.bits = bits;
        return;
    }
    c.error(fmt::format("expected a layer mask (a number, a layer name or a list of names), found {}",
                        jsonTypeName(j)));
}

} // namespace eng
