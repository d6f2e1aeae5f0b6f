#pragma once
// How the fight in the world's current scene stands. Once the level is won, nothing may undo
// it: the player's restart after a late death does nothing. Every scene starts undecided.
#include "engine/scene/world.h"

#include <cstdint>

namespace Fistline {

class FightState : public eng::System {
public:
    explicit FightState(eng::World& w) : eng::System(w) {}
    static FightState& of(eng::World& w) { return w.system<FightState>(); }

    bool levelComplete() {
        follow();
        return levelComplete_;
    }
    void setLevelComplete() {
        follow();
        levelComplete_ = true;
    }
    void frameStart() override { follow(); }

private:
    void follow();
    uint64_t sceneActivations_ = 0;
    bool levelComplete_ = false;
};

} // namespace Fistline
