/*
 * Four small components that remove or switch off their own object after a delay. Three schedule
 * the removal once, from start, and differ in how they pass on the delay; the fourth starts a
 * waiting routine on each enabling.
 */
#include "game/level/timed_removal.h"

#include "engine/content/reflect.h"
#include "engine/scene/world.h"

namespace Fistline {

void TimeToLive::start() { invoke(&TimeToLive::DestroyGO, LifeTime); }

void TimeToLive::DestroyGO() { world()->destroy(&object()); }

void TimeToLive::reflect(eng::Reflect<TimeToLive>& r) {
    r.field("LifeTime", &TimeToLive::LifeTime).method("DestroyGO", &TimeToLive::DestroyGO);
}

void SelfDestruct::start() {
    // Only exactly 0 means no removal; Destroy below has no such test and hands its 0 on to the
    // world.
    if (selfdestruct_in != 0) world()->destroy(&object(), selfdestruct_in);
}

void SelfDestruct::reflect(eng::Reflect<SelfDestruct>& r) {
    r.field("selfdestruct_in", &SelfDestruct::selfdestruct_in);
}

void Destroy::start() { world()->destroy(&object(), destroyTime); }

void Destroy::reflect(eng::Reflect<Destroy>& r) { r.field("destroyTime", &Destroy::destroyTime); }

namespace {
// o stays a reference across the wait, so the object must still exist when it ends. seconds is
// copied, so a later change of sec counts from the next enabling.
eng::Routine deactivateAfter(eng::SceneObject& o, float seconds) {
    co_await eng::waitSeconds(seconds);
    o.setActive(false);
}
} // namespace

void DecativateAfterXSecond::onEnable() { startRoutine(deactivateAfter(object(), sec)); }

void DecativateAfterXSecond::reflect(eng::Reflect<DecativateAfterXSecond>& r) {
    r.field("sec", &DecativateAfterXSecond::sec);
}

static eng::Registration<TimeToLive> regTimeToLive("TimeToLive");
static eng::Registration<SelfDestruct> regSelfDestruct("SelfDestruct");
static eng::Registration<Destroy> regDestroy("Destroy");
static eng::Registration<DecativateAfterXSecond> regDeactivate("DecativateAfterXSecond");

} // namespace Fistline
