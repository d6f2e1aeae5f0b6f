// The shipped content has every template and sky that the level tables name for levels 1 to 28
// and tournament stages 1 to 10, and each of them loads.
#include "engine/content/resources.h"
#include "engine/render/material.h"
#include "engine/scene/template.h"
#include "game/level/level_content.h"
#include "support/world_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace contenttest {
namespace {

using Fistline::LevelContent;

class LevelPaths : public fltest::WorldTest {
protected:
    std::string contentRoot() const override { return FISTLINE_CONTENT_DIR; }

    // An EXPECT rather than an ASSERT, so one path that fails is reported and the remaining ones
    // are still tried.
    void expectTemplate(const std::string& path) {
        EXPECT_TRUE(resources().load<eng::Template>(path)) << "template \"" << path << "\" does not load";
    }
};

TEST_F(LevelPaths, EveryLevelAndStageHasItsTemplatesAndSky) {
    std::set<std::string> environments;
    // Two runs, 38 lookups in all: "1" to "28" with the tournament flag off, then "1" to "10" with
    // it on.
    for (auto [last, tournament] : {std::pair{28, false}, std::pair{10, true}})
        for (int n = 1; n <= last; ++n) {
            SCOPED_TRACE((tournament ? "stage " : "level ") + std::to_string(n));
            LevelContent c = LevelContent::forLevel(std::to_string(n), tournament);
            expectTemplate(c.waves);
            expectTemplate(c.items);
            // The next line dereferences the environment, so a level without one ends the test
            // here.
            ASSERT_TRUE(c.environment);
            expectTemplate(c.environment->path);
            environments.insert(c.environment->path);
            expectTemplate(c.colliders);
            // A sky is optional: a level that names none passes, one that names it must load as a
            // material.
            if (c.sky) {
                EXPECT_TRUE(resources().load<eng::Material>(*c.sky)) << "sky \"" << *c.sky << "\"";
            }
        }
    // Levels that share an environment count once in the set, so a table that gave every number
    // the same scenery would fail here.
    EXPECT_GE(environments.size(), 13u);
}

} // namespace
} // namespace contenttest
