#pragma once
// What a unit's clips launch: projectiles, grenades and molotovs. The animation bridge only
// names the resource and the thrower; creating and aiming the copy lives with the projectiles
// (game/enemies), which install the implementation once at static initialisation. Until then
// every launch does nothing.
#include <string>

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

    static Launchers& get();
    static void install(Launchers& launchers);
};

} // namespace Fistline
