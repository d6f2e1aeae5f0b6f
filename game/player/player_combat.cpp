#include "game/player/player_combat.h"

#include "engine/content/reflect.h"

namespace Fistline {

DamageHandle PlayerCombat::projectileDamage() {
    if (!currentWeapon) return {};
    return DamageHandle(std::shared_ptr<DamageObject>(currentWeapon, &currentWeapon->damageObject));
}

void PlayerCombat::reflect(eng::Reflect<PlayerCombat>& r) {
    r.field("weaponBone", &PlayerCombat::weaponBone)
        .field("currentDirection", &PlayerCombat::currentDirection)
        .field("weaponData", &PlayerCombat::weaponData)
        .method(ReadyMessage, &PlayerCombat::Ready)
        .method("CheckForHit", &PlayerCombat::CheckForHit)
        .method("resetHitCount", &PlayerCombat::resetHitCount);
}

static eng::Registration<PlayerCombat> reg("PlayerCombat");

} // namespace Fistline
