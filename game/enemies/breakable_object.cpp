/*
 * Answers a blow on a piece of scenery in a fixed order: sound, debris, possible drop, "breakable"
 * event, then removal. With destroyOnHit off the object stays, and each further blow runs the
 * whole sequence again.
 */
#include "game/enemies/breakable_object.h"

#include "engine/content/layers.h"
#include "engine/content/reflect.h"
#include "engine/math/placement.h"
#include "engine/physics/physics.h"
#include "engine/scene/template.h"
#include "engine/scene/world.h"
#include "game/core/game_events.h"
#include "game/core/level_services.h"
#include "game/core/sound_names.h"

namespace Fistline {

void BreakableObject::start() {
    // EnemyActions::OnStart adds this same layer name to its hit mask when
    // canHitDestroyableObjects is set, so the two strings must agree.
    if (eng::World* w = world()) object().setLayer(eng::Layers::of(*w).byName("DestroyableObject"));
}

void BreakableObject::Hit(DamageObject& DO) {
    eng::World* w = world();
    // An object already marked as destroyed ignores further blows, so it cannot leave debris or a
    // drop twice.
    if (!w || object().destroyed()) return;
    const eng::Vec3 at = transform().position();
    if (!hitSFX.empty()) LevelServices::of(*world()).PlaySFXAtPosition(*world(), hitSFX, at);

    if (destroyedGO && destroyedGO->root)
        if (eng::SceneObject* debris = w->instantiate(*destroyedGO)) {
            debris->transform().setPosition(at);
            if (eng::SceneObject* by = DO.inflictor.get(); by && orientToImpactDir) {
                // Only the side along x counts: an inflictor at the same x or greater gives +1, a
                // smaller x gives -1.
                float s = by->transform().position().x - at.x >= 0 ? 1.f : -1.f;
                debris->transform().setRotation(eng::lookRotation({0, 0, s}));
            }
        }

    nlohmann::json drop = nullptr;
    // The integer draw runs from 0 to 99, so a spawnChance of 30 passes on 0 to 29, 100 passes on
    // every draw and 0 on none. Without an item to spawn, no random number is used up.
    if (spawnItem && spawnItem->root && w->random().range(0, 100) < spawnChance)
        if (eng::SceneObject* item = w->instantiate(*spawnItem, at, eng::Quat(1, 0, 0, 0))) {
            // Pops up out of the wreck.
            if (auto* rb = item->getComponent<eng::Rigidbody>()) rb->setVelocity({0, 8, 0});
            drop = item->name;
        }
    GameEvents::raise(world(), "breakable", {{"name", object().name}, {"drop", drop}});

    // Removal comes last because the steps before it still read this object's name and position.
    if (destroyOnHit) w->destroy(&object());
}

void BreakableObject::reflect(eng::Reflect<BreakableObject>& r) {
    r.field("hitSFX", &BreakableObject::hitSFX, unknownSound)
        .field("destroyedGO", &BreakableObject::destroyedGO)
        .field("orientToImpactDir", &BreakableObject::orientToImpactDir)
        .field("spawnItem", &BreakableObject::spawnItem)
        .field("spawnChance", &BreakableObject::spawnChance)
        .field("destroyOnHit", &BreakableObject::destroyOnHit);
}

static eng::Registration<BreakableObject> regBreakableObject("BreakableObject");

} // namespace Fistline
