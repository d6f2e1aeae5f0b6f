/*
 * Turns burst descriptions into live particles and moves them until their time is up. play() hands
 * the component to ParticleSystem::emit(), which copies what it needs into each Particle, so later
 * edits to the burst do not change particles in flight. animate() then ages, moves and removes
 * them, while colorNow() works out the fade from the age without altering the stored colour.
 */
#include "engine/render/particles.h"

#include "engine/content/reflect.h"
#include "engine/scene/scene_object.h"

#include <algorithm>
#include <cmath>

namespace eng {

void ParticleBurst::reflect(Reflect<ParticleBurst>& r) {
    r.field("count", &ParticleBurst::count)
        .field("lifetime", &ParticleBurst::lifetime)
        .field("speed", &ParticleBurst::speed)
        .field("speedJitter", &ParticleBurst::speedJitter)
        .field("color", &ParticleBurst::color)
        .field("size", &ParticleBurst::size)
        .field("gravity", &ParticleBurst::gravity)
        .field("spread", &ParticleBurst::spread)
        .field("playOnEnable", &ParticleBurst::playOnEnable)
        .field("autoDestroy", &ParticleBurst::autoDestroy)
        .method("Play", &ParticleBurst::play);
}
static Registration<ParticleBurst> burstReg("ParticleBurst");

void ParticleBurst::play() {
    World* w = world();
    if (!w) return;
    ParticleSystem::of(*w).emit(*this, transform().position(), transform().rotation());
    if (autoDestroy) w->destroy(objectPtr(), std::max(0.f, lifetime));
}

void ParticleBurst::onEnable() {
    if (playOnEnable) play();
}

Color Particle::colorNow() const {
    Color c = color;
    // A lifetime of zero counts as fully faded, which also avoids the division.
    float t = lifetime > 0 ? std::clamp(age / lifetime, 0.f, 1.f) : 1.f;
    c.a *= 1 - t;
    return c;
}

ParticleSystem::ParticleSystem(World& w) : System(w), random_(w.options().seed ^ 0x5eedf00dull) {}

void ParticleSystem::emit(const ParticleBurst& b, Vec3 position, Quat rotation) {
    int n = std::clamp(b.count, 0, static_cast<int>(kMaxParticles));
    // Height on a unit sphere is proportional to area, so drawing y evenly from cosLimit to 1
    // avoids crowding at the pole. A spread of 90 gives cosLimit 0, the upper half.
    float cosLimit = std::cos(glm::radians(std::clamp(b.spread, 0.f, 180.f)));
    // The cap counts the whole world's particles and drops the excess: with 4090 alive, a burst of
    // 12 adds 6.
    for (int i = 0; i < n && particles_.size() < kMaxParticles; ++i) {
        // A direction uniform over the cap of the unit sphere around +y.
        float y = random_.range(cosLimit, 1.f);
        float a = random_.range(0.f, 6.2831853f);
        float s = std::sqrt(std::max(0.f, 1 - y * y));
        Vec3 dir = rotation * Vec3(s * std::cos(a), y, s * std::sin(a));
        float speed = b.speed * (1 + b.speedJitter * random_.range(-1.f, 1.f));
        Particle p;
        p.position = position;
        p.velocity = dir * speed;
        p.lifetime = std::max(0.f, b.lifetime);
        p.size = b.size;
        p.gravity = b.gravity;
        p.color = b.color;
        particles_.push_back(p);
    }
}

void ParticleSystem::animate(float dt) {
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity.y -= p.gravity * dt;
        p.position += p.velocity * dt;
    }
    // Comes after ageing, so a particle with lifetime 0 goes at the first step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

} // namespace eng
