#pragma once
// A trigger volume that scripts a stretch of a level: whatever enters it spawns objects,
// deactivates and destroys others (and, for the player, activates some); then it is gone.
#include "engine/math/types.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

#include <memory>
#include <vector>

namespace eng {
class Template;
}

namespace Fistline {

class SpawnerDestroyer : public eng::Component {
public:
    class MyData {
    public:
        std::shared_ptr<eng::Template> objectName;
        eng::Vec3 objectPosition{0, 0, 0}; // world position
        static void reflect(eng::Reflect<MyData>& r);
    };

    std::vector<eng::Ref<eng::SceneObject>> activationObject;
    std::vector<eng::Ref<eng::SceneObject>> deActivationObject;
    std::vector<eng::Ref<eng::SceneObject>> destroyObject;
    std::vector<MyData> spawnObject;

    void onTriggerEnter(eng::Collider& other) override;
    static void reflect(eng::Reflect<SpawnerDestroyer>& r);

private:
    bool fired_ = false;
};

} // namespace Fistline
