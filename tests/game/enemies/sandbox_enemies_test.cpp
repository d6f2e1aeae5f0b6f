// The shipped "SandboxEnemies" scene run headless with no input: five enemies come for the
// fighter, three engage and two wait at a medium distance, however the fighter reels.
#include "enemy_fixture.h"

#include "engine/content/scene_manager.h"

#include <map>

namespace enemytest {
namespace {

// Keeps the fixture's world and traces but reads content from the game's own folder, because
// loadSceneNow looks the scene up by name there.
class SandboxEnemies : public EnemyTest {
protected:
    std::string contentRoot() const override { return FISTLINE_CONTENT_DIR; }
};

TEST_F(SandboxEnemies, ThreeEngageAndTwoHoldAMediumDistance) {
    ASSERT_TRUE(eng::SceneManager::of(w()).loadSceneNow("SandboxEnemies"));
    eng::SceneObject* fighter = w().findWithTag("Player");
    ASSERT_NE(fighter, nullptr);
    std::vector<EnemyAI*> enemies;
    for (eng::SceneObject* o : w().findAllWithTag("Enemy"))
        enemies.push_back(o->getComponent<EnemyAI>());
    ASSERT_EQ(enemies.size(), 5u);
    EXPECT_EQ(enemies[0]->object().name, "Enemy1");
    EXPECT_EQ(enemies[4]->object().name, "Enemy5");

    // Where each attack starts: the fighter reacts to the blows, so it does not stay put.
    struct Start {
        // World time in seconds, so that the difference of two starts can be held against
        // attackIntervalNormal.
        double time;
        RANGE range;
        // Enemy position minus fighter position, signed by side, which is why the checks take the
        // absolute value.
        eng::Vec3 offset;
    };
    std::map<EnemyAI*, std::vector<Start>> attacks;
    // State of each enemy after the previous frame; an enemy not yet looked up reads as the
    // zero-valued state.
    std::map<EnemyAI*, UNITSTATE> before;
    // 480 steps, eight seconds at 60 frames per second, long enough for each engaging enemy to
    // start at least two attacks.
    for (int frame = 0; frame < 8 * 60; ++frame) {
        w().step();
        for (EnemyAI* e : enemies) {
            // Only the change into ATTACK is stored, so an attack lasting 30 frames gives one
            // Start, not 30.
            if (e->enemyState == UNITSTATE::ATTACK && before[e] != UNITSTATE::ATTACK)
                attacks[e].push_back({w().time().time, e->range,
                                      e->object().transform().position() - fighter->transform().position()});
            before[e] = e->enemyState;
        }
    }

    for (int i = 0; i < 5; ++i) {
        EnemyAI* e = enemies[i];
        SCOPED_TRACE(e->object().name);
        EXPECT_NE(e->enemyName, "") << "a name from the list";
        if (i < 3) {
            EXPECT_EQ(e->enemyTactic, ENEMYTACTIC::ENGAGE);
            const auto& starts = attacks[e];
            // Two starts are the least that give one interval to compare below.
            ASSERT_GE(starts.size(), 2u) << "it attacks";
            for (size_t k = 0; k < starts.size(); ++k) {
                EXPECT_EQ(starts[k].range, RANGE::ATTACKRANGE);
                // Positions are read after the step has finished; x gets 0.05 of slack, while z
                // must stay strictly under half of hitZRange.
                EXPECT_LE(std::abs(starts[k].offset.x), e->attackRangeDistance + 0.05f);
                EXPECT_LT(std::abs(starts[k].offset.z), e->hitZRange / 2);
                if (k > 0) {
                    EXPECT_GT(starts[k].time - starts[k - 1].time, e->attackIntervalNormal)
                        << "no more often than its interval";
                }
            }
        } else {
            EXPECT_EQ(e->enemyTactic, ENEMYTACTIC::KEEPMEDIUMDISTANCE);
            // Looking up an enemy that has no entry creates an empty list, so a waiting enemy
            // passes here.
            EXPECT_TRUE(attacks[e].empty()) << "it waits";
            eng::Vec3 d = e->object().transform().position() - fighter->transform().position();
            EXPECT_GT(std::abs(d.x), e->attackRangeDistance);
        }
    }
    for (auto& line : traces.lines())
        EXPECT_LT(line.level, eng::TraceLevel::Warning) << line.text;
}

} // namespace
} // namespace enemytest
