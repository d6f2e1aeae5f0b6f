#pragma once
// A colour over 0..1: colour keys and alpha keys, each blended linearly, held beyond the end keys.
// Content form (a component field):
//   [[t, colour], ...]                     colour keys; a colour's alpha makes an alpha key at t
//   {"colors": [[t, colour], ...], "alphas": [[t, a], ...]}
// where a colour is "#rrggbb", "#rrggbbaa" or [r, g, b(, a)]. Times lie in 0..1, increasing.
#include "engine/content/codec_fwd.h"

#include <vector>

namespace eng {

struct GradientColorKey {
    float time = 0;
    Color color; // alpha ignored
};
struct GradientAlphaKey {
    float time = 0;
    float alpha = 1;
};

class Gradient {
public:
    Gradient() = default;
    Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas)
        : colors_(std::move(colors)), alphas_(std::move(alphas)) {}
    // White and opaque where it has no keys; t is clamped to 0..1.
    Color evaluate(float t) const;

    const std::vector<GradientColorKey>& colorKeys() const { return colors_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphas_; }

private:
    std::vector<GradientColorKey> colors_;
    std::vector<GradientAlphaKey> alphas_;
};

template <> struct Codec<Gradient> {
    static constexpr bool kRemaps = false;
    static void read(const json& j, Gradient& v, LoadContext& c);
};

} // namespace eng
