#pragma once
// A help banner that slides up out of view after a few seconds, or goes at once in touch-screen
// play.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace Fistline {

class InputManager;

class UIHelpText : public eng::Component {
public:
    float MenuDisplayTime = 7;
    float LerpTime = 2;
    bool DestroyOnFinish = true;

    void start() override;
    void update() override;

    static void reflect(eng::Reflect<UIHelpText>& r);

private:
    eng::Routine Hide(float delay);
    eng::Ref<InputManager> inputmanager;
};

} // namespace Fistline
