// glTF models: what a file holds is read, what it names outside itself is not, and a broken file
// is an error with its reason. The look of a blow stays out of the draw list the game can see.
#include "support/world_fixture.h"

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model.h"
#include "engine/render/render_system.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace eng;

namespace {

// A one-triangle .glb: its JSON (with the buffer's length filled in) and binary chunk.
std::vector<uint8_t> glb(nlohmann::json doc, const std::vector<uint8_t>& bin) {
    std::string text = doc.dump();
    while (text.size() % 4)
        text += ' ';
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    size_t binLen = (bin.size() + 3) / 4 * 4;
    out.insert(out.end(), {'g', 'l', 'T', 'F'});
    u32(2);
    u32(static_cast<uint32_t>(12 + 8 + text.size() + (bin.empty() ? 0 : 8 + binLen)));
    u32(static_cast<uint32_t>(text.size()));
    out.insert(out.end(), {'J', 'S', 'O', 'N'});
    out.insert(out.end(), text.begin(), text.end());
    if (!bin.empty()) {
        u32(static_cast<uint32_t>(binLen));
        out.insert(out.end(), {'B', 'I', 'N', 0});
        out.insert(out.end(), bin.begin(), bin.end());
        out.resize(out.size() + binLen - bin.size(), 0);
    }
    return out;
}

std::vector<uint8_t> triangleBin() {
    const float pos[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint16_t idx[3] = {0, 1, 2};
    std::vector<uint8_t> b(sizeof pos + sizeof idx + 2);
    std::memcpy(b.data(), pos, sizeof pos);
    std::memcpy(b.data() + sizeof pos, idx, sizeof idx);
    return b;
}

nlohmann::json triangleDoc(nlohmann::json buffer) {
    return {{"asset", {{"version", "2.0"}}},
            {"meshes",
             {{{"primitives", {{{"attributes", {{"POSITION", 0}}}, {"indices", 1}, {"material", 0}}}}}}},
            {"materials", {{{"name", "Red"}, {"pbrMetallicRoughness", {{"baseColorFactor", {1, 0, 0, 1}}}}}}},
            {"accessors",
             {{{"bufferView", 0},
               {"componentType", 5126},
               {"count", 3},
               {"type", "VEC3"},
               {"min", {0, 0, 0}},
               {"max", {1, 1, 0}}},
              {{"bufferView", 1}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}}},
            {"bufferViews",
             {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
              {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 6}}}},
            {"buffers", {buffer}}};
}

TEST(ModelFile, ATriangleWithItsMaterialIsRead) {
    LoadContext c("tri.glb");
    auto m = Model::fromGlb(glb(triangleDoc({{"byteLength", 44}}), triangleBin()), "Tri", c);
    ASSERT_TRUE(m) << (c.errors().empty() ? "" : c.errors()[0].reason);
    EXPECT_EQ(m->vertices.size(), 3u);
    EXPECT_EQ(m->indices, (std::vector<uint32_t>{0, 1, 2}));
    ASSERT_EQ(m->materials.size(), 1u);
    EXPECT_EQ(m->materials[0]->name, "Red");
    EXPECT_NEAR(m->materials[0]->color.r, 1, 1e-4);
    EXPECT_FALSE(m->skinned());
    EXPECT_NEAR(m->bounds.max().y, 1, 1e-5);
}

// Primitives that index the same vertex accessors share one copy of the vertices; one that reads
// its own accessor (even over the same bytes) gets its own.
TEST(ModelFile, PrimitivesSharingVerticesKeepOneCopy) {
    auto doc = triangleDoc({{"byteLength", 44}});
    doc["accessors"].push_back(doc["accessors"][0]); // accessor 2: the same positions again
    nlohmann::json prim = doc["meshes"][0]["primitives"][0];
    auto& prims = doc["meshes"][0]["primitives"];
    prims.push_back(prim);
    prim["attributes"]["POSITION"] = 2;
    prims.push_back(prim);
    LoadContext c("shared.glb");
    auto m = Model::fromGlb(glb(doc, triangleBin()), "Shared", c);
    ASSERT_TRUE(m) << (c.errors().empty() ? "" : c.errors()[0].reason);
    EXPECT_EQ(m->vertices.size(), 6u);
    EXPECT_EQ(m->indices, (std::vector<uint32_t>{0, 1, 2, 0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(m->primitives.size(), 3u);
    EXPECT_EQ(m->primitives[1].firstIndex, 3u);
    EXPECT_EQ(m->primitives[2].indexCount, 3u);
}

TEST(ModelFile, BrokenFilesAreErrorsWithTheirReason) {
    auto good = glb(triangleDoc({{"byteLength", 44}}), triangleBin());
    auto outOfRange = triangleDoc({{"byteLength", 44}});
    outOfRange["accessors"][1]["count"] = 30; // indices past the buffer
    auto badIndex = triangleBin();
    badIndex[36] = 7; // a vertex the primitive lacks
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
        {"accessor past its buffer", glb(outOfRange, triangleBin())},
        {"index past the vertices", glb(triangleDoc({{"byteLength", 44}}), badIndex)},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        LoadContext c("broken.glb");
        EXPECT_FALSE(Model::fromGlb(k.bytes, "Broken", c));
        EXPECT_FALSE(c.ok());
    }
}

TEST(ModelFile, AFileIsNeverLetReadAnotherFile) {
    // A buffer that names a file on disk instead of carrying its bytes: a file that would do.
    auto file =
        std::filesystem::temp_directory_path() / ("fistline-model-" + std::to_string(::getpid()) + ".bin");
    {
        auto bin = triangleBin();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bin.data()), static_cast<std::streamsize>(bin.size()));
    }
    LoadContext c("outside.glb");
    auto doc = triangleDoc({{"byteLength", 44}, {"uri", file.string()}});
    EXPECT_FALSE(Model::fromGlb(glb(doc, {}), "Outside", c));
    EXPECT_FALSE(c.ok());
    std::filesystem::remove(file);
}

class RenderEffectsTest : public fltest::WorldTest {};

TEST_F(RenderEffectsTest, HeavierBlowsThrowMoreAndBiggerSparks) {
    RenderEffects fx;
    std::vector<EffectSprite> light, heavy;
    fx.impact({0, 1, 0}, 0.f, 0);
    fx.build(0.05, light);
    RenderEffects fx2;
    fx2.impact({0, 1, 0}, 1.f, 0);
    fx2.build(0.05, heavy);
    EXPECT_GT(heavy.size(), light.size());
    auto biggest = [](const std::vector<EffectSprite>& v) {
        float s = 0;
        for (auto& e : v)
            s = std::max(s, e.size);
        return s;
    };
    EXPECT_GT(biggest(heavy), biggest(light) * 1.5f);
    // And all of it is gone a moment later.
    fx2.build(1.0, heavy);
    EXPECT_TRUE(heavy.empty());
    EXPECT_TRUE(fx2.idle());
}

TEST_F(RenderEffectsTest, TheStruckUnitFlashesAndNothingElse) {
    SceneObject* unit = w().createObject("Unit");
    SceneObject* arm = w().createObject("Arm", unit);
    SceneObject* other = w().createObject("Other");
    RenderEffects fx;
    fx.flash(*unit, 1.f, 10);
    EXPECT_GT(fx.flashOf(*arm, 10.01), 0.5f);
    EXPECT_EQ(fx.flashOf(*other, 10.01), 0.f);
    EXPECT_EQ(fx.flashOf(*arm, 11), 0.f); // over
    // A unit destroyed meanwhile is simply forgotten.
    fx.flash(*unit, 1.f, 20);
    w().destroy(unit);
    w().step();
    std::vector<EffectSprite> out;
    fx.build(20.01, out);
    EXPECT_EQ(fx.flashOf(*other, 20.01), 0.f);
}

TEST_F(RenderEffectsTest, TheShakeScalesWithTheBlowAndDiesAway) {
    auto peak = [](float strength) {
        RenderEffects fx;
        fx.shake(strength, 0);
        float m = 0;
        for (double t = 0; t < 0.1; t += 0.003)
            m = std::max(m, glm::length(fx.shakeOffset(t)));
        return m;
    };
    EXPECT_GT(peak(1.f), peak(0.2f) * 3);
    EXPECT_GT(peak(1.f), 0.05f); // several pixels at the fight's distance
    RenderEffects fx;
    fx.shake(1.f, 0);
    EXPECT_EQ(fx.shakeOffset(5), Vec3(0));
}

TEST_F(RenderEffectsTest, EffectsNeverReachTheGamesDrawList) {
    // Drawn over the scene by the backend only: the items and particles the game's notes and
    // tests count stay what the scene holds.
    auto* cam = w().createObject("Camera");
    cam->tag = Camera::kMainTag;
    cam->transform().setPosition({0, 1, -5});
    cam->addComponent<Camera>();
    SceneObject* box = w().createObject("Box");
    box->addComponent<MeshRenderer>();
    w().step();
    auto& rs = RenderSystem::of(w());
    size_t items = rs.lastDrawList().items.size(), particles = rs.lastDrawList().particles.size();
    rs.effects().impact({0, 0, 0}, 1, w().time().realtimeSinceStartup);
    rs.effects().shake(1, w().time().realtimeSinceStartup);
    w().step();
    EXPECT_EQ(rs.lastDrawList().items.size(), items);
    EXPECT_EQ(rs.lastDrawList().particles.size(), particles);
    EXPECT_FALSE(rs.lastDrawList().effects.empty());
    // The camera object the game reads is not moved by the shake.
    EXPECT_EQ(cam->transform().position(), Vec3(0, 1, -5));
}

} // namespace
