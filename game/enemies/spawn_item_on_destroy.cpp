/*
 * Turns a unit's first death message into one dropped item. Death is reached by name through
 * reflection and starts a routine that creates the item, waits one physics step and then sends it
 * upwards.
 */
#include "game/enemies/spawn_item_on_destroy.h"

#include "engine/content/reflect.h"
#include "engine/physics/physics.h"
#include "engine/scene/template.h"
#include "engine/scene/world.h"
#include "game/core/unit_types.h"

namespace Fistline {

void SpawnItemOnDestroy::Death() {
    // "Death" comes again with every blow at zero hit points; a unit drops its item once.
    if (dropped_) return;
    dropped_ = true;
    startRoutine(spawnItem());
}

eng::Routine SpawnItemOnDestroy::spawnItem() {
    eng::World* w = world();
    if (!w || !itemToSpawn || !itemToSpawn->root) co_return;
    // Held by handle because the item may be destroyed during the wait. With the default offset, a
    // body at height 0 drops it at 1.5.
    eng::Ref<eng::SceneObject> item =
        w->instantiate(*itemToSpawn, transform().position() + SpawnOffset, eng::Quat(1, 0, 0, 0));
    co_await eng::nextPhysicsStep();
    // This replaces the whole velocity, so the item rises straight up.
    if (eng::SceneObject* o = item.get())
        if (auto* rb = o->getComponent<eng::Rigidbody>()) rb->setVelocity({0, spawnUpForce, 0});
}

void SpawnItemOnDestroy::reflect(eng::Reflect<SpawnItemOnDestroy>& r) {
    r.field("itemToSpawn", &SpawnItemOnDestroy::itemToSpawn)
        .field("SpawnOffset", &SpawnItemOnDestroy::SpawnOffset)
        .field("spawnUpForce", &SpawnItemOnDestroy::spawnUpForce)
        .method(DeathMessage, &SpawnItemOnDestroy::Death);
}

static eng::Registration<SpawnItemOnDestroy> regSpawnItemOnDestroy("SpawnItemOnDestroy");

} // namespace Fistline
