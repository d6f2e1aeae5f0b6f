/*
 * A UnitAnimator sits on a unit's model, takes the calls of animation events, and passes them to
 * the combat component on the unit's root or turns them into effects, projectiles, pushes and
 * fades. The tests build such root and model pairs in code, call the bridge directly or by event
 * name, and then look at logs, traces and new objects. Whether a unit counts as player or enemy
 * follows from its root's tag, so the tag has to be set before the bridge is added. Pushes and
 * fades run over several frames, and their expected numbers rest on the fixture's fixed step of
 * 0.02 seconds.
 */
#include "support/world_fixture.h"

#include "engine/anim/animator.h"
#include "engine/content/reflect.h"
#include "engine/content/resources.h"
#include "engine/math/placement.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/template.h"
#include "game/core/unit_animator.h"
#include "game/enemies/enemy_ai.h"
#include "game/enemies/projectile.h"
#include "game/level/audio_player.h"
#include "game/level/cam_shake.h"
#include "game/player/player_combat.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace Fistline;

// Combat components that write down what the clips' events asked of them.
struct CombatLog : PlayerCombat {
    // The overrides only record and do not call the base class, so an event leaves its name here
    // and starts no real attack.
    std::vector<std::string> calls;
    void Ready() override { calls.push_back("Ready"); }
    void CheckForHit() override { calls.push_back("CheckForHit"); }
    void resetHitCount() override { calls.push_back("resetHitCount"); }
    // Puts a weapon in the unit's hands directly, without a pickup, so a test can check whose
    // damage record a projectile gets.
    void hold(std::shared_ptr<Weapon> w) { currentWeapon = std::move(w); }
};

// Has no resetHitCount to record: that event has a counterpart only on the player's side.
struct EnemyLog : EnemyAI {
    std::vector<std::string> calls;
    void Ready() override { calls.push_back("Ready"); }
    void CheckForHit() override { calls.push_back("CheckForHit"); }
};

// Stands in for the camera's shaker and keeps the strengths asked for, without moving anything.
struct ShakeLog : CamShake {
    std::vector<float> shakes;
    void Shake(float intensity) override { shakes.push_back(intensity); }
};

class Bridge : public fltest::WorldTest {
protected:
    // Runs n frames of exactly 0.02 seconds. The frame counts in the tests are worked out from
    // this length, for instance 24 frames for 0.48 seconds.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            w().step(0.02);
    }
    // Plain pointers to one unit's parts. They go stale once the unit is destroyed, so tests that
    // outlive a unit hold a Ref to it or stop using them.
    struct Unit {
        eng::SceneObject* root;
        eng::SceneObject* model;
        UnitAnimator* bridge;
    };
    // A unit root with its model child; the bridge decides its side from the root's tag.
    Unit unit(const char* tag, eng::Vec3 pos = {0, 0, 0}) {
        auto* root = w().createObject(std::string(tag) + "Unit");
        // Has to come before the bridge is added below, because the bridge settles its side as it
        // is created.
        root->tag = tag;
        root->transform().setPosition(pos);
        auto* model = w().createObject("Model", root);
        auto* bridge = model->addComponent<UnitAnimator>();
        return {root, model, bridge};
    }
    // Makes a template of a single empty object with the given name, so that a copy of it can be
    // found in the world by that name.
    static std::shared_ptr<eng::Template> effect(const char* name) {
        return std::make_shared<eng::Template>(name, std::make_unique<eng::SceneObject>(name));
    }
};

TEST_F(Bridge, SideAnimatorAndFacingAreSetWhenCreated) {
    auto* root = w().createObject("Hero");
    root->tag = "Player";
    auto* model = w().createObject("Model", root);
    // Added before the bridge, which looks on its own object when it is created. Tests that add
    // the animator later have to assign it by hand.
    auto* animator = model->addComponent<eng::Animator>();
    auto* bridge = model->addComponent<UnitAnimator>();
    EXPECT_TRUE(bridge->isplayer);
    EXPECT_EQ(bridge->animator.get(), animator) << "taken from the same object";
    EXPECT_EQ(bridge->currentDirection, DIRECTION::Right);
    // No frame has run by now, so side, animator and facing are known right after creation.
    EXPECT_FALSE(unit("Enemy").bridge->isplayer);
}

TEST_F(Bridge, EventsReachTheUnitRootsCombatComponent) {
    Unit hero = unit("Player");
    auto* combat = hero.root->addComponent<CombatLog>();
    Unit foe = unit("Enemy");
    auto* ai = foe.root->addComponent<EnemyLog>();
    // Sends each event by name, the way a clip does. The call returns true on the enemy even for
    // ResetHitCount, which then does nothing: the name exists on the bridge whatever the side.
    for (const char* e : {"Check4Hit", "ResetHitCount", "Ready"}) {
        EXPECT_TRUE(hero.bridge->call(e)) << e;
        EXPECT_TRUE(foe.bridge->call(e)) << e;
    }
    EXPECT_EQ(combat->calls, (std::vector<std::string>{"CheckForHit", "resetHitCount", "Ready"}));
    EXPECT_EQ(ai->calls, (std::vector<std::string>{"CheckForHit", "Ready"}))
        << "ResetHitCount is the player's only";
    // An event that does not concern the enemy's side is not an error, so nothing is traced.
    EXPECT_EQ(traces.lines().size(), 0u) << traces.dump();
}

TEST_F(Bridge, MissingCombatComponentOnlyTraces) {
    Unit hero = unit("Player");
    Unit foe = unit("Enemy");
    hero.bridge->Check4Hit();
    hero.bridge->ResetHitCount();
    hero.bridge->Ready();
    foe.bridge->Check4Hit();
    foe.bridge->ResetHitCount();
    foe.bridge->Ready();
    // Three calls on each unit give two lines for the player and one for the enemy, three in all.
    // The total is checked too, so a call that adds a line of another kind would fail.
    EXPECT_EQ(traces.count("no player combat component found on unit root PlayerUnit"), 2);
    EXPECT_EQ(traces.count("no enemy AI component found on unit root EnemyUnit"), 1);
    EXPECT_EQ(traces.lines().size(), 3u) << traces.dump();
}

TEST_F(Bridge, EffectsAppearAtFixedHeightsUnparentedAndUnturned) {
    // Each row pairs a show method with the template slot it reads and the height at which the
    // copy must appear.
    struct Case {
        void (UnitAnimator::*show)();
        std::shared_ptr<eng::Template> UnitAnimator::*slot;
        float height;
    } cases[] = {
        {&UnitAnimator::ShowHitEffect, &UnitAnimator::HitEffect, 1.6f},
        {&UnitAnimator::ShowDefendEffect, &UnitAnimator::DefendEffect, 1.3f},
        {&UnitAnimator::ShowDustEffectLand, &UnitAnimator::DustEffectLand, 0.13f},
        {&UnitAnimator::ShowDustEffectJump, &UnitAnimator::DustEffectJump, 0.13f},
    };
    // Airborne and turned: the effect still sits straight above the model.
    Unit hero = unit("Player", {2, 3, -1});
    // A quarter turn on the root would swing the effect round if it took over the unit's rotation
    // or was placed under it. With the unit at height 3, the hit effect belongs at 3 + 1.6 = 4.6.
    hero.root->transform().setRotation(eng::fromEuler(0, 90, 0));
    int n = 0;
    for (const auto& c : cases) {
        // Each effect has its own name, so the lookup below cannot return the copy made for an
        // earlier row.
        std::string name = "Fx" + std::to_string(n++);
        hero.bridge->*c.slot = effect(name.c_str());
        (hero.bridge->*c.show)();
        auto* fx = w().findByName(name);
        ASSERT_NE(fx, nullptr) << name;
        EXPECT_NEAR(glm::distance(fx->transform().position(), eng::Vec3(2, 3 + c.height, -1)), 0, 1e-5)
            << name;
        // The quaternion has its w part first, so this is "no rotation".
        EXPECT_EQ(fx->transform().rotation(), eng::Quat(1, 0, 0, 0));
        EXPECT_EQ(fx->parent(), nullptr);
    }
    // An empty slot is allowed: the object count must stay the same.
    hero.bridge->HitEffect = nullptr;
    size_t before = w().objectCount();
    hero.bridge->ShowHitEffect();
    EXPECT_EQ(w().objectCount(), before) << "no template, no effect";
}

class Push : public Bridge {
protected:
    // A floating body: during the push each step ends with the push's velocity; after it,
    // gravity shows again.
    Unit floating(DIRECTION facing) {
        // Starts 10 units up with nothing below it, so no contact changes the velocities that the
        // tests read.
        Unit u = unit("Enemy", {0, 10, 0});
        auto* rb = u.root->addComponent<eng::Rigidbody>();
        rb->setFreezeRotation(true);
        u.root->addComponent<eng::SphereCollider>();
        u.bridge->currentDirection = facing;
        // One frame runs before the push, so the body is already being simulated when a test sets
        // its velocity.
        step();
        return u;
    }
};

TEST_F(Push, DirectionDurationAndZeroedVerticalVelocity) {
    // The x velocities the push set, frame by frame: nothing else zeroes the vertical and depth
    // velocity of a floating body.
    auto run = [this](DIRECTION facing, bool turnMidway, int* lastPush) {
        // A new world for each run, so the compared runs start from the same state and an earlier
        // body plays no part.
        newSession();
        Unit u = floating(facing);
        auto* rb = u.root->getComponent<eng::Rigidbody>();
        // Upward and depth speeds start above zero. Both being exactly 0 after a step therefore
        // marks a step in which the push set the velocity; once it ends, gravity makes the
        // vertical speed non-zero again.
        rb->setVelocity({0, 2, 1});
        u.bridge->AddForce(5);
        std::vector<float> pushes;
        for (int i = 0; i < 40; ++i) {
            step();
            eng::Vec3 v = rb->velocity();
            if (v.y == 0 && v.z == 0) {
                pushes.push_back(v.x);
                *lastPush = i;
            }
            // Turns the unit after the second of its pushes, in the middle of the movement.
            if (turnMidway && pushes.size() == 2)
                u.bridge->currentDirection = facing == DIRECTION::Left ? DIRECTION::Right : DIRECTION::Left;
        }
        EXPECT_LT(rb->velocity().y, 0) << "over: gravity is back";
        // The push ran as a routine and must have ended by itself, not still be running with
        // nothing to do.
        EXPECT_EQ(w().routineCount(), 0u);
        return pushes;
    };
    for (DIRECTION facing : {DIRECTION::Left, DIRECTION::Right}) {
        SCOPED_TRACE(facing == DIRECTION::Left ? "Left" : "Right");
        int last = -1;
        std::vector<float> pushes = run(facing, false, &last);
        // The push goes against the facing: a unit facing left is thrown toward +x. Multiplying by
        // the sign lets both sides share the checks below.
        float sign = facing == DIRECTION::Left ? 1.f : -1.f;
        // t grows by 8 x 0.02 per push: seven pushes, easing out from the full force toward the
        // body's vertical velocity.
        ASSERT_EQ(pushes.size(), 7u);
        // The first push has t = 0 and so the full force. After that t is 0.16, 0.32 and so on up
        // to 0.96; the next value, 1.12, is past 1, which makes seven pushes.
        EXPECT_FLOAT_EQ(pushes[0], 5 * sign);
        for (size_t i = 1; i < pushes.size(); ++i)
            EXPECT_LT(pushes[i] * sign, pushes[i - 1] * sign) << i;
        // Sets a floor under the first four pushes, so a curve that dropped away too soon would
        // fail even if it kept falling.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_GT(pushes[i] * sign, 1) << i;
        // The loop runs 40 steps, so the push ends in the first half and leaves many steps for
        // gravity to show.
        EXPECT_LT(last, 20);
        int lastTurned = -1;
        // The lists must match exactly: the direction is taken once, when AddForce is called, and
        // not read again for each step.
        EXPECT_EQ(run(facing, true, &lastTurned), pushes) << "a later turn does not bend it";
    }
}

TEST_F(Push, EasesOutAlongItsCurve) {
    // Without gravity the vertical velocity the push blends toward stays 0 after its first step,
    // so each step's speed is force x (1 - sin(t pi / 2)) with t = 0, 0.16, ..., 0.96.
    Unit u = floating(DIRECTION::Left);
    auto* rb = u.root->getComponent<eng::Rigidbody>();
    // Without gravity a zero vertical speed no longer marks a push, so this test looks for changes
    // in the x speed instead.
    rb->setUseGravity(false);
    u.bridge->AddForce(5);
    std::vector<float> pushes;
    float last = 0;
    for (int i = 0; i < 40; ++i) {
        step();
        float vx = rb->velocity().x;
        // After the push the body keeps drifting at its last speed, and repeated values are
        // skipped. That leaves one entry for each push, starting with the jump from 0 to 5.
        if (vx != last) pushes.push_back(vx);
        last = vx;
    }
    // The second value, for example, has t = 0.16: sin(0.2513) is 0.2487, and 5 x (1 - 0.2487)
    // gives 3.7566.
    const float expected[] = {5, 3.75655f, 2.59123f, 1.57726f, 0.77836f, 0.24472f, 0.00987f};
    ASSERT_EQ(pushes.size(), std::size(expected));
    for (size_t k = 0; k < pushes.size(); ++k)
        EXPECT_NEAR(pushes[k], expected[k], 1e-4) << "step " << k;
}

TEST_F(Push, WithoutABodyNothingHappens) {
    Unit u = unit("Enemy");
    // The unit has no Rigidbody. The call must neither crash nor leave a routine behind that waits
    // for one.
    u.bridge->AddForce(5);
    step(10);
    EXPECT_EQ(w().routineCount(), 0u);
}

class Fade : public Bridge {
protected:
    // Records, as the unit goes, whether its renderers were all hidden.
    struct Watcher : eng::Component {
        std::vector<eng::Ref<eng::MeshRenderer>> renderers;
        bool destroyed = false;
        bool allHiddenAtDestroy = false;
        // Results go out through pointers to the test's own variables, because the watcher is
        // destroyed with the unit and cannot be asked afterwards. The variables must outlive the
        // unit.
        bool* out = nullptr;
        bool* hiddenOut = nullptr;
        void onDestroy() override {
            bool hidden = true;
            // A renderer that is already gone counts as hidden, so the order in which the unit's
            // parts are destroyed does not spoil the answer.
            for (auto& r : renderers)
                if (r && r->visible()) hidden = false;
            if (out) *out = true;
            if (hiddenOut) *hiddenOut = hidden;
        }
    };
};

TEST_F(Fade, WithoutRenderersTheUnitGoesRightAfterTheDelay) {
    Unit foe = unit("Enemy");
    auto* ai = foe.root->addComponent<EnemyAI>();
    // A Ref can still be tested after its object is destroyed, which a plain pointer cannot.
    eng::Ref<eng::SceneObject> root = foe.root;
    // The bridge only supplies the routine; the unit's EnemyAI runs it.
    ai->startRoutine(foe.bridge->FadeOut(0.5f));
    step(24);
    EXPECT_TRUE(root) << "still waiting at 0.48 s";
    // Two more frames reach 0.52 seconds, past the delay of 0.5. With nothing to blink, the two
    // seconds of blinking are left out.
    step(2);
    EXPECT_FALSE(root) << "destroyed at once after the delay";
}

TEST_F(Fade, BlinksThenHidesEverythingAndDestroysTheUnit) {
    Unit foe = unit("Enemy");
    auto* ai = foe.root->addComponent<EnemyAI>();
    std::vector<eng::MeshRenderer*> renderers{
        foe.model->addComponent<eng::MeshRenderer>(),
        w().createObject("Arm", foe.model)->addComponent<eng::MeshRenderer>()};
    auto* hidden = w().createObject("Holstered", foe.model);
    auto* holstered = hidden->addComponent<eng::MeshRenderer>();
    // Switched off before the fade begins, since the fade picks its renderers from active objects
    // only. The holstered one must therefore keep its visible flag throughout.
    hidden->setActive(false);
    bool gone = false, allHidden = false;
    auto* watcher = foe.root->addComponent<Watcher>();
    for (auto* r : renderers)
        watcher->renderers.emplace_back(r);
    watcher->out = &gone;
    watcher->hiddenOut = &allHidden;

    ai->startRoutine(foe.bridge->FadeOut(0.2f));
    int shown = 0, hiddenFrames = 0;
    double start = w().time().time;
    // The four second limit is well above the 2.2 seconds expected, so a fade that never ends
    // fails the test instead of hanging it.
    while (!gone && w().time().time - start < 4) {
        step();
        // The unit may have been destroyed in this very step, and the renderer pointers with it,
        // so the loop leaves before it uses them.
        if (gone) break;
        bool v = renderers[0]->visible();
        EXPECT_TRUE(holstered->visible()) << "inactive objects are not collected";
        EXPECT_EQ(renderers[1]->visible(), v) << "all collected renderers blink together";
        (v ? shown : hiddenFrames)++;
    }
    ASSERT_TRUE(gone);
    // The blink's t grows by half of each frame's duration, so going from 0 to 1 takes 2 seconds,
    // on top of the delay of 0.2.
    EXPECT_NEAR(w().time().time - start, 0.2 + 2.0, 0.05) << "about two seconds after the delay";
    // Enough frames of both kinds prove a real blink and not one long hide. Their numbers are not
    // compared, since they depend on where the frames fall on the wave.
    EXPECT_GT(shown, 10);
    EXPECT_GT(hiddenFrames, 10);
    EXPECT_TRUE(allHidden) << "hidden before the unit goes";
}

TEST_F(Fade, BlinksFasterAlongItsCurve) {
    // Shown when sin(frequency x game time) > 0, the frequency easing in from 15 to 35 as
    // 15 + 20 (1 - cos(t pi / 2)) while t grows by half the frame's duration.
    auto frequency = [](double t) { return 15 + 20 * (1 - std::cos(t * std::numbers::pi / 2)); };
    // Checks the test's own formula halfway: 1 - cos(45 degrees) is 0.2929, and 15 + 20 x 0.2929
    // gives 20.858. That is less than the 25 of a straight line, so the blinking speeds up late.
    EXPECT_NEAR(frequency(0.5), 20.858, 1e-3);
    Unit foe = unit("Enemy");
    auto* ai = foe.root->addComponent<EnemyAI>();
    auto* r = foe.model->addComponent<eng::MeshRenderer>();
    ai->startRoutine(foe.bridge->FadeOut(0));
    int checked = 0;
    for (int j = 0; j < 100; ++j) {
        step();
        // One frame of 0.02 seconds adds 0.01 to t, and the first frame has t = 0.
        double t = 0.01 * j; // even a zero delay waits for the next frame
        double phase = frequency(t) * w().time().time;
        // Near a zero of the sine a tiny rounding difference decides between shown and hidden, so
        // those frames are not judged.
        if (std::abs(std::sin(phase)) < 0.05) continue; // too close to a flip to call
        ASSERT_EQ(r->visible(), std::sin(phase) > 0) << "frame " << j << ", t " << t;
        ++checked;
    }
    // Guards against the skip above: unless more than 80 of the 100 frames were judged, the test
    // would prove little.
    EXPECT_GT(checked, 80);
}

TEST_F(Bridge, StateExitSendsReadyWhenAsked) {
    Unit hero = unit("Player");
    auto* combat = hero.root->addComponent<CombatLog>();
    auto* animator = hero.model->addComponent<eng::Animator>();
    animator->setController(resources().load<eng::AnimController>("Bridge/Ready"));
    // The animator was added after the bridge, so the bridge did not find it by itself.
    hero.bridge->animator = animator;
    step();
    hero.bridge->SetAnimatorTrigger("Go");
    // Forty frames are 0.8 seconds of animation. Exactly one Ready must arrive in that time,
    // although the controller has states without the flag as well.
    step(40);
    EXPECT_EQ(combat->calls, std::vector<std::string>{"Ready"}) << "only the state whose flag is set";
}

TEST_F(Bridge, PlayerProjectileTakesFacingWeaponAndSpawnPoint) {
    // The flags switch on the parts a player can have: a held weapon, a bone on the hand and a
    // spawn point below that bone. The last column is where the knife must then start; (5, 5, 5)
    // is what the template itself carries.
    struct Case {
        const char* what;
        bool weapon;
        bool bone;
        bool spawnPos;
        eng::Vec3 at;
    } cases[] = {
        {"no weapon bone: the template's own position", false, false, false, {5, 5, 5}},
        {"weapon bone without a spawn point", true, true, false, {1, 2, 3}},
        {"spawn point under the weapon bone", false, true, true, {1, 2.5f, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a new world, because the knife is looked up by name and an earlier one
        // would be found as well.
        newSession();
        Unit hero = unit("Player");
        auto* combat = hero.root->addComponent<CombatLog>();
        // The bridge itself still faces right, so a knife that flies left shows that the facing
        // comes from the combat component.
        combat->currentDirection = DIRECTION::Left;
        auto weapon = std::make_shared<Weapon>();
        if (c.weapon) combat->hold(weapon);
        if (c.bone) {
            auto* bone = w().createObject("WeaponBone", hero.model);
            bone->transform().setPosition({1, 2, 3});
            combat->weaponBone = bone;
            if (c.spawnPos) {
                auto* tip = w().createObject("Tip", bone);
                tip->transform().setPosition({1, 2.5f, 3});
                // This component marks the object as the starting point, half a unit above the
                // bone at height 2.5. The name "Tip" plays no part.
                tip->addComponent<ProjectileSpawnPos>();
            }
        }
        hero.bridge->SpawnProjectile("Bridge/Knife");
        auto* knife = w().findByName("Knife");
        ASSERT_NE(knife, nullptr);
        auto* p = knife->getComponent<Projectile>();
        EXPECT_EQ(p->direction, DIRECTION::Left);
        // Addresses are compared, not values: the projectile refers to the record inside the
        // weapon itself and has no copy of it.
        EXPECT_EQ(p->damage.get(), c.weapon ? &weapon->damageObject : nullptr)
            << "the held weapon's record, or none";
        EXPECT_NEAR(glm::distance(knife->transform().position(), c.at), 0, 1e-5);
    }
}

TEST_F(Bridge, PlayerProjectileWithoutCombatStaysWhereItWasMade) {
    Unit hero = unit("Player");
    hero.bridge->SpawnProjectile("Bridge/Knife");
    auto* knife = w().findByName("Knife");
    ASSERT_NE(knife, nullptr) << "the copy is made before the thrower is looked up";
    // Without a combat component there is no hand, facing or weapon to take over, so the copy
    // stays at the template's position with no damage record.
    EXPECT_EQ(knife->transform().position(), eng::Vec3(5, 5, 5));
    EXPECT_FALSE(knife->getComponent<Projectile>()->damage);
}

TEST_F(Bridge, EnemyProjectileStartsAtTheHandWithTheRangedRecord) {
    Unit foe = unit("Enemy");
    auto* ai = foe.root->addComponent<EnemyAI>();
    ai->currentDirection = DIRECTION::Left;
    // The projectile below must point at this very record on the enemy's AI, which is checked by
    // address.
    ai->rangeAttack.damage = 7;
    auto* bone = w().createObject("Hand", foe.model);
    bone->transform().setPosition({-2, 1.4f, 0.5f});
    ai->weaponBone = bone;
    foe.bridge->SpawnProjectileEnemy("Bridge/Knife");
    auto* knife = w().findByName("Knife");
    ASSERT_NE(knife, nullptr);
    EXPECT_EQ(knife->transform().position(), eng::Vec3(-2, 1.4f, 0.5f));
    auto* p = knife->getComponent<Projectile>();
    EXPECT_EQ(p->direction, DIRECTION::Left);
    ASSERT_EQ(p->damage.get(), &ai->rangeAttack);

    // The knife outlives its thrower: its record then reads as gone, not as freed memory.
    w().destroy(foe.root);
    step();
    EXPECT_FALSE(p->damage);

    foe = unit("Enemy");
    // The enemy's side looks for its AI before it makes the copy, the opposite of the player's.
    // The single knife counted below is the one from the first throw.
    foe.bridge->SpawnProjectileEnemy("Bridge/Knife");
    size_t knives = 0;
    for (auto* r : w().roots())
        knives += r->name == "Knife";
    EXPECT_EQ(knives, 1u) << "no enemy AI: nothing made";
}

TEST_F(Bridge, ThrowsGiveOneImpulseAndTheThrowersRecord) {
    Unit hero = unit("Player");
    // A quarter turn to the left takes forward from +z to -x, so a throw that used the world's or
    // the root's forward would miss the expected velocity. The root is not turned.
    hero.model->transform().setLocalRotation(eng::fromEuler(0, -90, 0)); // model looks along -x
    auto* combat = hero.root->addComponent<CombatLog>();
    auto* bone = w().createObject("Hand", hero.model);
    bone->transform().setPosition({0, 1.5f, 0});
    combat->weaponBone = bone;

    Unit foe = unit("Enemy");
    auto* ai = foe.root->addComponent<EnemyAI>();
    ai->weaponBone = w().createObject("Hand", foe.model);

    // The hero throws first and the foe second, so index 0 of each list below is the hero's copy
    // and index 1 the foe's.
    hero.bridge->ThrowGrenadePlayer("Bridge/Grenade");
    hero.bridge->ThrowMolotovPlayer("Bridge/Molotov");
    foe.bridge->ThrowGrenade("Bridge/Grenade");
    foe.bridge->ThrowMolotov("Bridge/Molotov");
    std::vector<eng::SceneObject*> grenades, molotovs;
    for (auto* r : w().roots()) {
        if (r->name == "Grenade") grenades.push_back(r);
        if (r->name == "Molotov") molotovs.push_back(r);
    }
    ASSERT_EQ(grenades.size(), 2u);
    ASSERT_EQ(molotovs.size(), 2u);

    // The copy starts at the hand and takes no rotation from the thrower, although the model is
    // turned.
    EXPECT_EQ(grenades[0]->transform().position(), eng::Vec3(0, 1.5f, 0));
    EXPECT_EQ(grenades[0]->transform().rotation(), eng::Quat(1, 0, 0, 0));
    // (forward x 6 + up x 3) / mass
    eng::Vec3 v = grenades[0]->getComponent<eng::Rigidbody>()->velocity();
    // The impulse is (-6, 3, 0). Divided by a mass of 2 it gives the grenade (-3, 1.5, 0), and by
    // 0.5 it gives the bottle (-12, 6, 0). The velocity is read before any step, so gravity has
    // not touched it.
    EXPECT_NEAR(glm::distance(v, eng::Vec3(-3, 1.5f, 0)), 0, 1e-4);
    v = molotovs[0]->getComponent<eng::Rigidbody>()->velocity();
    EXPECT_NEAR(glm::distance(v, eng::Vec3(-12, 6, 0)), 0, 1e-4) << "a lighter bottle flies faster";

    // A player's throws use weaponData on the combat component, an enemy's use rangeAttack on its
    // AI. Both are references to the thrower's own record.
    EXPECT_EQ(grenades[0]->getComponent<Grenade>()->damage.get(), &combat->weaponData);
    EXPECT_EQ(molotovs[0]->getComponent<Molotov>()->damage.get(), &combat->weaponData);
    EXPECT_EQ(grenades[1]->getComponent<Grenade>()->damage.get(), &ai->rangeAttack);
    EXPECT_EQ(molotovs[1]->getComponent<Molotov>()->damage.get(), &ai->rangeAttack);

    size_t before = w().objectCount();
    hero.bridge->ThrowGrenadePlayer("Bridge/Missing");
    unit("Enemy").bridge->ThrowGrenade("Bridge/Grenade"); // no EnemyAI on this one
    // A unit is two objects, root and model. Neither the unknown template nor the enemy without an
    // AI adds a third.
    EXPECT_EQ(w().objectCount(), before + 2) << "only the new unit itself";
}

TEST_F(Bridge, WithoutAWeaponBoneHandLaunchesOnlyTrace) {
    // Each row is one way to launch something, with the side it belongs to and the end of its
    // trace line. The player's SpawnProjectile is not among them: without a bone it keeps the
    // template's position.
    struct Case {
        const char* tag;
        void (UnitAnimator::*launch)(const std::string&);
        const char* path;
        const char* trace;
    } cases[] = {
        {"Enemy", &UnitAnimator::SpawnProjectileEnemy, "Bridge/Knife", "projectile not spawned"},
        {"Enemy", &UnitAnimator::ThrowGrenade, "Bridge/Grenade", "nothing thrown"},
        {"Enemy", &UnitAnimator::ThrowMolotov, "Bridge/Molotov", "nothing thrown"},
        {"Player", &UnitAnimator::ThrowGrenadePlayer, "Bridge/Grenade", "nothing thrown"},
        {"Player", &UnitAnimator::ThrowMolotovPlayer, "Bridge/Molotov", "nothing thrown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        newSession();
        traces.clear();
        Unit u = unit(c.tag);
        // The combat component is there on purpose, so the bone is the one thing missing and the
        // trace must name it.
        if (std::string(c.tag) == "Player")
            u.root->addComponent<CombatLog>();
        else
            u.root->addComponent<EnemyLog>();
        // Counted after the unit is complete, so any difference later comes from the launch.
        size_t objects = w().objectCount();
        (u.bridge->*c.launch)(c.path);
        EXPECT_EQ(traces.count(std::string("no weapon bone on ") + u.root->name + "; " + c.trace), 1)
            << traces.dump();
        EXPECT_EQ(traces.lines().size(), 1u) << traces.dump();
        EXPECT_EQ(w().objectCount(), objects) << "nothing made";
        // A further frame would bring out an object whose creation had been put off.
        step();
        EXPECT_EQ(w().objectCount(), objects);
    }
}

TEST_F(Bridge, SoundAndShakeGoToWhoeverIsThere) {
    Unit hero = unit("Player");
    hero.bridge->PlaySFX("Swing");
    hero.bridge->CamShake(0.4f);
    EXPECT_EQ(traces.lines().size(), 0u) << "no audio player and no camera: nothing";

    w().createObject("Audio")->addComponent<AudioPlayer>();
    // Only now is there a player to take the request. It knows no sound called Swing and says so,
    // which proves that the name arrived.
    hero.bridge->PlaySFX("Swing");
    hero.bridge->PlaySFX("");
    EXPECT_EQ(traces.count("no sfx found with name: Swing"), 1);
    // The shorter text is also part of the Swing line, so a count of 1 means that the empty name
    // added no line of its own.
    EXPECT_EQ(traces.count("no sfx found with name:"), 1) << "empty names are ignored";

    auto* cam = w().createObject("Main Camera");
    cam->tag = eng::Camera::kMainTag;
    cam->addComponent<eng::Camera>();
    // The main camera exists now but has no shaker yet, so this request is dropped. The log below
    // holds a single 0.4 because only the request after ShakeLog was added is recorded.
    hero.bridge->CamShake(0.4f);
    auto* shake = cam->addComponent<ShakeLog>();
    hero.bridge->CamShake(0.4f);
    EXPECT_EQ(shake->shakes, std::vector<float>{0.4f});
}

TEST_F(Bridge, ParametersGoToTheAnimator) {
    Unit hero = unit("Player");
    hero.bridge->SetAnimatorBool("isGrounded", true); // no animator: nothing, and no crash
    auto* animator = hero.model->addComponent<eng::Animator>();
    animator->setController(resources().load<eng::AnimController>("Player/Params"));
    // Assigned by hand, as the bridge was created before the animator. From here on the three
    // setters pass their values through, and the test reads them back from the animator.
    hero.bridge->animator = animator;
    hero.bridge->SetAnimatorBool("isGrounded", true);
    hero.bridge->SetAnimatorFloat("MovementSpeed", 2.5f);
    hero.bridge->SetAnimatorTrigger("JumpUp");
    EXPECT_TRUE(animator->getBool("isGrounded"));
    EXPECT_FLOAT_EQ(animator->getFloat("MovementSpeed"), 2.5f);
    EXPECT_TRUE(animator->isTriggerSet("JumpUp"));
    hero.bridge->SetDirection(DIRECTION::Left);
    EXPECT_EQ(hero.bridge->currentDirection, DIRECTION::Left);
}

TEST_F(Bridge, SetDirectionRefusesANumberThatIsNoDirection) {
    Unit hero = unit("Player");
    hero.bridge->SetDirection(DIRECTION::Left);
    // The cast makes a value outside the enum, as a wrong number in content could. It is refused
    // with a trace and the last good direction stays.
    hero.bridge->SetDirection(static_cast<DIRECTION>(7));
    EXPECT_EQ(hero.bridge->currentDirection, DIRECTION::Left);
    EXPECT_TRUE(traces.contains("7 is not a direction")) << traces.dump();
    // By name, as content may give it, and by number; a bad one through the table is refused too.
    EXPECT_TRUE(hero.bridge->call("SetDirection", eng::MethodArg::of("Right")));
    EXPECT_EQ(hero.bridge->currentDirection, DIRECTION::Right);
    // The number 1 stands for Left. The step before set Right, so this call has to change
    // something to pass.
    EXPECT_TRUE(hero.bridge->call("SetDirection", eng::MethodArg::of(1)));
    EXPECT_EQ(hero.bridge->currentDirection, DIRECTION::Left);
    // The result of the call is not checked, only that a bad number leaves the direction at Left.
    hero.bridge->call("SetDirection", eng::MethodArg::of(7));
    EXPECT_EQ(hero.bridge->currentDirection, DIRECTION::Left);
}

} // namespace
