#pragma once
// Things units shoot or throw, as far as their throwers configure them: a flight direction and
// the damage record they carry. ProjectileSpawnPos marks where a weapon's projectiles start.
#include "engine/scene/component.h"
#include "game/core/damage_handle.h"
#include "game/core/unit_types.h"

namespace Fistline {

class Projectile : public eng::Component {
public:
    DIRECTION direction = DIRECTION::Right;
    DamageHandle damage; // handed over by the thrower

    static void reflect(eng::Reflect<Projectile>& r);
};

class Grenade : public eng::Component {
public:
    DamageHandle damage;
    static void reflect(eng::Reflect<Grenade>& r);
};

class Molotov : public eng::Component {
public:
    DamageHandle damage;
    static void reflect(eng::Reflect<Molotov>& r);
};

// A marker on a child of a weapon bone.
class ProjectileSpawnPos : public eng::Component {
public:
    static void reflect(eng::Reflect<ProjectileSpawnPos>&) {}
};

} // namespace Fistline
