/*
 * Binds the things units throw under their type names. Only the projectile's direction is
 * reflected; the damage handles are not, because the thrower fills them in at run time.
 */
#include "game/enemies/projectile.h"

#include "engine/content/reflect.h"

namespace Fistline {

void Projectile::reflect(eng::Reflect<Projectile>& r) { r.field("direction", &Projectile::direction); }
void Grenade::reflect(eng::Reflect<Grenade>&) {}
void Molotov::reflect(eng::Reflect<Molotov>&) {}

static eng::Registration<Projectile> projectileReg("Projectile");
static eng::Registration<Grenade> grenadeReg("Grenade");
static eng::Registration<Molotov> molotovReg("Molotov");
static eng::Registration<ProjectileSpawnPos> spawnPosReg("ProjectileSpawnPos");

} // namespace Fistline
