#pragma once
// A floor on the "Environment" layer and a fighter built the way the fighter template builds
// it: unit root with body, capsule, state and movement; model child with animator and bridge.
#include "support/world_fixture.h"

#include "engine/anim/animator.h"
#include "engine/content/layers.h"
#include "engine/content/resources.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/core/unit_animator.h"
#include "game/core/unit_state.h"
#include "game/input/input_manager.h"
#include "game/player/player_movement.h"

namespace playertest {

using namespace Fistline;

class PlayerTest : public fltest::WorldTest {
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
    // Top at y = 0.
    eng::SceneObject* floor() { return box("Floor", {0, -0.5f, 0}, {60, 1, 20}, env); }

    struct Fighter {
        eng::SceneObject* root = nullptr;
        eng::SceneObject* model = nullptr;
        PlayerMovement* move = nullptr;
        UnitState* state = nullptr;
        eng::Rigidbody* rb = nullptr;
        eng::CapsuleCollider* capsule = nullptr;
        UnitAnimator* bridge = nullptr;
        eng::Animator* animator = nullptr;
    };

    Fighter fighter(eng::Vec3 pos = {0, 0, 0}) {
        Fighter f;
        f.root = w().createObject("Fighter");
        f.root->tag = "Player";
        f.root->setLayer(layers().byName("Player"));
        f.root->transform().setPosition(pos);
        f.rb = f.root->addComponent<eng::Rigidbody>();
        f.rb->setFreezeRotation(true);
        f.capsule = f.root->addComponent<eng::CapsuleCollider>();
        f.capsule->setRadius(0.3f);
        f.capsule->setHeight(1.8f);
        f.capsule->setCenter({0, 0.9f, 0});
        f.capsule->setFriction(0);
        f.state = f.root->addComponent<UnitState>();
        f.model = w().createObject("Model", f.root);
        f.animator = f.model->addComponent<eng::Animator>();
        f.animator->setController(resources().load<eng::AnimController>("Player/Params"));
        f.bridge = f.model->addComponent<UnitAnimator>();
        f.move = f.root->addComponent<PlayerMovement>();
        f.move->CollisionLayer = eng::LayerMask::of(env);
        return f;
    }

    // The side camera of the stage: behind +z, looking toward -z.
    eng::Camera* camera(eng::Vec3 pos = {0, 3, 9}) {
        auto* o = w().createObject("Main Camera");
        o->tag = eng::Camera::kMainTag;
        o->transform().setPosition(pos);
        o->transform().setRotation(eng::fromEuler(12, 180, 0));
        auto* c = o->addComponent<eng::Camera>();
        c->fieldOfView = 45;
        return c;
    }

    static void move(eng::Vec2 dir) { InputManager::InputEvent(dir); }
    static void jump() { InputManager::CombatInputEvent(INPUTACTION::JUMP); }

    int env = -1;
};

} // namespace playertest
