// The shipped level 1 from start to end: the fighter walks right through every wave. Blows are
// not this test's concern: each enemy that comes within reach is finished through its health,
// as a fighter's combo would.
#include "support/world_fixture.h"

#include "engine/content/scene_manager.h"
#include "engine/store/kvstore.h"
#include "game/core/game_events.h"
#include "game/core/global_game_data.h"
#include "game/core/health_system.h"
#include "game/enemies/enemy_ai.h"
#include "game/input/input_manager.h"

#include <glm/geometric.hpp>

namespace leveltest {
namespace {

using namespace Fistline;

class LevelOne : public fltest::WorldTest {
protected:
    std::string contentRoot() const override { return FISTLINE_CONTENT_DIR; }
};

TEST_F(LevelOne, WalksRightThroughEveryWaveToLevelComplete) {
    std::vector<std::pair<std::string, GameEvents::Fields>> events;
    auto sub = GameEvents::log().subscribe(
        [&](const std::string& kind, const GameEvents::Fields& f) { events.emplace_back(kind, f); });
    eng::KeyValueStore& kv = eng::KeyValueStore::of(w());
    kv.setInt("totalCoins", 120);
    GlobalGameData::CurrentLevel = "1";
    ASSERT_TRUE(eng::SceneManager::of(w()).loadSceneNow("1"));

    bool complete = false, screen = false;
    int frame = 0;
    for (; frame < 60 * 80 && !screen; ++frame) {
        w().step();
        for (auto& [kind, f] : events) {
            complete |= kind == "levelcomplete";
            screen |= kind == "screen" && f["name"] == "LevelComplete";
        }
        eng::SceneObject* fighter = w().findWithTag("Player");
        if (!fighter) continue;
        InputManager::onInputEvent.raise({complete ? 0.f : 1.f, 0.f}); // the stick held right
        for (EnemyAI* e : w().findObjectsOfType<EnemyAI>()) {
            auto* hp = e->object().getComponent<HealthSystem>();
            float d = glm::length(e->transform().position() - fighter->transform().position());
            if (hp && hp->CurrentHp > 0 && d < 2.5f) hp->SubstractHealth(100);
        }
    }
    std::vector<int> waves;
    std::vector<size_t> sizes;
    for (auto& [kind, f] : events)
        if (kind == "wave") {
            waves.push_back(f["index"].get<int>());
            sizes.push_back(f["enemies"].get<size_t>());
        }
    EXPECT_EQ(waves, (std::vector<int>{0, 1, 2})) << "one after another";
    EXPECT_EQ(sizes, (std::vector<size_t>{2, 3, 4})) << "rising";
    EXPECT_TRUE(complete);
    EXPECT_TRUE(screen) << "the screen LevelComplete, after " << frame << " frames";
    // 300 for the level, and whatever the level-complete screen's bonus paid out.
    EXPECT_EQ(kv.getInt("totalCoins", 0), 120 + 300 + GlobalGameData::totalCoins);
    EXPECT_EQ(kv.getInt("newUnlock", 1), 2);
    EXPECT_EQ(kv.getInt("TotalFightPlayed", 0), 1);
    for (auto& line : traces.lines())
        EXPECT_LT(line.level, eng::TraceLevel::Warning) << line.text;
}

} // namespace
} // namespace leveltest
