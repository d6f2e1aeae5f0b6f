// The boss fight: the boss wakes, the arena closes once it has seen the fighter, minions come in
// groups whenever it is alone, and its removal opens the arena and finishes the minions off.
#include "enemy_fixture.h"

#include "engine/scene/template.h"
#include "game/core/game_events.h"
#include "game/enemies/boss_wave_system.h"
#include "game/enemies/enemy_actions.h"
#include "game/enemies/enemy_wave_system.h"

namespace enemytest {
namespace {

// Stage for the boss tests: arena() builds the scene and fills the fields, seconds() runs it, and
// the driver's announcements gather in bossEvents in the order they were posted. Neither walls nor
// bossEvents is emptied between sessions, so a test that starts a second one clears what it
// reuses.
class BossFight : public EnemyTest {
protected:
    // Each new session's log.
    void sessionStarted() override {
        sub = GameEvents::log(w()).subscribe([this](const std::string& kind, const GameEvents::Fields& f) {
            if (kind == "boss") bossEvents.push_back(f["state"]);
        });
    }
    // A boss kept inactive with its wave, far from the fighter; two spawn points, two minions.
    void arena(eng::Vec3 fighterAt = {-20, 0, 0}) {
        floor();
        fighter = player(fighterAt);
        boss = enemy({0, 0, 0}, "Boss");
        boss.root->setActive(false);
        auto* o = w().createObject("BossWave");
        driver = o->addComponent<BossWaveSystem>();
        driver->Boss = boss.ai;
        for (float x : {20.f, 24.f}) {
            auto* p = w().createObject("Spawn", o);
            p->transform().setPosition({x, 0, 0});
            driver->spawnPoints.emplace_back(p);
        }
        driver->enemies = {eng::Resources::of(w()).load<eng::Template>("Enemies/MinionA"),
                           eng::Resources::of(w()).load<eng::Template>("Enemies/MinionB")};
        // Three to a group against two points and two templates: a group ends halfway round, and
        // the next one shows whether the rotation carries on or starts again.
        driver->EnemyGroupCount = 3;
        for (int i = 0; i < 2; ++i) {
            auto* wall = box("Wall", {i ? 8.f : -8.f, 1, 0}, {1, 2, 10}, env);
            walls.push_back(wall);
        }
        driver->AreaColliders = {walls[0], walls[1]};
    }
    // Looks among the root objects by template name and passes over those already marked
    // destroyed. The rotation test reads the result as spawn order.
    std::vector<eng::SceneObject*> minions() {
        std::vector<eng::SceneObject*> out;
        for (auto* r : w().roots())
            if ((r->name == "MinionA" || r->name == "MinionB") && !r->destroyed()) out.push_back(r);
        return out;
    }
    // Fifty steps to the second. The added half rounds to the nearest step: 2.1f is stored a
    // little below 2.1, so 2.1f * 50 falls just short of 105 and a bare cast would run 104.
    void seconds(float s) { step(static_cast<int>(s * 50 + 0.5f)); }

    Target fighter;
    Enemy boss;
    BossWaveSystem* driver = nullptr;
    std::vector<eng::SceneObject*> walls;
    std::vector<std::string> bossEvents;
    // Declared last so that it is destroyed first, before the vector its callback writes to.
    eng::Subscription sub;
};

TEST_F(BossFight, TheBossWakesAtOnceAndTheArenaClosesOnlyOnceItHasSeenTheFighter) {
    arena();
    step();
    EXPECT_TRUE(boss.root->activeSelf()) << "awake before the fighter reaches the arena";
    EXPECT_FALSE(walls[0]->activeSelf());
    EXPECT_FALSE(walls[1]->activeSelf());
    seconds(3);
    EXPECT_FALSE(boss->targetSpotted);
    EXPECT_FALSE(walls[0]->activeSelf()) << "open while the boss has not seen the fighter";
    fighter.root->transform().setPosition({-5, 0, 0});
    seconds(1.5f);
    ASSERT_TRUE(boss->targetSpotted);
    EXPECT_TRUE(walls[0]->activeSelf());
    EXPECT_TRUE(walls[1]->activeSelf());
    EXPECT_EQ(bossEvents, (std::vector<std::string>{"woken", "arena closed"}));
}

TEST_F(BossFight, MinionsRotateOverPointsAndTemplatesAcrossGroups) {
    arena({-5, 0, 0});
    seconds(1.1f);
    auto first = minions();
    ASSERT_EQ(first.size(), 3u) << "the boss is alone: one group";
    // Both counters start at 0 and step on before they pick, so three minions take indexes 1, 0, 1
    // and leave the counters at 1. The next group then begins at 0.
    const char* names[] = {"MinionB", "MinionA", "MinionB"};
    const float xs[] = {24, 20, 24};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(first[i]->name, names[i]);
        EXPECT_EQ(first[i]->transform().position().x, xs[i]);
    }
    seconds(2);
    EXPECT_EQ(minions().size(), 3u) << "no group while minions are left";
    for (auto* m : first)
        w().destroy(m);
    seconds(1.1f);
    auto second = minions();
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0]->name, "MinionA") << "carries on with template 0";
    EXPECT_EQ(second[0]->transform().position().x, 20) << "at point 0";
    // The second group took 0, 1, 0: six minions over two places are three full rounds, which end
    // back at 0.
    EXPECT_EQ(driver->sCounter, 0);
    EXPECT_EQ(driver->eCounter, 0);
}

TEST_F(BossFight, TheBossGoneOpensTheArenaAndFinishesTheMinionsOff) {
    arena({-5, 0, 0});
    seconds(1.1f);
    ASSERT_EQ(minions().size(), 3u);
    for (auto* m : minions())
        if (m->name == "MinionA") w().destroy(m);
    // A Ref turns empty once its object is gone, which a plain pointer could not show afterwards.
    eng::Ref<eng::SceneObject> body = boss.root;
    boss.health->SubstractHealth(1000);
    ASSERT_TRUE(boss->isDead);
    // The body blinks out for a while; its dead body alone is no reason for a new group.
    int cleared = -1;
    // Up to 8 s, stopping on the very step that posts the event so the arena is checked at that
    // moment. If it does not come, cleared stays -1 and the assertion below fails.
    for (int i = 0; i < 400 && cleared < 0; ++i) {
        step();
        if (!bossEvents.empty() && bossEvents.back() == "cleared") cleared = i;
    }
    ASSERT_GE(cleared, 0);
    EXPECT_FALSE(body);
    EXPECT_FALSE(walls[0]->activeSelf());
    EXPECT_FALSE(walls[1]->activeSelf());
    auto left = minions();
    ASSERT_EQ(left.size(), 2u) << "no group came while the boss lay dead";
    // 50 left after losing 100 means each had 150 and outlives the blow, so the test removes them
    // itself before watching for a new group.
    for (auto* m : left)
        EXPECT_EQ(m->getComponent<HealthSystem>()->CurrentHp, 50) << "100 hit points taken";
    for (auto* m : left)
        w().destroy(m);
    seconds(3);
    EXPECT_TRUE(minions().empty()) << "the fight is over";
}

TEST_F(BossFight, ADeadBossLyingAloneBringsNoGroup) {
    arena({-5, 0, 0});
    seconds(1.1f);
    for (auto* m : minions())
        w().destroy(m);
    boss.health->SubstractHealth(1000);
    bool cleared = false;
    // With the minions gone, only the boss's death can hold a group back; in the test above two
    // living minions would have done so too. Checked on every step, since a group that came and
    // went would leave no sign at the end.
    for (int i = 0; i < 400 && !cleared; ++i) {
        step();
        cleared = !bossEvents.empty() && bossEvents.back() == "cleared";
        ASSERT_TRUE(minions().empty()) << "frame " << i << ": minions sent in for a dead boss";
    }
    EXPECT_TRUE(cleared);
}

TEST_F(BossFight, NoSpawnPointsOrNoMinionsSendNobody) {
    for (bool noPoints : {true, false}) {
        SCOPED_TRACE(noPoints ? "no spawn points" : "no minions");
        fresh();
        traces.clear();
        // fresh() makes a new world but leaves this vector alone. arena() appends to it and hands
        // walls[0] and walls[1] to the driver, which in the second round would be the previous
        // world's walls.
        walls.clear();
        arena({-5, 0, 0});
        if (noPoints)
            driver->spawnPoints.clear();
        else
            driver->enemies.clear();
        seconds(2.1f);
        EXPECT_TRUE(minions().empty());
        EXPECT_TRUE(traces.contains("has no spawn points or no minions"));
    }
}

// The wave driver hands the last wave over to its boss fight as the wave before it falls.
TEST_F(BossFight, TheWaveDriverMakesTheLastWavesFirstEnemyTheBoss) {
    floor();
    fighter = player({-20, 0, 0});
    boss = enemy({0, 0, 0}, "Boss");
    Enemy guard = enemy({2, 0, 0}, "Guard");
    auto* first = w().createObject("Opener");
    auto* root = w().createObject("Waves");
    // Kept inactive while the waves are filled in, so that the driver's start-up finds them there.
    root->setActive(false);
    auto* waves = root->addComponent<EnemyWaveSystem>();
    EnemyWave opening, last;
    opening.EnemyList = {first};
    last.EnemyList = {boss.root, guard.root};
    last.hasBoss = true;
    last.bossWaveSystem = resources().load<eng::Template>("Enemies/BossFight");
    ASSERT_TRUE(last.bossWaveSystem);
    waves->EnemyWaves = {opening, last};
    root->setActive(true);
    step();
    EXPECT_FALSE(boss.root->activeSelf()) << "kept with its wave";

    // Only the report is raised; the test does not destroy the opener. The fight has to exist when
    // raise() returns, as no step comes before the search.
    EnemyActions::OnUnitDestroy(w()).raise(first);
    auto fights = w().findObjectsOfType<BossWaveSystem>();
    ASSERT_EQ(fights.size(), 1u) << "the boss fight is created when the wave before it falls";
    EXPECT_EQ(fights[0]->Boss.get(), boss.ai);
    step();
    EXPECT_TRUE(boss.root->activeSelf()) << "the boss wakes before the fighter reaches the arena";
    EXPECT_FALSE(guard.root->activeSelf()) << "the rest of the wave waits for its release";
    EXPECT_EQ(bossEvents, (std::vector<std::string>{"woken"}));
}

} // namespace
} // namespace enemytest
