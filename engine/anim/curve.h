#pragma once
// A float over time: keys with value and tangents, cubic Hermite between them, held flat before the
// first key and after the last. Content form (a component field):
//   0.5                                   a constant
//   [[t, v], [t, v, inTangent, outTangent], ...]   keys in increasing time
// A key written without tangents gets the slope towards its neighbours (one-sided at the ends), so
// two plain keys make a straight ramp.
#include "engine/content/codec_fwd.h"

#include <vector>

namespace eng {

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;  // slope arriving at the key
    float outTangent = 0; // slope leaving the key
};

class Curve {
public:
    Curve() = default;
    explicit Curve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {}
    static Curve constant(float value) { return Curve({{0, value, 0, 0}}); }
    // A straight ramp from (t0, v0) to (t1, v1).
    static Curve linear(float t0, float v0, float t1, float v1);

    // 0 with no keys.
    float evaluate(float time) const;

    const std::vector<CurveKey>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }
    // Keys must be in strictly increasing time; false (and nothing changed) otherwise.
    bool setKeys(std::vector<CurveKey> keys);
    // Sets each key's tangents to the slope towards its neighbours.
    static void smoothTangents(std::vector<CurveKey>& keys);

private:
    std::vector<CurveKey> keys_;
};

template <> struct Codec<Curve> {
    static constexpr bool kRemaps = false;
    static void read(const json& j, Curve& v, LoadContext& c);
};

} // namespace eng
