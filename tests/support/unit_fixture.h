#pragma once
// Units built the way the fighter and enemy templates build them, on a floor on the "Environment"
// layer: a unit root with rigid body and capsule, then whatever the side adds (health, state),
// then the model child with its animator and bridge; and targets that record the blows they take.
#include "support/world_fixture.h"

#include "engine/anim/animator.h"
#include "engine/content/layers.h"
#include "engine/content/resources.h"
#include "engine/physics/physics.h"
#include "game/core/damage_object.h"
#include "game/core/unit_animator.h"

#include <functional>
#include <vector>

namespace fltest {

// Records the blows it takes; onHit, when set, runs after each.
class BlowProbe : public eng::Component, public Fistline::IDamagable<Fistline::DamageObject> {
public:
    std::vector<Fistline::DamageObject*> hits;
    std::function<void(Fistline::DamageObject&)> onHit;
    void Hit(Fistline::DamageObject& d) override {
        hits.push_back(&d);
        if (onHit) onHit(d);
    }
};

class UnitTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        env = layers().byName("Environment");
    }
    // A new world for the next case of a table.
    void fresh() { newSession(); }
    // Frames of exactly one physics step each.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            w().step(0.02);
    }

    eng::SceneObject* box(const char* name, eng::Vec3 pos, eng::Vec3 size, int layer) {
        auto* o = w().createObject(name);
        o->setLayer(layer);
        o->transform().setPosition(pos);
        o->addComponent<eng::BoxCollider>()->setSize(size);
        return o;
    }
    // Top at y = 0, x from -30 to 30.
    eng::SceneObject* floor() { return box("Floor", {0, -0.5f, 0}, {60, 1, 20}, env); }

    struct UnitRoot {
        eng::SceneObject* root = nullptr;
        eng::Rigidbody* rb = nullptr;
        eng::CapsuleCollider* capsule = nullptr;
    };
    // Standing at pos: rotation locked, a frictionless capsule 1.8 tall.
    UnitRoot unitRoot(const char* name, const char* tag, const char* layer, eng::Vec3 pos,
                      float radius = 0.3f) {
        UnitRoot u;
        u.root = w().createObject(name);
        u.root->tag = tag;
        u.root->setLayer(layers().byName(layer));
        u.root->transform().setPosition(pos);
        u.rb = u.root->addComponent<eng::Rigidbody>();
        u.rb->setFreezeRotation(true);
        u.capsule = u.root->addComponent<eng::CapsuleCollider>();
        u.capsule->setRadius(radius);
        u.capsule->setHeight(1.8f);
        u.capsule->setCenter({0, 0.9f, 0});
        u.capsule->setFriction(0);
        return u;
    }

    struct UnitModel {
        eng::SceneObject* model = nullptr;
        eng::Animator* animator = nullptr;
        Fistline::UnitAnimator* bridge = nullptr;
    };
    // The model child: an animator with the controller at `controller` and the bridge.
    UnitModel unitModel(eng::SceneObject& root, const char* controller) {
        UnitModel m;
        m.model = w().createObject("Model", &root);
        m.animator = m.model->addComponent<eng::Animator>();
        m.animator->setController(resources().load<eng::AnimController>(controller));
        m.bridge = m.model->addComponent<Fistline::UnitAnimator>();
        return m;
    }

    int env = -1;
};

} // namespace fltest
