#pragma once
// A floor and a fighter built the way the fighter template builds it: unit root with body, capsule, state and
// movement; model child with animator and bridge.
#include "support/unit_fixture.h"

#include "engine/render/camera.h"
#include "game/core/unit_state.h"
#include "game/input/input_manager.h"
#include "game/player/player_movement.h"

namespace playertest {

using namespace Fistline;

class PlayerTest : public fltest::UnitTest {
protected:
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
        UnitRoot u = unitRoot("Fighter", "Player", "Player", pos);
        f.root = u.root;
        f.rb = u.rb;
        f.capsule = u.capsule;
        f.state = f.root->addComponent<UnitState>();
        UnitModel m = unitModel(*f.root, "Player/Params");
        f.model = m.model;
        f.animator = m.animator;
        f.bridge = m.bridge;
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

    void move(eng::Vec2 dir) { InputManager::InputEvent(w(), dir); }
    void jump() { InputManager::CombatInputEvent(w(), INPUTACTION::JUMP); }
};

} // namespace playertest
