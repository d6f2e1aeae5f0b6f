#pragma once
// The component every enemy carries on its unit root: the enemy body plus its decisions. It
// registers with the enemy registry, spreads a wave over the stage's depth, spots the player,
// classifies the distance to it and follows its tactic every frame; it also handles the death.
#include "engine/scene/handle.h"
#include "game/enemies/enemy_actions.h"

#include <vector>

namespace Fistline {

class EnemyAI : public EnemyActions {
public:
    bool enableAI = false;
    eng::Ref<eng::SceneObject> weaponBone;
    std::vector<UNITSTATE> ActiveAIStates{UNITSTATE::IDLE, UNITSTATE::WALK};
    bool targetRessurect = false;

    void start() override;
    void fixedUpdate() override { applyQueuedVelocity(); }
    void update() override;
    void onDestroy() override;

    void Death() override;
    void SetEnemyTactic(ENEMYTACTIC tactic) { setTactic(tactic); }
    void reTargetAfterContinue();
    RANGE GetDistanceToTarget();
    void SetZSpread();
    void AI();

    eng::SceneObject* launchBone() const override { return weaponBone.get(); }

    static void reflect(eng::Reflect<EnemyAI>& r);

private:
    void SetEnemyTacticByNumber(int tactic) { SetEnemyTactic(static_cast<ENEMYTACTIC>(tactic)); }
};

} // namespace Fistline
