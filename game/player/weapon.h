#pragma once
// A weapon record: taken from a pickup, held by the fighter, handed back to a dropped pickup.
// Shared by whoever holds it, so a thrown projectile's damage survives the weapon changing hands.
#include "game/core/damage_object.h"

#include <string>

namespace Fistline {

class Weapon {
public:
    std::string weaponName;
    DamageObject damageObject;

    static void reflect(eng::Reflect<Weapon>& r);
};

} // namespace Fistline
