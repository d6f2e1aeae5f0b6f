#pragma once
// Makes a unit drop an item when it dies: the item pops up above the body.
#include "engine/math/types.h"
#include "engine/scene/component.h"
#include "engine/scene/routine.h"

#include <memory>

namespace eng {
class Template;
}

namespace Fistline {

// Makes a unit drop an item when it dies.
class SpawnItemOnDestroy : public eng::Component {
public:
    std::shared_ptr<eng::Template> itemToSpawn;
    eng::Vec3 SpawnOffset{0, 1.5f, 0};
    float spawnUpForce = 5;

    void Death();
    eng::Routine spawnItem();

    static void reflect(eng::Reflect<SpawnItemOnDestroy>& r);

private:
    bool dropped_ = false;
};

} // namespace Fistline
