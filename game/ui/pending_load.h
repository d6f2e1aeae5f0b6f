#pragma once
// A scene load that a button press has asked for and that has not happened yet: the UI root
// survives loads, so without it each further press would schedule the load again.
#include "engine/content/scene_manager.h"
#include "engine/scene/world.h"

#include <cstdint>

namespace Fistline {

class PendingLoad {
public:
    void request(eng::World& w) {
        requested_ = true;
        activations_ = eng::SceneManager::of(w).activations();
    }
    void clear() { requested_ = false; }
    // Until a scene activates after the request.
    bool pending(eng::World& w) const {
        return requested_ && eng::SceneManager::of(w).activations() == activations_;
    }

private:
    bool requested_ = false;
    uint64_t activations_ = 0;
};

} // namespace Fistline
