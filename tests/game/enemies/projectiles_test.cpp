// Projectiles fly straight and hurt only what carries their target tag; grenades burst on their
// fuse; molotovs burst on the environment and burn once a second.
#include "enemy_fixture.h"

#include "game/core/game_events.h"
#include "game/enemies/explosives.h"
#include "game/enemies/projectile.h"

#include <gtest/gtest.h>

namespace enemytest {
namespace {

// Owns the record thrown things carry.
class Thrower : public eng::Component {
public:
    // Tests compare the address of this record with what arrives at a target, so it has to outlive
    // whatever carries a handle to it.
    DamageObject record{4, nullptr};
};

// Builds the pieces the tests combine: a thrower that owns the damage record, upright targets that
// note their hits, and small rigid bodies that become a projectile, grenade or molotov once the
// component is added.
class Thrown : public EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        thrower = w().createObject("Thrower")->addComponent<Thrower>();
    }
    // Reads the current thrower, so a test that calls fresh() must make a new thrower before
    // asking for a record.
    DamageHandle record() { return DamageHandle(thrower->record, *thrower); }

    // A molotov on the body, aimed at the fighter, with its fire (asleep until the burst).
    Molotov* molotovOn(eng::SceneObject* body) {
        auto* molotov = body->addComponent<Molotov>();
        molotov->TargetTag = "Player";
        molotov->fireRadius = 1.5f;
        molotov->fireTime = 4.5f;
        molotov->enviromnentLayer = eng::LayerMask::of(env);
        molotov->damage = record();
        auto* fire = w().createObject("Fire", body);
        fire->setActive(false);
        molotov->fire = fire;
        return molotov;
    }

    // A standing capsule with the tag; hittable when probed.
    HitProbe* standing(const char* name, const char* tag, eng::Vec3 pos, bool hittable = true) {
        auto* o = w().createObject(name);
        o->tag = tag;
        o->transform().setPosition(pos);
        auto* c = o->addComponent<eng::CapsuleCollider>();
        c->setRadius(0.3f);
        c->setHeight(1.8f);
        // Half the height, so the object's position is at its feet. Placed at y = -0.9, the
        // capsule is centred on y = 0, the line the projectiles fly along.
        c->setCenter({0, 0.9f, 0});
        // Without a probe the result is null, so such a target is only there to be passed.
        return hittable ? o->addComponent<HitProbe>() : nullptr;
    }
    // Gravity is off unless asked for, which keeps projectiles at their starting height; grenades
    // and molotovs pass true so that they fall.
    eng::SceneObject* body(const char* name, eng::Vec3 pos, float mass = 1, bool gravity = false) {
        auto* o = w().createObject(name);
        o->transform().setPosition(pos);
        auto* rb = o->addComponent<eng::Rigidbody>();
        rb->setMass(mass);
        rb->setUseGravity(gravity);
        o->addComponent<eng::SphereCollider>()->setRadius(0.1f);
        return o;
    }

    Thrower* thrower = nullptr;
};

TEST_F(Thrown, ProjectileHurtsItsTargetTagOnlyAndVanishesOnHitWhenAuthored) {
    for (bool destroyOnHit : {false, true}) {
        SCOPED_TRACE(destroyOnHit ? "destroyOnHit" : "passes through");
        fresh();
        thrower = w().createObject("Thrower")->addComponent<Thrower>();
        // Along +x: a fighter, an enemy that cannot be hit, then two enemies.
        HitProbe* fighter = standing("Fighter", "Player", {1, -0.9f, 0});
        // Carries the target tag but cannot take a hit. It must not use up the knife: First,
        // standing behind it, still has to be struck when destroyOnHit is set.
        standing("Statue", "Enemy", {2, -0.9f, 0}, false);
        HitProbe* first = standing("First", "Enemy", {3, -0.9f, 0});
        HitProbe* second = standing("Second", "Enemy", {4, -0.9f, 0});
        auto* knife = body("Knife", {0, 0, 0});
        auto* p = knife->addComponent<Projectile>();
        p->TargetTag = "Enemy";
        // Left means flight toward +x here, as the targets' positions and the velocity check show.
        p->direction = DIRECTION::Left;
        p->destroyOnHit = destroyOnHit;
        p->damage = record();
        // Turns false once the knife is destroyed, so the raw pointer is used further down only
        // while this still holds. In 0.6 s the knife covers 6 units, well past Second at x = 4.
        eng::Ref<eng::SceneObject> alive = knife;
        step(30); // 10 units/s for 0.6 s
        EXPECT_TRUE(fighter->hits.empty()) << "another tag is passed through";
        ASSERT_EQ(first->hits.size(), 1u);
        EXPECT_EQ(first->hits[0], &thrower->record) << "the thrower's record, unchanged";
        EXPECT_EQ(second->hits.size(), destroyOnHit ? 0u : 1u);
        EXPECT_EQ(static_cast<bool>(alive), !destroyOnHit);
        if (alive) {
            EXPECT_NEAR(knife->getComponent<eng::Rigidbody>()->velocity().x, 10, 1e-4) << "straight on";
        }
    }
}

// No target tag is set here, so the hit on the fighter comes from the enemy projectile's own
// choice of tag. Right flies toward -x, and the enemy at -1 is passed on the way to the fighter at
// -2.
TEST_F(Thrown, EnemyProjectileAimsAtTheFighter) {
    HitProbe* fighter = standing("Fighter", "Player", {-2, -0.9f, 0});
    HitProbe* other = standing("Other", "Enemy", {-1, -0.9f, 0});
    auto* bullet = body("Bullet", {0, 0, 0});
    auto* p = bullet->addComponent<ProjectileEnemy>();
    p->direction = DIRECTION::Right;
    p->damage = record();
    step(30);
    EXPECT_EQ(fighter->hits.size(), 1u);
    EXPECT_TRUE(other->hits.empty());
}

TEST_F(Thrown, ProjectileWithoutARecordHurtsNobody) {
    HitProbe* target = standing("First", "Enemy", {1, -0.9f, 0});
    auto* knife = body("Knife", {0, 0, 0});
    auto* p = knife->addComponent<Projectile>();
    p->TargetTag = "Enemy";
    // The damage handle is left empty on purpose. In 20 steps the knife covers about 4 units, so
    // it does cross the target at x = 1, and even destroyOnHit must not spend it.
    p->direction = DIRECTION::Left;
    p->destroyOnHit = true;
    step(20);
    EXPECT_TRUE(target->hits.empty());
    EXPECT_FALSE(knife->destroyed()) << "nothing struck, nothing spent";
}

TEST_F(Thrown, GrenadeBurstsOnItsFuseWhetherRollingOrStill) {
    for (bool rolling : {false, true}) {
        SCOPED_TRACE(rolling ? "rolling" : "lying still");
        fresh();
        thrower = w().createObject("Thrower")->addComponent<Thrower>();
        floor();
        HitProbe* near = standing("Near", "Enemy", {1, 0, 0});
        HitProbe* far = standing("Far", "Enemy", {6, 0, 0});
        HitProbe* friendly = standing("Friend", "Player", {0.5f, 0, 0});
        auto* g = body("Grenade", {0, 0.1f, 0}, 1, true);
        auto* grenade = g->addComponent<Grenade>();
        grenade->blastTime = 2;
        grenade->blastRadius = 2;
        grenade->targetTag = "Enemy";
        grenade->damage = record();
        auto* burst = w().createObject("Burst", g);
        burst->setActive(false);
        grenade->blastParticle = burst;
        // At 0.2 units a second it rolls at most 0.4 units before the fuse ends, so Near stays
        // inside the radius of 2 and Far outside it, just as when it lies still.
        if (rolling) g->getComponent<eng::Rigidbody>()->setVelocity({0.2f, 0, 0});
        eng::Ref<eng::SceneObject> alive = g;
        step(99); // 1.98 s
        EXPECT_TRUE(near->hits.empty()) << "contact does not set it off";
        EXPECT_FALSE(burst->activeSelf());
        // Brings the time to 2.02 s, just past the fuse. The burst is a child of the grenade, so
        // it can only be active in the hierarchy while the grenade still exists.
        step(2);
        EXPECT_EQ(near->hits.size(), 1u);
        EXPECT_TRUE(far->hits.empty()) << "outside the blast";
        EXPECT_TRUE(friendly->hits.empty()) << "another tag";
        EXPECT_TRUE(burst->activeInHierarchy());
        EXPECT_TRUE(alive) << "gone a tenth of a second later";
        step(6);
        EXPECT_FALSE(alive);
        EXPECT_EQ(near->hits.size(), 1u) << "one burst";
    }
}

TEST_F(Thrown, MolotovBurstsOnTheEnvironmentOnlyAndBurnsOnceASecond) {
    floor();
    // A unit on the enemy layer stands where the bottle falls first.
    auto* stander = box("Crate", {0, 1, 0}, {0.4f, 0.4f, 0.4f}, eng::Layers::of(w()).byName("Enemy"));
    HitProbe* inFire = standing("InFire", "Player", {0.8f, 0, 0});
    HitProbe* outside = standing("Outside", "Player", {5, 0, 0});
    auto* m = body("Molotov", {0, 1.5f, 0}, 1, true);
    // The fire is a child of this body and its yaw is checked at the end, so tumbling must not
    // come into that value.
    m->getComponent<eng::Rigidbody>()->setFreezeRotation(true);
    auto* molotov = molotovOn(m);
    eng::SceneObject* fire = molotov->fire.get();
    auto* bottle = w().createObject("Bottle", m);
    molotov->GFX = bottle;
    // Long enough, at 0.4 s, for the bottle to drop onto the crate and rest there.
    step(20);
    EXPECT_FALSE(molotov->burning()) << "resting on a unit's crate, not the environment";
    // Knock the crate away: the bottle falls to the floor.
    w().destroy(stander);
    // Stays -1 if no burst comes within 100 steps. The loop stops on the step of the burst, so the
    // burn times below count from the burst and not from the fall.
    int burstAt = -1;
    for (int i = 0; i < 100 && burstAt < 0; ++i) {
        step();
        if (molotov->burning()) burstAt = i;
    }
    ASSERT_GE(burstAt, 0);
    EXPECT_TRUE(fire->activeSelf());
    EXPECT_FALSE(bottle->activeSelf());
    eng::Ref<eng::SceneObject> alive = m;
    step(175); // 3.5 s in the fire
    EXPECT_EQ(inFire->hits.size(), 3u) << "at 1, 2 and 3 s";
    EXPECT_TRUE(outside->hits.empty());
    EXPECT_NEAR(glm::degrees(glm::eulerAngles(fire->transform().rotation()).y), 90, 1e-3);
    // Makes 4.7 s since the burst. The burn at 4 s lands, while one at 5 s would come after the
    // fire has ended at 4.5.
    step(60); // past 4.5 s
    EXPECT_FALSE(alive) << "the fire lasts fireTime";
    EXPECT_EQ(inFire->hits.size(), 4u) << "burnt at 4 s, gone at 4.5";
}

TEST_F(Thrown, MolotovThrownAtAWallBurstsOnTheGroundBelowIt) {
    floor();
    // A wave's area: a tall wall on the environment layer across the bottle's flight.
    box("Area", {2, 3, 0}, {1, 6, 10}, env);
    auto* m = body("Molotov", {0, 2.5f, 0}, 1, true);
    m->getComponent<eng::Rigidbody>()->setVelocity({6, 0, 0});
    auto* molotov = molotovOn(m);
    eng::SceneObject* fire = molotov->fire.get();
    // The wall is on the same layer that sets the bottle off, and the bottle meets it more than 2
    // units up. Bursting there would leave the fire too high for the last check.
    for (int i = 0; i < 150 && !molotov->burning(); ++i)
        step();
    ASSERT_TRUE(molotov->burning()) << "it never landed";
    EXPECT_LT(m->transform().position().x, 1.6f) << "turned by the wall";
    EXPECT_LT(fire->transform().position().y, 0.3f) << "the fire burns on the ground";
}

} // namespace
} // namespace enemytest
