/*
 * Evaluates a gradient and reads it from JSON. Colour and alpha are two separate key lists that
 * may have different times and lengths; each is searched and blended independently through
 * blendOf. The reader builds both lists locally and assigns the gradient only once everything has
 * been accepted, so bad input leaves the old value in place.
 */
#include "engine/anim/gradient.h"

#include "engine/content/codec.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace eng {

namespace {
// Index of the key after t and the blend towards it; keys are sorted by time.
template <class K> float blendOf(const std::vector<K>& keys, float t, size_t& hi) {
    // With keys at 0, 0.5 and 1, t = 0.75 gives hi = 2 and a blend of 0.5. A t exactly on a key
    // moves past it, making that key the lower one with blend 0. When hi is 0 or the key count
    // there is no pair to blend, and the caller takes the end key.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const K& k) { return x < k.time; });
    hi = static_cast<size_t>(it - keys.begin());
    if (hi == 0 || hi == keys.size()) return 0;
    float span = keys[hi].time - keys[hi - 1].time;
    return span > 0 ? (t - keys[hi - 1].time) / span : 1.f;
}
} // namespace

Color Gradient::evaluate(float t) const {
    t = std::clamp(t, 0.f, 1.f);
    Color out{1, 1, 1, 1};
    if (!colors_.empty()) {
        size_t hi;
        float w = blendOf(colors_, t, hi);
        if (hi == 0)
            out = colors_.front().color;
        else if (hi == colors_.size())
            out = colors_.back().color;
        else {
            const Color& a = colors_[hi - 1].color;
            const Color& b = colors_[hi].color;
            out = {a.r + (b.r - a.r) * w, a.g + (b.g - a.g) * w, a.b + (b.b - a.b) * w, 1};
        }
    }
    // Opacity comes from the alpha keys alone, so whatever alpha an end colour key carried is
    // overwritten.
    out.a = 1;
    if (!alphas_.empty()) {
        size_t hi;
        float w = blendOf(alphas_, t, hi);
        if (hi == 0)
            out.a = alphas_.front().alpha;
        else if (hi == alphas_.size())
            out.a = alphas_.back().alpha;
        else
            out.a = alphas_[hi - 1].alpha + (alphas_[hi].alpha - alphas_[hi - 1].alpha) * w;
    }
    return out;
}

namespace {
// previous is ignored when first is set; otherwise a first key at time 0 would fail the strict
// comparison.
bool readTime(const json& j, float& t, float previous, bool first, LoadContext& c) {
    if (!j.is_number()) {
        c.error(fmt::format("expected a time from 0 to 1, found {}", jsonTypeName(j)));
        return false;
    }
    t = j.get<float>();
    if (t < 0 || t > 1) {
        c.error(fmt::format("gradient key time {} outside 0..1", t));
        return false;
    }
    if (!first && !(t > previous)) {
        c.error("gradient keys must be in increasing time");
        return false;
    }
    return true;
}

// Appends to colors and, when alphas is given, adds an alpha key at the same time for each colour.
// After a failure the lists keep the keys read so far, so the caller must drop them.
bool readColorKeys(const json& list, std::vector<GradientColorKey>& colors,
                   std::vector<GradientAlphaKey>* alphas, LoadContext& c) {
    if (!list.is_array()) {
        c.error(fmt::format("expected an array of [time, colour] keys, found {}", jsonTypeName(list)));
        return false;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        auto s = c.at(i);
        const json& k = list[i];
        if (!k.is_array() || k.size() != 2) {
            c.error("a colour key is [time, colour]");
            return false;
        }
        GradientColorKey key;
        {
            auto s0 = c.at(size_t{0});
            if (!readTime(k[0], key.time, colors.empty() ? 0 : colors.back().time, colors.empty(), c))
                return false;
        }
        auto s1 = c.at(size_t{1});
        // The colour codec returns nothing, so a growing error count is how failure shows.
        size_t before = c.errors().size();
        Codec<Color>::read(k[1], key.color, c);
        if (c.errors().size() != before) return false;
        // The alpha has to be copied before the next line resets it. A colour with alpha 0.5 at
        // time 0.2 gives an opaque colour key and an alpha key {0.2, 0.5}.
        if (alphas) alphas->push_back({key.time, key.color.a});
        key.color.a = 1;
        colors.push_back(key);
    }
    return true;
}
} // namespace

void Codec<Gradient>::read(const json& j, Gradient& v, LoadContext& c) {
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    if (j.is_array()) {
        if (readColorKeys(j, colors, &alphas, c)) v = Gradient(std::move(colors), std::move(alphas));
        return;
    }
    if (!j.is_object()) {
        c.error(fmt::format("expected a gradient, found {}", jsonTypeName(j)));
        return;
    }
    for (auto& [key, _] : j.items())
        if (key != "colors" && key != "alphas") {
            auto s = c.at(key);
            c.error(fmt::format("unknown key \"{}\" in a gradient", key));
            return;
        }
    if (j.contains("colors")) {
        auto s = c.at("colors");
        // No alpha list is passed, so in the object form an alpha inside a colour is dropped and
        // only "alphas" counts.
        if (!readColorKeys(j["colors"], colors, nullptr, c)) return;
    }
    if (j.contains("alphas")) {
        auto s = c.at("alphas");
        const json& list = j["alphas"];
        if (!list.is_array()) {
            c.error(fmt::format("expected an array of [time, alpha] keys, found {}", jsonTypeName(list)));
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            auto s2 = c.at(i);
            float f[2];
            if (!readFloats(list[i], f, 2, c)) return;
            // The first key is compared with the range alone; later ones must also come strictly
            // after the previous key.
            if (f[0] < 0 || f[0] > 1 || (!alphas.empty() && !(f[0] > alphas.back().time))) {
                c.error("alpha key times must lie in 0..1, increasing");
                return;
            }
            alphas.push_back({f[0], f[1]});
        }
    }
    // Either list may be empty here: without colours the gradient is white, without alphas opaque.
    v = Gradient(std::move(colors), std::move(alphas));
}

} // namespace eng
