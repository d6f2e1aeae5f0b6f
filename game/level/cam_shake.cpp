/*
 * Moves its object's local position along three curves, then sets it to zero, so the object needs
 * a parent to carry its real placement. Overlapping shakes write the same position, and the last
 * one to run in a frame wins.
 */
#include "game/level/cam_shake.h"

#include "engine/content/reflect.h"
#include "engine/math/types.h"
#include "engine/scene/world.h"

namespace Fistline {

void CamShake::Shake(float intensity) { startRoutine(DoShake(intensity)); }

int CamShake::getRandomValue() {
    static constexpr int kValues[] = {-1, 1};
    return kValues[world()->random().range(0, 2)];
}

eng::Routine CamShake::DoShake(float scale) {
    // Drawn once, so each axis keeps its sign for the whole shake.
    eng::Vec3 rand(getRandomValue(), getRandomValue(), getRandomValue());
    scale *= multiplier;
    float t = 0;
    while (t < time) {
        eng::Vec3 offset(camShakeX.evaluate(t) * scale, camShakeY.evaluate(t) * scale,
                         camShakeZ.evaluate(t) * scale);
        if (randomize) offset *= rand;
        transform().setLocalPosition(offset);
        // With time 0.5, a 0.02 s frame adds 0.04, so the shake ends after about 0.25 s.
        t += world()->time().deltaTime / time;
        co_await eng::nextFrame();
    }
    transform().setLocalPosition({0, 0, 0});
}

void CamShake::reflect(eng::Reflect<CamShake>& r) {
    r.field("camShakeY", &CamShake::camShakeY)
        .field("camShakeX", &CamShake::camShakeX)
        .field("camShakeZ", &CamShake::camShakeZ)
        .field("multiplier", &CamShake::multiplier)
        .field("randomize", &CamShake::randomize)
        .field("time", &CamShake::time)
        .method("Shake", &CamShake::Shake);
}

static eng::Registration<CamShake> regCamShake("CamShake");

} // namespace Fistline
