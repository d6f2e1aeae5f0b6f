#pragma once
// A trigger volume at a pit or the water: whatever falls in is removed, and the level restarts
// when the player (or, if so authored, an enemy) falls in.
#include "engine/scene/component.h"
#include "engine/scene/routine.h"

namespace Fistline {

class KillBox : public eng::Component {
public:
    bool RestartOnPlayerKill = false;
    bool RestartOnEnemyKill = false;

    void onTriggerEnter(eng::Collider& other) override;
    eng::Routine RestartLevel();
    // What falling in does to `victim`: removed, or for the fighter a death, and the restart if
    // authored.
    void TakeIn(eng::SceneObject& victim);

    static constexpr float kFadeDuration = 0.7f;

    static void reflect(eng::Reflect<KillBox>& r);
};

} // namespace Fistline
