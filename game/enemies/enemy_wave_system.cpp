/*
 * Leads the player through a level wave by wave. Enemies are switched off at the start and each
 * wave is switched on when its turn comes. Every unit destroyed is struck from the current wave,
 * and once that is complete the index advances and the beaten wave's area becomes a trigger. The
 * player walking into it starts the next wave, so the index moves on before the enemies appear.
 * After the last wave the closing sequence runs and shows the final screen or loads another level.
 */
#include "game/enemies/enemy_wave_system.h"

#include "engine/content/reflect.h"
#include "engine/content/scene_manager.h"
#include "engine/physics/physics.h"
#include "engine/scene/template.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/core/ads_link.h"
#include "game/core/fight_state.h"
#include "game/core/game_events.h"
#include "game/core/global_game_data.h"
#include "game/core/level_services.h"
#include "game/core/progress.h"
#include "game/core/screen_services.h"
#include "game/enemies/boss_wave_system.h"
#include "game/enemies/enemy_actions.h"
#include "game/enemies/enemy_ai.h"
#include "game/enemies/enemy_manager.h"

#include <algorithm>

namespace Fistline {

// Does nothing if the unit is not in this wave, so deaths from elsewhere can be passed in freely.
void EnemyWave::RemoveEnemyFromWave(eng::SceneObject* g) {
    auto it = std::find_if(EnemyList.begin(), EnemyList.end(), [g](const auto& e) { return e.get() == g; });
    if (it != EnemyList.end()) EnemyList.erase(it);
}

void EnemyWave::reflect(eng::Reflect<EnemyWave>& r) {
    r.field("WaveName", &EnemyWave::WaveName)
        .field("AreaCollider", &EnemyWave::AreaCollider)
        .field("EnemyList", &EnemyWave::EnemyList)
        .field("hasBoss", &EnemyWave::hasBoss)
        .field("bossWaveSystem", &EnemyWave::bossWaveSystem);
}

// Null for an index outside the list, which does occur: after the last wave currentWave equals the
// number of waves.
EnemyWave* EnemyWaveSystem::wave(int index) {
    if (index < 0 || static_cast<size_t>(index) >= EnemyWaves.size()) return nullptr;
    return &EnemyWaves[static_cast<size_t>(index)];
}

void EnemyWaveSystem::awake() {
    // A driver that is disabled in the scene leaves its enemies as they are.
    if (enabled()) DisableAllEnemies();
}

void EnemyWaveSystem::onEnable() {
    // The handler captures this, so the subscription lasts only as long as the component is
    // enabled; onDisable() drops it.
    deaths_ =
        EnemyActions::OnUnitDestroy(*world()).subscribe([this](eng::SceneObject* g) { onUnitDestroy(g); });
    GlobalGameData::of(*world()).enemiesKilledBonus = 0;
    GlobalGameData::of(*world()).strikeBonus = 0;
}

void EnemyWaveSystem::onDisable() { deaths_.reset(); }

void EnemyWaveSystem::start() {
    // The first wave is played whatever index was loaded.
    currentWave = 0;
    // The order matters: this call shows the hand pointer and StartNewWave() hides it again, so no
    // pointer urges the player on while the first wave is fought.
    UpdateAreaColliders();
    StartNewWave();
    eng::Trace::log(
        eng::TraceLevel::Debug,
        fmt::format("newTorniUnlock: {}", Progress::getInt(*world(), Progress::kNewTorniUnlock, 1)));
    if (AdsLink* ads = AdsLink::current(*world())) {
        eng::Trace::log(eng::TraceLevel::Debug, "fight start: showing the banner");
        ads->showBannerAdLumox();
    }
}

void EnemyWaveSystem::DisableAllEnemies() {
    for (auto& w : EnemyWaves) {
        // Entries that are already gone have to leave the list first, since the loop below
        // dereferences each one unchecked.
        std::erase_if(w.EnemyList, [](const auto& e) { return !e; });
        for (auto& e : w.EnemyList)
            e->setActive(false);
    }
}

// Expects currentWave to be advanced already. After wave 0 is beaten it is 1: the area of wave 0
// becomes the way forward and the area of wave 1 becomes the camera's. At index 0 there is no
// earlier area to open.
void EnemyWaveSystem::UpdateAreaColliders() {
    eng::World& w = *world();
    if (currentWave > 0)
        if (EnemyWave* previous = wave(currentWave - 1))
            if (eng::BoxCollider* area = previous->AreaCollider.get()) {
                area->setEnabled(true);
                area->setTrigger(true);
                // Added only now, so that walking through the area during its own wave starts
                // nothing.
                auto* trigger = area->object().addComponent<AreaColliderTrigger>();
                trigger->EnemyWaveSystem = this;
            }
    EnemyWave* current = wave(currentWave);
    eng::BoxCollider* area = current ? current->AreaCollider.get() : nullptr;
    if (area) area->object().setActive(true);
    // Null when the wave has no area or there is no such wave.
    LevelServices::of(w).SetCameraArea(w, area);
    ScreenServices::of(w).SetHandPointer(w, true);
}

// Called by start() for the first wave and by AreaColliderTrigger for the later ones. An index
// past the end only hides the pointer.
void EnemyWaveSystem::StartNewWave() {
    ScreenServices::of(*world()).SetHandPointer(*world(), false);
    EnemyWave* current = wave(currentWave);
    if (!current) return;
    // Enemies destroyed before their wave began would otherwise be dereferenced below, and would
    // hide that the wave is empty.
    std::erase_if(current->EnemyList, [](const auto& e) { return !e; });
    GameEvents::raise(world(), "wave", {{"index", currentWave}, {"enemies", current->EnemyList.size()}});
    if (current->EnemyList.empty()) {
        // No death would ever end it: count it beaten at once.
        eng::traceWarning("{}: wave {} ({}) has no enemies; skipped", name(), currentWave, current->WaveName);
        waveBeaten();
        return;
    }
    for (auto& e : current->EnemyList)
        e->setActive(true);
    // Enemies register with the manager in their own start(), so tactics are handed out a moment
    // later, when the newly woken ones are in its list.
    invoke(&EnemyWaveSystem::SetEnemyTactics, 0.1f);
}

void EnemyWaveSystem::SetEnemyTactics() {
    if (eng::World* w = world()) EnemyManager::of(*w).SetEnemyTactics();
}

// Also true with no waves at all, but then no level is completed: StartNewWave() and
// onUnitDestroy() both return before reaching waveBeaten().
bool EnemyWaveSystem::allWavesCompleted() const {
    return std::all_of(EnemyWaves.begin(), EnemyWaves.end(),
                       [](const EnemyWave& w) { return w.waveComplete(); });
}

void EnemyWaveSystem::onUnitDestroy(eng::SceneObject* g) {
    // Units destroyed after the last wave have no wave to be struck from.
    if (currentWave >= static_cast<int>(EnemyWaves.size())) return;
    EnemyWave& current = EnemyWaves[static_cast<size_t>(currentWave)];
    current.RemoveEnemyFromWave(g);
    if (current.waveComplete()) waveBeaten();
}

// Advances the index first; everything after it speaks of the coming wave. It does not start that
// wave: the player has to reach the opened area.
void EnemyWaveSystem::waveBeaten() {
    ++currentWave;
    // True when the coming wave is the last: with three waves, beating the second makes the index
    // 2. A level with a single wave never gets here, as its index goes straight to 1.
    if (currentWave == static_cast<int>(EnemyWaves.size()) - 1) {
        eng::Trace::log(eng::TraceLevel::Debug,
                        fmt::format("last wave: {} of {}", currentWave, EnemyWaves.size()));
        LevelServices::of(*world()).StopMusic(*world());
        startRoutine(AddDelay());
        if (EnemyWaves.back().hasBoss) startBossWave(EnemyWaves.back());
    }
    if (allWavesCompleted())
        startRoutine(LevelComplete(), "LevelComplete");
    else
        UpdateAreaColliders();
}

// Copies the boss-fight template into the world and gives it its boss. If the template or its
// BossWaveSystem is missing, a warning is traced and the last wave goes on without the boss fight.
void EnemyWaveSystem::startBossWave(EnemyWave& last) {
    const auto& tmpl = last.bossWaveSystem;
    if (!tmpl || !tmpl->root) {
        eng::traceWarning("{}: boss wave {} has no boss-fight template", name(), last.WaveName);
        return;
    }
    eng::SceneObject* copy = world()->instantiate(*tmpl, tmpl->root->transform().localPosition(),
                                                  tmpl->root->transform().localRotation());
    auto* fight = copy ? copy->getComponent<BossWaveSystem>() : nullptr;
    if (!fight) {
        eng::traceWarning("{}: the boss-fight template of {} has no BossWaveSystem", name(), last.WaveName);
        return;
    }
    // The wave's first enemy is the boss; the copy has not started yet, so it wakes the boss itself.
    eng::SceneObject* first = last.EnemyList.empty() ? nullptr : last.EnemyList.front().get();
    fight->Boss = first ? first->getComponent<EnemyAI>() : nullptr;
    if (!fight->Boss) eng::traceWarning("{}: boss wave {} lists no boss enemy first", name(), last.WaveName);
}

// Leaves two seconds of silence between the music stopped in waveBeaten() and the boss music.
eng::Routine EnemyWaveSystem::AddDelay() {
    co_await eng::waitSeconds(2);
    LevelServices::of(*world()).PlayBossMusic(*world());
}

// Closes a won level in a fixed order: enemies off, fanfare, slow motion, a pause for the screens,
// players removed, advert, then the final screen or the next scene. It is a routine because
// several of these steps have to wait for the one before.
eng::Routine EnemyWaveSystem::LevelComplete() {
    eng::World& w = *world();
    LevelServices& level = LevelServices::of(w);
    // Won: nothing that is still in the air may undo it.
    FightState::of(w).setLevelComplete();
    // The AI goes off before the waits below, so that no remaining active enemy goes on fighting
    // through them.
    EnemyManager::of(w).ChangeAllEnemyAIs(false);
    GameEvents::raise(world(), "levelcomplete",
                      {{"level", GlobalGameData::of(*world()).CurrentLevel},
                       {"tournament", GlobalGameData::of(*world()).Tournament}});
    // The fanfare as the last enemy falls, heard before any advert covers the screen.
    level.PlaySFX(w, "LevelComplete");
    if (activateSlowMotionOnLastHit) {
        // Waits only if slow motion was really started; otherwise the sequence goes straight on.
        if (level.StartSlowMotion(w, effectDuration)) co_await eng::waitSeconds(effectDuration);
        Progress::levelWon(w, GlobalGameData::of(w).Tournament);
    }
    ScreenServices& ui = ScreenServices::of(w);
    bool screens = ui.HasScreens(w);
    // The two waits add up to 4.5 seconds of real time, which slow motion does not stretch.
    // Without screens there is nothing to pause for.
    if (screens) {
        co_await eng::waitRealSeconds(1);
        co_await eng::waitRealSeconds(3.5);
    }
    // Comes after the waits so that the player stays in view until the closing screen is due.
    for (eng::SceneObject* p : w.findAllWithTag("Player"))
        w.destroy(p);
    AdsLink* ads = AdsLink::current(w);
    if (ads && ads->isInterstitialReady()) {
        ads->showInterstitialAdLumox();
        eng::Trace::log(eng::TraceLevel::Debug, "level complete: showing an interstitial");
    }
    // Without loadNewLevel the level ends on its screen, if there are any screens. With it, an
    // empty levelName means that nothing is loaded and no screen is shown.
    if (!loadNewLevel) {
        if (screens) {
            eng::Trace::log(eng::TraceLevel::Debug, "level complete: showing LevelComplete");
            ui.ShowOnlyScreen(w, "LevelComplete");
        }
    } else if (!levelName.empty()) {
        eng::SceneManager::of(w).loadScene(levelName);
        eng::Trace::log(eng::TraceLevel::Debug, fmt::format("level complete: loading {}", levelName));
    }
}

// currentWave names one of EnemyWaves (0 with none): any other index releases nothing.
std::vector<eng::Component::ContentProblem> EnemyWaveSystem::contentProblems() const {
    // The count is made signed so that a negative index compares correctly. With three waves 0 to
    // 2 pass, while 3 and -1 are reported.
    const int waves = static_cast<int>(EnemyWaves.size());
    if (currentWave == 0 || (currentWave > 0 && currentWave < waves)) return {};
    // std::max keeps the range in the message at 0 to 0 when there are no waves, instead of 0 to
    // -1.
    return {{"currentWave",
             fmt::format("the wave index must be 0 to {} (it is {})", std::max(0, waves - 1), currentWave)}};
}

void EnemyWaveSystem::reflect(eng::Reflect<EnemyWaveSystem>& r) {
    r.field("MaxAttackers", &EnemyWaveSystem::MaxAttackers, eng::atLeast(0, 1000))
        .field("EnemyWaves", &EnemyWaveSystem::EnemyWaves)
        .field("currentWave", &EnemyWaveSystem::currentWave)
        .field("activateSlowMotionOnLastHit", &EnemyWaveSystem::activateSlowMotionOnLastHit)
        .field("effectDuration", &EnemyWaveSystem::effectDuration)
        .field("loadNewLevel", &EnemyWaveSystem::loadNewLevel)
        .field("levelName", &EnemyWaveSystem::levelName)
        .method("StartNewWave", &EnemyWaveSystem::StartNewWave)
        .method("UpdateAreaColliders", &EnemyWaveSystem::UpdateAreaColliders)
        .method("SetEnemyTactics", &EnemyWaveSystem::SetEnemyTactics)
        .method("DisableAllEnemies", &EnemyWaveSystem::DisableAllEnemies);
}

// Starts the next wave when the player enters the area of the beaten one, then removes that area's
// object for good.
void AreaColliderTrigger::onTriggerEnter(eng::Collider& other) {
    // fired_ keeps it to one start: a second collider of the player could enter before the object
    // is gone, and would start the wave twice.
    if (fired_ || other.object().tag != "Player") return;
    fired_ = true;
    // The member has the same name as the class and hides it here, so the type needs its
    // namespace. If the driver is gone, the area is still removed.
    if (Fistline::EnemyWaveSystem* driver = EnemyWaveSystem.get()) driver->StartNewWave();
    world()->destroy(&object());
}

void AreaColliderTrigger::reflect(eng::Reflect<AreaColliderTrigger>& r) {
    r.field("EnemyWaveSystem", &AreaColliderTrigger::EnemyWaveSystem);
}

static eng::Registration<EnemyWaveSystem> regEnemyWaveSystem("EnemyWaveSystem");
static eng::Registration<AreaColliderTrigger> regTrigger("AreaColliderTrigger");

} // namespace Fistline
