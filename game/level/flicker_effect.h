#pragma once
// Makes objects blink faster and faster before they vanish (drops about to disappear).
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

#include <vector>

namespace Fistline {

class FlickerEffect : public eng::Component {
public:
    float pauzeBeforeStart = 1.3f;
    float flickerSpeedStart = 15; // flickers per unit of game time
    float flickerSpeedEnd = 35;
    float Duration = 2;
    bool DestroyOnFinish = false;
    std::vector<eng::Ref<eng::SceneObject>> GFX;

    void start() override;
    static void reflect(eng::Reflect<FlickerEffect>& r);

private:
    eng::Routine flicker();
    void showAll(bool shown);
};

} // namespace Fistline
