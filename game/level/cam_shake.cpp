/*
 * Binds Shake by name; the component has no fields to reflect.
 */
#include "game/level/cam_shake.h"

#include "engine/content/reflect.h"

namespace Fistline {

void CamShake::reflect(eng::Reflect<CamShake>& r) { r.method("Shake", &CamShake::Shake); }

static eng::Registration<CamShake> reg("CamShake");

} // namespace Fistline
