#pragma once
// Easing blends: start + (end - start) * k. The value is held within 0..1 first, so each gives
// start at or below 0 and end at or above 1 (a sine of a value past 1 would turn back).
#include <algorithm>
#include <cmath>
#include <numbers>

namespace Fistline {

class MathUtilities {
public:
    // Eases out.
    static float Sinerp(float start, float end, float value) {
        return blend(start, end, std::sin(limit(value) * std::numbers::pi_v<float> * 0.5f));
    }
    // Eases in.
    static float Coserp(float start, float end, float value) {
        return blend(start, end, 1.0f - std::cos(limit(value) * std::numbers::pi_v<float> * 0.5f));
    }
    // Eases in and out.
    static float CoSinLerp(float start, float end, float value) {
        float v = limit(value);
        return blend(start, end, v * v * (3.0f - 2.0f * v));
    }

private:
    static float limit(float value) { return std::clamp(value, 0.0f, 1.0f); }
    static float blend(float start, float end, float k) {
        return start + (end - start) * std::clamp(k, 0.0f, 1.0f);
    }
};

} // namespace Fistline
