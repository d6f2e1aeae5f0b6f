#pragma once
// The level's wave driver. Every wave's enemies wait switched off until the player reaches
// their area; a wiped-out wave opens its boundary, which releases the next wave when the player
// walks into it; after the last wave the level is complete: slow motion, the unlock and the
// coins, then the level-complete screen or the next scene.
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/handle.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {
class BoxCollider;
class Template;
} // namespace eng

namespace Fistline {

class EnemyWave {
public:
    std::string WaveName = "Wave";
    eng::Ref<eng::BoxCollider> AreaCollider;           // this wave's area; later the next wave's trigger
    std::vector<eng::Ref<eng::SceneObject>> EnemyList; // unit roots; shrinks as they die
    bool hasBoss = false;
    std::shared_ptr<eng::Template> bossWaveSystem;

    bool waveComplete() const { return EnemyList.empty(); }
    void RemoveEnemyFromWave(eng::SceneObject* g);

    static void reflect(eng::Reflect<EnemyWave>& r);
};

class EnemyWaveSystem : public eng::Component {
public:
    int MaxAttackers = 3;
    std::vector<EnemyWave> EnemyWaves;
    int currentWave = 0;
    bool activateSlowMotionOnLastHit = false; // also gates the unlock and the coins
    float effectDuration = 1.5f;
    bool loadNewLevel = false;
    std::string levelName;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;

    void StartNewWave();
    void UpdateAreaColliders();
    void onUnitDestroy(eng::SceneObject* g);
    bool allWavesCompleted() const;
    void SetEnemyTactics();
    void DisableAllEnemies();

    eng::Routine LevelComplete();
    eng::Routine AddDelay();

    static void reflect(eng::Reflect<EnemyWaveSystem>& r);
    std::vector<ContentProblem> contentProblems() const override;

private:
    EnemyWave* wave(int index);
    void waveBeaten();
    void startBossWave(EnemyWave& last);
    eng::Subscription deaths_;
};

// Added by the driver to a beaten wave's boundary: the player walking in releases the next wave.
class AreaColliderTrigger : public eng::Component {
public:
    eng::Ref<Fistline::EnemyWaveSystem> EnemyWaveSystem;

    void onTriggerEnter(eng::Collider& other) override;
    static void reflect(eng::Reflect<AreaColliderTrigger>& r);

private:
    bool fired_ = false;
};

} // namespace Fistline
