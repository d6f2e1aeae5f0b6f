/*
 * Binds the weapon bone on top of what EnemyActions binds, which r.base brings in.
 */
#include "game/enemies/enemy_ai.h"

#include "engine/content/reflect.h"

namespace Fistline {

void EnemyAI::reflect(eng::Reflect<EnemyAI>& r) {
    r.base<EnemyActions>().field("weaponBone", &EnemyAI::weaponBone);
}

static eng::Registration<EnemyAI> reg("EnemyAI");

} // namespace Fistline
