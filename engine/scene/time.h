#pragma once
#include <cstdint>

namespace eng {

struct Time {
    static constexpr float kFixedStep = 0.02f;
    static constexpr float kMaxFrameStep = 1.0f / 3.0f; // a stalled frame never advances more

    double time = 0;     // game time, scaled
    float deltaTime = 0; // this frame's scaled duration (the fixed step inside physics steps)
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = kFixedStep;
    double fixedTime = 0;
    float timeScale = 1;
    double realtimeSinceStartup = 0;
    int64_t frameCount = 0;
    int targetFrameRate = 60;
    bool inFixedStep = false;
};

} // namespace eng
