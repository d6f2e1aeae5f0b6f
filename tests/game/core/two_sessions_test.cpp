// Two sessions in one process, stepped in turn: each keeps its own fight, enemies, events and
// saved progress, so nothing done in one shows in the other.
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/scene/template.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/core/fight_state.h"
#include "game/core/game_events.h"
#include "game/core/global_game_data.h"
#include "game/core/health_system.h"
#include "game/core/progress.h"
#include "game/enemies/enemy_actions.h"
#include "game/enemies/enemy_manager.h"
#include "game/input/input_manager.h"
#include "game/ui/game_services.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

using namespace Fistline;

// Level 1 with the first fighter, as the selection screens leave it; counts its events by kind.
struct Session {
    std::unique_ptr<eng::World> world;
    std::map<std::string, int> events;
    eng::Subscription log;
    int unitsDestroyed = 0;
    eng::Subscription destroyed;

    explicit Session(uint64_t seed) : world(std::make_unique<eng::World>(eng::WorldOptions{seed, 60})) {
        eng::Resources::of(*world).setContentRoot(FISTLINE_CONTENT_DIR);
        installGameServices(world->context());
        GlobalGameData& choices = GlobalGameData::of(*world);
        choices.CurrentLevel = "1";
        choices.Player1Prefab = eng::Resources::of(*world).load<eng::Template>("Fighters/Fighter1");
        choices.gamestarted = true;
        log = GameEvents::log(*world).subscribe(
            [this](const std::string& kind, const GameEvents::Fields&) { ++events[kind]; });
        destroyed =
            EnemyActions::OnUnitDestroy(*world).subscribe([this](eng::SceneObject*) { ++unitsDestroyed; });
        EXPECT_TRUE(eng::SceneManager::of(*world).loadSceneNow("1"));
    }
    // The fighter walks right, into the first wave.
    void frame() {
        InputManager::InputEvent(*world, {1, 0});
        world->step();
    }
    EnemyManager& enemies() { return EnemyManager::of(*world); }
    HealthSystem* firstEnemy() {
        for (auto& e : enemies().enemyList)
            if (eng::SceneObject* o = e.get())
                if (auto* h = o->getComponent<HealthSystem>(); h && !h->isDead()) return h;
        return nullptr;
    }
    int coins() { return Progress::getInt(*world, Progress::kTotalCoins, 0); }
};

TEST(TwoSessions, EachKeepsItsOwnFightEnemiesEventsAndProgress) {
    eng::Trace::Capture quiet;
    Session a(1), b(2);
    for (int i = 0; i < 240 && (!a.firstEnemy() || !b.firstEnemy()); ++i) {
        a.frame();
        b.frame();
    }
    ASSERT_NE(a.firstEnemy(), nullptr);
    ASSERT_NE(b.firstEnemy(), nullptr);
    EXPECT_NE(&a.enemies(), &b.enemies());
    EXPECT_EQ(a.events["scene"], 1);
    EXPECT_EQ(b.events["scene"], 1);
    const size_t bEnemies = b.enemies().enemyList.size();
    auto bEvents = b.events; // as it stood before a did anything

    // An enemy dies in a: its registry and its wave hear of it, b's do not.
    const size_t aEnemies = a.enemies().enemyList.size();
    a.firstEnemy()->SubstractHealth(1000);
    for (int i = 0; i < 3; ++i) {
        a.frame();
        b.frame();
    }
    EXPECT_EQ(a.unitsDestroyed, 1);
    EXPECT_EQ(a.enemies().enemyList.size(), aEnemies - 1);
    EXPECT_EQ(b.unitsDestroyed, 0);
    EXPECT_EQ(b.enemies().enemyList.size(), bEnemies);
    EXPECT_EQ(b.events["death"], bEvents["death"]);

    // A coin saved in a is a's alone.
    const int bCoins = b.coins();
    const int aProgress = a.events["progress"];
    Progress::coinsWon(*a.world, 1);
    EXPECT_EQ(b.coins(), bCoins);
    EXPECT_EQ(a.events["progress"], aProgress + 1);
    EXPECT_EQ(b.events["progress"], bEvents["progress"]);

    // A scene load in a empties a's registry and starts a's fight afresh; b fights on.
    ASSERT_TRUE(eng::SceneManager::of(*a.world).loadSceneNow("1"));
    EXPECT_TRUE(a.enemies().enemyList.empty());
    EXPECT_EQ(a.events["scene"], 2);
    EXPECT_EQ(b.events["scene"], 1);
    EXPECT_EQ(b.enemies().enemyList.size(), bEnemies);
    ASSERT_NE(b.firstEnemy(), nullptr);
    b.frame();
    EXPECT_EQ(b.enemies().enemyList.size(), bEnemies) << "b's enemies still there";
}

} // namespace
