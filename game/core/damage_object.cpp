#include "game/core/damage_object.h"

#include "engine/content/reflect.h"

namespace Fistline {

void DamageObject::reflect(eng::Reflect<DamageObject>& r) {
    r.field("animTrigger", &DamageObject::animTrigger)
        .field("damage", &DamageObject::damage, eng::atLeast(0))
        .field("duration", &DamageObject::duration)
        .field("comboResetTime", &DamageObject::comboResetTime)
        .field("hitSFX", &DamageObject::hitSFX)
        .field("knockDown", &DamageObject::knockDown)
        .field("knockDownOn", &DamageObject::knockDownOn)
        .field("knockDownHitCount", &DamageObject::knockDownHitCount)
        .field("slowMotionEffect", &DamageObject::slowMotionEffect)
        .field("DefenceOverride", &DamageObject::DefenceOverride)
        .field("isGroundAttack", &DamageObject::isGroundAttack)
        .field("CollSize", &DamageObject::CollSize)
        .field("collDistance", &DamageObject::collDistance)
        .field("collHeight", &DamageObject::collHeight)
        .field("inflictor", &DamageObject::inflictor);
}

AttackBox attackBox(const DamageObject& d, eng::Vec3 attackerPosition, DIRECTION facing, float hitZRange) {
    AttackBox box;
    box.center = attackerPosition + eng::Vec3(0, d.collHeight, 0) +
                 eng::Vec3(d.collDistance * static_cast<float>(facingNumber(facing)), 0, 0);
    box.halfExtents = eng::Vec3(d.CollSize / 2, d.CollSize / 2, hitZRange / 2);
    return box;
}

} // namespace Fistline
