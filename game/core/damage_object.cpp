/*
 * Describes the attack record to the content system, places the box a melee check tests and
 * verifies at load time that attack triggers exist. AttackTriggers finds the unit's controller
 * once in its constructor; both check() overloads then open an error path and leave the test of a
 * single record to checkAt().
 */
#include "game/core/damage_object.h"

#include "engine/anim/animator.h"
#include "engine/content/load_context.h"
#include "engine/content/reflect.h"
#include "game/core/sound_names.h"

namespace Fistline {

// Zero damage passes but a zero duration does not. The two offsets may be negative, so a record
// can place its box behind the attacker or below its origin.
void DamageObject::reflect(eng::Reflect<DamageObject>& r) {
    r.field("animTrigger", &DamageObject::animTrigger)
        .field("damage", &DamageObject::damage, eng::atLeast(0))
        .field("duration", &DamageObject::duration, eng::above(0))
        .field("comboResetTime", &DamageObject::comboResetTime)
        .field("hitSFX", &DamageObject::hitSFX, unknownSound)
        .field("knockDown", &DamageObject::knockDown)
        .field("knockDownOn", &DamageObject::knockDownOn)
        .field("knockDownHitCount", &DamageObject::knockDownHitCount)
        .field("slowMotionEffect", &DamageObject::slowMotionEffect)
        .field("DefenceOverride", &DamageObject::DefenceOverride)
        .field("isGroundAttack", &DamageObject::isGroundAttack)
        // The attack box: an overlap query far past any unit's reach only finds rounding errors.
        .field("CollSize", &DamageObject::CollSize, eng::atLeast(0, 100))
        .field("collDistance", &DamageObject::collDistance, eng::atLeast(-100, 100))
        .field("collHeight", &DamageObject::collHeight, eng::atLeast(-100, 100))
        .field("inflictor", &DamageObject::inflictor);
}

// Example: an attacker at x 4 with collDistance 1.5 and a facing number of -1 gets a centre at x
// 2.5; CollSize 1 then spans x 2 to 3. Depth comes from hitZRange alone, so a range of 2 reaches 1
// either side of the attacker's z.
AttackBox attackBox(const DamageObject& d, eng::Vec3 attackerPosition, DIRECTION facing, float hitZRange) {
    AttackBox box;
    box.center = attackerPosition + eng::Vec3(0, d.collHeight, 0) +
                 eng::Vec3(d.collDistance * static_cast<float>(facingNumber(facing)), 0, 0);
    box.halfExtents = eng::Vec3(d.CollSize / 2, d.CollSize / 2, hitZRange / 2);
    return box;
}

// Both the controller and the load context are borrowed, so the checker must not outlive either.
AttackTriggers::AttackTriggers(const eng::SceneObject& unitRoot, eng::LoadContext& c) : c_(c) {
    if (const auto* a = unitRoot.getComponentInChildren<eng::Animator>(true))
        controller_ = a->controller.get();
}

void AttackTriggers::check(const char* field, const DamageObject& d) {
    if (!controller_) return;
    auto s = c_.at(field);
    checkAt(d);
}

void AttackTriggers::check(const char* field, const std::vector<DamageObject>& list) {
    if (!controller_) return;
    auto s = c_.at(field);
    for (size_t i = 0; i < list.size(); ++i) {
        // Held in a local so that the index is still part of the error path while checkAt() runs;
        // the second record of a list reports under index 1.
        auto si = c_.at(i);
        checkAt(list[i]);
    }
}

void AttackTriggers::checkAt(const DamageObject& d) {
    if (d.animTrigger.empty()) return; // no animation, as the record means
    const int p = controller_->findParam(d.animTrigger);
    // The sign test comes first: a negative result means no such parameter, and cast to size_t it
    // would index far outside params. A parameter of the right name but another type is also
    // reported.
    if (p >= 0 && controller_->params[static_cast<size_t>(p)].type == eng::AnimParamType::Trigger) return;
    auto s = c_.at("animTrigger");
    c_.error(fmt::format("\"{}\" is not a trigger of the unit's animator ({})", d.animTrigger,
                         controller_->path.empty() ? "its controller" : controller_->path));
}

} // namespace Fistline
