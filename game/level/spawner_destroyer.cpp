/*
 * Runs a one-off script when a collider enters: spawn, activate, deactivate, destroy, then remove
 * itself. Only the activation step depends on who entered. Because the lists run in that order, an
 * object named for both activation and deactivation ends up inactive.
 */
#include "game/level/spawner_destroyer.h"

#include "engine/content/reflect.h"
#include "engine/physics/physics.h"
#include "engine/scene/template.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"

namespace Fistline {

void SpawnerDestroyer::MyData::reflect(eng::Reflect<MyData>& r) {
    r.field("objectName", &MyData::objectName).field("objectPosition", &MyData::objectPosition);
}

void SpawnerDestroyer::onTriggerEnter(eng::Collider& other) {
    if (fired_) return; // once, even when two enter in one step
    // Set before any work, so an entry that arrives while the lists are being processed is turned
    // away.
    fired_ = true;
    eng::Trace::log(eng::TraceLevel::Debug, "Ground touched");
    for (auto& s : spawnObject)
        if (s.objectName) world()->instantiate(*s.objectName, s.objectPosition, eng::kIdentity);
    // Any other collider skips this step but still uses up the trigger.
    if (other.object().tag == "Player")
        for (auto& o : activationObject)
            if (o) o->setActive(true);
    for (auto& o : deActivationObject)
        if (o) o->setActive(false);
    for (auto& o : destroyObject)
        if (o) world()->destroy(o.get());
    // Its own object goes last, after the lists it owns have been walked.
    world()->destroy(&object());
}

void SpawnerDestroyer::reflect(eng::Reflect<SpawnerDestroyer>& r) {
    r.field("activationObject", &SpawnerDestroyer::activationObject)
        .field("deActivationObject", &SpawnerDestroyer::deActivationObject)
        .field("destroyObject", &SpawnerDestroyer::destroyObject)
        .field("spawnObject", &SpawnerDestroyer::spawnObject);
}

static eng::Registration<SpawnerDestroyer> regSpawnerDestroyer("SpawnerDestroyer");

} // namespace Fistline
