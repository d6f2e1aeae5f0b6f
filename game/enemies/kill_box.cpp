#include "game/enemies/kill_box.h"

#include "engine/content/reflect.h"
#include "engine/content/scene_manager.h"
#include "engine/physics/physics.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/core/combat_unit.h"
#include "game/core/game_events.h"
#include "game/core/screen_services.h"
#include "game/enemies/enemy_actions.h"
#include "game/enemies/enemy_manager.h"

namespace Fistline {

namespace {

CombatUnit* unitOf(eng::SceneObject& o, Team team) {
    for (CombatUnit* u : o.getComponents<CombatUnit>())
        if (u->team() == team) return u;
    return nullptr;
}

// Takes the fighter's body out of play without removing it: its death runs on it.
void setAside(eng::SceneObject& fighter) {
    if (auto* rb = fighter.getComponent<eng::Rigidbody>()) {
        rb->setVelocity({0, 0, 0});
        rb->setKinematic(true);
    }
    for (auto& child : fighter.children())
        child->setActive(false);
}

} // namespace

void KillBox::onTriggerEnter(eng::Collider& other) { TakeIn(other.object()); }

void KillBox::TakeIn(eng::SceneObject& victim) {
    eng::World* w = world();
    if (!w || victim.destroyed()) return;
    const bool player = victim.tag == "Player";
    const bool enemy = victim.tag == "Enemy";
    GameEvents::raise(world(), "killbox", {{"name", victim.name}, {"volume", object().name}});
    const bool restart = (RestartOnPlayerKill && player) || (RestartOnEnemyKill && enemy);
    if (restart) startRoutine(RestartLevel(), "RestartLevel");

    // An enemy leaves the registry and its wave before it goes, as a death would have it.
    if (auto* body = dynamic_cast<EnemyActions*>(unitOf(victim, Team::Enemy)); body && !body->isDead) {
        body->isDead = true;
        EnemyManager::of(*world()).RemoveEnemyFromList(&victim);
        body->DestroyUnit();
    }
    // The fighter dies, so the game moves on to its game over. Without a restart its body stays,
    // set aside, for the death to run on; the game over or the continue removes it.
    if (CombatUnit* fighter = unitOf(victim, Team::Player)) {
        fighter->Death();
        if (!restart) {
            setAside(victim);
            return;
        }
    }
    w->destroy(&victim);
}

eng::Routine KillBox::RestartLevel() {
    eng::World* w = world();
    if (!w) co_return;
    if (ScreenServices::of(*w).FadeOutScreen(*w, kFadeDuration)) co_await eng::waitSeconds(kFadeDuration);
    auto& scenes = eng::SceneManager::of(*w);
    eng::Trace::log(eng::TraceLevel::Debug, "restarting " + scenes.activeSceneName());
    scenes.loadScene(scenes.activeSceneName());
}

void KillBox::reflect(eng::Reflect<KillBox>& r) {
    r.field("RestartOnPlayerKill", &KillBox::RestartOnPlayerKill)
        .field("RestartOnEnemyKill", &KillBox::RestartOnEnemyKill);
}

static eng::Registration<KillBox> regKillBox("KillBox");

} // namespace Fistline
