/*
 * Turns a texture description into RGBA8 pixels, either by computing a pattern or by decoding and
 * tinting a PNG. The registered loader reads the fields, validates them and then splits: an image
 * is decoded at once, while the other patterns keep only their description until pixels() calls
 * generate and caches the result. Colours are worked out as floats and become bytes in toByte.
 * halfSizeTexels stands apart and shrinks finished pixels by one mip level.
 */
#include "engine/render/texture.h"

#include "engine/content/png.h"
#include "engine/content/reflect.h"
#include "engine/content/resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace eng {

// These strings are the keys content uses; validate and loadImage repeat some of them when they
// report an error, so rename them together.
void TextureDesc::reflect(Reflect<TextureDesc>& r) {
    r.field("pattern", &TextureDesc::pattern)
        .field("width", &TextureDesc::width)
        .field("height", &TextureDesc::height)
        .field("colors", &TextureDesc::colors)
        .field("cells", &TextureDesc::cells)
        .field("count", &TextureDesc::count)
        .field("direction", &TextureDesc::direction)
        .field("scale", &TextureDesc::scale)
        .field("seed", &TextureDesc::seed)
        .field("wrap", &TextureDesc::wrap)
        .field("filter", &TextureDesc::filter)
        .field("image", &TextureDesc::image);
}

namespace {

Color lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Colours spread evenly over 0..1.
Color ramp(const std::vector<Color>& colors, float t) {
    // A single colour has no neighbour to blend with, and size() - 2 below would wrap around. The
    // list must not be empty.
    if (colors.size() == 1) return colors[0];
    float x = std::clamp(t, 0.f, 1.f) * static_cast<float>(colors.size() - 1);
    // The cap keeps i + 1 in range at t = 1. With three colours, t = 0.75 gives x = 1.5 and blends
    // halfway from colors[1] to colors[2]; t = 1 gives x = 2, i = 1 and a full step to colors[2].
    size_t i = std::min(static_cast<size_t>(x), colors.size() - 2);
    return lerp(colors[i], colors[i + 1], x - static_cast<float>(i));
}

// Depends on nothing but its arguments, with unsigned wraparound, so a seed gives the same noise
// on each run. Changing a constant or shift changes the look of existing noise textures.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

// Keeps 24 bits, which a float holds exactly, and maps them to 0..1 with both ends included.
float lattice(int x, int y, uint32_t seed) {
    return static_cast<float>(hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) & 0xffffff) /
           16777215.f;
}

// Smooth value noise; the lattice wraps at the texture's edges so repeated tiles join up.
float valueNoise(float x, float y, int periodX, int periodY, uint32_t seed) {
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // The second modulo brings negatives into range: with p = 4, -1 becomes 3 and 4 becomes 0. A
    // period of 0 or less turns wrapping off.
    auto wrap = [](int v, int p) { return p > 0 ? ((v % p) + p) % p : v; };
    // The smoothstep curve is flat at both ends, so neighbouring cells meet without a visible
    // crease. A fraction of 0.25 becomes 0.15625.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = lattice(wrap(x0, periodX), wrap(y0, periodY), seed);
    float b = lattice(wrap(x0 + 1, periodX), wrap(y0, periodY), seed);
    float c = lattice(wrap(x0, periodX), wrap(y0 + 1, periodY), seed);
    float d = lattice(wrap(x0 + 1, periodX), wrap(y0 + 1, periodY), seed);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// 16 MiB, applied to the PNG file as stored, not to its decoded pixels.
constexpr uintmax_t kMaxImageBytes = 16u << 20;

uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

} // namespace

// Goes through the checks without stopping at the first failure, so one load reports several
// problems. The size checks also apply to an image, whose width and height are replaced only
// later.
bool Texture::validate(const TextureDesc& d, LoadContext& c) {
    bool ok = true;
    auto fail = [&](const char* key, std::string why) {
        auto s = c.at(key);
        c.error(std::move(why));
        ok = false;
    };
    if (d.width < 1 || d.width > TextureDesc::kMaxSize)
        fail("width", fmt::format("width must be 1 to {}", TextureDesc::kMaxSize));
    if (d.height < 1 || d.height > TextureDesc::kMaxSize)
        fail("height", fmt::format("height must be 1 to {}", TextureDesc::kMaxSize));
    size_t need = (d.pattern == TexturePattern::Checker || d.pattern == TexturePattern::Noise) ? 2 : 1;
    if (d.colors.size() < need) fail("colors", fmt::format("this pattern needs {} colours", need));
    if (d.pattern == TexturePattern::Checker && d.cells < 1) fail("cells", "cells must be at least 1");
    if (d.pattern == TexturePattern::Stripes && d.count < 1) fail("count", "count must be at least 1");
    // Written as a negation so that NaN is refused too.
    if (d.pattern == TexturePattern::Noise && !(d.scale > 0)) fail("scale", "scale must be above 0");
    return ok;
}

// Clamps or replaces unusable values itself, so a description built in code that never went
// through validate still yields a full buffer.
std::vector<uint8_t> Texture::generate(const TextureDesc& d) {
    const int w = std::clamp(d.width, 1, TextureDesc::kMaxSize),
              h = std::clamp(d.height, 1, TextureDesc::kMaxSize);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    std::vector<Color> colors = d.colors.empty() ? std::vector<Color>{Color{}} : d.colors;
    const Color& second = colors.size() > 1 ? colors[1] : colors[0];
    const bool vertical = d.direction == TextureDirection::Vertical;
    // The cell size comes from the width and serves both axes, which keeps the checks square; a
    // height that is no multiple of it cuts the last row short.
    const float cell = static_cast<float>(w) / static_cast<float>(std::max(1, d.cells));
    const float scale = d.scale > 0 ? d.scale : 1.f;
    // Rounds to a whole number of noise cells so the pattern can tile, which makes scale
    // approximate: width 64 with scale 10 gives 6 cells of about 10.7 pixels.
    const int periodX = std::max(1, static_cast<int>(std::lround(w / scale)));
    const int periodY = std::max(1, static_cast<int>(std::lround(h / scale)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color col;
            switch (d.pattern) {
            case TexturePattern::Solid:
                col = colors[0];
                break;
            case TexturePattern::Gradient: {
                // Dividing by size - 1 lands the last row or column exactly on the last colour. A
                // side of one pixel takes the first colour instead of dividing by zero.
                float t = vertical ? (h > 1 ? static_cast<float>(y) / (h - 1) : 0.f)
                                   : (w > 1 ? static_cast<float>(x) / (w - 1) : 0.f);
                col = ramp(colors, t);
                break;
            }
            case TexturePattern::Checker: {
                // Samples at the pixel's centre. With cells 8 pixels wide, x = 7 gives 7.5 / 8 and
                // falls in cell 0, x = 8 in cell 1.
                int cx = static_cast<int>((static_cast<float>(x) + 0.5f) / cell);
                int cy = static_cast<int>((static_cast<float>(y) + 0.5f) / cell);
                col = ((cx + cy) % 2 == 0) ? colors[0] : second;
                break;
            }
            case TexturePattern::Stripes: {
                int along = vertical ? y : x, size = vertical ? h : w;
                // Multiplies before dividing so uneven bands spread over the whole side, in 64
                // bits because a large count could overflow an int. For 3 bands over 100 pixels,
                // pixel 33 is in band 0 and pixel 34 in band 1.
                int band = static_cast<int>(static_cast<int64_t>(along) * std::max(1, d.count) / size);
                col = colors[static_cast<size_t>(band) % colors.size()];
                break;
            }
            case TexturePattern::Image: // the loader brings the pixels; without them, a plain colour
                col = colors[0];
                break;
            case TexturePattern::Noise: {
                float n = valueNoise(static_cast<float>(x) * periodX / w, static_cast<float>(y) * periodY / h,
                                     periodX, periodY, d.seed);
                col = lerp(colors[0], second, n);
                break;
            }
            }
            uint8_t* p = &out[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = toByte(col.r);
            p[1] = toByte(col.g);
            p[2] = toByte(col.b);
            p[3] = toByte(col.a);
        }
    return out;
}

// Pixels handed to the constructor are returned as they are, so a loaded image never reaches
// generate.
const std::vector<uint8_t>& Texture::pixels() const {
    if (pixels_.empty()) pixels_ = generate(desc_);
    return pixels_;
}

// Coordinates outside the texture read the nearest edge pixel, whatever the wrap mode says.
Color Texture::pixel(int x, int y) const {
    const auto& px = pixels();
    x = std::clamp(x, 0, width() - 1);
    y = std::clamp(y, 0, height() - 1);
    const uint8_t* p = &px[(static_cast<size_t>(y) * width() + x) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

namespace {

// The PNG an image texture names, tinted by its first colour; its size goes into d.
std::optional<std::vector<uint8_t>> loadImage(TextureDesc& d, LoadContext& c) {
    auto s = c.at("image");
    Resources* res = c.resources();
    auto file = res ? res->resolve(d.image, ".png") : std::nullopt;
    std::error_code ec;
    if (d.image.empty() || !file || !std::filesystem::exists(*file, ec)) {
        c.error(fmt::format("no image \"{}\"", d.image));
        return std::nullopt;
    }
    // The size is checked before the file is read into memory. The error_code overloads turn file
    // system failures into load errors instead of exceptions.
    auto size = std::filesystem::file_size(*file, ec);
    if (ec || !std::filesystem::is_regular_file(*file, ec) || size > kMaxImageBytes) {
        c.error(ec ? fmt::format("cannot read \"{}\"", d.image)
                   : fmt::format("\"{}\" is not a file of at most {} bytes", d.image, kMaxImageBytes));
        return std::nullopt;
    }
    std::ifstream in(*file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> px;
    std::string why;
    if (!decodePngRgba(bytes, d.width, d.height, px, &why)) {
        c.error(fmt::format("\"{}\": {}", d.image, why));
        return std::nullopt;
    }
    // validate saw only the size written in the content; decoding has just replaced it, so the
    // limit is applied again.
    if (d.width > TextureDesc::kMaxSize || d.height > TextureDesc::kMaxSize) {
        c.error(fmt::format("\"{}\" is larger than {} pixels a side", d.image, TextureDesc::kMaxSize));
        return std::nullopt;
    }
    const Color tint = d.colors.empty() ? Color{} : d.colors[0];
    // White leaves the decoded bytes untouched. Otherwise each channel is multiplied, alpha
    // included: a byte of 200 under a tint of 0.5 becomes 100.
    if (tint.r != 1 || tint.g != 1 || tint.b != 1 || tint.a != 1)
        for (size_t i = 0; i + 3 < px.size(); i += 4) {
            px[i] = toByte(px[i] / 255.f * tint.r);
            px[i + 1] = toByte(px[i + 1] / 255.f * tint.g);
            px[i + 2] = toByte(px[i + 2] / 255.f * tint.b);
            px[i + 3] = toByte(px[i + 3] / 255.f * tint.a);
        }
    return px;
}

AssetKind<Texture> textureKind("texture", [](const json& j, LoadContext& c) -> std::shared_ptr<Texture> {
    TextureDesc d;
    readFields(recordFields<TextureDesc>(), &d, j, c, {"kind"});
    if (!c.ok() || !Texture::validate(d, c)) return nullptr;
    std::string name = std::filesystem::path(c.file()).stem().string();
    if (d.pattern != TexturePattern::Image) return std::make_shared<Texture>(std::move(name), std::move(d));
    // Must run before d is moved into the texture, since it writes the image's real size into d.
    auto pixels = loadImage(d, c);
    if (!pixels) return nullptr;
    return std::make_shared<Texture>(std::move(name), std::move(d), std::move(*pixels));
});
} // namespace

std::vector<uint8_t> halfSizeTexels(const std::vector<uint8_t>& rgba, int w, int h) {
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    std::vector<uint8_t> out(static_cast<size_t>(nw) * nh * 4);
    // The clamp matters when a side is 1: a 4 x 1 level becomes 2 x 1, with its only row counted
    // twice.
    auto at = [&](int x, int y, int k) {
        return rgba[(static_cast<size_t>(std::min(y, h - 1)) * w + std::min(x, w - 1)) * 4 + k];
    };
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x)
            for (int k = 0; k < 4; ++k) {
                // Adding 2 before the division rounds to nearest: a sum of 10 gives 3, a sum of 9
                // gives 2.
                const int sum = at(2 * x, 2 * y, k) + at(2 * x + 1, 2 * y, k) + at(2 * x, 2 * y + 1, k) +
                                at(2 * x + 1, 2 * y + 1, k);
                out[(static_cast<size_t>(y) * nw + x) * 4 + k] = static_cast<uint8_t>((sum + 2) / 4);
            }
    return out;
}

} // namespace eng
