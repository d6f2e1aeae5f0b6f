/*
 * Plays fights against an EnemyWaveSystem and checks what it releases, switches, records and
 * shows. level() builds the driver with its waves, the first frame starts it and releases wave 0,
 * and kill() raises the death event it reacts to. Beating a wave moves the driver to the next
 * index, but that wave's enemies appear only when the player enters the beaten wave's boundary or
 * a test calls StartNewWave(). Beating the last wave leads on to the rewards and the
 * level-complete screen. Results are read from the objects, stored values, traces and logged game
 * events.
 */
#include "level_fixture.h"
#include "support/fake_services.h"

#include "engine/content/layers.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/template.h"
#include "engine/store/kvstore.h"
#include "game/core/fight_state.h"
#include "game/core/game_events.h"
#include "game/core/global_game_data.h"
#include "game/enemies/enemy_actions.h"
#include "game/enemies/enemy_ai.h"
#include "game/enemies/enemy_manager.h"
#include "game/enemies/enemy_wave_system.h"
#include "game/level/audio_player.h"
#include "game/level/cam_slow_motion_delay.h"
#include "game/level/camera_follow.h"
#include "game/ui/hand_pointer.h"
#include "game/ui/ui_manager.h"

namespace leveltest {
namespace {

using namespace Fistline;

// Enemies stand in as plain objects; a death is the enemy-destroyed event they would raise.
class Waves : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();

        GlobalGameData::reset();
        EnemyManager::reset();
        // Each event becomes one string, its kind followed by its fields, such as wave
        // {"index":0,"enemies":2}; count() searches these.
        events = GameEvents::log().subscribe([this](const std::string& kind, const GameEvents::Fields& f) {
            log.push_back(kind + " " + f.dump());
        });
    }
    void TearDown() override {
        LevelTest::TearDown();
        // Comes after the base teardown, so anything written to the statics during it is cleared
        // too.
        GlobalGameData::reset();
        EnemyManager::reset();
    }

    // A driver with waves of the given sizes, each behind an area at x = -10 * (i + 1).
    EnemyWaveSystem* level(std::vector<int> sizes, bool slowMotion = true) {
        auto* root = w().createObject("Waves");
        // Kept off until the waves are filled in: on creation the driver drops missing entries and
        // switches the enemies off, and it could do neither with an empty list.
        root->setActive(false);
        auto* d = root->addComponent<EnemyWaveSystem>();
        d->activateSlowMotionOnLastHit = slowMotion;
        for (size_t i = 0; i < sizes.size(); ++i) {
            EnemyWave wave;
            wave.WaveName = "Wave" + std::to_string(i);
            auto* area = w().createObject("Area" + std::to_string(i), root);
            // Areas stand at x = -10, -20 and so on; with a width of 1 the first spans -10.5 to
            // -9.5.
            area->transform().setPosition({-10.f * (i + 1), 1, 0});
            auto* box = area->addComponent<eng::BoxCollider>();
            box->setSize({1, 4, 10});
            wave.AreaCollider = box;
            for (int k = 0; k < sizes[i]; ++k) {
                auto* e = w().createObject("Enemy" + std::to_string(i) + std::to_string(k), root);
                e->tag = "Enemy";
                wave.EnemyList.push_back(e);
                // A flat list in wave order, beside the waves' own: for sizes {2, 3, 1}, entries 0
                // and 1 are wave 0, 2 to 4 wave 1 and 5 wave 2.
                enemies.push_back(e);
            }
            d->EnemyWaves.push_back(std::move(wave));
        }
        root->setActive(true);
        return d;
    }
    // The event comes first, while the object still exists for its handlers.
    void kill(eng::SceneObject* e) {
        EnemyActions::OnUnitDestroy.raise(e);
        w().destroy(e);
    }
    // Iterates over a copy, so the loop holds even if a handler takes entries out of the wave's
    // list. The index must name an existing wave.
    void killWave(EnemyWaveSystem* d, int index) {
        auto list = d->EnemyWaves[static_cast<size_t>(index)].EnemyList;
        for (auto& e : list)
            kill(e.get());
    }
    // No gravity, so it needs no floor, and no rotation, so a velocity set by a test carries the
    // body straight on. The capsule's centre at half its height puts the feet at the object's
    // position.
    eng::SceneObject* playerAt(eng::Vec3 p) {
        auto* o = w().createObject("Fighter");
        o->tag = "Player";
        o->setLayer(layers().byName("Player"));
        o->transform().setPosition(p);
        auto* rb = o->addComponent<eng::Rigidbody>();
        rb->setUseGravity(false);
        rb->setFreezeRotation(true);
        auto* c = o->addComponent<eng::CapsuleCollider>();
        c->setRadius(0.3f);
        c->setHeight(1.8f);
        c->setCenter({0, 0.9f, 0});
        return o;
    }
    // Builds the menus while the UI is switched off, so that the manager has its list when it
    // wakes, and leaves HUD up.
    UIManager* screens() {
        auto* ui = w().createObject("UI");
        ui->setActive(false);
        auto* m = ui->addComponent<UIManager>();
        auto* done = w().createObject("LevelComplete", ui);
        auto* hud = w().createObject("HUD", ui);
        m->UIMenus = {{"LevelComplete", done}, {"HUD", hud}};
        shown["LevelComplete"] = done;
        shown["HUD"] = hud;
        ui->setActive(true);
        m->ShowMenu("HUD");
        return m;
    }
    eng::SceneObject* screen(const char* name) { return shown[name].get(); }
    std::map<std::string, eng::Ref<eng::SceneObject>> shown;
    int count(const std::string& fragment) {
        int n = 0;
        for (auto& l : log)
            n += l.find(fragment) != std::string::npos;
        return n;
    }

    std::vector<eng::Ref<eng::SceneObject>> enemies;
    std::vector<std::string> log;
    // Declared after log and so destroyed before it; the handler writes into log.
    eng::Subscription events;
};

TEST_F(Waves, EnemiesWaitSwitchedOffAndWaveZeroIsReleased) {
    EnemyWaveSystem* d = level({2, 3, 1});
    EXPECT_EQ(d->EnemyWaves[0].EnemyList.size(), 2u);
    for (auto& e : enemies)
        EXPECT_FALSE(e->activeSelf()) << "switched off as soon as the driver is created";
    // Made before the first frame, which is when the driver hands over wave 0's limit.
    auto* cam = w().createObject("GameCamera")->addComponent<CameraFollow>();
    frames(1);
    EXPECT_TRUE(enemies[0]->activeSelf());
    EXPECT_TRUE(enemies[1]->activeSelf());
    for (size_t i = 2; i < enemies.size(); ++i)
        EXPECT_FALSE(enemies[i]->activeSelf()) << i;
    EXPECT_EQ(cam->CurrentAreaCollider.get(), d->EnemyWaves[0].AreaCollider.get()) << "the camera's limit";
    EXPECT_EQ(count("wave {\"index\":0,\"enemies\":2}"), 1);
}

TEST_F(Waves, TheBonusFiguresStartAtZeroWithEachFight) {
    GlobalGameData::enemiesKilledBonus = 7;
    GlobalGameData::strikeBonus = 40;
    level({1});
    EXPECT_EQ(GlobalGameData::enemiesKilledBonus, 0);
    EXPECT_EQ(GlobalGameData::strikeBonus, 0);
}

TEST_F(Waves, MissingEntriesAreDroppedAtCreation) {
    auto* root = w().createObject("Waves");
    root->setActive(false);
    auto* d = root->addComponent<EnemyWaveSystem>();
    auto* e = w().createObject("E", root);
    auto* gone = w().createObject("Gone");
    EnemyWave wave;
    wave.EnemyList = {gone, e};
    d->EnemyWaves = {wave};
    // Leaves a dead reference in the list while the driver is still off, so its first activation
    // finds it.
    w().destroyImmediate(gone);
    root->setActive(true);
    ASSERT_EQ(d->EnemyWaves[0].EnemyList.size(), 1u);
    EXPECT_EQ(d->EnemyWaves[0].EnemyList[0].get(), e);
}

TEST_F(Waves, EachWaveIsReleasedByWalkingIntoThePreviousBoundary) {
    EnemyWaveSystem* d = level({2, 1, 1});
    auto* cam = w().createObject("GameCamera")->addComponent<CameraFollow>();
    frames(1);
    // Raised without destroying the enemy, which is needed alive below. If deaths were merely
    // counted, this one and the next would beat the two enemies of wave 0 too early.
    EnemyActions::OnUnitDestroy.raise(enemies[2].get()); // of a later wave, not the current one
    EXPECT_EQ(d->currentWave, 0);
    kill(enemies[0].get());
    EXPECT_EQ(d->currentWave, 0);
    kill(enemies[1].get());
    EXPECT_EQ(d->currentWave, 1);
    EXPECT_FALSE(enemies[2]->activeSelf()) << "not before the player walks on";
    // The beaten wave's blocker turns into the way on: its collider becomes a trigger and its
    // object gets the component that releases the next wave. The camera's limit has already moved
    // to wave 1's area.
    auto* area0 = d->EnemyWaves[0].AreaCollider.get();
    EXPECT_TRUE(area0->isTrigger());
    EXPECT_NE(area0->object().getComponent<AreaColliderTrigger>(), nullptr);
    EXPECT_EQ(cam->CurrentAreaCollider.get(), d->EnemyWaves[1].AreaCollider.get());

    // Held as a Ref because entering destroys the boundary; area0 dangles after that.
    eng::Ref<eng::SceneObject> boundary = &area0->object();
    auto* p = playerAt({-5, 0, 0});
    p->getComponent<eng::Rigidbody>()->setVelocity({-6, 0, 0});
    // 70 frames at 6 units a second are 7 units, from -5 to -12. The capsule's radius of 0.3 meets
    // the face at -9.5 when its centre reaches -9.2, after about 42 frames.
    frames(70);
    EXPECT_TRUE(enemies[2]->activeSelf()) << "wave 1 released";
    EXPECT_FALSE(boundary) << "the old boundary is gone";
    EXPECT_EQ(count("wave {\"index\":1"), 1) << "once";
}

TEST_F(Waves, OthersWalkingIntoTheBoundaryReleaseNothing) {
    EnemyWaveSystem* d = level({1, 1});
    frames(1);
    killWave(d, 0);
    auto* area0 = d->EnemyWaves[0].AreaCollider.get();
    auto* trigger = area0->object().getComponent<AreaColliderTrigger>();
    auto* enemy = w().createObject("Passer");
    enemy->tag = "Enemy";
    trigger->onTriggerEnter(*enemy->addComponent<eng::CapsuleCollider>());
    frames(1);
    EXPECT_FALSE(enemies[1]->activeSelf());
    EXPECT_NE(area0->object().getComponent<AreaColliderTrigger>(), nullptr);
}

TEST_F(Waves, APlayerAlreadyInsideTheBoundaryCountsAsEntering) {
    EnemyWaveSystem* d = level({1, 1});
    d->EnemyWaves[0].AreaCollider->setEnabled(false); // authored open: the player walks in freely
    // Stands in the middle of the boundary before it becomes a trigger, so there is no crossing to
    // detect when the wave falls.
    playerAt({-10, 0, 0});
    frames(5);
    killWave(d, 0);
    frames(3);
    EXPECT_TRUE(enemies[1]->activeSelf());
}

TEST_F(Waves, TheLastWaveStopsTheMusicAndStartsTheBossMusicTwoSecondsLater) {
    auto* ap = w().createObject("AudioPlayer");
    ap->setActive(false);
    auto* player = ap->addComponent<AudioPlayer>();
    player->maxRange = 1;
    AudioItem music, boss;
    music.name = "Music";
    music.clip = {sound("A")};
    boss.name = "Boss";
    boss.clip = {sound("C")};
    player->AudioList = {music, boss};
    ap->setActive(true);
    player->playMusic("Music");
    eng::AudioSource* as = player->musicSource();

    EnemyWaveSystem* d = level({1, 1, 1});
    frames(1);
    killWave(d, 0);
    EXPECT_TRUE(as->isPlaying());
    // Wave 1 was not released here; deaths count by the wave's list, whether or not its enemies
    // were switched on.
    killWave(d, 1);
    EXPECT_FALSE(as->isPlaying()) << "stopped when the wave before the last is beaten";
    seconds(1.9);
    EXPECT_FALSE(as->isPlaying());
    seconds(0.2);
    EXPECT_TRUE(as->isPlaying());
    EXPECT_EQ(as->clip, sound("C"));
}

TEST_F(Waves, AnEmptyWaveIsTracedAndSkipped) {
    EnemyWaveSystem* d = level({1, 0, 1});
    frames(1);
    killWave(d, 0);
    auto* p = playerAt({-5, 0, 0});
    p->getComponent<eng::Rigidbody>()->setVelocity({-6, 0, 0});
    frames(70); // into wave 0's boundary: wave 1 is empty
    EXPECT_TRUE(traces.contains("wave 1 (Wave1) has no enemies; skipped"));
    EXPECT_EQ(d->currentWave, 2);
    // From about -12 another 10 units lead to -22, past wave 1's area at -20.
    frames(100); // on into wave 1's boundary
    EXPECT_TRUE(enemies[1]->activeSelf()) << "the wave after it comes as usual";
}

TEST_F(Waves, TheBannerShowsAtTheFightsStartWhenThereIsAnAdsManager) {
    for (bool manager : {false, true}) {
        SCOPED_TRACE(manager ? "with an ads manager" : "without");
        fresh();
        fltest::FakeAds ads;
        if (manager) ads.installIn(w());
        level({1, 1});
        EXPECT_EQ(ads.bannersShown, 0) << "not before the driver starts";
        frames(1);
        EXPECT_EQ(ads.bannersShown, manager ? 1 : 0);
        frames(30);
        EXPECT_EQ(ads.bannersShown, manager ? 1 : 0) << "once";
    }
}

// The hint to walk on: on (after its start delay) when a wave is beaten, off when the next is released.
TEST_F(Waves, TheHandPointerPointsOnBetweenWaves) {
    auto* hudObject = w().createObject("Hand");
    auto* hand = hudObject->addComponent<HandPointer>();
    hand->delayBeforeStart = 0.5f;
    EnemyWaveSystem* d = level({1, 1, 1});
    frames(1);
    EXPECT_FALSE(hand->HandActive) << "wave 0 is released at once";
    killWave(d, 0);
    EXPECT_TRUE(hand->HandActive) << "wave 0 beaten: walk on";
    EXPECT_EQ(count("handpointer {\"active\":true,\"delay\":0.5}"), 2) << "at the start and now";
    // 25 frames are 0.42 s, short of the 0.5 s delay; 10 more make 0.58 s.
    frames(25);
    EXPECT_EQ(hand->remaining(), 0.f) << "waits its start delay";
    frames(10);
    EXPECT_GT(hand->remaining(), 0.f) << "then cycles";
    d->StartNewWave();
    EXPECT_FALSE(hand->HandActive);
    killWave(d, 1);
    EXPECT_TRUE(hand->HandActive);
}

// Covers what follows the last wave. Without camera() there is no slow motion, and the rewards
// come without its wait.
class LevelDone : public Waves {
protected:
    CamSlowMotionDelay* camera() {
        auto* cam = w().createObject("Main Camera");
        cam->tag = eng::Camera::kMainTag;
        cam->addComponent<eng::Camera>();
        return cam->addComponent<CamSlowMotionDelay>();
    }
};

TEST_F(LevelDone, RewardsAndTheScreenAfterTheRealTimeWait) {
    camera();
    UIManager* ui = screens();
    EnemyWaveSystem* d = level({1, 1});
    eng::Ref<eng::SceneObject> p = playerAt({0, 0, 0});
    kv().setInt("totalCoins", 40);
    frames(1);
    killWave(d, 0);
    d->StartNewWave();
    killWave(d, 1);
    EXPECT_EQ(count("levelcomplete"), 1);
    EXPECT_FLOAT_EQ(w().time().timeScale, 0.2f) << "slow motion";
    EXPECT_EQ(kv().getInt("totalCoins", 0), 40) << "after the slow motion";
    double start = w().time().realtimeSinceStartup;
    // Stops when the coins change, or after 10 s of real time so that a missing reward fails
    // instead of hanging.
    while (kv().getInt("totalCoins", 0) == 40 && w().time().realtimeSinceStartup < start + 10)
        frames(1);
    // 1.5 s of game time: 0.3 of it in 1.5 s of slow real time, the rest at the settings' 0.9.
    EXPECT_NEAR(w().time().realtimeSinceStartup - start, 1.5 + 1.2 / 0.9, 0.05);
    EXPECT_EQ(kv().getInt("totalCoins", 0), 340);
    EXPECT_EQ(kv().getInt("newUnlock", 1), 2);
    EXPECT_EQ(kv().getInt("newTorniUnlock", 1), 1);
    w().time().timeScale = 0.05f; // however slow the game runs, the wait is real time
    // At this scale 4.4 s of real time are only 0.22 s of game time. A wait that followed game
    // time would be far from over at 4.6 s, when the player has to be gone.
    seconds(4.4);
    EXPECT_TRUE(screen("HUD")->activeSelf());
    EXPECT_TRUE(p);
    seconds(0.2);
    EXPECT_FALSE(p) << "the player is gone";
    EXPECT_FALSE(screen("HUD")->activeSelf());
    EXPECT_TRUE(screen("LevelComplete")->activeSelf());
    (void)ui;
}

// A ready interstitial comes after the fighter is gone and before the level-complete screen.
TEST_F(LevelDone, AReadyInterstitialShowsBeforeTheScreen) {
    for (bool ready : {false, true}) {
        SCOPED_TRACE(ready ? "ready" : "not ready");
        fresh();
        fltest::FakeAds ads;
        ads.interstitial = ready;
        ads.installIn(w());
        screens();
        EnemyWaveSystem* d = level({1});
        // Both start at the opposite of what is expected, so the checks fail if the callback does
        // not run.
        bool screenUp = true, hudUp = false;
        ads.onInterstitial = [&] {
            screenUp = screen("LevelComplete")->activeSelf();
            hudUp = screen("HUD")->activeSelf();
        };
        frames(1);
        killWave(d, 0);
        seconds(6.5);
        EXPECT_EQ(ads.interstitialsShown, ready ? 1 : 0);
        EXPECT_TRUE(screen("LevelComplete")->activeSelf());
        if (ready) {
            EXPECT_FALSE(screenUp) << "before the screen";
            EXPECT_TRUE(hudUp) << "the fight's screens are still up";
            EXPECT_TRUE(traces.contains("level complete: showing an interstitial"));
        }
    }
}

TEST_F(LevelDone, UnlocksStopAtTheLastLevelOrStage) {
    // Levels end at 28 and stages at 10: a win just below the limit reaches it, and a win at the
    // limit leaves the value as it is.
    struct Case {
        bool tournament;
        int before, after;
    } cases[] = {{false, 27, 28}, {false, 28, 28}, {true, 9, 10}, {true, 10, 10}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << (c.tournament ? "stage " : "level ") << c.before);
        fresh();
        kv().setInt("totalCoins", 0);
        const char* key = c.tournament ? "newTorniUnlock" : "newUnlock";
        kv().setInt(key, c.before);
        GlobalGameData::Tournament = c.tournament;
        EnemyWaveSystem* d = level({1}); // no camera: no slow motion, no wait
        frames(1);
        killWave(d, 0);
        frames(1);
        EXPECT_EQ(kv().getInt(key, 1), c.after);
        EXPECT_EQ(kv().getInt("totalCoins", 0), 300) << "the coins come all the same";
    }
}

TEST_F(LevelDone, WithoutSlowMotionNothingIsRecorded) {
    camera();
    EnemyWaveSystem* d = level({1}, false);
    frames(1);
    killWave(d, 0);
    EXPECT_FLOAT_EQ(w().time().timeScale, 1);
    // Twice the 1.5 s of game time after which the rewards come in the slow-motion case.
    seconds(3);
    EXPECT_EQ(kv().getInt("totalCoins", 0), 0);
    EXPECT_EQ(kv().getInt("newUnlock", 1), 1);
    EXPECT_EQ(count("levelcomplete"), 1);
}

TEST_F(LevelDone, OnceWonTheFightStaysWon) {
    EnemyWaveSystem* d = level({1});
    frames(1);
    EXPECT_FALSE(FightState::of(w()).levelComplete());
    killWave(d, 0);
    EXPECT_TRUE(FightState::of(w()).levelComplete()) << "a late death of the player restarts nothing";
    // Belongs to no wave; its event arrives after the win and must not complete the level again.
    kill(w().createObject("Straggler"));
    EXPECT_EQ(count("levelcomplete"), 1) << "deaths after the last wave are ignored";
}

// Enemies still about when the last wave falls (a boss fight's stragglers) stop fighting.
TEST_F(LevelDone, EnemiesStopOnceTheLevelIsWon) {
    auto* o = w().createObject("Straggler");
    o->tag = "Enemy";
    auto* straggler = o->addComponent<EnemyAI>();
    // Listed by hand with the manager. The straggler belongs to no wave, so its being alive does
    // not hold up the win.
    EnemyManager::enemyList.emplace_back(o);
    EnemyWaveSystem* d = level({1, 1});
    frames(1);
    // Set after the first frame, so nothing done at the start can undo it.
    straggler->enableAI = true;
    killWave(d, 0);
    EXPECT_TRUE(straggler->enableAI) << "a wave beaten is not the level won";
    d->StartNewWave();
    killWave(d, 1);
    EXPECT_FALSE(straggler->enableAI);
}

TEST_F(LevelDone, LoadNewLevelLoadsTheSceneInstead) {
    EnemyWaveSystem* d = level({1});
    d->loadNewLevel = true;
    // A scene that does not exist: its name in the traces shows that the load was tried, without
    // needing a real scene.
    d->levelName = "NoSuchScene";
    frames(1);
    killWave(d, 0);
    frames(1);
    EXPECT_TRUE(traces.contains("NoSuchScene")) << traces.dump();
}

} // namespace
} // namespace leveltest
