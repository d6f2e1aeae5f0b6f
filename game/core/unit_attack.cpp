/*
 * Starts melee attacks and resolves their hits. BeginAttack stamps the time and the inflictor and
 * stores the record; CheckAttackBox later reads that stored record, gathers its targets in one
 * pass and strikes them in a second, so it finds nothing to do until an attack has begun.
 */
#include "game/core/unit_attack.h"

#include "engine/physics/physics.h"
#include "engine/scene/component.h"
#include "engine/scene/world.h"

#include <vector>

namespace Fistline {

void BeginAttack(eng::Component& attacker, DamageHandle record, DamageHandle& lastAttack,
                 float& lastAttackTime) {
    eng::World* w = attacker.world();
    lastAttackTime = w ? static_cast<float>(w->time().time) : 0.f;
    if (DamageObject* d = record.get()) d->inflictor = &attacker.object();
    // Moved last, because the inflictor above is set through record, which may hold nothing after
    // the move.
    lastAttack = std::move(record);
}

HitCheck CheckAttackBox(eng::Component& attacker, const DamageHandle& lastAttack, DIRECTION facing,
                        float hitZRange, eng::LayerMask mask, const DeliverBlow& deliver,
                        const AdmitStruck& admit) {
    HitCheck result;
    DamageObject* attack = lastAttack.get();
    eng::World* w = attacker.world();
    if (!attack || !w) return result;
    AttackBox box = attackBox(*attack, attacker.transform().position(), facing, hitZRange);
    auto colliders = eng::PhysicsWorld::of(*w).overlapBox(box.center, box.halfExtents, mask.bits);
    result.colliders = colliders.size();
    // lastAttack and the record live in the attacker: once a blow ends it, neither may be read.
    eng::Ref<eng::Component> self(&attacker);
    // Collected before any blow lands, so the raw collider pointers are not touched once striking
    // begins. A component with two colliders in the box is listed twice and takes two blows.
    std::vector<eng::Ref<eng::Component>> struck;
    for (eng::Collider* c : colliders) {
        eng::SceneObject& o = c->object();
        if (admit && !admit(o)) continue;
        for (auto& comp : o.components())
            if (dynamic_cast<IDamagable<DamageObject>*>(comp.get()) && !comp->destroyed()) {
                struck.emplace_back(comp.get());
                break;
            }
    }
    for (auto& ref : struck) {
        eng::Component* c = ref.get();
        if (!c || c == &attacker) continue; // never our own body
        auto* target = dynamic_cast<IDamagable<DamageObject>*>(c);
        if (!target) continue;
        // Counted before delivery, so a blow that ends the attacker still shows in the result.
        ++result.blows;
        if (deliver)
            deliver(*target, *attack);
        else
            target->Hit(*attack);
        if (!self.get() || !lastAttack) break; // the attacker is gone
    }
    return result;
}

} // namespace Fistline
