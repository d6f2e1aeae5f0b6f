#pragma once
// A floor, a target tagged "Player" and enemies built the way the enemy template builds them:
// unit root with body, capsule, health and AI; model child with animator and bridge. The registry
// starts empty for every test.
#include "support/unit_fixture.h"

#include "game/core/health_system.h"
#include "game/enemies/enemy_ai.h"
#include "game/enemies/enemy_manager.h"

#include <string>
#include <vector>

namespace enemytest {

using namespace Fistline;

using HitProbe = fltest::BlowProbe;

class EnemyTest : public fltest::UnitTest {
protected:
    void SetUp() override { UnitTest::SetUp(); }
    void TearDown() override { UnitTest::TearDown(); }

    // A standing unit tagged "Player" that records the blows it takes.
    struct Target {
        eng::SceneObject* root = nullptr;
        HitProbe* probe = nullptr;
    };
    Target player(eng::Vec3 pos = {0, 0, 0}) {
        Target t;
        t.root = w().createObject("Fighter");
        t.root->tag = "Player";
        t.root->setLayer(layers().byName("Player"));
        t.root->transform().setPosition(pos);
        auto* c = t.root->addComponent<eng::CapsuleCollider>();
        c->setRadius(0.3f);
        c->setHeight(1.8f);
        c->setCenter({0, 0.9f, 0});
        t.probe = t.root->addComponent<HitProbe>();
        return t;
    }

    struct Enemy {
        eng::SceneObject* root = nullptr;
        EnemyAI* ai = nullptr;
        HealthSystem* health = nullptr;
        eng::Rigidbody* rb = nullptr;
        eng::CapsuleCollider* capsule = nullptr;
        UnitAnimator* bridge = nullptr;
        eng::Animator* animator = nullptr;
        EnemyAI* operator->() const { return ai; }
    };
    // Not randomised, so the defaults hold; the AI is on.
    Enemy enemy(eng::Vec3 pos, const char* name = "Enemy", float radius = 0.3f) {
        Enemy e;
        UnitRoot u = unitRoot(name, "Enemy", "Enemy", pos, radius);
        e.root = u.root;
        e.rb = u.rb;
        e.capsule = u.capsule;
        e.health = e.root->addComponent<HealthSystem>();
        UnitModel m = unitModel(*e.root, "Enemies/Params");
        e.animator = m.animator;
        e.bridge = m.bridge;
        e.ai = e.root->addComponent<EnemyAI>();
        e.ai->animator = e.bridge;
        e.ai->rb = e.rb;
        e.ai->capsule = e.capsule;
        e.ai->GFX = m.model;
        e.ai->randomizeValues = false;
        e.ai->enableAI = true;
        e.ai->CollisionLayer = eng::LayerMask::of(env);
        DamageObject punch(2, nullptr);
        punch.animTrigger = "Punch1";
        punch.duration = 0.5f;
        punch.CollSize = 0.8f;
        punch.collDistance = 0.7f;
        punch.collHeight = 1.2f;
        e.ai->AttackList = {punch};
        return e;
    }

    static DamageObject blow(eng::SceneObject* by, int damage = 3) {
        DamageObject d(damage, by);
        d.hitSFX = "Smack";
        return d;
    }
};

} // namespace enemytest
