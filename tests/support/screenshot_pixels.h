#pragma once
// Reading a screenshot against its frame notes: pixels and note colours as 0..255 RGB.
#include "engine/content/png.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace fltest {

using Rgb = std::array<double, 3>;

// The pixel at x, y, held inside the image.
inline Rgb pixelAt(const eng::RgbImage& img, int x, int y) {
    x = std::clamp(x, 0, img.width - 1);
    y = std::clamp(y, 0, img.height - 1);
    const uint8_t* p = img.at(x, y);
    return {double(p[0]), double(p[1]), double(p[2])};
}

// A colour of the notes ([r, g, b, ...] from 0 to 1).
inline Rgb rgbOf(const nlohmann::json& c) {
    return {c[0].get<double>() * 255, c[1].get<double>() * 255, c[2].get<double>() * 255};
}

inline double maxDiff(const Rgb& a, const Rgb& b) {
    double d = 0;
    for (int k = 0; k < 3; ++k)
        d = std::max(d, std::abs(a[k] - b[k]));
    return d;
}

} // namespace fltest
