#pragma once
// A set of layers, one bit per slot. In content: an integer (the bits), a layer name, or a list of
// layer names, e.g. "CollisionLayer": ["Default", "Environment"].
#include "engine/content/codec_fwd.h"
#include "engine/content/layers.h"

#include <cstdint>

namespace eng {

inline constexpr uint32_t kAllLayers = 0xffffffffu;

struct LayerMask {
    uint32_t bits = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(uint32_t b) : bits(b) {}
    constexpr operator uint32_t() const { return bits; }
    constexpr bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    static constexpr LayerMask of(int layer) {
        return layer >= 0 && layer < 32 ? LayerMask(1u << layer) : LayerMask();
    }
    // Layers by name in a session's table; unknown names are traced and left out.
    static LayerMask named(Layers& layers, std::initializer_list<std::string_view> names) {
        return LayerMask(layers.mask(names));
    }
    bool operator==(const LayerMask&) const = default;
};

template <> struct Codec<LayerMask> {
    static constexpr bool kRemaps = false;
    static void read(const json& j, LayerMask& v, LoadContext& c);
};

} // namespace eng
