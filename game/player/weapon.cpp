/*
 * Registers a weapon's name and damage record with reflection under their member names.
 */
#include "game/player/weapon.h"

#include "engine/content/reflect.h"

namespace Fistline {

void Weapon::reflect(eng::Reflect<Weapon>& r) {
    r.field("weaponName", &Weapon::weaponName).field("damageObject", &Weapon::damageObject);
}

} // namespace Fistline
