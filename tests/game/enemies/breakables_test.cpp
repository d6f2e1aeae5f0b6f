// Breakable scenery, drops on death and kill volumes.
#include "enemy_fixture.h"
#include "support/fake_services.h"

#include "engine/content/scene_manager.h"
#include "engine/scene/template.h"
#include "game/core/game_events.h"
#include "game/enemies/breakable_object.h"
#include "game/enemies/kill_box.h"
#include "game/enemies/spawn_item_on_destroy.h"
#include "game/enemies/stage_bounds.h"
#include "game/player/player_combat.h"
#include "game/ui/ui_manager.h"

#include <gtest/gtest.h>

namespace enemytest {
namespace {

// Scenery on its own. Debris and drops appear as root objects under their template's name, so
// named() can count them, and crate() gives a breakable that has both to leave behind.
class Scenery : public EnemyTest {
protected:
    std::vector<eng::SceneObject*> named(const char* name) {
        std::vector<eng::SceneObject*> out;
        for (auto* r : w().roots())
            if (r->name == name && !r->destroyed()) out.push_back(r);
        return out;
    }
    // Leaves orientToImpactDir, destroyOnHit, spawnChance and hitSFX as they come; a test sets
    // those it is about before the first blow.
    BreakableObject* crate(eng::Vec3 at = {0, 0, 0}) {
        auto* o = box("Crate", at, {1, 1, 1}, 0);
        auto* b = o->addComponent<BreakableObject>();
        b->destroyedGO = eng::Resources::of(w()).load<eng::Template>("Breakables/Debris");
        b->spawnItem = eng::Resources::of(w()).load<eng::Template>("Breakables/Medkit");
        return b;
    }
};

TEST_F(Scenery, BreakableDropsByChanceAtZeroAndHundredPercent) {
    // At the two ends the outcome is certain, so the test needs no seed. Twenty blows give a
    // comparison that is slightly off at 0 or 100 more than one chance to show.
    for (float chance : {0.f, 100.f}) {
        SCOPED_TRACE(chance);
        fresh();
        BreakableObject* b = crate({2, 0, 0});
        b->spawnChance = chance;
        step();
        EXPECT_EQ(b->object().layer(), eng::Layers::of(w()).byName("DestroyableObject"))
            << "where attacks look";
        DamageObject d = blow(nullptr);
        for (int i = 0; i < 20; ++i)
            b->Hit(d);
        EXPECT_EQ(named("Debris").size(), 20u) << "every blow leaves debris";
        auto drops = named("Medkit");
        ASSERT_EQ(drops.size(), chance > 0 ? 20u : 0u);
        if (!drops.empty()) {
            EXPECT_EQ(drops[0]->transform().position(), eng::Vec3(2, 0, 0));
            // Read with no step since the blows, so gravity has taken nothing off the 8 yet.
            EXPECT_EQ(drops[0]->getComponent<eng::Rigidbody>()->velocity(), eng::Vec3(0, 8, 0)) << "pops up";
        }
        EXPECT_FALSE(b->object().destroyed()) << "without destroyOnHit it stays";
    }
}

// Each blow sounds where the breakable stands; one without a sound is silent.
TEST_F(Scenery, ABlowSoundsAtTheBreakable) {
    fltest::RecordingLevelServices level;
    BreakableObject* b = crate({2, 0, 1});
    b->hitSFX = "Crack";
    step();
    DamageObject d = blow(nullptr);
    b->Hit(d);
    b->Hit(d);
    ASSERT_EQ(level.count("Crack"), 2);
    EXPECT_TRUE(level.sounds[0].positional);
    EXPECT_EQ(level.sounds[0].at, eng::Vec3(2, 0, 1));
    level.clear();
    b->hitSFX.clear();
    b->Hit(d);
    EXPECT_TRUE(level.sounds.empty());
}

TEST_F(Scenery, DebrisFacesTheBlowAndTheObjectGoesWhenAuthored) {
    // An attacker at a greater or equal x turns the debris to +z, one at a smaller x to -z. The
    // middle case fixes which side a tie goes to.
    struct Case {
        float attackerX;
        float facingZ;
    } cases[] = {{3, 1}, {0, 1}, {-3, -1}};
    for (auto c : cases) {
        SCOPED_TRACE(c.attackerX);
        fresh();
        BreakableObject* b = crate();
        b->orientToImpactDir = true;
        b->destroyOnHit = true;
        b->spawnItem.reset();
        auto* attacker = w().createObject("Attacker");
        attacker->transform().setPosition({c.attackerX, 0, 0});
        DamageObject d = blow(attacker);
        std::vector<GameEvents::Fields> events;
        // Subscribed after fresh(), because each session has a log of its own.
        auto sub = GameEvents::log().subscribe([&](const std::string& kind, const GameEvents::Fields& f) {
            if (kind == "breakable") events.push_back(f);
        });
        b->Hit(d);
        auto debris = named("Debris");
        ASSERT_EQ(debris.size(), 1u);
        // Two unit vectors are 0 apart when they agree and 2 apart when opposed, so one number
        // checks the whole facing.
        EXPECT_NEAR(glm::distance(debris[0]->transform().forward(), eng::Vec3(0, 0, c.facingZ)), 0, 1e-5);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["name"], "Crate");
        EXPECT_TRUE(events[0]["drop"].is_null());
        step();
        EXPECT_TRUE(named("Crate").empty());
    }
}

TEST_F(Scenery, AUnitDropsItsItemOnceAboveItsBody) {
    auto e = enemy({1, 0, 0});
    auto* drop = e.root->addComponent<SpawnItemOnDestroy>();
    drop->itemToSpawn = eng::Resources::of(w()).load<eng::Template>("Breakables/Medkit");
    e.root->sendMessage(DeathMessage);
    e.root->sendMessage(DeathMessage); // a further blow at zero hit points
    auto items = named("Medkit");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->transform().position(), eng::Vec3(1, 1.5f, 0));
    step();
    // A step of gravity is about 0.196, far more than the tolerance, so the upward 5 must reach
    // the end of the step undiminished.
    EXPECT_NEAR(items[0]->getComponent<eng::Rigidbody>()->velocity().y, 5, 1e-4);
}

// A kill volume below the start height, with no floor() laid over it, so that what is placed at y
// = 0 falls in. Each test takes the scene manager's activations() beforehand and compares it
// later, which tells a restart from a plain removal.
class KillVolume : public EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        // Loaded first, so that there is a level for a restart to load again.
        eng::SceneManager::of(w()).loadSceneNow("Enemies/Pit");
        auto* o = w().createObject("Pit");
        o->transform().setPosition({0, -3, 0});
        auto* c = o->addComponent<eng::BoxCollider>();
        c->setSize({4, 2, 10});
        c->setTrigger(true);
        pit = o->addComponent<KillBox>();
    }
    KillBox* pit = nullptr;
};

TEST_F(KillVolume, AnEnemyThatFallsInLeavesItsWaveAndTheRegistry) {
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "RestartOnEnemyKill" : "no restart");
        pit->RestartOnEnemyKill = restart;
        // Held still by its own walking: made inside the volume, it enters it at the first step.
        auto e = enemy({0, -3, 0});
        // A step of no length lets the enemy enter the registry before any time passes in the
        // volume.
        w().step(0.0);
        ASSERT_EQ(EnemyManager::enemyList.size(), 1u);
        std::vector<eng::SceneObject*> destroyed;
        auto sub =
            EnemyActions::OnUnitDestroy.subscribe([&](eng::SceneObject* u) { destroyed.push_back(u); });
        uint64_t before = eng::SceneManager::of(w()).activations();
        eng::Ref<eng::SceneObject> alive = e.root;
        step(60);
        EXPECT_FALSE(alive) << "removed";
        ASSERT_EQ(destroyed.size(), 1u) << "its wave hears of it";
        EXPECT_TRUE(EnemyManager::enemyList.empty());
        // Two seconds in all before the count is read, so a restart that comes later than the
        // removal is still seen, and a second one would be too.
        step(40);
        EXPECT_EQ(eng::SceneManager::of(w()).activations(), before + (restart ? 1 : 0));
        // Builds a new world and pit for the next round, which sets its own flag on the new pit.
        SetUp();
    }
}

TEST_F(KillVolume, TheFighterFallingInRestartsTheLevelWhenAuthored) {
    pit->RestartOnPlayerKill = true;
    Target t = player({0, 0, 0});
    t.root->addComponent<eng::Rigidbody>()->setFreezeRotation(true);
    eng::Ref<eng::SceneObject> alive = t.root;
    uint64_t before = eng::SceneManager::of(w()).activations();
    int removedAt = -1;
    // Falling the 3 m to the pit's height takes about 0.78 s, 39 steps, so 60 leave room. The loop
    // must stop on the step that removes the fighter: one step later the level has already been
    // loaded again.
    for (int i = 0; i < 60 && removedAt < 0; ++i) {
        step();
        if (!alive) removedAt = i;
    }
    ASSERT_GE(removedAt, 0);
    EXPECT_EQ(eng::SceneManager::of(w()).activations(), before) << "no UI to fade: reloaded the next frame";
    step();
    EXPECT_EQ(eng::SceneManager::of(w()).activations(), before + 1);
}

// Without a restart the fighter that falls in dies there: the death runs on its body, set aside.
TEST_F(KillVolume, TheFighterFallingInDies) {
    // Unlike the fighter in the test above, this one has health and PlayerCombat, so there is a
    // death to run, and the object is kept for it instead of being removed.
    Target t = player({0, 0, 0});
    auto* rb = t.root->addComponent<eng::Rigidbody>();
    rb->setFreezeRotation(true);
    t.root->addComponent<HealthSystem>();
    auto* fighter = t.root->addComponent<PlayerCombat>();
    auto* model = w().createObject("Model", t.root);
    std::vector<std::string> deaths;
    auto sub = GameEvents::log().subscribe([&](const std::string& kind, const GameEvents::Fields& f) {
        if (kind == "death") deaths.push_back(f["name"]);
    });
    eng::Ref<eng::SceneObject> alive = t.root;
    uint64_t before = eng::SceneManager::of(w()).activations();
    for (int i = 0; i < 60 && !fighter->dead(); ++i)
        step();
    ASSERT_TRUE(fighter->dead()) << "fell in and died";
    EXPECT_EQ(deaths, std::vector<std::string>{t.root->name});
    // Ten more steps, so that a removal or a restart put off for a few frames would show.
    step(10);
    EXPECT_TRUE(alive) << "the body stays for the death to run on";
    EXPECT_TRUE(rb->isKinematic()) << "out of play";
    EXPECT_FALSE(model->activeSelf());
    EXPECT_EQ(eng::SceneManager::of(w()).activations(), before) << "no restart";
}

TEST_F(KillVolume, WithAScreenManagerTheLevelReloadsAfterTheFade) {
    w().createObject("UI")->addComponent<UIManager>();
    pit->RestartOnPlayerKill = true;
    Target t = player({0, -3, 0});
    t.root->addComponent<eng::Rigidbody>();
    eng::Ref<eng::SceneObject> alive = t.root;
    uint64_t before = eng::SceneManager::of(w()).activations();
    step(2);
    EXPECT_FALSE(alive) << "the fighter's object is removed at once";
    step(30); // 0.64 s
    EXPECT_EQ(eng::SceneManager::of(w()).activations(), before);
    // 38 steps make 0.76 s: with the check above, the reload falls between 0.64 and 0.76 s.
    step(6);
    EXPECT_EQ(eng::SceneManager::of(w()).activations(), before + 1) << "reloaded about 0.7 s later";
}

TEST_F(KillVolume, OtherThingsAreRemovedWithoutARestart) {
    pit->RestartOnPlayerKill = true;
    pit->RestartOnEnemyKill = true;
    // Neither an enemy nor a player. Both restart switches are on, so that only what the rock is
    // can keep the level from reloading.
    auto* rock = w().createObject("Rock");
    rock->addComponent<eng::Rigidbody>();
    rock->addComponent<eng::SphereCollider>();
    eng::Ref<eng::SceneObject> alive = rock;
    uint64_t before = eng::SceneManager::of(w()).activations();
    step(60);
    EXPECT_FALSE(alive);
    EXPECT_EQ(eng::SceneManager::of(w()).activations(), before);
}

// The stage's own edge: a 60 x 20 floor (top at y = 0) and a wall on it; whatever gets past its
// box, or below the floor, is taken in as a fall into a kill volume.
class StageEdge : public EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        stage();
    }
    // Kept apart from SetUp() so that a test can rebuild the stage after fresh().
    void stage() {
        eng::SceneManager::of(w()).loadSceneNow("Enemies/Pit");
        floor();
        box("BackWall", {0, 2, -10.5f}, {60, 4, 1}, env);
        edge = w().createObject("StageBounds")->addComponent<StageBounds>();
    }
    StageBounds* edge = nullptr;
};

TEST_F(StageEdge, WhatGetsPastTheWallsOrBelowTheFloorIsTakenIn) {
    // The wall's outer face is at z = -11: half a metre past it is left alone, two metres is not.
    // The floor ends at x = 30 and z = 10, and 1.5 beyond either is already too far.
    struct Case {
        const char* what;
        eng::Vec3 at;
        bool takenIn;
    } cases[] = {
        {"on the floor", {0, 0, 0}, false},
        {"high over the wall", {0, 6, -10.5f}, false},
        {"just past the back wall", {0, 0.5f, -11.5f}, false}, // within the margin
        {"past the back wall", {0, 0.5f, -13}, true},
        {"past the floor's end", {31.5f, 0, 0}, true},
        {"past the front", {0, 0, 11.5f}, true},
        {"below the floor", {0, -2.5f, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = enemy({0, 0, 0});
        // Lets the enemy start up and register inside the stage before it is moved out.
        step(2);
        ASSERT_EQ(EnemyManager::enemyList.size(), 1u);
        e.rb->setUseGravity(false); // stays about where the case puts it
        e.root->transform().setPosition(c.at);
        eng::Ref<eng::SceneObject> alive = e.root;
        // One step more than the interval between checks, so that a check falls after the move
        // wherever the count stood.
        step(StageBounds::kCheckEverySteps + 1);
        EXPECT_EQ(!alive, c.takenIn);
        EXPECT_EQ(EnemyManager::enemyList.empty(), c.takenIn) << "it leaves the registry as a fall would";
        fresh();
        stage();
    }
}

TEST_F(StageEdge, TheFighterFallingOutOfTheStageIsTakenInOnce) {
    Target t = player({0, -4, 0});
    t.root->addComponent<eng::Rigidbody>()->setFreezeRotation(true);
    int takenIn = 0;
    // Counts the event by which a fall is announced. It must stay at one through all 60 steps,
    // however often the bounds are checked.
    auto sub = GameEvents::log().subscribe(
        [&](const std::string& kind, const GameEvents::Fields&) { takenIn += kind == "killbox"; });
    eng::Ref<eng::SceneObject> alive = t.root;
    step(60);
    EXPECT_FALSE(alive);
    EXPECT_EQ(takenIn, 1);
}

} // namespace
} // namespace enemytest
