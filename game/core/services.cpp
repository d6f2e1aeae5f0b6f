#include "engine/scene/context.h"
#include "engine/scene/world.h"
#include "game/core/foes.h"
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
    void SetHandPointer(eng::World&, bool) override {}
    eng::Component* ScreenManager(eng::World&) override { return nullptr; }
    void ShowMenu(eng::Component&, const std::string&, bool) override {}
    void CloseMenu(eng::Component&, const std::string&) override {}
    void DisableAllScreens(eng::Component&) override {}
    void FadeOut(eng::Component&, float) override {}
    void RestartGameplay(eng::Component&) override {}
};

class NoLaunchers final : public Launchers {
public:
    void SpawnProjectile(UnitAnimator&, const std::string&, CombatUnit*) override {}
    void SpawnProjectileEnemy(UnitAnimator&, const std::string&, CombatUnit&) override {}
    void Throw(UnitAnimator&, const std::string&, CombatUnit&, Explosive) override {}
};

class NoFoes final : public Foes {
public:
    const std::vector<eng::Ref<eng::SceneObject>>& activeEnemies(eng::World&) override { return none_; }
    void PlayerHasDied(eng::World&) override {}

private:
    std::vector<eng::Ref<eng::SceneObject>> none_;
};

// What a session has installed; empty slots answer with the stand-ins.
struct ServiceSlots {
    LevelServices* level = nullptr;
    ScreenServices* screens = nullptr;
    Launchers* launchers = nullptr;
    Foes* foes = nullptr;
};

ServiceSlots* slots(const eng::World& world) { return world.context().find<ServiceSlots>(); }

} // namespace

Foes& Foes::of(const eng::World& world) {
    static NoFoes none;
    ServiceSlots* s = slots(world);
    return s && s->foes ? *s->foes : none;
}
void Foes::install(eng::Context& session, Foes* foes) { session.get<ServiceSlots>().foes = foes; }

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
