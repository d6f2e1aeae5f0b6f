#pragma once
// The enemy unit's body. For now what the HUD and the animation bridge read: the name on the
// enemy health bar, the ranged attack record, the state and the facing, and the two calls the
// clips' events make.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/core/combat_unit.h"
#include "game/core/damage_object.h"
#include "game/core/unit_types.h"

#include <string>

namespace Fistline {

class UnitAnimator;

class EnemyActions : public eng::Component, public CombatUnit {
public:
    eng::Ref<UnitAnimator> animator;
    DamageObject rangeAttack;
    std::string enemyName;
    UNITSTATE enemyState = UNITSTATE::IDLE;
    DIRECTION currentDirection = DIRECTION::Right;

    // Animation events: the end of an action and the frame an attack lands.
    void Ready() override;
    void CheckForHit() override {}

    // The enemy's reactions are still to come: blows change nothing yet.
    void Hit(DamageObject&) override {}
    bool IsDefending() const override { return enemyState == UNITSTATE::DEFEND; }
    void KnockDown(eng::SceneObject*) override {}
    void Death() override {}
    Team team() const override { return Team::Enemy; }
    int layer() const override { return object().layer(); }

    DIRECTION launchDirection() const override { return currentDirection; }
    eng::SceneObject* launchBone() const override { return nullptr; }
    DamageHandle projectileDamage() override { return DamageHandle(rangeAttack, *this); }
    DamageHandle throwDamage() override { return DamageHandle(rangeAttack, *this); }

    static void reflect(eng::Reflect<EnemyActions>& r);
};

} // namespace Fistline
