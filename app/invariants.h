#pragma once
// --check: what must hold after every frame of any run, whatever the input (the soak runs check
// it): hit points within 0..max, coins never negative, the saved-progress counters within their
// ranges, nothing left over from a scene after another one loads, and no destroyed or dead enemy
// in the registry's active list.
#include "engine/scene/handle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class World;
class SceneObject;
class KeyValueStore;
} // namespace eng

namespace app {

class Invariants {
public:
    // After a frame: the first broken rule, or empty.
    std::string check(eng::World& world, const eng::KeyValueStore& store);

private:
    uint64_t activations_ = 0;
    // Roots of the scene on screen that a scene load must remove.
    std::vector<std::pair<eng::Ref<eng::SceneObject>, std::string>> doomed_;
};

} // namespace app
