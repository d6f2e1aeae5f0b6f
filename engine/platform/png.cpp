/*
 * Turns RGB images into PNG bytes and back, storing the pixel data uncompressed inside a valid
 * zlib stream. Writing goes from writePng() through encodePng(), which wraps each part with
 * chunk(); reading goes from readPng() to decodePng(), which first joins the data chunks, then
 * unpacks the stored blocks, then undoes the row filters. Both directions share the two checksums,
 * so a change to either one shows up as a mismatch when reading. Failures come back as text or
 * through fail(), not as exceptions of this code's own.
 */
#include "engine/platform/png.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace eng {
namespace {

// Built once, on the first call. Entry n is what eight shift steps make of the byte n: 128 shifts
// down to 1 in seven steps, and the eighth turns it into 0xedb88320.
const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Most significant byte first, as PNG and the zlib trailer need: 13 is written as 00 00 00 0d.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<uint8_t>(v >> s));
}

uint32_t get32(const uint8_t* p) {
    // Each byte is widened before the shift; as a plain int, a first byte of 0x80 or more would
    // run into the sign bit.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The length counts the data alone, while the checksum covers type and data but not the length. An
// empty chunk such as IEND is therefore 12 bytes long. The type must have at least four
// characters.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

// Picks the neighbour closest to a + b - c, ties going to a, then b; decoding depends on that
// order. With a = 10, b = 20, c = 15 the estimate is 15, the distances are 5, 5 and 0, and c is
// returned.
uint8_t paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

} // namespace

// The inversion on entry undoes the one on exit, so a previous result can be passed as crc to
// continue over the next piece of data.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc) {
    const auto& t = crcTable();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = t[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

// Reducing at every byte keeps both sums far from overflow. From the default start of 1, the
// single byte 97 makes a = 98 and b = 98, giving 0x00620062.
uint32_t adler32(const uint8_t* data, size_t size, uint32_t adler) {
    uint32_t a = adler & 0xffff, b = adler >> 16;
    for (size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// Reads width * height * 3 bytes from pixels without checking that they are there; writePng()
// checks before calling.
std::vector<uint8_t> encodePng(const RgbImage& img) {
    std::vector<uint8_t> out(std::begin(kSignature), std::end(kSignature));
    std::vector<uint8_t> ihdr;
    put32(ihdr, static_cast<uint32_t>(img.width));
    put32(ihdr, static_cast<uint32_t>(img.height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, adaptive filters, no interlace
    chunk(out, "IHDR", ihdr);

    // Every row with filter 0 (none), as one stream of stored blocks.
    const size_t rowBytes = static_cast<size_t>(img.width) * 3;
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * img.height);
    for (int y = 0; y < img.height; ++y) {
        raw.push_back(0);
        const uint8_t* row = img.pixels.data() + y * rowBytes;
        raw.insert(raw.end(), row, row + rowBytes);
    }
    // The zlib header: as one number, 0x7801 is 31 * 991, and decodePng() tests for that
    // divisibility.
    std::vector<uint8_t> z{0x78, 0x01};
    size_t pos = 0;
    // A stored block's length has 16 bits, so the data is cut at 65535 bytes. A 1280x720 image has
    // 720 rows of 3841 bytes, 2765520 in all, which makes 42 full blocks and one of 13050. The
    // loop body runs before the test so that even empty data gets its final block.
    do {
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        // The length is repeated with its bits inverted, low byte first like the length itself.
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
    } while (pos < raw.size());
    put32(z, adler32(raw.data(), raw.size()));
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

std::string writePng(const std::filesystem::path& file, const RgbImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 3)
        return "no image to write";
    auto bytes = encodePng(image);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot open \"" + file.string() + "\" for writing";
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a disk that fills up only now is still caught by the test
    // below.
    out.close();
    if (!out) return "cannot write \"" + file.string() + "\"";
    return {};
}

// Leaves out untouched until the checksums and the data size agree; a bad row filter is found
// after that, when out has already been resized.
bool decodePng(const std::vector<uint8_t>& b, RgbImage& out, std::string* error) {
    if (b.size() < 8 || !std::equal(std::begin(kSignature), std::end(kSignature), b.begin()))
        return fail(error, "not a PNG file");
    size_t pos = 8;
    bool header = false;
    std::vector<uint8_t> z;
    int w = 0, h = 0;
    for (;;) {
        if (pos + 12 > b.size()) return fail(error, "truncated chunk");
        uint32_t len = get32(&b[pos]);
        // Subtracting cannot go below zero after the test above, and unlike adding len to pos it
        // cannot wrap for a huge length.
        if (len > b.size() - pos - 12) return fail(error, "truncated chunk");
        const uint8_t* type = &b[pos + 4];
        const uint8_t* data = type + 4;
        if (crc32(type, len + 4) != get32(data + len)) return fail(error, "chunk checksum mismatch");
        std::string t(reinterpret_cast<const char*>(type), 4);
        pos += 12 + len;
        if (t == "IHDR") {
            if (len != 13) return fail(error, "bad header");
            w = static_cast<int>(get32(data));
            h = static_cast<int>(get32(data + 4));
            if (data[8] != 8 || data[9] != 2 || data[12] != 0)
                return fail(error, "only 8-bit RGB, not interlaced");
            // A size of 2^31 or more turns negative in the conversion to int and is refused here
            // too.
            if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return fail(error, "bad size");
            header = true;
        } else if (t == "IDAT") {
            // The zlib stream may be split across chunks at any byte, so the pieces are joined
            // before any of it is read. Chunks of other types are skipped once their checksum has
            // matched.
            z.insert(z.end(), data, data + len);
        } else if (t == "IEND") {
            break;
        }
    }
    if (!header) return fail(error, "no header");

    // zlib stream of stored blocks.
    if (z.size() < 6 || (z[0] & 0x0f) != 8 || ((z[0] << 8) | z[1]) % 31 != 0 || (z[1] & 0x20))
        return fail(error, "bad zlib header");
    std::vector<uint8_t> raw;
    size_t p = 2;
    for (bool last = false; !last;) {
        if (p + 5 > z.size()) return fail(error, "truncated data");
        uint8_t hdr = z[p];
        // Bit 0 marks the last block and the next two bits give its kind, 0 being stored.
        last = hdr & 1;
        if ((hdr >> 1) & 3) return fail(error, "compressed blocks are not supported");
        size_t n = z[p + 1] | (z[p + 2] << 8);
        size_t nn = z[p + 3] | (z[p + 4] << 8);
        if ((n ^ 0xffff) != nn) return fail(error, "bad block length");
        p += 5;
        if (p + n > z.size()) return fail(error, "truncated data");
        raw.insert(raw.end(), z.begin() + p, z.begin() + p + n);
        p += n;
    }
    if (p + 4 > z.size() || get32(&z[p]) != adler32(raw.data(), raw.size()))
        return fail(error, "data checksum mismatch");

    const size_t rowBytes = static_cast<size_t>(w) * 3;
    // One filter byte plus the pixels for each row, so a 2x2 image needs 14 bytes. The indexing
    // below relies on this match.
    if (raw.size() != (rowBytes + 1) * h) return fail(error, "wrong amount of image data");
    out.width = w;
    out.height = h;
    out.pixels.assign(rowBytes * h, 0);
    for (int y = 0; y < h; ++y) {
        uint8_t filter = raw[y * (rowBytes + 1)];
        const uint8_t* src = &raw[y * (rowBytes + 1) + 1];
        uint8_t* row = &out.pixels[y * rowBytes];
        // Filters refer to pixels already restored, so the row above is taken from the output, not
        // from raw.
        const uint8_t* prev = y > 0 ? row - rowBytes : nullptr;
        for (size_t i = 0; i < rowBytes; ++i) {
            // Three bytes back is the same colour channel of the pixel to the left; neighbours
            // outside the image count as 0.
            int a = i >= 3 ? row[i - 3] : 0, up = prev ? prev[i] : 0, c = (prev && i >= 3) ? prev[i - 3] : 0;
            int pred = 0;
            switch (filter) {
            case 0:
                pred = 0;
                break;
            case 1:
                pred = a;
                break;
            case 2:
                pred = up;
                break;
            case 3:
                pred = (a + up) / 2;
                break;
            case 4:
                pred = paeth(a, up, c);
                break;
            default:
                return fail(error, "bad row filter");
            }
            // The sum wraps at 256 by design of the filters: 250 + 10 gives 4.
            row[i] = static_cast<uint8_t>(src[i] + pred);
        }
    }
    return true;
}

bool readPng(const std::filesystem::path& file, RgbImage& out, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(error, "cannot open the file");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodePng(bytes, out, error);
}

} // namespace eng
