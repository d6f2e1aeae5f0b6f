#pragma once
// The stage's last kill volume: a unit that has got past the stage's walls or below its floor
// (through a gap, over a wall, pushed through a corner) is taken in as a fall into a kill volume
// would take it, instead of falling for ever. The stage is what the scene's fixed colliders on the
// "Environment" layer cover; it is measured again whenever colliders come or go (a level's collision
// set loads after the scene starts).
#include "engine/math/types.h"
#include "game/enemies/kill_box.h"

namespace Fistline {

class StageBounds : public KillBox {
public:
    float Margin = 1; // how far past the stage's box a unit may be before it counts as gone

    void fixedUpdate() override;

    // The box of the stage measured now, and whether there is one (no fixed colliders: none).
    bool Measure();
    bool Outside(eng::Vec3 p) const;
    eng::Vec3 boundsMin() const { return min_; }
    eng::Vec3 boundsMax() const { return max_; }

    static constexpr int kCheckEverySteps = 5;

    static void reflect(eng::Reflect<StageBounds>& r);

private:
    eng::Vec3 min_{0}, max_{0};
    bool measured_ = false;
    size_t colliders_ = 0;
    int step_ = 0;
};

} // namespace Fistline
