#pragma once
// Shared builders for the physics tests: a floor, units, boxes and a component that records
// trigger and contact reports.
#include "engine/content/layers.h"
#include "engine/physics/physics.h"
#include "support/world_fixture.h"

#include <string>
#include <vector>

namespace phtest {

using namespace eng;

// Records every report its object receives.
class Recorder : public Component {
public:
    std::vector<std::string> triggers; // names of the other colliders' objects
    std::vector<Contact> contacts;
    void onTriggerEnter(Collider& other) override { triggers.push_back(other.object().name); }
    void onContactBegin(const Contact& c) override { contacts.push_back(c); }
};

// Sets the body's horizontal velocity every step, keeping the vertical one, as units do.
class Driver : public Component {
public:
    Vec3 velocity{0, 0, 0};
    void fixedUpdate() override {
        auto* rb = object().getComponent<Rigidbody>();
        Vec3 v = rb->velocity();
        rb->setVelocity({velocity.x, v.y, velocity.z});
    }
};

class PhysicsTest : public fltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        env = layers().byName("Environment");
        player = layers().byName("Player");
        enemy = layers().byName("Enemy");
        breakable = layers().byName("DestroyableObject");
    }

    PhysicsWorld& physics() { return PhysicsWorld::of(w()); }
    // Frames of exactly one physics step each (fixedUpdate, then the step).
    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            w().step(0.02);
    }

    SceneObject* box(std::string name, Vec3 pos, Vec3 size, int layer, bool trigger = false) {
        SceneObject* o = w().createObject(std::move(name));
        o->setLayer(layer);
        o->transform().setPosition(pos);
        auto* c = o->addComponent<BoxCollider>();
        c->setSize(size);
        c->setTrigger(trigger);
        return o;
    }
    // A floor whose top is at y = 0.
    SceneObject* floor() { return box("Floor", {0, -0.5f, 0}, {40, 1, 40}, env); }

    // A unit: capsule of radius 0.5 and height 2 standing on its position, rotation locked.
    SceneObject* unit(std::string name, Vec3 pos, int layer, float mass = 1) {
        SceneObject* o = w().createObject(std::move(name));
        o->setLayer(layer);
        o->transform().setPosition(pos);
        auto* rb = o->addComponent<Rigidbody>();
        rb->setMass(mass);
        rb->setFreezeRotation(true);
        auto* c = o->addComponent<CapsuleCollider>();
        c->setRadius(0.5f);
        c->setHeight(2);
        c->setCenter({0, 1, 0});
        c->setFriction(0);
        return o;
    }

    // The movement component's ground test: reaches 0.1 below the unit's position.
    bool grounded(SceneObject* u, uint32_t mask) {
        auto* c = u->getComponent<CapsuleCollider>();
        Vec3 p = u->transform().position();
        return physics().checkCapsule(p + c->center(), p + Vec3(0, c->radius() - 0.1f, 0), c->radius(), mask);
    }

    int env = -1, player = -1, enemy = -1, breakable = -1;
};

inline std::vector<std::string> names(const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (auto* c : cs)
        out.push_back(c->object().name);
    return out;
}

} // namespace phtest
