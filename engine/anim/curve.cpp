/*
 * Evaluates a float curve by cubic Hermite interpolation and reads one from JSON. The reader
 * collects keys, checks their order, works out tangents for keys that came without them and hands
 * the result to setKeys. Evaluation depends on strictly increasing times, both for its binary
 * search and for dividing by the gap between two keys.
 */
#include "engine/anim/curve.h"

#include "engine/content/codec.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace eng {

// Equal tangents on both keys reduce the cubic to a straight line: from (0, 0) to (2, 4) the slope
// is 2, and time 1 gives 2.
Curve Curve::linear(float t0, float v0, float t1, float v1) {
    float slope = t1 > t0 ? (v1 - v0) / (t1 - t0) : 0.f;
    return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

bool Curve::setKeys(std::vector<CurveKey> keys) {
    // The negated comparison also refuses a NaN time, which "<=" would let through.
    for (size_t i = 1; i < keys.size(); ++i)
        if (!(keys[i].time > keys[i - 1].time)) return false;
    keys_ = std::move(keys);
    return true;
}

void Curve::smoothTangents(std::vector<CurveKey>& keys) {
    size_t n = keys.size();
    if (n < 2) {
        for (auto& k : keys)
            k.inTangent = k.outTangent = 0;
        return;
    }
    auto slope = [&](size_t a, size_t b) {
        float dt = keys[b].time - keys[a].time;
        return dt > 0 ? (keys[b].value - keys[a].value) / dt : 0.f;
    };
    for (size_t i = 0; i < n; ++i) {
        // An inner key uses the slope between its two neighbours and ignores its own value: values
        // 0, 1, 4 at times 0, 1, 2 give the middle key 2.
        float s = i == 0 ? slope(0, 1) : i == n - 1 ? slope(n - 2, n - 1) : slope(i - 1, i + 1);
        keys[i].inTangent = keys[i].outTangent = s;
    }
}

float Curve::evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // Finds the first key later than time. The end checks above ensure that it and its predecessor
    // both exist.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const CurveKey& k) { return t < k.time; });
    const CurveKey& k1 = *it;
    const CurveKey& k0 = *(it - 1);
    float dt = k1.time - k0.time;
    float s = (time - k0.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Tangents are per unit of time while s runs from 0 to 1, hence the factor dt.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

void Codec<Curve>::read(const json& j, Curve& v, LoadContext& c) {
    if (float k = 0; j.is_number()) {
        if (readFinite(j, k, c)) v = Curve::constant(k);
        return;
    }
    if (!j.is_array()) {
        c.error(fmt::format("expected a curve (a number or an array of [time, value] keys), found {}",
                            jsonTypeName(j)));
        return;
    }
    std::vector<CurveKey> keys(j.size());
    std::vector<bool> given(j.size(), false);
    for (size_t i = 0; i < j.size(); ++i) {
        auto s = c.at(i);
        const json& k = j[i];
        if (!k.is_array() || (k.size() != 2 && k.size() != 4)) {
            c.error("a curve key is [time, value] or [time, value, inTangent, outTangent]");
            return;
        }
        float f[4] = {0, 0, 0, 0};
        if (!readFloats(k, f, k.size(), c)) return;
        keys[i] = {f[0], f[1], f[2], f[3]};
        given[i] = k.size() == 4;
        if (i > 0 && !(keys[i].time > keys[i - 1].time)) {
            c.error("curve keys must be in increasing time");
            return;
        }
    }
    // Smoothing runs on a copy of the full list, so keys with written tangents still serve as
    // neighbours but keep their own.
    std::vector<CurveKey> smooth = keys;
    Curve::smoothTangents(smooth);
    for (size_t i = 0; i < keys.size(); ++i)
        if (!given[i]) keys[i] = smooth[i];
    v.setKeys(std::move(keys));
}

} // namespace eng
