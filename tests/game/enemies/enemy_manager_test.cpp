// The enemy registry: who engages, promotion on death, aggression, the player's death and
// continue, weak entries, and a clean start with every scene.
#include "enemy_fixture.h"

#include "engine/content/scene_manager.h"
#include "game/core/game_events.h"
#include "game/enemies/enemy_wave_system.h"

namespace enemytest {
namespace {

// Checks how the enemy registry shares out tactics as enemies die, get hit, go inactive or lose
// the fighter. A test builds a scene, steps the world so that enemies start and enter the list,
// then calls the manager directly or lets the wave driver do it. Results are read back from the
// enemies' own fields, and the expected values depend on the order in which they were spawned.
class Registry : public EnemyTest {
protected:
    // Five started enemies, A to E, in that order.
    std::vector<Enemy> five(int maxAttackers) {
        // Enemy i stands at x = -2i, so A is at 0 and E at -8, with the fighter at 8. Passing 0
        // makes no wave driver, which leaves the manager on its own limit. The step comes last so
        // that the wave is already filled when the enemies start.
        floor();
        player({8, 0, 0});
        EnemyWaveSystem* waves = nullptr;
        if (maxAttackers > 0) {
            waves = w().createObject("Waves")->addComponent<EnemyWaveSystem>();
            waves->MaxAttackers = maxAttackers;
            waves->EnemyWaves.emplace_back();
        }
        std::vector<Enemy> out;
        const char* names[] = {"A", "B", "C", "D", "E"};
        for (int i = 0; i < 5; ++i) {
            out.push_back(enemy({-2.f * i, 0, 0}, names[i]));
            if (waves) waves->EnemyWaves[0].EnemyList.push_back(out.back().root); // one wave of five
        }
        step();
        return out;
    }
    static std::vector<ENEMYTACTIC> tactics(const std::vector<Enemy>& es) {
        std::vector<ENEMYTACTIC> out;
        for (auto& e : es)
            out.push_back(e->enemyTactic);
        return out;
    }
    static constexpr ENEMYTACTIC E = ENEMYTACTIC::ENGAGE;
    static constexpr ENEMYTACTIC M = ENEMYTACTIC::KEEPMEDIUMDISTANCE;
};

TEST_F(Registry, TheEarliestEngageAndTheNextInLineIsPromoted) {
    auto es = five(2);
    // Subscribed after five() has stepped, so only later changes are collected. Enemies start out
    // engaged, which is why A and B add no entry.
    std::vector<std::string> changes;
    auto log = GameEvents::log(w()).subscribe([&](const std::string& kind, const GameEvents::Fields& f) {
        if (kind == "tactic")
            changes.push_back(f["name"].get<std::string>() + " " + f["tactic"].get<std::string>());
    });
    EnemyManager::of(w()).SetEnemyTactics();
    EXPECT_EQ(tactics(es), (std::vector<ENEMYTACTIC>{E, E, M, M, M}));
    EXPECT_EQ(changes, (std::vector<std::string>{"C KEEPMEDIUMDISTANCE", "D KEEPMEDIUMDISTANCE",
                                                 "E KEEPMEDIUMDISTANCE"}))
        << "only changes are logged";
    changes.clear();
    // The promotion must follow from the death itself, with no step and no second hand-out. B and
    // C are then the first two, and B, already engaged, logs nothing.
    es[0].health->SubstractHealth(100);
    EXPECT_EQ(EnemyManager::of(w()).enemyList.size(), 4u);
    EXPECT_EQ(es[1]->enemyTactic, E);
    EXPECT_EQ(es[2]->enemyTactic, E);
    EXPECT_EQ(es[3]->enemyTactic, M);
    EXPECT_EQ(changes, (std::vector<std::string>{"C ENGAGE"}));
}

TEST_F(Registry, WithoutAWaveDriverThreeEngage) {
    auto es = five(0);
    EXPECT_EQ(EnemyManager::of(w()).MaxEnemyAttacking(), 3);
    EnemyManager::of(w()).SetEnemyTactics();
    EXPECT_EQ(tactics(es), (std::vector<ENEMYTACTIC>{E, E, E, M, M}));
}

TEST_F(Registry, TheWaveDriverHandsOutTacticsAfterATenthOfASecond) {
    auto es = five(2);
    EXPECT_EQ(tactics(es), (std::vector<ENEMYTACTIC>{E, E, E, E, E}));
    // A step is 0.02 s: the one in five() leaves the starting tactics alone, and six more reach
    // 0.14 s.
    step(6);
    EXPECT_EQ(tactics(es), (std::vector<ENEMYTACTIC>{E, E, M, M, M}));
}

TEST_F(Registry, AHitWaitingEnemySwapsWithTheFirstOtherOne) {
    auto es = five(2);
    EnemyManager::of(w()).SetEnemyTactics();
    // The limit of two is kept by trading places: D engages and A, the first entry that is not D,
    // falls back.
    EnemyManager::of(w()).setAgressive(es[3].root);
    EXPECT_EQ(tactics(es), (std::vector<ENEMYTACTIC>{M, E, M, E, M}))
        << "enemy 0 steps back though it engaged";
    EnemyManager::of(w()).setAgressive(es[0].root);
    EXPECT_EQ(tactics(es), (std::vector<ENEMYTACTIC>{E, M, M, E, M})) << "the first other one is B";

    // Through a blow: a flinch on a waiting enemy makes it engage.
    EnemyManager::of(w()).SetEnemyTactics();
    DamageObject d = blow(w().findWithTag("Player"));
    es[4]->Hit(d);
    EXPECT_EQ(tactics(es), (std::vector<ENEMYTACTIC>{M, E, M, M, E}));
}

TEST_F(Registry, InactiveEnemiesAreLeftAlone) {
    floor();
    player({8, 0, 0});
    Enemy waiting = enemy({-3, 0, 0}, "Waiting");
    // Switched off before the first step, so it is not listed. B is switched off after starting,
    // so it stays in enemyList but drops out of activeEnemies.
    waiting.root->setActive(false);
    Enemy a = enemy({-1, 0, 0}, "A");
    Enemy b = enemy({-2, 0, 0}, "B");
    step();
    EXPECT_EQ(EnemyManager::of(w()).enemyList.size(), 2u) << "an inactive enemy has not started";
    b.root->setActive(false);
    EnemyManager::of(w()).SetEnemyTactics();
    ASSERT_EQ(EnemyManager::of(w()).activeEnemies.size(), 1u);
    EXPECT_EQ(EnemyManager::of(w()).activeEnemies[0].get(), a.root);
    // Differs from the tactic forced next, so keeping it proves B was skipped.
    b->enemyTactic = ENEMYTACTIC::STANDSTILL;
    EnemyManager::of(w()).ForceEnemyTactic(ENEMYTACTIC::KEEPFARDISTANCE);
    EXPECT_EQ(a->enemyTactic, ENEMYTACTIC::KEEPFARDISTANCE);
    EXPECT_EQ(b->enemyTactic, ENEMYTACTIC::STANDSTILL);

    EnemyManager::of(w()).PlayerHasDied();
    EXPECT_FALSE(a->enableAI);
    EXPECT_TRUE(b->enableAI);
    EXPECT_TRUE(waiting->enableAI);
}

TEST_F(Registry, ThePlayersDeathStopsEveryoneAndAContinueRetargets) {
    auto es = five(0);
    step(30);
    EnemyManager::of(w()).PlayerHasDied();
    step();
    for (auto& e : es) {
        EXPECT_FALSE(e->enableAI);
        EXPECT_EQ(e->enemyState, UNITSTATE::IDLE);
    }
    eng::Vec3 before = es[0].root->transform().position();
    step(30);
    EXPECT_NEAR(es[0].root->transform().position().x, before.x, 1e-3) << "idle while the player is dead";

    // The enemies' old target goes away for good, so the resurrect call has to find the new
    // fighter and hand it to each of them.
    w().destroy(w().findWithTag("Player"));
    step();
    Target fresh = player({6, 0, 0});
    EnemyManager::of(w()).PlayerHasResurrect();
    for (auto& e : es) {
        EXPECT_TRUE(e->enableAI);
        EXPECT_TRUE(e->targetRessurect);
        EXPECT_EQ(e->target.get(), fresh.root);
    }
    step(30);
    EXPECT_GT(es[0].root->transform().position().x, before.x + 0.3f) << "and they come again";
}

TEST_F(Registry, EntriesAreWeakAndEmptiedWhenASceneLoads) {
    floor();
    player({8, 0, 0});
    Enemy gone = enemy({-1, 0, 0}, "Gone");
    step();
    w().destroy(gone.root);
    step();
    ASSERT_EQ(EnemyManager::of(w()).enemyList.size(), 1u) << "destroyed without dying: still listed";
    EXPECT_FALSE(EnemyManager::of(w()).enemyList[0]);
    Enemy late = enemy({-2, 0, 0}, "Late");
    step();
    // Late sits at index 1 because the emptied entry keeps index 0. The hand-out below skips that
    // entry, so only Late becomes active.
    EXPECT_EQ(late->ZSpread, 1) << "the dead entry still counts";
    EnemyManager::of(w()).SetEnemyTactics();
    ASSERT_EQ(EnemyManager::of(w()).activeEnemies.size(), 1u);
    EXPECT_EQ(EnemyManager::of(w()).activeEnemies[0].get(), late.root);

    ASSERT_TRUE(eng::SceneManager::of(w()).loadSceneNow("Enemies/Street"));
    EXPECT_TRUE(EnemyManager::of(w()).enemyList.empty()) << "a new fight inherits nothing";
    EXPECT_TRUE(EnemyManager::of(w()).activeEnemies.empty());
}

} // namespace
} // namespace enemytest
