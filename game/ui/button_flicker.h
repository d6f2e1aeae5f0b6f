#pragma once
// Blinks a button's label for a moment after it was pressed.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace eng {
class Text;
}

namespace Fistline {

class ButtonFlicker : public eng::Component {
public:
    eng::Ref<eng::Text> buttonText;
    float flickerSpeed = 40;
    float flickerDuration = 1;

    void onDisable() override;
    void StartButtonFlicker();

    static void reflect(eng::Reflect<ButtonFlicker>& r);

private:
    eng::Routine Flicker();
    void show(bool on);
};

} // namespace Fistline
