// Every unit is drawn by its own skinned model over the rig's bones, and the scenery's textures are
// pictures, not checkerboards.
#include "engine/content/resources.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model.h"
#include "engine/render/texture.h"
#include "engine/scene/template.h"
#include "support/world_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

namespace contenttest {
namespace {

namespace fs = std::filesystem;

class UnitModels : public fltest::WorldTest {
protected:
    std::string contentRoot() const override { return FISTLINE_CONTENT_DIR; }
};

// Resource paths of the JSON files in a folder of the content, without their extension.
std::vector<std::string> resourcesIn(const std::string& folder) {
    std::vector<std::string> out;
    fs::path root = fs::path(FISTLINE_CONTENT_DIR) / "Resources";
    for (auto& e : fs::recursive_directory_iterator(root / folder))
        if (e.path().extension() == ".json") {
            // The path is made relative to Resources with forward slashes, as the loader takes it:
            // Resources/Rigs/Fighters/Fighter1.json becomes "Rigs/Fighters/Fighter1".
            auto rel = fs::relative(e.path(), root).replace_extension();
            out.push_back(rel.generic_string());
        }
    // A directory is walked in no fixed order; sorting makes each run go through the files alike.
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(UnitModels, EveryRigIsDrawnByASkinnedModelWhoseJointsAreItsBones) {
    auto rigs = resourcesIn("Rigs");
    ASSERT_EQ(rigs.size(), 1u + 15u + 20u); // the base rig, the fighters, the enemies and bosses
    for (const std::string& path : rigs) {
        SCOPED_TRACE(path);
        auto rig = resources().load<eng::Template>(path);
        ASSERT_TRUE(rig && rig->root);
        eng::SceneObject* model = w().instantiate(*rig);
        auto* body = model->getComponent<eng::MeshRenderer>();
        ASSERT_TRUE(body && body->model) << "no model on the rig's root";
        const eng::Model& m = *body->model;
        ASSERT_TRUE(m.skinned());
        EXPECT_GT(m.vertices.size(), 500u);
        EXPECT_GE(m.primitives.size(), 6u) << "skin, clothes, shoes, eyes and more each their own";
        // Every joint is a bone of the rig, and at rest every bone sits where the skin was bound.
        std::vector<eng::Mat4> joints;
        // A joint's matrix takes a bound vertex to where its bone now carries it, so at rest it
        // has to be the identity. A bone set 0.1 too high would show as 0.1 in column 3, row 1,
        // and fail below.
        ASSERT_TRUE(body->jointMatrices(joints));
        for (size_t j = 0; j < m.jointNames.size(); ++j) {
            SCOPED_TRACE(m.jointNames[j]);
            eng::SceneObject* bone = nullptr;
            // The search stays inside this rig's own instance, because the rigs of earlier passes
            // may share the same bone names.
            model->visit([&](eng::SceneObject& o) {
                if (o.name == m.jointNames[j]) bone = &o;
            });
            ASSERT_TRUE(bone) << "the rig has no such bone";
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                    EXPECT_NEAR(joints[j][c][r], c == r ? 1.f : 0.f, 1e-4f);
        }
        // Weights hold the skin together: each vertex's add up to one.
        for (const auto& v : m.vertices)
            ASSERT_NEAR(v.weights.x + v.weights.y + v.weights.z + v.weights.w, 1.f, 1e-3f);
    }
}

TEST_F(UnitModels, ABoneThatMovesCarriesTheSkinItHolds) {
    auto rig = resources().load<eng::Template>("Rigs/Fighters/Fighter1");
    ASSERT_TRUE(rig && rig->root);
    eng::SceneObject* model = w().instantiate(*rig);
    auto* body = model->getComponent<eng::MeshRenderer>();
    ASSERT_TRUE(body && body->model);
    eng::SceneObject* arm = model->find("Hips/Spine/Chest/Shoulder_R/UpperArm_R");
    ASSERT_TRUE(arm);
    // Arm raised forward: the hand's skin goes up, the feet stay.
    arm->transform().setLocalRotation(glm::angleAxis(glm::radians(-90.f), eng::Vec3(1, 0, 0)));
    std::vector<eng::Mat4> joints;
    // The matrices are taken after the arm is turned and so hold the new pose. They are the
    // identity at rest, so the difference between p and the vertex's own position is the movement
    // caused by the turn.
    ASSERT_TRUE(body->jointMatrices(joints));
    const eng::Model& m = *body->model;
    // A name that is not there gives the number of joints, which the check on the hand below
    // catches.
    auto index = [&](const char* name) {
        return static_cast<size_t>(std::find(m.jointNames.begin(), m.jointNames.end(), name) -
                                   m.jointNames.begin());
    };
    size_t hand = index("Hand_R"), foot = index("Foot_R");
    ASSERT_LT(hand, m.jointNames.size());
    float handRise = 0, footMove = 0;
    for (const auto& v : m.vertices) {
        // Follows the first joint alone with full weight instead of blending all four, which is
        // enough to tell whether the skin goes with its bone.
        eng::Vec3 p = eng::Vec3(joints[v.joints[0]] * eng::Vec4(v.position, 1));
        // With the arm hanging down, a quarter turn about x takes a point 0.6 below the shoulder
        // up to shoulder height, a rise of 0.6, well over the 0.4 asked for.
        if (v.joints[0] == hand) handRise = std::max(handRise, p.y - v.position.y);
        if (v.joints[0] == foot) footMove = std::max(footMove, glm::length(p - v.position));
    }
    EXPECT_GT(handRise, 0.4f);
    EXPECT_LT(footMove, 1e-4f);
}

TEST_F(UnitModels, EachFighterAndEnemyKindHasABodyOfItsOwn) {
    // Same vertices and same materials would be the same silhouette in the same clothes.
    std::set<std::vector<uint8_t>> seen;
    // The set holds whole file contents and n counts the files, so two equal files leave the set
    // smaller than n. One differing byte is enough to count as a different body.
    size_t n = 0;
    for (const char* folder : {"Models/Fighters", "Models/Enemies"})
        for (auto& e : fs::directory_iterator(fs::path(FISTLINE_CONTENT_DIR) / "Resources" / folder)) {
            std::ifstream in(e.path(), std::ios::binary);
            seen.insert(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
            ++n;
        }
    // 35 is the 15 fighters and 20 enemies and bosses, without the base rig.
    EXPECT_EQ(n, 35u);
    EXPECT_EQ(seen.size(), n);
}

// True when the picture is (close to) two colours alternating over a square grid of cells.
bool looksLikeCheckerboard(const eng::Texture& t) {
    const int w = t.width(), h = t.height();
    // The count is of cells across the whole picture, and each has to be tried. On a board of 4, a
    // grid of 2 averages both colours in every cell and a grid of 8 mixes them within each parity,
    // so neither sees any contrast.
    for (int cells : {2, 4, 8, 16}) {
        // A cell needs at least two pixels each way at this count.
        if (w < cells * 2 || h < cells * 2) continue;
        double mean[2][3] = {}, spread = 0;
        int count[2] = {};
        std::vector<std::array<double, 3>> cell(static_cast<size_t>(cells * cells));
        for (int cy = 0; cy < cells; ++cy)
            for (int cx = 0; cx < cells; ++cx) {
                std::array<double, 3> s{};
                int k = 0;
                // The outermost pixels of a cell are left out, so blended edges do not spoil its
                // mean. In a 64-pixel picture with 4 cells, cell 1 spans 16 to 31 and is read from
                // 17 to 30.
                for (int y = cy * h / cells + 1; y < (cy + 1) * h / cells - 1; ++y)
                    for (int x = cx * w / cells + 1; x < (cx + 1) * w / cells - 1; ++x, ++k) {
                        eng::Color c = t.pixel(x, y);
                        s[0] += c.r, s[1] += c.g, s[2] += c.b;
                    }
                // A cell two pixels wide has none left once its edges are dropped; dividing by at
                // least 1 then leaves its mean at 0.
                for (auto& v : s)
                    v /= std::max(k, 1);
                cell[static_cast<size_t>(cy * cells + cx)] = s;
                // Neighbours sideways and up and down get different parities, diagonal ones the
                // same. The cell counts are even, so each parity gets half the cells, 8 of 16 for
                // a grid of 4, and the division by count below is never by zero.
                int parity = (cx + cy) % 2;
                for (int q = 0; q < 3; ++q)
                    mean[parity][q] += s[q];
                ++count[parity];
            }
        // Contrast is the largest difference between the two parities' means in one colour
        // channel; spread is the farthest a single cell lies from the mean of its parity. Greys of
        // 0.5 and 0.55 give a contrast of about 0.05 and a spread near 0, under the limit of
        // 0.0175, so they count as a checkerboard.
        double contrast = 0;
        for (int q = 0; q < 3; ++q) {
            mean[0][q] /= count[0];
            mean[1][q] /= count[1];
            contrast = std::max(contrast, std::abs(mean[0][q] - mean[1][q]));
        }
        for (int cy = 0; cy < cells; ++cy)
            for (int cx = 0; cx < cells; ++cx)
                for (int q = 0; q < 3; ++q)
                    spread = std::max(spread, std::abs(cell[static_cast<size_t>(cy * cells + cx)][q] -
                                                       mean[(cx + cy) % 2][q]));
        // Cells of one parity all alike, and the two parities clearly apart.
        if (contrast > 0.02 && spread < contrast * 0.35) return true;
    }
    return false;
}

TEST_F(UnitModels, TheCheckerboardTestSeesACheckerboard) {
    eng::TextureDesc d;
    d.pattern = eng::TexturePattern::Checker;
    d.width = d.height = 64;
    // Two greys only 0.05 apart, to show that a faint board is seen too.
    d.colors = {eng::Color::rgba(0.5f, 0.5f, 0.5f), eng::Color::rgba(0.55f, 0.55f, 0.55f)};
    // The comma sets the cell count first and then passes the description, so each texture is made
    // with its own count.
    for (int cells : {2, 4, 8})
        EXPECT_TRUE(looksLikeCheckerboard(eng::Texture("checker", (d.cells = cells, d)))) << cells;
    // Size, colours and cell count stay as they were, so the pattern alone makes the answer
    // change.
    d.pattern = eng::TexturePattern::Noise;
    EXPECT_FALSE(looksLikeCheckerboard(eng::Texture("noise", d)));
}

TEST_F(UnitModels, NoContentTextureIsACheckerboard) {
    int checked = 0;
    fs::path root = fs::path(FISTLINE_CONTENT_DIR) / "Resources";
    for (auto& e : fs::recursive_directory_iterator(root)) {
        if (e.path().extension() != ".json") continue;
        std::ifstream in(e.path());
        auto doc = nlohmann::json::parse(in, nullptr, false);
        // The object check comes first because value() throws on anything else. Files of other
        // kinds, and ones that did not parse, are passed over.
        if (!doc.is_object() || doc.value("kind", "") != "texture") continue;
        std::string path = fs::relative(e.path(), root).replace_extension().generic_string();
        SCOPED_TRACE(path);
        auto t = resources().load<eng::Texture>(path);
        ASSERT_TRUE(t);
        // The description rules out the checker pattern whatever its cell count; the look at the
        // pixels also catches a board that came about another way.
        EXPECT_NE(t->desc().pattern, eng::TexturePattern::Checker);
        EXPECT_FALSE(looksLikeCheckerboard(*t));
        ++checked;
    }
    // A walk that found no textures would pass without checking a picture, so a minimum is asked
    // for.
    EXPECT_GT(checked, 20);
}

} // namespace
} // namespace contenttest
