/*
 * Checks how a texture description becomes pixels, and how textures load as assets. Descriptions
 * are built by hand or loaded through the world's resources, then probed at single pixels or read
 * from the flat byte buffer, which holds four channels per pixel, row by row from the top. Failed
 * loads are judged by the traces they leave. The mip tests need no world: they pass small grey
 * images to halfSizeTexels and compare whole buffers.
 */
#include "support/world_fixture.h"

#include "engine/render/texture.h"

using namespace eng;

namespace {

using TextureTest = fltest::WorldTest;

const Color kBlack = Color::rgba(0, 0, 0), kWhite = Color::rgba(1, 1, 1);

// The tolerance leaves room for 8-bit storage: one step is 1/255, about 0.004, so 0.5 stored as
// 127 or 128 still passes.
void expectColor(Color got, Color want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 0.01f) << what;
    EXPECT_NEAR(got.g, want.g, 0.01f) << what;
    EXPECT_NEAR(got.b, want.b, 0.01f) << what;
    EXPECT_NEAR(got.a, want.a, 0.01f) << what;
}

TEST_F(TextureTest, PatternsPaintTheirPixels) {
    auto make = [](TexturePattern p, int w, int h, std::vector<Color> colors) {
        TextureDesc d;
        d.pattern = p;
        d.width = w;
        d.height = h;
        d.colors = std::move(colors);
        return d;
    };
    struct Probe {
        int x, y;
        Color want;
    };
    struct Case {
        const char* what;
        TextureDesc desc;
        std::vector<Probe> probes;
    };
    TextureDesc checker = make(TexturePattern::Checker, 8, 8, {kBlack, kWhite});
    // With 8 / 4 = 2 pixels per square, (2, 0) lies in square (1, 0), an odd sum, so white; (7, 7)
    // lies in square (3, 3), an even sum, so black.
    checker.cells = 4; // 2-pixel squares
    TextureDesc stripes = make(TexturePattern::Stripes, 4, 6, {kBlack, kWhite, Color::rgba(1, 0, 0)});
    // Three stripes over 6 rows take 2 rows apiece: 0-1 black, 2-3 white, 4-5 red. The probe at
    // (3, 1) shows that a stripe spans the full width.
    stripes.count = 3;
    TextureDesc across = make(TexturePattern::Gradient, 5, 1, {kBlack, kWhite});
    // The other gradients leave the direction unset and run top to bottom. Across 5 pixels the
    // middle is x = 2, and 2 / 4 gives the half grey probed.
    across.direction = TextureDirection::Horizontal;
    std::vector<Case> cases = {
        {"solid",
         make(TexturePattern::Solid, 2, 2, {Color::rgba(0, 0.5f, 1, 0.5f)}),
         {{0, 0, Color::rgba(0, 0.5f, 1, 0.5f)}, {1, 1, Color::rgba(0, 0.5f, 1, 0.5f)}}},
        {"gradient top to bottom",
         make(TexturePattern::Gradient, 1, 3, {Color::rgba(0, 0, 1), kWhite}),
         {{0, 0, Color::rgba(0, 0, 1)}, {0, 1, Color::rgba(0.5f, 0.5f, 1)}, {0, 2, kWhite}}},
        {"gradient of three",
         make(TexturePattern::Gradient, 1, 5, {kBlack, kWhite, kBlack}),
         {{0, 0, kBlack}, {0, 2, kWhite}, {0, 4, kBlack}}},
        {"gradient left to right",
         across,
         {{0, 0, kBlack}, {4, 0, kWhite}, {2, 0, Color::rgba(0.5f, 0.5f, 0.5f)}}},
        {"checker",
         checker,
         {{0, 0, kBlack}, {1, 1, kBlack}, {2, 0, kWhite}, {0, 2, kWhite}, {2, 2, kBlack}, {7, 7, kBlack}}},
        {"stripes", stripes, {{0, 0, kBlack}, {3, 1, kBlack}, {0, 2, kWhite}, {0, 5, Color::rgba(1, 0, 0)}}},
    };
    for (auto& k : cases) {
        Texture t("t", k.desc);
        // Fatal, so that no probe reads from a buffer of the wrong size.
        ASSERT_EQ(t.pixels().size(), static_cast<size_t>(k.desc.width * k.desc.height * 4)) << k.what;
        for (auto& p : k.probes)
            expectColor(t.pixel(p.x, p.y), p.want, k.what);
    }
}

TEST_F(TextureTest, NoiseIsDeterministicSmoothAndSeeded) {
    TextureDesc d;
    d.pattern = TexturePattern::Noise;
    d.width = d.height = 32;
    d.colors = {kBlack, kWhite};
    d.scale = 8;
    d.seed = 7;
    auto a = Texture::generate(d);
    EXPECT_EQ(a, Texture::generate(d));
    auto other = d;
    other.seed = 8;
    EXPECT_NE(a, Texture::generate(other));
    // Neighbouring pixels differ by little; the whole spans a good part of the range.
    int lo = 255, hi = 0, jump = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The red byte of pixel (x, y): for x = 1, y = 2 the index is (64 + 1) * 4 = 260. Red
            // alone is enough because a black to white blend has equal colour channels.
            int v = a[(y * 32 + x) * 4];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            // The first column has no left neighbour; x - 1 there would reach into the row above,
            // or before the buffer at y = 0.
            if (x > 0) jump = std::max(jump, std::abs(v - a[(y * 32 + x - 1) * 4]));
        }
    EXPECT_GT(hi - lo, 100);
    EXPECT_LT(jump, 64);
    // The pattern wraps, so a repeated tile has no seam.
    for (int y = 0; y < 32; ++y)
        EXPECT_LT(std::abs(a[(y * 32 + 31) * 4] - a[(y * 32) * 4]), 64);
}

TEST_F(TextureTest, TextureAssetsLoadWithTheirSettings) {
    auto t = resources().load<Texture>("Render/Textures/Checker");
    ASSERT_TRUE(t) << traces.dump();
    EXPECT_EQ(t->name, "Checker");
    EXPECT_EQ(t->desc().filter, TextureFilter::Nearest);
    EXPECT_EQ(t->desc().wrap, TextureWrap::Repeat);
    expectColor(t->pixel(0, 0), kBlack, "first square");
    expectColor(t->pixel(2, 0), kWhite, "second square");
    // Comparing addresses shows that both calls hand out the same vector rather than a fresh one.
    EXPECT_EQ(&t->pixels(), &t->pixels()) << "generated once";
}

} // namespace

namespace {

TEST_F(TextureTest, AnImageTextureHasItsPicturesSizeAndPixels) {
    auto t = resources().load<Texture>("Render/Textures/Dots");
    ASSERT_TRUE(t) << traces.dump();
    EXPECT_EQ(t->width(), 3); // the picture's, not the default 64
    EXPECT_EQ(t->height(), 2);
    expectColor(t->pixel(0, 0), Color::rgba(1, 0, 0), "top left");
    expectColor(t->pixel(1, 0), Color::rgba(0, 1, 0), "top middle");
    // Only alpha is checked, which leaves the colour under a fully clear pixel open.
    EXPECT_NEAR(t->pixel(2, 0).a, 0, 0.01f) << "transparency is kept";
    expectColor(t->pixel(0, 1), Color::rgba(0, 0, 1), "bottom left: the top row comes first");
    // The first colour tints it.
    auto tinted = resources().load<Texture>("Render/Textures/DotsTinted");
    ASSERT_TRUE(tinted) << traces.dump();
    // The tint multiplies channel by channel: white keeps the red, while green (0, 1, 0) times red
    // (1, 0, 0) leaves black, with alpha 0.5 in both.
    expectColor(tinted->pixel(1, 1), Color::rgba(1, 0, 0, 0.5f), "white under a half-clear red");
    expectColor(tinted->pixel(1, 0), Color::rgba(0, 0, 0, 0.5f), "green under red");
}

TEST_F(TextureTest, AnImageThatCannotBeReadLoadsNothingAndSaysWhy) {
    struct Case {
        const char* path;
        const char* why;
    };
    for (const Case& c : {Case{"Render/Textures/ImageMissing", "no image \"Render/Textures/NoSuchPicture\""},
                          Case{"Render/Textures/ImageOutside", "no image"},
                          Case{"Render/Textures/ImageBroken", "not a PNG file"}}) {
        // Without this, the first case's "no image" trace would also satisfy the second.
        traces.clear();
        EXPECT_FALSE(resources().load<Texture>(c.path)) << c.path;
        EXPECT_GE(traces.count(c.why), 1) << c.path << "\n" << traces.dump();
        EXPECT_GE(traces.count("/image"), 1) << "the pointer: " << traces.dump();
    }
}

} // namespace

namespace {

// One channel per texel is enough to see the averaging; the others carry the same value.
std::vector<uint8_t> grey(const std::vector<int>& v) {
    std::vector<uint8_t> out;
    for (int g : v)
        out.insert(out.end(), 4, static_cast<uint8_t>(g));
    return out;
}

// Worked through: (0 + 100 + 200 + 255) / 4 = 138.75 gives 139, and 1 / 4 gives 0. With a single
// row, pairs are averaged: (0 + 40) / 2 = 20. At width 3 the 250s are ignored, leaving (0 + 100 +
// 0 + 100) / 4 = 50.
TEST(MipLevels, EachTexelIsTheRoundedAverageOfTheFourAbove) {
    struct Case {
        const char* what;
        int w, h;
        std::vector<int> above, below;
    };
    const Case cases[] = {
        {"2x2 to one", 2, 2, {0, 100, 200, 255}, {139}},
        {"rounds to nearest", 2, 2, {0, 0, 0, 1}, {0}},
        {"4x2 keeps columns apart", 4, 2, {10, 10, 200, 200, 10, 10, 200, 200}, {10, 200}},
        {"a row halves its width only", 4, 1, {0, 40, 80, 120}, {20, 100}},
        {"an odd width drops its last column", 3, 2, {0, 100, 250, 0, 100, 250}, {50}},
        {"1x1 stays", 1, 1, {77}, {77}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing vectors checks the size of the result along with its values.
        EXPECT_EQ(halfSizeTexels(grey(c.above), c.w, c.h), grey(c.below));
    }
}

} // namespace
