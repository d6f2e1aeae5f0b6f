#pragma once
// Slows the whole game for a moment of real time (a finishing blow, the end of a level), then
// restores the speed of the game settings. It sits on the main camera's object.
#include "engine/scene/component.h"

namespace Fistline {

class CamSlowMotionDelay : public eng::Component {
public:
    float slowMotionTimeScale = 0.2f;

    // Cuts short any slow motion under way (without restoring) and starts a new one.
    void StartSlowMotionDelay(float duration);
    eng::Routine SlowMotionRoutine(float duration);

    static void reflect(eng::Reflect<CamSlowMotionDelay>& r);
};

} // namespace Fistline
