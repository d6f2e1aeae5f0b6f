// The scenery of every level stands on something: a building, crate or boat whose foot is at
// ground level has ground, a quay or water under it, so no sky shows beneath it.
#include "engine/content/resources.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/template.h"
#include "game/level/level_content.h"
#include "support/world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace contenttest {
namespace {

using namespace Fistline;

// The environment templates the levels and stages name, each once.
std::set<std::string> shippedEnvironments() {
    std::set<std::string> environments;
    for (auto [last, tournament] : {std::pair{28, false}, std::pair{10, true}})
        for (int n = 1; n <= last; ++n)
            if (auto e = LevelContent::forLevel(std::to_string(n), tournament).environment)
                environments.insert(e->path);
    return environments;
}

class SceneryFooting : public fltest::WorldTest {
protected:
    std::string contentRoot() const override { return FISTLINE_CONTENT_DIR; }
};

TEST_F(SceneryFooting, WhatStandsAtGroundLevelHasSomethingUnderIt) {
    const std::set<std::string> environments = shippedEnvironments();
    EXPECT_GE(environments.size(), 13u);
    for (const std::string& path : environments) {
        SCOPED_TRACE(path);
        newSession();
        auto tmpl = resources().load<eng::Template>(path);
        ASSERT_TRUE(tmpl && tmpl->root);
        eng::SceneObject* env = w().instantiate(*tmpl);
        // Each piece of scenery by itself: its own mesh and the ones of its parts.
        struct Piece {
            std::string name;
            eng::Bounds box;
        };
        std::vector<Piece> pieces;
        for (size_t i = 0; i < env->childCount(); ++i) {
            eng::SceneObject* top = env->child(i);
            bool any = false;
            eng::Vec3 lo(1e9f), hi(-1e9f);
            top->visit([&](eng::SceneObject& o) {
                if (auto* r = o.getComponent<eng::MeshRenderer>()) {
                    lo = glm::min(lo, r->worldBounds().min());
                    hi = glm::max(hi, r->worldBounds().max());
                    any = true;
                }
            });
            if (any) pieces.push_back({top->name, eng::Bounds::fromMinMax(lo, hi)});
        }
        for (const Piece& p : pieces) {
            const eng::Vec3 lo = p.box.min(), hi = p.box.max(), size = p.box.size();
            // Flat pieces are ground themselves; only what stands up from ground level needs a footing.
            if (size.y < 0.3f || std::abs(lo.y) > 0.3f) continue;
            // Seen from the front: the foot of its front face, at its middle.
            const float x = p.box.center.x, z = hi.z - 0.05f;
            bool under = false;
            for (const Piece& q : pieces) {
                if (&q == &p) continue;
                const eng::Vec3 qlo = q.box.min(), qhi = q.box.max();
                bool across = qlo.x <= x && x <= qhi.x;
                // A surface there, at its foot or a little below it (a tilted ruin sinks a bit).
                if (across && qlo.z <= z && z <= qhi.z && qhi.y <= lo.y + 0.3f && qhi.y >= lo.y - 0.6f)
                    under = true;
                // Or something in front hides the foot.
                if (across && qlo.z > z && qlo.y <= lo.y + 0.05f && qhi.y >= lo.y + 0.5f) under = true;
            }
            EXPECT_TRUE(under) << p.name << " stands on nothing: from " << lo.x << "," << lo.y << "," << lo.z
                               << " to " << hi.x << "," << hi.y << "," << hi.z;
        }
    }
}

// A part of a piece of scenery (the boxes on a shelf, a building's windows) shows: it is not
// wholly inside the piece it belongs to.
TEST_F(SceneryFooting, PartsStickOutOfWhatTheyBelongTo) {
    const std::set<std::string> environments = shippedEnvironments();
    for (const std::string& path : environments) {
        SCOPED_TRACE(path);
        newSession();
        auto tmpl = resources().load<eng::Template>(path);
        ASSERT_TRUE(tmpl && tmpl->root);
        eng::SceneObject* env = w().instantiate(*tmpl);
        env->visit([&](eng::SceneObject& o) {
            auto* outer = o.getComponent<eng::MeshRenderer>();
            if (!outer || &o == env) return;
            const eng::Bounds b = outer->worldBounds();
            for (size_t i = 0; i < o.childCount(); ++i) {
                auto* inner = o.child(i)->getComponent<eng::MeshRenderer>();
                if (!inner) continue;
                const eng::Bounds c = inner->worldBounds();
                const float e = 1e-3f;
                bool hidden = glm::all(glm::greaterThanEqual(c.min(), b.min() - e)) &&
                              glm::all(glm::lessThanEqual(c.max(), b.max() + e));
                EXPECT_FALSE(hidden) << o.name << "/" << o.child(i)->name << " is hidden inside " << o.name;
            }
        });
    }
}

} // namespace
} // namespace contenttest
