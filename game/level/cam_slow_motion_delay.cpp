/*
 * Lowers the world's time scale for a stretch of real time, then sets the scale from the game
 * settings, or 1 without them. A new call stops the running routine first, so the latest duration
 * counts.
 */
#include "game/level/cam_slow_motion_delay.h"

#include "engine/content/reflect.h"
#include "engine/scene/world.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"

namespace Fistline {

void CamSlowMotionDelay::StartSlowMotionDelay(float duration) {
    stopAllRoutines();
    startRoutine(SlowMotionRoutine(duration));
}

eng::Routine CamSlowMotionDelay::SlowMotionRoutine(float duration) {
    eng::Time& time = world()->time();
    // Copied so that the check after the wait compares with the scale set here, even if the field
    // has changed.
    const float slowed = slowMotionTimeScale;
    time.timeScale = slowed;
    GameEvents::raise(world(), "slowmotion", {{"scale", slowed}});
    double startTime = time.realtimeSinceStartup;
    // Counted in real time: in game time, a scale of 0.2 would stretch 1 s to 5 s.
    while (time.realtimeSinceStartup < startTime + duration)
        co_await eng::nextFrame();
    // Someone else took over the clock meanwhile (the pause panel): leave their scale alone.
    if (time.timeScale != slowed) co_return;
    auto settings = GameSettings::load(*world());
    time.timeScale = settings ? settings->timeScale : 1.0f;
    GameEvents::raise(world(), "slowmotion", {{"scale", time.timeScale}});
}

void CamSlowMotionDelay::reflect(eng::Reflect<CamSlowMotionDelay>& r) {
    r.field("slowMotionTimeScale", &CamSlowMotionDelay::slowMotionTimeScale)
        .method("StartSlowMotionDelay", &CamSlowMotionDelay::StartSlowMotionDelay);
}

static eng::Registration<CamSlowMotionDelay> regCamSlowMotionDelay("CamSlowMotionDelay");

} // namespace Fistline
