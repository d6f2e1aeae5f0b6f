#include "engine/scene/context.h"
#include "engine/scene/world.h"
#include "game/core/launchers.h"
#include "game/core/level_services.h"
#include "game/core/screen_services.h"

namespace Fistline {

namespace {

class NoScreens final : public ScreenServices {
public:
    bool HasScreens(eng::World&) override { return false; }
    bool ShowMenu(eng::World&, const std::string&) override { return false; }
    void ShowOnlyScreen(eng::World&, const std::string&) override {}
    bool FadeOutScreen(eng::World&, float) override { return false; }
};

class NoLaunchers final : public Launchers {
public:
    void SpawnProjectile(UnitAnimator&, const std::string&, CombatUnit*) override {}
    void SpawnProjectileEnemy(UnitAnimator&, const std::string&, CombatUnit&) override {}
    void Throw(UnitAnimator&, const std::string&, CombatUnit&, Explosive) override {}
};

// What a session has installed; empty slots answer with the stand-ins.
struct ServiceSlots {
    LevelServices* level = nullptr;
    ScreenServices* screens = nullptr;
    Launchers* launchers = nullptr;
};

ServiceSlots* slots(const eng::World& world) { return world.context().find<ServiceSlots>(); }

} // namespace

LevelServices& LevelServices::of(const eng::World& world) {
    static SilentLevelServices silent;
    ServiceSlots* s = slots(world);
    return s && s->level ? *s->level : silent;
}
void LevelServices::install(eng::Context& session, LevelServices* services) {
    session.get<ServiceSlots>().level = services;
}

ScreenServices& ScreenServices::of(const eng::World& world) {
    static NoScreens none;
    ServiceSlots* s = slots(world);
    return s && s->screens ? *s->screens : none;
}
void ScreenServices::install(eng::Context& session, ScreenServices* services) {
    session.get<ServiceSlots>().screens = services;
}

Launchers& Launchers::of(const eng::World& world) {
    static NoLaunchers none;
    ServiceSlots* s = slots(world);
    return s && s->launchers ? *s->launchers : none;
}
void Launchers::install(eng::Context& session, Launchers* launchers) {
    session.get<ServiceSlots>().launchers = launchers;
}

} // namespace Fistline
