// The replay reader, and feeding what it accepts into a world with the on-screen controls.
#include "app/replay.h"

#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Trace::Capture quiet;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    app::Replay replay;
    if (!replay.parse(in, "fuzz.replay").empty()) return 0;
    // Frames far apart are cheap to skip: play only the first few.
    eng::World world;
    eng::SceneManager::of(world).loadSceneNow("Sandbox");
    for (long frame = 0; frame < 8; ++frame) {
        auto seconds = replay.apply(world, frame);
        world.step(seconds ? *seconds : 1.0 / 60);
    }
    return 0;
}
