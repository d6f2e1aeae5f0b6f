/*
 * Catches units that have left the stage and passes them to the TakeIn inherited from KillBox.
 * Measure builds one box around the fixed environment colliders, Outside compares a position with
 * it, and fixedUpdate runs both on every fifth physics step.
 */
#include "game/enemies/stage_bounds.h"

#include "engine/content/layers.h"
#include "engine/content/reflect.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"

#include <algorithm>

namespace Fistline {

bool StageBounds::Measure() {
    eng::World* w = world();
    measured_ = false;
    if (!w) return false;
    auto& physics = eng::PhysicsWorld::of(*w);
    // Remembered even when measuring fails below; fixedUpdate compares it with the current count
    // to notice a change.
    colliders_ = physics.colliderCount();
    const int env = eng::Layers::of(*w).byName("Environment");
    if (env < 0) return false;
    constexpr float kFar = 1e5f;
    for (eng::Collider* c : physics.overlapBox({0, 0, 0}, eng::Vec3(kFar), eng::LayerMask::of(env).bits)) {
        if (c->attachedRigidbody()) continue; // only what stays put marks the stage
        eng::Bounds b = c->bounds();
        eng::Vec3 lo = b.center - b.extents, hi = b.center + b.extents;
        // The first collider sets the box outright. Merging it with the initial zeros would pull
        // the world's origin into the stage.
        min_ = measured_ ? glm::min(min_, lo) : lo;
        max_ = measured_ ? glm::max(max_, hi) : hi;
        measured_ = true;
    }
    return measured_;
}

bool StageBounds::Outside(eng::Vec3 p) const {
    // With no stage measured, nobody counts as outside.
    if (!measured_) return false;
    // Above the walls is not out: what goes up comes down, inside or out.
    return p.y < min_.y - Margin || p.x < min_.x - Margin || p.x > max_.x + Margin || p.z < min_.z - Margin ||
           p.z > max_.z + Margin;
}

void StageBounds::fixedUpdate() {
    eng::World* w = world();
    if (!w || ++step_ < kCheckEverySteps) return;
    step_ = 0;
    if (eng::PhysicsWorld::of(*w).colliderCount() != colliders_ || !measured_) Measure();
    if (!measured_) return;
    for (const char* tag : {"Player", "Enemy"})
        for (eng::SceneObject* o : w->findAllWithTag(tag))
            // A body set aside (kinematic) has been taken in already.
            if (auto* rb = o->getComponent<eng::Rigidbody>();
                rb && !rb->isKinematic() && Outside(o->transform().position()))
                TakeIn(*o);
}

void StageBounds::reflect(eng::Reflect<StageBounds>& r) {
    // The base's fields come along, so the restart options can be authored here too.
    r.base<KillBox>().field("Margin", &StageBounds::Margin);
}

static eng::Registration<StageBounds> regStageBounds("StageBounds");

} // namespace Fistline
