#include "game/enemies/projectile.h"

#include "engine/content/reflect.h"
#include "engine/content/resources.h"
#include "engine/physics/physics.h"
#include "engine/scene/template.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/core/combat_unit.h"
#include "game/core/launchers.h"
#include "game/core/unit_animator.h"

namespace Fistline {

void Projectile::reflect(eng::Reflect<Projectile>& r) { r.field("direction", &Projectile::direction); }
void Grenade::reflect(eng::Reflect<Grenade>&) {}
void Molotov::reflect(eng::Reflect<Molotov>&) {}

static eng::Registration<Projectile> projectileReg("Projectile");
static eng::Registration<Grenade> grenadeReg("Grenade");
static eng::Registration<Molotov> molotovReg("Molotov");
static eng::Registration<ProjectileSpawnPos> spawnPosReg("ProjectileSpawnPos");

namespace {

void debugTrace(std::string text) { eng::Trace::log(eng::TraceLevel::Debug, std::move(text)); }

// The template at a resource path, or null (the loader traces why).
std::shared_ptr<eng::Template> loadTemplate(eng::World& w, const std::string& path) {
    if (path.empty()) return nullptr;
    auto t = eng::Resources::of(w).load<eng::Template>(path);
    return t && t->root ? t : nullptr;
}

// A copy of the resource at the thrower's hand, unturned; null when there is no hand (traced
// with what did not happen) or no such resource.
eng::SceneObject* copyAtHand(UnitAnimator& bridge, const std::string& path, CombatUnit& thrower,
                             const char* skipped) {
    eng::World* w = bridge.world();
    if (!w) return nullptr;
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
    void SpawnProjectile(UnitAnimator& bridge, const std::string& path, CombatUnit* thrower) override {
        eng::World* w = bridge.world();
        auto tmpl = w ? loadTemplate(*w, path) : nullptr;
        if (!w || !tmpl) return;
        eng::SceneObject* copy = w->instantiate(*tmpl);
        if (!copy || !thrower) return;
        if (auto* p = copy->getComponent<Projectile>()) {
            p->direction = thrower->launchDirection();
            if (DamageHandle damage = thrower->projectileDamage()) p->damage = damage;
        }
        eng::SceneObject* bone = thrower->launchBone();
        if (!bone) return;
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

    void Throw(UnitAnimator& bridge, const std::string& path, CombatUnit& thrower, Explosive what) override {
        eng::SceneObject* copy = copyAtHand(bridge, path, thrower, "nothing thrown");
        if (!copy) return;
        // One fixed impulse: a heavier bottle flies shorter.
        if (auto* rb = copy->getComponent<eng::Rigidbody>())
            rb->addImpulse(bridge.transform().forward() * 6.f + eng::Vec3(0, 3, 0));
        DamageHandle damage = thrower.throwDamage();
        if (what == Explosive::Grenade) {
            if (auto* g = copy->getComponent<Grenade>()) g->damage = damage;
        } else if (auto* m = copy->getComponent<Molotov>()) {
            m->damage = damage;
        }
    }
};

ProjectileLaunchers launchers;
[[maybe_unused]] const bool installed = (Launchers::install(launchers), true);

} // namespace

} // namespace Fistline
