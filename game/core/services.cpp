/*
 * Keeps one slot for each service interface, starting at an implementation that does nothing.
 * Installing puts another object's address in the slot and getting follows it, so callers need no
 * null test. The slots are plain pointers that own nothing: what is installed must outlive its
 * use.
 */
#include "game/core/launchers.h"
#include "game/core/level_services.h"
#include "game/core/screen_services.h"

namespace Fistline {

namespace {

// Answers false wherever a caller asks whether a screen was there, so the caller can tell that
// nothing was opened or faded.
class NoScreens final : public ScreenServices {
public:
    bool HasScreens(eng::World&) override { return false; }
    bool ShowMenu(eng::World&, const std::string&) override { return false; }
    void ShowOnlyScreen(eng::World&, const std::string&) override {}
    bool FadeOutScreen(eng::World&, float) override { return false; }
    void SetHandPointer(eng::World&, bool) override {}
};

class NoLaunchers final : public Launchers {
public:
    void SpawnProjectile(UnitAnimator&, const std::string&, CombatUnit*) override {}
    void SpawnProjectileEnemy(UnitAnimator&, const std::string&, CombatUnit&) override {}
    void Throw(UnitAnimator&, const std::string&, CombatUnit&, Explosive) override {}
};

// Function-local so installers running in other files' static initialisers find them ready.
LevelServices*& levelSlot() {
    static SilentLevelServices silent;
    static LevelServices* slot = &silent;
    return slot;
}

ScreenServices*& screenSlot() {
    static NoScreens none;
    static ScreenServices* slot = &none;
    return slot;
}

Launchers*& launcherSlot() {
    static NoLaunchers none;
    static Launchers* slot = &none;
    return slot;
}

} // namespace

LevelServices& LevelServices::get() { return *levelSlot(); }
void LevelServices::install(LevelServices& services) { levelSlot() = &services; }

ScreenServices& ScreenServices::get() { return *screenSlot(); }
// The last installation wins, and the earlier object is neither told nor destroyed.
void ScreenServices::install(ScreenServices& services) { screenSlot() = &services; }

Launchers& Launchers::get() { return *launcherSlot(); }
void Launchers::install(Launchers& launchers) { launcherSlot() = &launchers; }

} // namespace Fistline
