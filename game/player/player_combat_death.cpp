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
#include "game/core/foes.h"
#include "game/core/game_events.h"
#include "game/core/global_game_data.h"
#include "game/core/health_system.h"
#include "game/core/level_services.h"
#include "game/core/progress.h"
#include "game/core/screen_services.h"
#include "game/core/unit_animator.h"
#include "game/core/unit_attack.h"
#include "game/player/player_combat_detail.h"
#include "game/player/player_movement.h"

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
    GameEvents::raise(world(), "death", {{"name", object().name}});
    if (eng::World* w = world()) Foes::of(*w).PlayerHasDied(*w);
    startRoutine(ReStartLevel(), "ReStartLevel");
}

eng::Routine PlayerCombat::ReStartLevel() {
    co_await eng::waitSeconds(2);
    eng::World* w = world();
    // A level already won stays won: no game over, no trip back to the menu.
    if (!w || FightState::of(*w).levelComplete()) co_return;
    ScreenServices& screens = ScreenServices::of(*w);
    eng::Component* ui = screens.ScreenManager(*w);
    if (!ui) co_return;
    eng::Ref<eng::Component> keep = ui;
    screens.FadeOut(*ui, 1.3f);
    co_await eng::waitSeconds(1.3);
    ui = keep.get();
    if (!ui || FightState::of(*w).levelComplete()) co_return;
    screens.DisableAllScreens(*ui);

    AdsLink* ads = AdsLink::current(*w);
    if (ads && ads->isRewardedVideoAvailable()) {
        screens.ShowMenu(*ui, "GameOver", true);
        co_return;
    }
    if (GlobalGameData::of(*world()).Tournament) Progress::tournamentRestarted(*w);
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
    if (auto& prefab = GlobalGameData::of(*world()).Player1Prefab; prefab && prefab->root) {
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
    ScreenServices& screens = ScreenServices::of(world);
    eng::Component* ui = screens.ScreenManager(world);
    debugTrace(fmt::format("restartGameplay with {}", ui ? ui->object().name : std::string("no UIManager")));
    if (ui) screens.RestartGameplay(*ui);
}

} // namespace Fistline
