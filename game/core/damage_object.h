#pragma once
// The attack record an attacker hands to whatever it hits, the hit contract, and the box every
// melee hit check tests.
#include "engine/content/codec_fwd.h"
#include "engine/math/types.h"
#include "engine/scene/handle.h"
#include "engine/scene/scene_object.h"
#include "game/core/unit_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class AnimController;
class LoadContext;
} // namespace eng

namespace Fistline {

// Authored on templates and owned by the attacker; targets get the same instance by reference.
class DamageObject {
public:
    std::string animTrigger;
    int32_t damage = 0;
    float duration = 1;
    float comboResetTime = 0.5f;
    std::string hitSFX;
    bool knockDown = false;
    int32_t knockDownOn = 0;
    int32_t knockDownHitCount = 0; // run-time: hit checks since the last reset
    bool slowMotionEffect = false;
    bool DefenceOverride = false;
    bool isGroundAttack = false;
    float CollSize = 0;
    float collDistance = 0;
    float collHeight = 0;
    eng::Ref<eng::SceneObject> inflictor;

    // A freshly authored record is the same as one built with (0, nobody).
    DamageObject() = default;
    DamageObject(int32_t damage, eng::SceneObject* inflictor) : damage(damage), inflictor(inflictor) {}

    static void reflect(eng::Reflect<DamageObject>& r);
};

// Whatever can be hit. Attackers look it up on the object of each collider they touch.
template <class T> class IDamagable {
public:
    virtual ~IDamagable() = default;
    virtual void Hit(T& DO) = 0;
};

// Axis-aligned, never rotated: centred collDistance in front of the attacker along x.
struct AttackBox {
    eng::Vec3 center{0, 0, 0};
    eng::Vec3 halfExtents{0, 0, 0};
};

// hitZRange is the attacker's depth reach.
AttackBox attackBox(const DamageObject& d, eng::Vec3 attackerPosition, DIRECTION facing, float hitZRange);

// A content check of a unit's attack records, run once the unit's tree is loaded: a trigger a
// record names must be a trigger of the animator on the unit's model, or the attack never plays.
// A unit without an animator or controller is not checked (nothing to check against).
class AttackTriggers {
public:
    AttackTriggers(const eng::SceneObject& unitRoot, eng::LoadContext& c);
    void check(const char* field, const DamageObject& d);
    void check(const char* field, const std::vector<DamageObject>& list);

private:
    void checkAt(const DamageObject& d);
    const eng::AnimController* controller_ = nullptr;
    eng::LoadContext& c_;
};

} // namespace Fistline
