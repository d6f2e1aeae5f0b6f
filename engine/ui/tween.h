#pragma once
// A looping pulse of an element's scale or alpha: from `from` to `to` in `duration` seconds
// with a smooth start and stop, and back, for ever.
//
// It runs in real (unscaled) time by default, so menus keep pulsing while the game is paused
// with a time scale of 0; useGameTime makes it follow game time instead.
#include "engine/content/codec_fwd.h"
#include "engine/scene/component.h"

namespace eng {

enum class TweenProperty { Scale, Alpha };
template <> struct EnumNames<TweenProperty> {
    static constexpr std::pair<TweenProperty, const char*> values[] = {
        {TweenProperty::Scale, "scale"},
        {TweenProperty::Alpha, "alpha"},
    };
};

class Tween : public Component {
public:
    // Scale sets the object's local x and y scale; alpha the alpha of the graphics on the object.
    TweenProperty property = TweenProperty::Scale;
    float from = 1;
    float to = 1.1f;
    float duration = 0.5f; // one way, seconds
    bool useGameTime = false;
    bool playOnStart = true;

    void start() override;
    void update() override;

    // Holds the current value until resumed or restarted.
    void pause();
    void resume();
    // Back to `from` at once, and playing.
    void restart();
    bool paused() const { return paused_; }
    // Seconds into the current cycle (there and back).
    float elapsed() const { return elapsed_; }
    // The value at the current point of the loop.
    float value() const;

    static void reflect(Reflect<Tween>& r);

private:
    void apply();
    float elapsed_ = 0;
    bool paused_ = false;
};

} // namespace eng
