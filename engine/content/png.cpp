/*
 * Converts between pixel buffers and PNG data with libpng's simplified API. Writing encodes in
 * memory before touching the file; reading checks signature and size, then decodes to the
 * requested 8-bit format.
 */
#include "engine/content/png.h"

#include <png.h>

#include <fstream>
#include <iterator>

namespace eng {
namespace {

bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// libpng gets a bare pointer, so a short buffer would be read past its end. A 4 by 2 image needs
// exactly 24 bytes; the cast makes the product size_t, not int.
bool consistent(const RgbImage& img) {
    return img.width > 0 && img.height > 0 &&
           img.pixels.size() == static_cast<size_t>(img.width) * img.height * 3;
}

} // namespace

std::vector<uint8_t> encodePng(const RgbImage& img) {
    if (!consistent(img)) return {};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(img.width);
    image.height = static_cast<png_uint_32>(img.height);
    image.format = PNG_FORMAT_RGB;
    // First call sizes the buffer, second writes into it.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, img.pixels.data(), 0, nullptr)) return {};
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, img.pixels.data(), 0, nullptr)) return {};
    // The second call set size to the bytes really written.
    out.resize(size);
    return out;
}

std::string writePng(const std::filesystem::path& file, const RgbImage& image) {
    if (!consistent(image)) return "no image to write";
    auto bytes = encodePng(image);
    if (bytes.empty()) return "cannot encode the image";
    // Opening truncates, so the image is encoded first and a failed encode leaves an existing file
    // alone.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot open \"" + file.string() + "\" for writing";
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes, so a late write failure shows in the stream test that follows.
    out.close();
    if (!out) return "cannot write \"" + file.string() + "\"";
    return {};
}

namespace {

// Any PNG as 8-bit pixels in the given libpng format.
bool decodeAs(const std::vector<uint8_t>& bytes, png_uint_32 format, int& width, int& height,
              std::vector<uint8_t>& pixels, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // The length is tested first because png_sig_cmp reads 8 bytes.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return fail(error, "not a PNG file");
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return fail(error, image.message);
    // Only the header is read so far. The limit caps the allocation below: 16384 by 16384 in RGBA
    // is 1 GiB.
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        png_image_free(&image);
        return fail(error, "bad size");
    }
    // Set before PNG_IMAGE_SIZE, which depends on it: 100 by 50 takes 15000 bytes in RGB, 20000 in
    // RGBA.
    image.format = format;
    std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
        std::string why = image.message;
        png_image_free(&image);
        return fail(error, why);
    }
    // The outputs change only on success; a failed decode leaves the caller's image as it was.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels = std::move(out);
    return true;
}

} // namespace

bool decodePng(const std::vector<uint8_t>& bytes, RgbImage& out, std::string* error) {
    return decodeAs(bytes, PNG_FORMAT_RGB, out.width, out.height, out.pixels, error);
}

bool decodePngRgba(const std::vector<uint8_t>& bytes, int& width, int& height, std::vector<uint8_t>& rgba,
                   std::string* error) {
    return decodeAs(bytes, PNG_FORMAT_RGBA, width, height, rgba, error);
}

bool readPng(const std::filesystem::path& file, RgbImage& out, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(error, "cannot open the file");
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodePng(bytes, out, error);
}

} // namespace eng
