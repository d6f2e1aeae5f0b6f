#pragma once
// A small PNG writer and reader for screenshots: 8-bit RGB, deflate in stored (uncompressed)
// blocks, so no compression library is needed. The reader takes back what the writer writes
// (stored blocks only), which is all the screenshot checks need.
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

std::vector<uint8_t> encodePng(const RgbImage& image);
// Error text, empty on success.
std::string writePng(const std::filesystem::path& file, const RgbImage& image);
// Nothing (with the reason in *error) for anything but an 8-bit RGB PNG with stored blocks.
bool decodePng(const std::vector<uint8_t>& bytes, RgbImage& out, std::string* error = nullptr);
bool readPng(const std::filesystem::path& file, RgbImage& out, std::string* error = nullptr);

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t adler32(const uint8_t* data, size_t size, uint32_t adler = 1);

} // namespace eng
