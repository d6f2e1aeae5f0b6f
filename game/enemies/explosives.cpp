#include "game/enemies/explosives.h"

#include "engine/content/reflect.h"
#include "engine/math/placement.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "game/core/game_events.h"
#include "game/enemies/projectile.h"

namespace Fistline {

namespace {

// Every collider within radius, on any layer: a unit with several colliders in range is hit once
// per collider.
void strikeAround(eng::Component& by, float radius, const std::string& tag, const DamageHandle& damage) {
    eng::World* w = by.world();
    if (!w) return;
    auto found = eng::PhysicsWorld::of(*w).overlapSphere(by.transform().position(), radius);
    // Hits may destroy what was found: hold each by handle.
    std::vector<eng::Ref<eng::SceneObject>> targets;
    for (eng::Collider* c : found)
        targets.emplace_back(&c->object());
    for (auto& t : targets)
        if (eng::SceneObject* o = t.get(); o && !o->destroyed()) strikeTagged(*o, tag, damage, by.object());
}

constexpr float kBurstLife = 2;
// What a molotov can burst on: facing up at least this much (about 60 degrees from upright).
constexpr float kGroundFacing = 0.5f;

GameEvents::Fields explosionFields(const eng::Component& c) {
    eng::Vec3 p = c.transform().position();
    return {{"name", c.object().name}, {"pos", {p.x, p.y, p.z}}};
}

} // namespace

void Grenade::start() { startRoutine(CountBlastTime(), "CountBlastTime"); }

eng::Routine Grenade::CountBlastTime() {
    co_await eng::waitSeconds(blastTime);
    Boom();
    stopAllRoutines();
}

void Grenade::Boom() {
    if (eng::SceneObject* fx = blastParticle.get()) {
        // The burst outlives the grenade's last tenth of a second; the effect ends itself.
        fx->setParent(nullptr);
        fx->setActive(true);
        if (eng::World* w = world()) w->destroy(fx, kBurstLife);
    }
    GameEvents::raise(world(), "explosion", explosionFields(*this));
    strikeAround(*this, blastRadius, targetTag, damage);
    if (eng::World* w = world()) w->destroy(&object(), 0.1f);
}

void Grenade::reflect(eng::Reflect<Grenade>& r) {
    r.field("blastRadius", &Grenade::blastRadius)
        .field("blastTime", &Grenade::blastTime)
        .field("blastParticle", &Grenade::blastParticle)
        .field("targetTag", &Grenade::targetTag)
        .method("Boom", &Grenade::Boom);
}

void Molotov::onContactBegin(const eng::Contact& contact) {
    if (!contact.otherObject || !enviromnentLayer.contains(contact.otherObject->layer())) return;
    // A wall (a wave's area, an arena's end) only turns the bottle: it bursts where it lands, so
    // the fire burns on the ground instead of hanging in the air.
    if (contact.normal.y < kGroundFacing) return;
    blast();
}

void Molotov::blast() {
    eng::World* w = world();
    if (!w) return;
    // Every burst sets its own timer; the earliest one ends the fire.
    w->destroy(&object(), fireTime);
    if (eng::SceneObject* o = GFX.get()) o->setActive(false);
    if (eng::SceneObject* o = fire.get()) {
        o->setActive(true);
        // Flat on the ground from the first frame, not only from the first burn.
        o->transform().setRotation(eng::fromEuler(0, 90, 0));
    }
    if (eng::SceneObject* o = trail.get()) o->setActive(false);
    if (eng::SceneObject* o = explosion.get()) o->setActive(true);
    if (!burning_) GameEvents::raise(world(), "explosion", explosionFields(*this));
    burning_ = true;
    startRoutine(CheckForHit(), "CheckForHit");
}

eng::Routine Molotov::CheckForHit() {
    for (;;) {
        co_await eng::waitSeconds(1);
        if (eng::SceneObject* o = fire.get()) o->transform().setRotation(eng::fromEuler(0, 90, 0));
        strikeAround(*this, fireRadius, TargetTag, damage);
    }
}

void Molotov::reflect(eng::Reflect<Molotov>& r) {
    r.field("TargetTag", &Molotov::TargetTag)
        .field("fireRadius", &Molotov::fireRadius)
        .field("fireTime", &Molotov::fireTime)
        .field("enviromnentLayer", &Molotov::enviromnentLayer)
        .field("fire", &Molotov::fire)
        .field("trail", &Molotov::trail)
        .field("explosion", &Molotov::explosion)
        .field("GFX", &Molotov::GFX)
        .method("blast", &Molotov::blast);
}

static eng::Registration<Grenade> grenadeReg("Grenade");
static eng::Registration<Molotov> molotovReg("Molotov");

} // namespace Fistline
