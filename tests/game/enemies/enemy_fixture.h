#pragma once
// A floor on the "Environment" layer, a target tagged "Player" and enemies built the way the enemy
// template builds them: unit root with body, capsule, health and AI; model child with animator
// and bridge. The registry starts empty for every test.
#include "support/world_fixture.h"

#include "engine/anim/animator.h"
#include "engine/content/layers.h"
#include "engine/content/resources.h"
#include "engine/physics/physics.h"
#include "game/core/damage_object.h"
#include "game/core/health_system.h"
#include "game/core/unit_animator.h"
#include "game/enemies/enemy_ai.h"
#include "game/enemies/enemy_manager.h"

#include <string>
#include <vector>

namespace enemytest {

using namespace Fistline;

// Records the blows it takes.
class HitProbe : public eng::Component, public IDamagable<DamageObject> {
public:
    std::vector<DamageObject*> hits;
    void Hit(DamageObject& d) override { hits.push_back(&d); }
};

class EnemyTest : public fltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        env = layers().byName("Environment");
        EnemyManager::reset();
    }
    void TearDown() override {
        WorldTest::TearDown();
        EnemyManager::reset();
    }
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
        e.root = w().createObject(name);
        e.root->tag = "Enemy";
        e.root->setLayer(layers().byName("Enemy"));
        e.root->transform().setPosition(pos);
        e.rb = e.root->addComponent<eng::Rigidbody>();
        e.rb->setFreezeRotation(true);
        e.capsule = e.root->addComponent<eng::CapsuleCollider>();
        e.capsule->setRadius(radius);
        e.capsule->setHeight(1.8f);
        e.capsule->setCenter({0, 0.9f, 0});
        e.capsule->setFriction(0);
        e.health = e.root->addComponent<HealthSystem>();
        auto* model = w().createObject("Model", e.root);
        e.animator = model->addComponent<eng::Animator>();
        e.animator->setController(resources().load<eng::AnimController>("Enemies/Params"));
        e.bridge = model->addComponent<UnitAnimator>();
        e.ai = e.root->addComponent<EnemyAI>();
        e.ai->animator = e.bridge;
        e.ai->rb = e.rb;
        e.ai->capsule = e.capsule;
        e.ai->GFX = model;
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

    int env = -1;
};

} // namespace enemytest
