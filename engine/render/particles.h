#pragma once
// Short bursts of particles (hit sparks, dust, pickups, explosions). A burst throws `count`
// particles from its object's position within `spread` degrees of its local +y; they fly for
// `lifetime` seconds of game time under `gravity` and fade out. The particles belong to the
// world's particle system, so they finish even when the emitting object goes away.
//   {"type": "ParticleBurst", "count": 12, "lifetime": 0.35, "speed": 4, "color": "#ffe080",
//    "size": 0.08, "gravity": 0, "spread": 180}
#include "engine/math/types.h"
#include "engine/scene/component.h"
#include "engine/scene/random.h"
#include "engine/scene/world.h"

#include <vector>

namespace eng {

class ParticleBurst : public Component {
public:
    int count = 12;
    float lifetime = 0.4f;
    float speed = 3;
    float speedJitter = 0.5f; // each particle's speed is speed * (1 +- jitter)
    Color color;
    float size = 0.1f;
    float gravity = 0;  // downward acceleration, units per second squared
    float spread = 180; // half angle of the cone around local +y; 180 throws every way
    bool playOnEnable = true;
    bool autoDestroy = false; // destroy the object once its particles are gone

    // Throws one burst now.
    void play();

    void onEnable() override;

    static void reflect(Reflect<ParticleBurst>& r);
};

struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};
    float age = 0;
    float lifetime = 1;
    float size = 0.1f;
    float gravity = 0;
    Color color;

    // Colour with the fade applied.
    Color colorNow() const;
};

class ParticleSystem : public System {
public:
    static constexpr size_t kMaxParticles = 4096;

    explicit ParticleSystem(World& w);
    static ParticleSystem& of(World& w) { return w.system<ParticleSystem>(); }

    void animate(float dt) override;
    void emit(const ParticleBurst& burst, Vec3 position, Quat rotation);
    const std::vector<Particle>& particles() const { return particles_; }
    size_t alive() const { return particles_.size(); }

private:
    std::vector<Particle> particles_;
    Random random_; // its own stream, so effects never shift the game's random numbers
};

} // namespace eng
