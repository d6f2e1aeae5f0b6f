#include "game/core/launchers.h"
#include "game/core/level_services.h"

namespace Fistline {

namespace {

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

Launchers*& launcherSlot() {
    static NoLaunchers none;
    static Launchers* slot = &none;
    return slot;
}

} // namespace

LevelServices& LevelServices::get() { return *levelSlot(); }
void LevelServices::install(LevelServices& services) { levelSlot() = &services; }

Launchers& Launchers::get() { return *launcherSlot(); }
void Launchers::install(Launchers& launchers) { launcherSlot() = &launchers; }

} // namespace Fistline
