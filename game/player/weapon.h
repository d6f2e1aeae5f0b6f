#pragma once
// A weapon record: taken from a pickup, held by the fighter, handed back to a dropped pickup.
// Shared by whoever holds it, so a thrown projectile's damage survives the weapon changing hands.
// It wears out by one of two rules and leaves its remnant when it breaks.
#include "engine/content/codec.h"
#include "engine/math/types.h"
#include "engine/scene/handle.h"
#include "game/core/damage_object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace eng {
class Template;
class World;
} // namespace eng

namespace Fistline {

enum class DEGENERATETYPE : int32_t {
    DEGENERATEONUSE = 0, // each attack uses the weapon up
    DEGENERATEONHIT = 1, // only attacks that hit use it up
};

class Weapon {
public:
    std::string weaponName;
    // The in-hand model's template. The copy made from it while the weapon is held is inHand.
    std::shared_ptr<eng::Template> playerHandPrefab;
    // While held: the in-hand template (taken from playerHandPrefab when the weapon is taken).
    std::shared_ptr<eng::Template> handPrefab;
    std::shared_ptr<eng::Template> WeaponEndState; // the broken remnant; none leaves nothing
    int32_t timesToUse = 1;
    DEGENERATETYPE degenerateType = DEGENERATETYPE::DEGENERATEONUSE;
    DamageObject damageObject;
    std::string useSound;
    std::string breakSound;
    // Run-time: the in-hand copy while held.
    eng::Ref<eng::SceneObject> inHand;

    static constexpr int32_t kMaxUses = 1000;

    void useWeapon();
    void onHitSomething();
    // The remnant, where the in-hand copy is (or was: its position read before it went).
    void BreakWeapon(eng::World& world, eng::Vec3 at) const;

    static void reflect(eng::Reflect<Weapon>& r);
};

} // namespace Fistline

namespace eng {

template <> struct EnumNames<Fistline::DEGENERATETYPE> {
    using D = Fistline::DEGENERATETYPE;
    static constexpr std::pair<D, const char*> values[] = {
        {D::DEGENERATEONUSE, "DEGENERATEONUSE"},
        {D::DEGENERATEONHIT, "DEGENERATEONHIT"},
    };
};

} // namespace eng
