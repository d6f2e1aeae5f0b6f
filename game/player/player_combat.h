#pragma once
// The player fighter's combat controller. For now the part the animation bridge talks to: the
// hand bone, the facing, the held weapon and the thrown-explosive record, and the three calls
// the clips' events make.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/core/damage_object.h"
#include "game/core/unit_types.h"
#include "game/player/weapon.h"

#include <memory>

namespace Fistline {

class PlayerCombat : public eng::Component {
public:
    eng::Ref<eng::SceneObject> weaponBone;
    DIRECTION currentDirection = DIRECTION::Right;
    DamageObject weaponData;

    // Animation events: the end of an action, the frame an attack lands, the knockdown counter.
    virtual void Ready() {}
    virtual void CheckForHit() {}
    virtual void resetHitCount() {}

    const std::shared_ptr<Weapon>& GetCurrentWeapon() const { return currentWeapon; }

    static void reflect(eng::Reflect<PlayerCombat>& r);

protected:
    std::shared_ptr<Weapon> currentWeapon;
};

} // namespace Fistline
