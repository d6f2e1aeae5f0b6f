/*
 * Counts down a weapon's uses and spawns its broken remnant. useWeapon takes a use off whatever
 * the wear rule, while onHitSomething does so only for weapons worn by hits. Neither spawns
 * anything: BreakWeapon is a separate call that leaves the count alone.
 */
#include "game/player/weapon.h"

#include "engine/content/reflect.h"
#include "engine/scene/template.h"
#include "engine/scene/world.h"
#include "game/core/sound_names.h"

#include <algorithm>

namespace Fistline {

void Weapon::useWeapon() { timesToUse = std::clamp(timesToUse - 1, 0, kMaxUses); }

void Weapon::onHitSomething() {
    // With 2 uses left, a hit takes a hit-worn weapon to 1, so the blows after it carry the break
    // sound.
    if (degenerateType == DEGENERATETYPE::DEGENERATEONHIT) useWeapon();
    // The last use's blows sound like the weapon breaking.
    if (timesToUse == 1) damageObject.hitSFX = breakSound;
}

void Weapon::BreakWeapon(eng::World& world, eng::Vec3 at) const {
    if (!WeaponEndState || !WeaponEndState->root) return;
    if (eng::SceneObject* remnant = world.instantiate(*WeaponEndState)) remnant->transform().setPosition(at);
}

void Weapon::reflect(eng::Reflect<Weapon>& r) {
    r.field("weaponName", &Weapon::weaponName)
        .field("playerHandPrefab", &Weapon::playerHandPrefab)
        .field("WeaponEndState", &Weapon::WeaponEndState)
        .field("timesToUse", &Weapon::timesToUse)
        .field("degenerateType", &Weapon::degenerateType)
        .field("damageObject", &Weapon::damageObject)
        .field("useSound", &Weapon::useSound, unknownSound)
        .field("breakSound", &Weapon::breakSound, unknownSound);
}

} // namespace Fistline
