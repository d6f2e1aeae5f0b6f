#pragma once
// The component every enemy carries on its unit root: the enemy body plus its decisions. For now
// the hand bone, where the animation bridge starts projectiles and throws.
#include "engine/scene/handle.h"
#include "game/enemies/enemy_actions.h"

namespace Fistline {

class EnemyAI : public EnemyActions {
public:
    eng::Ref<eng::SceneObject> weaponBone;

    eng::SceneObject* launchBone() const override { return weaponBone.get(); }

    static void reflect(eng::Reflect<EnemyAI>& r);
};

} // namespace Fistline
