#pragma once
// What the fighter asks of the world's enemies: which are active now, and that they all stop when
// the fighter dies. game/enemies implements it on the world's enemy registry and each session
// installs it (installGameServices); until then the fighter sees no enemies.
#include "engine/scene/handle.h"

#include <vector>

namespace eng {
class Context;
class SceneObject;
class World;
} // namespace eng

namespace Fistline {

class Foes {
public:
    virtual ~Foes() = default;
    // The world's active enemies as the registry last listed them.
    virtual const std::vector<eng::Ref<eng::SceneObject>>& activeEnemies(eng::World& world) = 0;
    // Every active enemy's AI off.
    virtual void PlayerHasDied(eng::World& world) = 0;

    static Foes& of(const eng::World& world);
    // Keeps a pointer (null: none again); the implementation outlives the session.
    static void install(eng::Context& session, Foes* foes);
};

} // namespace Fistline
