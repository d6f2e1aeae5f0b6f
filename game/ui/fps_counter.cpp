#include "game/ui/fps_counter.h"

#include "engine/content/reflect.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "game/core/game_settings.h"

#include <cmath>
#include <string>

namespace Fistline {

void FPSCounter::start() {
    text = object().getComponent<eng::Text>();
    auto settings = GameSettings::load(*world());
    if (!settings || !settings->showFPSCounter) {
        world()->destroy(&object());
        return;
    }
    if (eng::Text* t = text.get()) t->setEnabled(true);
    startRoutine(Measure(), "Measure");
}

eng::Routine FPSCounter::Measure() {
    for (;;) {
        const int64_t frames = world()->time().frameCount;
        const double since = world()->time().realtimeSinceStartup;
        // A frequency of 0 measures every frame instead of spinning within one.
        if (frequency > 0)
            co_await eng::waitSeconds(frequency);
        else
            co_await eng::nextFrame();
        const double seconds = world()->time().realtimeSinceStartup - since;
        if (seconds <= 0) continue; // no real time passed: nothing to divide by
        // Nearest, a half to the even number.
        framesPerSec_ = static_cast<int32_t>(std::nearbyint((world()->time().frameCount - frames) / seconds));
        if (eng::Text* t = text.get()) t->text = "FPS:" + std::to_string(framesPerSec_);
    }
}

void FPSCounter::reflect(eng::Reflect<FPSCounter>& r) { r.field("frequency", &FPSCounter::frequency); }

static eng::Registration<FPSCounter> regFPSCounter("FPSCounter");

} // namespace Fistline
