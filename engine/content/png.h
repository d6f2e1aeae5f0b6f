#pragma once
// PNG files through libpng. Screenshots are written as compressed 8-bit RGB and any PNG reads
// back as 8-bit RGB (the screenshot checks read what the writer wrote); content images read as RGBA.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace eng {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // RGB, top row first
    const uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Nothing for an empty or inconsistent image.
std::vector<uint8_t> encodePng(const RgbImage& image);
// Error text, empty on success.
std::string writePng(const std::filesystem::path& file, const RgbImage& image);
// False (with the reason in *error) for anything that is not a readable PNG.
bool decodePng(const std::vector<uint8_t>& bytes, RgbImage& out, std::string* error = nullptr);
bool readPng(const std::filesystem::path& file, RgbImage& out, std::string* error = nullptr);
// Any PNG as 8-bit RGBA, top row first (content images: icons, panels).
bool decodePngRgba(const std::vector<uint8_t>& bytes, int& width, int& height, std::vector<uint8_t>& rgba,
                   std::string* error = nullptr);

} // namespace eng
