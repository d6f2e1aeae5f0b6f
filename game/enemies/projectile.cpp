/*
 * Creates the projectiles, grenades and molotovs that units launch, and delivers the blows of
 * whatever flies. A launch call loads a template, copies it into the world, and hands the copy its
 * direction and damage record. That must happen before the copy's start runs, because start turns
 * the direction into a velocity once. From then on trigger entries drive the projectile, and each
 * one goes through strikeTagged, which the explosives share. The events "launched", "hit" and
 * "gone" report its life to the rest of the game.
 */
#include "game/enemies/projectile.h"

#include "engine/content/reflect.h"
#include "engine/content/resources.h"
#include "engine/physics/physics.h"
#include "engine/scene/template.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/core/combat_unit.h"
#include "game/core/game_events.h"
#include "game/core/launchers.h"
#include "game/core/unit_animator.h"
#include "game/enemies/explosives.h"

namespace Fistline {

bool strikeTagged(eng::SceneObject& target, const std::string& tag, const DamageHandle& damage,
                  const eng::SceneObject& by) {
    // The tag and the ability to be hit are checked before the record, so the trace below appears
    // only for a target that would otherwise have been struck.
    if (target.tag != tag) return false;
    auto* victim = target.getComponent<IDamagable<DamageObject>>();
    if (!victim) return false;
    DamageObject* d = damage.get();
    if (!d) {
        // Nobody handed a record over (or its owner is gone): no blow to deliver.
        eng::Trace::log(eng::TraceLevel::Debug,
                        by.name + " has no damage record; " + target.name + " not hit");
        return false;
    }
    victim->Hit(*d);
    // True means that Hit was called; what the victim made of the blow does not show here.
    return true;
}

void Projectile::start() {
    // The direction's integer value scales the speed: at speed 10, a value of -1 gives -10 along
    // x. It is read only here, so changing direction or speed later does not alter the flight.
    if (auto* rb = object().getComponent<eng::Rigidbody>())
        rb->setVelocity({speed * static_cast<float>(static_cast<int>(direction)), 0, 0});
    // As a trigger the collider reports overlaps to onTriggerEnter instead of bouncing off what it
    // meets.
    if (auto* c = object().getComponent<eng::Collider>()) c->setTrigger(true);
    if (EffectOnSpawn && EffectOnSpawn->root)
        if (eng::SceneObject* fx = world()->instantiate(*EffectOnSpawn))
            fx->transform().setPosition(transform().position());
    GameEvents::raise(world(), "projectile", {{"state", "launched"}, {"name", object().name}});
}

void Projectile::onTriggerEnter(eng::Collider& other) {
    // Once destroyed, later entries of the same step strike nothing more.
    if (struck_) return;
    if (!strikeTagged(other.object(), targetTag(), damage, object())) return;
    GameEvents::raise(world(), "projectile",
                      {{"state", "hit"}, {"name", object().name}, {"target", other.object().name}});
    // Without destroyOnHit, struck_ stays false and the projectile flies on, able to strike again
    // at each later entry.
    if (destroyOnHit) {
        struck_ = true;
        world()->destroy(&object());
    }
}

void Projectile::onDestroy() {
    GameEvents::raise(world(), "projectile", {{"state", "gone"}, {"name", object().name}});
}

void Projectile::reflect(eng::Reflect<Projectile>& r) {
    r.field("speed", &Projectile::speed)
        .field("direction", &Projectile::direction)
        .field("destroyOnHit", &Projectile::destroyOnHit)
        .field("EffectOnSpawn", &Projectile::EffectOnSpawn)
        .field("TargetTag", &Projectile::TargetTag);
}

// The result is a reference, so the string has to outlive the call; hence the static. This
// override also means that the inherited TargetTag has no say in what an enemy's projectile hurts.
const std::string& ProjectileEnemy::targetTag() const {
    static const std::string player = "Player";
    return player;
}

void ProjectileEnemy::reflect(eng::Reflect<ProjectileEnemy>& r) {
    // TargetTag is left out on purpose of this list, since targetTag() here never reads it.
    r.field("speed", &Projectile::speed)
        .field("direction", &Projectile::direction)
        .field("destroyOnHit", &Projectile::destroyOnHit)
        .field("EffectOnSpawn", &Projectile::EffectOnSpawn);
}

static eng::Registration<Projectile> projectileReg("Projectile");
static eng::Registration<ProjectileEnemy> projectileEnemyReg("ProjectileEnemy");
static eng::Registration<ProjectileSpawnPos> spawnPosReg("ProjectileSpawnPos");

namespace {

using eng::debugTrace;

// The template at a resource path, or null (the loader traces why).
std::shared_ptr<eng::Template> loadTemplate(eng::World& w, const std::string& path) {
    if (path.empty()) return nullptr;
    auto t = eng::Resources::of(w).load<eng::Template>(path);
    // A template without a root counts as not loaded, so callers need to test only the pointer
    // before they instantiate it.
    return t && t->root ? t : nullptr;
}

// A copy of the resource at the thrower's hand, unturned; null when there is no hand (traced
// with what did not happen) or no such resource.
eng::SceneObject* copyAtHand(UnitAnimator& bridge, const std::string& path, CombatUnit& thrower,
                             const char* skipped) {
    eng::World* w = bridge.world();
    if (!w) return nullptr;
    // The hand is looked up before the template, so a thrower without a weapon bone costs no load.
    eng::SceneObject* bone = thrower.launchBone();
    if (!bone) {
        debugTrace("no weapon bone on " + bridge.unitRoot().name + "; " + skipped);
        return nullptr;
    }
    auto tmpl = loadTemplate(*w, path);
    if (!tmpl) return nullptr;
    return w->instantiate(*tmpl, bone->transform().position(), eng::Quat(1, 0, 0, 0));
}

// How the clips' launch events create and aim what they launch.
class ProjectileLaunchers final : public Launchers {
public:
    // Works without a hand, unlike the two launches below: the copy is made first and then
    // adjusted. With no thrower it keeps the template's own direction, damage and position.
    void SpawnProjectile(UnitAnimator& bridge, const std::string& path, CombatUnit* thrower) override {
        eng::World* w = bridge.world();
        auto tmpl = w ? loadTemplate(*w, path) : nullptr;
        if (!w || !tmpl) return;
        eng::SceneObject* copy = w->instantiate(*tmpl);
        if (!copy || !thrower) return;
        if (auto* p = copy->getComponent<Projectile>()) {
            p->direction = thrower->launchDirection();
            // An empty handle leaves the projectile's own record in place, whereas
            // SpawnProjectileEnemy assigns whatever the thrower returns.
            if (DamageHandle damage = thrower->projectileDamage()) p->damage = damage;
        }
        eng::SceneObject* bone = thrower->launchBone();
        if (!bone) return;
        // A marker below the bone wins over the bone itself, so a weapon can launch from a point
        // away from the hand.
        if (auto* spawn = bone->getComponentInChildren<ProjectileSpawnPos>())
            copy->transform().setPosition(spawn->transform().position());
        else
            copy->transform().setPosition(bone->transform().position());
    }

    void SpawnProjectileEnemy(UnitAnimator& bridge, const std::string& path, CombatUnit& thrower) override {
        eng::SceneObject* copy = copyAtHand(bridge, path, thrower, "projectile not spawned");
        if (!copy) return;
        if (auto* p = copy->getComponent<Projectile>()) {
            p->direction = thrower.launchDirection();
            p->damage = thrower.projectileDamage();
        }
    }

    // The throw follows the facing of the animator's object, not launchDirection(). With a level
    // forward of length 1, a body of mass 1 leaves at 6 forward and 3 up, one of mass 2 at 3 and
    // 1.5.
    void Throw(UnitAnimator& bridge, const std::string& path, CombatUnit& thrower, Explosive what) override {
        eng::SceneObject* copy = copyAtHand(bridge, path, thrower, "nothing thrown");
        if (!copy) return;
        // One fixed impulse: a heavier bottle flies shorter.
        if (auto* rb = copy->getComponent<eng::Rigidbody>())
            rb->addImpulse(bridge.transform().forward() * 6.f + eng::Vec3(0, 3, 0));
        DamageHandle damage = thrower.throwDamage();
        // The kind chosen by the caller decides which component receives the record; a copy
        // lacking that component still flies, but gets no damage from here.
        if (what == Explosive::Grenade) {
            if (auto* g = copy->getComponent<Grenade>()) g->damage = damage;
        } else if (auto* m = copy->getComponent<Molotov>()) {
            m->damage = damage;
        }
    }
};

} // namespace

void installLaunchers(eng::Context& session) {
    // One static object serves every session. It holds no state of its own, and it lives until the
    // program ends, so the pointer handed over stays valid.
    static ProjectileLaunchers launchers;
    Launchers::install(session, &launchers);
}

} // namespace Fistline
