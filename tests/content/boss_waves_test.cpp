// Each group of levels ends in a boss fight: the last wave of the boss levels is a boss wave whose
// boss-fight template has its arena, spawn points and minions, and whose first enemy becomes the
// boss when the wave before it falls.
#include "engine/content/resources.h"
#include "engine/scene/template.h"
#include "game/enemies/boss_wave_system.h"
#include "game/enemies/enemy_actions.h"
#include "game/enemies/enemy_ai.h"
#include "game/enemies/enemy_manager.h"
#include "game/enemies/enemy_wave_system.h"
#include "game/level/level_content.h"
#include "support/world_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace contenttest {
namespace {

using namespace Fistline;

class BossWaves : public fltest::WorldTest {
protected:
    std::string contentRoot() const override { return FISTLINE_CONTENT_DIR; }
    void SetUp() override { WorldTest::SetUp(); }
    void TearDown() override { WorldTest::TearDown(); }
};

TEST_F(BossWaves, EachGroupOfLevelsEndsInABossFightThatTakesItsFirstEnemyAsTheBoss) {
    std::set<int> levels, stages;
    for (auto [last, tournament] : {std::pair{28, false}, std::pair{10, true}})
        for (int n = 1; n <= last; ++n) {
            SCOPED_TRACE((tournament ? "stage " : "level ") + std::to_string(n));
            newSession();
            auto tmpl =
                resources().load<eng::Template>(LevelContent::forLevel(std::to_string(n), tournament).waves);
            ASSERT_TRUE(tmpl && tmpl->root);
            auto* waves = w().instantiate(*tmpl)->getComponent<EnemyWaveSystem>();
            ASSERT_NE(waves, nullptr);
            const EnemyWave& boss = waves->EnemyWaves.back();
            for (size_t i = 0; i + 1 < waves->EnemyWaves.size(); ++i)
                EXPECT_FALSE(waves->EnemyWaves[i].hasBoss) << "only the last wave is a boss fight";
            if (!boss.hasBoss) continue;
            (tournament ? stages : levels).insert(n);
            ASSERT_TRUE(boss.bossWaveSystem && boss.bossWaveSystem->root);
            auto* fight = boss.bossWaveSystem->root->getComponent<BossWaveSystem>();
            ASSERT_NE(fight, nullptr);
            EXPECT_GE(fight->spawnPoints.size(), 2u);
            EXPECT_FALSE(fight->enemies.empty());
            EXPECT_GE(fight->EnemyGroupCount, 1);
            EXPECT_EQ(fight->AreaColliders.size(), 2u) << "walls on both sides";
            ASSERT_FALSE(boss.EnemyList.empty());
            eng::SceneObject* first = boss.EnemyList.front().get();
            ASSERT_TRUE(first && first->getComponent<EnemyAI>());

            // The waves before it fall: the boss fight comes, with that enemy as its boss.
            w().step(0.02);
            for (size_t i = 0; i + 1 < waves->EnemyWaves.size(); ++i) {
                auto list = waves->EnemyWaves[i].EnemyList;
                for (auto& e : list)
                    EnemyActions::OnUnitDestroy(w()).raise(e.get());
            }
            auto fights = w().findObjectsOfType<BossWaveSystem>();
            ASSERT_EQ(fights.size(), 1u);
            EXPECT_EQ(fights[0]->Boss.get(), first->getComponent<EnemyAI>());
        }
    EXPECT_EQ(levels, (std::set<int>{3, 7, 14, 21, 28}));
    EXPECT_EQ(stages, (std::set<int>{3, 6, 9, 10}));
}

} // namespace
} // namespace contenttest
