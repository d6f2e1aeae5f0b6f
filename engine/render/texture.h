#pragma once
// Procedural textures described in content ({"kind": "texture", ...}). Pixels are generated on
// first use and kept, so a backend can upload them whenever it likes.
//
//   {"kind": "texture", "pattern": "checker", "width": 128, "height": 128,
//    "colors": ["#707070", "#909090"], "cells": 8, "wrap": "repeat", "filter": "nearest"}
//
// Patterns, all reading "colors" (at least one):
//   solid     colors[0] everywhere
//   gradient  colors blended evenly from the top row to the bottom ("direction": "vertical") or
//             from left to right ("horizontal")
//   checker   "cells" squares across the width, alternating colors[0] and colors[1]
//   stripes   "count" bands cycling through the colours, across "direction"
//   noise     smooth value noise between colors[0] and colors[1]; "scale" is the size of a noise
//             cell in pixels, "seed" picks the pattern
//   image     the PNG file "image" names, a resource path without its extension ("UI/Icons/Punch"
//             is Resources/UI/Icons/Punch.png); its own size replaces width and height, and
//             "colors" tints it (white, the default, keeps it as drawn)
#include "engine/content/codec_fwd.h"
#include "engine/math/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

enum class TexturePattern { Solid, Gradient, Checker, Stripes, Noise, Image };
enum class TextureDirection { Vertical, Horizontal };
enum class TextureWrap { Repeat, Clamp };
enum class TextureFilter { Linear, Nearest };

template <> struct EnumNames<TexturePattern> {
    static constexpr std::pair<TexturePattern, const char*> values[] = {
        {TexturePattern::Solid, "solid"},     {TexturePattern::Gradient, "gradient"},
        {TexturePattern::Checker, "checker"}, {TexturePattern::Stripes, "stripes"},
        {TexturePattern::Noise, "noise"},     {TexturePattern::Image, "image"}};
};
template <> struct EnumNames<TextureDirection> {
    static constexpr std::pair<TextureDirection, const char*> values[] = {
        {TextureDirection::Vertical, "vertical"}, {TextureDirection::Horizontal, "horizontal"}};
};
template <> struct EnumNames<TextureWrap> {
    static constexpr std::pair<TextureWrap, const char*> values[] = {{TextureWrap::Repeat, "repeat"},
                                                                     {TextureWrap::Clamp, "clamp"}};
};
template <> struct EnumNames<TextureFilter> {
    static constexpr std::pair<TextureFilter, const char*> values[] = {{TextureFilter::Linear, "linear"},
                                                                       {TextureFilter::Nearest, "nearest"}};
};

struct TextureDesc {
    static constexpr int kMaxSize = 2048;

    TexturePattern pattern = TexturePattern::Solid;
    int width = 64;
    int height = 64;
    std::vector<Color> colors{Color{}};
    int cells = 8;
    int count = 8;
    TextureDirection direction = TextureDirection::Vertical;
    float scale = 8;
    uint32_t seed = 1;
    TextureWrap wrap = TextureWrap::Repeat;
    TextureFilter filter = TextureFilter::Linear;
    std::string image; // pattern image: the PNG's resource path

    static void reflect(Reflect<TextureDesc>& r);
};

class Texture {
public:
    Texture() = default;
    Texture(std::string name, TextureDesc desc) : name(std::move(name)), desc_(std::move(desc)) {}
    // An image's texture: desc's size is the image's, pixels are RGBA8, top row first.
    Texture(std::string name, TextureDesc desc, std::vector<uint8_t> pixels)
        : name(std::move(name)), desc_(std::move(desc)), pixels_(std::move(pixels)) {}

    std::string name; // the file's name for assets

    const TextureDesc& desc() const { return desc_; }
    int width() const { return desc_.width; }
    int height() const { return desc_.height; }
    // Row-major RGBA8, top row first; generated once.
    const std::vector<uint8_t>& pixels() const;
    // One pixel's colour, for tests and tools.
    Color pixel(int x, int y) const;

    // Checks a description: sizes from 1 to kMaxSize, enough colours, positive cells/count/scale.
    static bool validate(const TextureDesc& d, LoadContext& c);
    static std::vector<uint8_t> generate(const TextureDesc& d);

private:
    TextureDesc desc_;
    mutable std::vector<uint8_t> pixels_;
};

// The mip level below RGBA8 pixels of w x h: each texel the rounded average of 2x2 above it (an odd
// last row or column repeats itself). The level is max(1, w / 2) x max(1, h / 2).
std::vector<uint8_t> halfSizeTexels(const std::vector<uint8_t>& rgba, int w, int h);

} // namespace eng
