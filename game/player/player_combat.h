#pragma once
// The player fighter's combat controller. For now the part the animation bridge talks to: the
// hand bone, the facing, the held weapon and the thrown-explosive record, and the three calls
// the clips' events make.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/core/combat_unit.h"
#include "game/core/damage_object.h"
#include "game/core/unit_types.h"
#include "game/player/weapon.h"

#include <memory>

namespace Fistline {

class PlayerCombat : public eng::Component, public CombatUnit {
public:
    eng::Ref<eng::SceneObject> weaponBone;
    DIRECTION currentDirection = DIRECTION::Right;
    DamageObject weaponData;

    // Animation events: the end of an action, the frame an attack lands, the knockdown counter.
    void Ready() override {}
    void CheckForHit() override {}
    void resetHitCount() override {}

    // The fighter's defence is still to come: blows change nothing yet.
    void Hit(DamageObject&) override {}
    bool IsDefending() const override { return false; }
    void KnockDown(eng::SceneObject*) override {}
    void Death() override {}
    Team team() const override { return Team::Player; }
    int layer() const override { return object().layer(); }

    DIRECTION launchDirection() const override { return currentDirection; }
    eng::SceneObject* launchBone() const override { return weaponBone.get(); }
    // The held weapon's record; none without a weapon.
    DamageHandle projectileDamage() override;
    DamageHandle throwDamage() override { return DamageHandle(weaponData, *this); }

    const std::shared_ptr<Weapon>& GetCurrentWeapon() const { return currentWeapon; }

    static void reflect(eng::Reflect<PlayerCombat>& r);

protected:
    std::shared_ptr<Weapon> currentWeapon;
};

} // namespace Fistline
