#pragma once
// What the physics benches share: the layers units and scenery stand on, where units stand and how
// they walk, and unit bodies and floors built the way the unit templates build them.
#include "engine/content/layers.h"
#include "engine/content/resources.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace benchunits {

constexpr float kDt = 0.02f;
constexpr float kRadius = 0.4f, kHeight = 1.8f;

// Layer numbers as the shipped layer table gives them.
struct LayerBits {
    int enemy, breakable, env;
    LayerBits() {
        eng::Context session;
        eng::Layers& layers = eng::Layers::of(session);
        enemy = layers.byName("Enemy");
        breakable = layers.byName("DestroyableObject");
        env = layers.byName("Environment");
    }
    // What an attack box hits and what a ground test stands on.
    uint32_t hitMask() const { return (1u << enemy) | (1u << breakable); }
    uint32_t groundMask() const { return 1u << env; }
};

// Rows of 20 along x, 1.5 apart; rows 0.9 apart in depth from z0, close enough that walking
// units bump into each other.
inline eng::Vec3 spot(int i, float z0 = 0) { return {(i % 20) * 1.5f - 15, 0, (i / 20) * 0.9f + z0}; }
inline float walk(int i, int step) { return 0.5f * std::sin(step * 0.05f + i); }

// A static box of scenery with its top at centre.y + size.y / 2.
inline eng::SceneObject* addBox(eng::World& world, const char* name, int layer, eng::Vec3 centre,
                                eng::Vec3 size) {
    eng::SceneObject* o = world.createObject(name);
    o->setLayer(layer);
    o->transform().setPosition(centre);
    o->addComponent<eng::BoxCollider>()->setSize(size);
    return o;
}

// A unit root standing at pos: rotation locked, a frictionless capsule, never sleeping.
inline eng::Rigidbody* addUnit(eng::World& world, int layer, eng::Vec3 pos) {
    eng::SceneObject* o = world.createObject("Unit");
    o->setLayer(layer);
    o->transform().setPosition(pos);
    auto* rb = o->addComponent<eng::Rigidbody>();
    rb->setFreezeRotation(true);
    auto* c = o->addComponent<eng::CapsuleCollider>();
    c->setRadius(kRadius);
    c->setHeight(kHeight);
    c->setCenter({0, kHeight / 2, 0});
    c->setFriction(0);
    return rb;
}

// The benchmarks the command line asks for, then the program's own summary of what they measured.
inline int runThenSummarise(int argc, char** argv, void (*summary)()) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summary();
    return 0;
}

} // namespace benchunits
