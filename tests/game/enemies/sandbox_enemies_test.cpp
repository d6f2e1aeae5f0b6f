// The shipped "SandboxEnemies" scene run headless with no input: five enemies come for the
// fighter, three engage and two wait at a medium distance.
#include "enemy_fixture.h"

#include "engine/content/scene_manager.h"

#include <map>

namespace enemytest {
namespace {

class SandboxEnemies : public EnemyTest {
protected:
    std::string contentRoot() const override { return FISTLINE_CONTENT_DIR; }
};

TEST_F(SandboxEnemies, ThreeEngageAndTwoHoldAMediumDistance) {
    ASSERT_TRUE(eng::SceneManager::of(w()).loadSceneNow("SandboxEnemies"));
    eng::SceneObject* fighter = w().findWithTag("Player");
    ASSERT_NE(fighter, nullptr);
    w().step(); // the wave driver releases them at its start
    std::vector<EnemyAI*> enemies;
    for (eng::SceneObject* o : w().findAllWithTag("Enemy"))
        enemies.push_back(o->getComponent<EnemyAI>());
    ASSERT_EQ(enemies.size(), 5u);
    EXPECT_EQ(enemies[0]->object().name, "Enemy1");
    EXPECT_EQ(enemies[4]->object().name, "Enemy5");

    std::map<EnemyAI*, std::vector<double>> attacks;
    std::map<EnemyAI*, UNITSTATE> before;
    for (int frame = 0; frame < 8 * 60; ++frame) {
        w().step();
        for (EnemyAI* e : enemies) {
            if (e->enemyState == UNITSTATE::ATTACK && before[e] != UNITSTATE::ATTACK)
                attacks[e].push_back(w().time().time);
            before[e] = e->enemyState;
        }
    }

    eng::Vec3 f = fighter->transform().position();
    for (int i = 0; i < 5; ++i) {
        EnemyAI* e = enemies[i];
        SCOPED_TRACE(e->object().name);
        EXPECT_NE(e->enemyName, "") << "a name from the list";
        eng::Vec3 d = e->object().transform().position() - f;
        if (i < 3) {
            EXPECT_EQ(e->enemyTactic, ENEMYTACTIC::ENGAGE);
            EXPECT_EQ(e->range, RANGE::ATTACKRANGE);
            EXPECT_LE(std::abs(d.x), e->attackRangeDistance);
            EXPECT_LT(std::abs(d.z), e->hitZRange / 2);
            const auto& times = attacks[e];
            ASSERT_GE(times.size(), 2u) << "it attacks";
            for (size_t k = 1; k < times.size(); ++k)
                EXPECT_GT(times[k] - times[k - 1], e->attackIntervalNormal)
                    << "no more often than its interval";
        } else {
            EXPECT_EQ(e->enemyTactic, ENEMYTACTIC::KEEPMEDIUMDISTANCE);
            EXPECT_TRUE(attacks[e].empty()) << "it waits";
            EXPECT_GT(e->distance, e->midRangeDistance - e->RangeMarging);
            EXPECT_LT(e->distance, e->midRangeDistance + 0.2f);
            EXPECT_GT(std::abs(d.x), e->attackRangeDistance);
        }
    }
    for (auto& line : traces.lines())
        EXPECT_LT(line.level, eng::TraceLevel::Warning) << line.text;
}

} // namespace
} // namespace enemytest
