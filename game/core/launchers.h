#pragma once
// What a unit's clips launch: projectiles, grenades and molotovs. The animation bridge only
// names the resource and the thrower; creating and aiming the copy lives with the projectiles
// (game/enemies), and each session installs it (installGameServices). Until then every launch
// does nothing.
#include <string>

namespace eng {
class Context;
class World;
} // namespace eng

namespace Fistline {

class CombatUnit;
class UnitAnimator;

class Launchers {
public:
    enum class Explosive { Grenade, Molotov };

    virtual ~Launchers() = default;

    // The fighter's projectile: the copy is made first, then aimed by the thrower if there is
    // one (thrower may be null: the copy stays where the template put it).
    virtual void SpawnProjectile(UnitAnimator& bridge, const std::string& path, CombatUnit* thrower) = 0;
    // An enemy's projectile, made at the thrower's hand.
    virtual void SpawnProjectileEnemy(UnitAnimator& bridge, const std::string& path, CombatUnit& thrower) = 0;
    // A grenade or molotov thrown from the thrower's hand along the model's forward.
    virtual void Throw(UnitAnimator& bridge, const std::string& path, CombatUnit& thrower,
                       Explosive what) = 0;

    // The launchers of the world's session.
    static Launchers& of(const eng::World& world);
    // Keeps a pointer (null: none again); the implementation outlives the session.
    static void install(eng::Context& session, Launchers* launchers);
};

} // namespace Fistline
