// The fighter's death, going back to the menus, and continuing.
#include "game/player/player_combat.h"

#include "engine/render/camera.h"

#include "engine/anim/animator.h"
#include "engine/content/layers.h"
#include "engine/content/reflect.h"
#include "engine/content/scene_manager.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/template.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "game/core/ads_link.h"
#include "game/core/fight_state.h"
#include "game/core/game_events.h"
#include "game/core/global_game_data.h"
#include "game/core/health_system.h"
#include "game/core/level_services.h"
#include "game/core/progress.h"
#include "game/core/unit_animator.h"
#include "game/core/unit_attack.h"
#include "game/enemies/enemy_ai.h"
#include "game/enemies/enemy_manager.h"
#include "game/player/player_combat_detail.h"
#include "game/player/player_movement.h"
#include "game/ui/ui_fader.h"
#include "game/ui/ui_manager.h"

#include <algorithm>
#include <cmath>

namespace Fistline {

using namespace player_combat_detail;

// ---- death, back to the menus, continue ----

void PlayerCombat::Death() {
    if (isDead) return;
    debugTrace("Death");
    isDead = true;
    stopAllRoutines();
    if (UnitAnimator* a = animator.get()) a->stopAllRoutines();
    cancelInvoke();
    continuePunchCombo = false;
    continueKickCombo = false;
    SetVelocity({0, 0, 0});
    playAtFighter(DeathVoiceSFX);
    setBool("Death", true);
    GameEvents::raise("death", {{"name", object().name}});
    EnemyManager::PlayerHasDied();
    startRoutine(ReStartLevel(), "ReStartLevel");
}

eng::Routine PlayerCombat::ReStartLevel() {
    co_await eng::waitSeconds(2);
    eng::World* w = world();
    // A level already won stays won: no game over, no trip back to the menu.
    if (!w || FightState::of(*w).levelComplete()) co_return;
    UIManager* ui = w->findObjectOfType<UIManager>();
    if (!ui) co_return;
    eng::Ref<UIManager> keep = ui;
    if (UIFader* fader = ui->UI_fader.get()) fader->Fade(FADE::FadeOut, 1.3f, 0);
    co_await eng::waitSeconds(1.3);
    ui = keep.get();
    if (!ui || FightState::of(*w).levelComplete()) co_return;
    ui->DisableAllScreens();

    AdsLink* ads = AdsLink::current(*w);
    if (ads && ads->isRewardedVideoAvailable()) {
        ui->ShowMenu("GameOver");
        co_return;
    }
    if (GlobalGameData::Tournament) Progress::setInt(*w, Progress::kNewTorniUnlock, 1);
    if (ads && ads->isInterstitialReady()) ads->showInterstitialAdLumox();
    debugTrace("Restarting Level and back to menu");
    eng::SceneManager::of(*w).loadScene("CharacterSelection");
}

void PlayerCombat::ContinueForFree() {
    debugTrace("Continue for free");
    isDead = false;
    eng::World* w = world();
    if (!w) return;
    eng::Vec3 at = comeBackInView(*w, transform().localPosition());
    // Out of every search at once: enemies looking for the player now find the new one.
    object().setActive(false);
    w->destroy(&object());
    if (auto& prefab = GlobalGameData::Player1Prefab; prefab && prefab->root) {
        eng::SceneObject* fresh = w->instantiate(*prefab);
        if (fresh) fresh->transform().setPosition(at);
    } else {
        eng::traceError("No fighter chosen to continue with");
    }
    restartGameplay(*w);
}

eng::Vec3 PlayerCombat::comeBackInView(eng::World& w, eng::Vec3 at) {
    // Where it fell, unless that is at or past the view's edge (a knockdown carries the body
    // there): then toward the middle of the view, at the same depth, until the whole fighter and a
    // step either side are on screen.
    eng::Camera* cam = eng::Camera::main(w);
    if (!cam) return at;
    constexpr float kMargin = 1.5f, kStep = 0.25f;
    const float middle = cam->transform().position().x;
    auto whole = [&](eng::Vec3 p) {
        return cam->sees(eng::Bounds{p + eng::Vec3(kMargin, 0.9f, 0), eng::Vec3(0.05f, 0.9f, 0.05f)}) &&
               cam->sees(eng::Bounds{p + eng::Vec3(-kMargin, 0.9f, 0), eng::Vec3(0.05f, 0.9f, 0.05f)});
    };
    for (int i = 0; i < 200 && !whole(at) && std::abs(at.x - middle) > kStep; ++i)
        at.x += at.x > middle ? -kStep : kStep;
    return at;
}

void PlayerCombat::restartGameplay(eng::World& world) {
    UIManager* ui = world.findObjectOfType<UIManager>();
    debugTrace(fmt::format("restartGameplay with {}", ui ? ui->object().name : std::string("no UIManager")));
    if (!ui) return;
    if (UIFader* fader = ui->UI_fader.get())
        if (eng::Image* img = fader->img.get()) img->setEnabled(false);
    ui->restartGameplay();
}

} // namespace Fistline
