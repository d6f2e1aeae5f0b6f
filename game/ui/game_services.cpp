/*
 * Fills one session with its game services by running the level, screen, launcher and foe
 * installers in turn.
 */
#include "game/ui/game_services.h"

#include "game/enemies/enemy_manager.h"
#include "game/enemies/projectile.h"
#include "game/level/level_install.h"

namespace Fistline {

void installGameServices(eng::Context& session) {
    installLevelServices(session);
    installScreenServices(session);
    installLaunchers(session);
    installFoes(session);
}

} // namespace Fistline
