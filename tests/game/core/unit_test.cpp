/*
 * Pins down the shared terms of combat: the numbers behind directions, states and attack types,
 * the attack record and the box worked out from it, and how a hit and a state change are
 * delivered. Some tests build records directly, while one loads a template, so defaults and
 * authored values are both covered. Two small components support this, one exposing attack records
 * to content and the other noting which records reach it. The numbers matter beyond their names,
 * because facing acts as a sign along x and states are accepted by number as well as by name.
 */
#include "support/world_fixture.h"

#include "engine/content/reflect.h"
#include "engine/scene/template.h"
#include "game/core/damage_object.h"
#include "game/core/unit_state.h"
#include "game/core/unit_types.h"

#include <vector>

namespace {

using namespace Fistline;

// Holds authored attack records, as a fighter's combat component does.
struct AttackListProbe : eng::Component {
    std::vector<DamageObject> attacks;
    DIRECTION facing = DIRECTION::Right;
    AttackType kind = AttackType::Default;
    // The strings are the names content uses for these members, so renaming one here without the
    // content would leave its member at the default.
    static void reflect(eng::Reflect<AttackListProbe>& r) {
        r.field("attacks", &AttackListProbe::attacks)
            .field("facing", &AttackListProbe::facing)
            .field("kind", &AttackListProbe::kind);
    }
};
// Constructed at namespace scope, so the component is registered under this name before a test
// loads a template that uses it.
eng::Registration<AttackListProbe> regAttackListProbe("AttackListProbe");

using UnitVocabulary = fltest::WorldTest;

TEST_F(UnitVocabulary, EnumerationNumbersAreFixed) {
    // Opposite directions are negatives of each other, and Right is the negative one. Code that
    // multiplies by a facing depends on this sign.
    EXPECT_EQ(static_cast<int>(DIRECTION::Right), -1);
    EXPECT_EQ(static_cast<int>(DIRECTION::Left), 1);
    EXPECT_EQ(static_cast<int>(DIRECTION::Up), 2);
    EXPECT_EQ(static_cast<int>(DIRECTION::Down), -2);
    EXPECT_EQ(facingNumber(DIRECTION::Right), -1);
    EXPECT_EQ(facingNumber(DIRECTION::Left), 1);

    // Authored state lists are compared by number, so every name must sit at its number.
    const char* states[] = {"IDLE",        "WALK",       "JUMPING",    "LAND",      "JUMPKICK",
                            "PUNCH",       "KICK",       "ATTACK",     "DEFEND",    "HIT",
                            "DEATH",       "THROW",      "PICKUPITEM", "KNOCKDOWN", "KNOCKDOWNGROUNDED",
                            "GROUNDPUNCH", "GROUNDKICK", "GROUNDHIT",  "STANDUP",   "USEWEAPON"};
    // The index is the state's number, so a state inserted in the middle would shift all later
    // names and fail from that point on.
    for (int i = 0; i < 20; ++i)
        EXPECT_STREQ(unitStateName(static_cast<UNITSTATE>(i)), states[i]) << i;
    // 20 is the first number past the last state; it must give an empty string, not a null
    // pointer.
    EXPECT_STREQ(unitStateName(static_cast<UNITSTATE>(20)), "");

    EXPECT_EQ(static_cast<int>(AttackType::Default), 0);
    EXPECT_EQ(static_cast<int>(AttackType::SoftPunch), 10);
    EXPECT_EQ(static_cast<int>(AttackType::DeathBlow), 70);
}

TEST_F(UnitVocabulary, PositiveHorizontalInputMeansRight) {
    // Input and direction numbers have opposite signs: 0.2 gives -1 and -0.7 gives 1. The size of
    // the input is dropped, and 0 gives 0, which is no direction's number.
    EXPECT_EQ(directionSignFromInput(1), static_cast<int>(DIRECTION::Right));
    EXPECT_EQ(directionSignFromInput(0.2f), static_cast<int>(DIRECTION::Right));
    EXPECT_EQ(directionSignFromInput(-0.7f), static_cast<int>(DIRECTION::Left));
    EXPECT_EQ(directionSignFromInput(0), 0);
}

TEST_F(UnitVocabulary, AttackBoxSitsInFrontAlongTheFacing) {
    DamageObject d(5, nullptr);
    d.CollSize = 2;
    d.collDistance = 1.5f;
    d.collHeight = 1;
    const eng::Vec3 at(10, 0, 3);

    // The centre's x is the position plus the facing number times collDistance, 10 + (-1 * 1.5) =
    // 8.5, and collHeight raises it to y = 1. Half of CollSize 2 gives 1 for x and y, and half of
    // the reach 2 gives 1 for z.
    AttackBox right = attackBox(d, at, DIRECTION::Right, 2);
    EXPECT_FLOAT_EQ(right.center.x, 8.5f) << "facing Right puts the box toward -x";
    EXPECT_FLOAT_EQ(right.center.y, 1);
    EXPECT_FLOAT_EQ(right.center.z, 3);
    EXPECT_EQ(right.halfExtents, eng::Vec3(1, 1, 1));

    // The same record facing the other way lands at 10 + 1.5 = 11.5. Only the depth follows the
    // new reach, 3 / 2 = 1.5.
    AttackBox left = attackBox(d, at, DIRECTION::Left, 3);
    EXPECT_FLOAT_EQ(left.center.x, 11.5f);
    EXPECT_EQ(left.halfExtents, eng::Vec3(1, 1, 1.5f)) << "depth comes from the attacker's reach";
}

TEST_F(UnitVocabulary, DamageObjectConstructorDefaults) {
    auto* attacker = w().createObject("Attacker");
    DamageObject made(5, attacker);
    DamageObject authored;
    struct Case {
        const char* what;
        const DamageObject& d;
        int damage;
        eng::SceneObject* inflictor;
    };
    // Both ways of making a record must agree on everything but damage and inflictor. Each case
    // refers to a record declared above the loop, so the records themselves are checked, not
    // copies.
    for (const Case& c : {Case{"constructed", made, 5, attacker}, Case{"authored", authored, 0, nullptr}}) {
        const DamageObject& d = c.d;
        EXPECT_EQ(d.damage, c.damage) << c.what;
        EXPECT_EQ(d.inflictor.get(), c.inflictor) << c.what;
        EXPECT_EQ(d.animTrigger, "") << c.what;
        EXPECT_EQ(d.hitSFX, "") << c.what;
        EXPECT_FLOAT_EQ(d.duration, 1) << c.what;
        EXPECT_FLOAT_EQ(d.comboResetTime, 0.5f) << c.what;
        EXPECT_FALSE(d.knockDown || d.slowMotionEffect || d.DefenceOverride || d.isGroundAttack) << c.what;
        EXPECT_EQ(d.knockDownOn, 0) << c.what;
        EXPECT_EQ(d.knockDownHitCount, 0) << c.what;
        EXPECT_EQ(d.CollSize, 0) << c.what;
        EXPECT_EQ(d.collDistance, 0) << c.what;
        EXPECT_EQ(d.collHeight, 0) << c.what;
    }
}

TEST_F(UnitVocabulary, RecordsAndStatesLoadFromContentAndFollowCopies) {
    auto t = resources().load<eng::Template>("Game/Core/Fighter");
    // Stops the test here if loading failed, since the template is dereferenced next; the traces
    // show why.
    ASSERT_TRUE(t) << traces.dump();
    auto* copy = w().instantiate(*t);
    auto* probe = copy->getComponent<AttackListProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->facing, DIRECTION::Left);
    EXPECT_EQ(probe->kind, AttackType::HardKick);
    // An assertion rather than an expectation, because both elements are indexed below.
    ASSERT_EQ(probe->attacks.size(), 2u);

    const DamageObject& first = probe->attacks[0];
    EXPECT_EQ(first.animTrigger, "Punch1");
    EXPECT_EQ(first.damage, 3);
    EXPECT_FLOAT_EQ(first.duration, 1) << "unwritten fields keep the record's defaults";
    EXPECT_FLOAT_EQ(first.comboResetTime, 0.5f);
    EXPECT_EQ(first.inflictor.get(), copy) << "the inflictor follows the copy, not the template";

    const DamageObject& second = probe->attacks[1];
    EXPECT_TRUE(second.knockDown && second.DefenceOverride && second.isGroundAttack);
    EXPECT_EQ(second.knockDownOn, 3);
    EXPECT_FLOAT_EQ(second.CollSize, 1.5f);
    EXPECT_FLOAT_EQ(second.collDistance, 1.2f);
    EXPECT_FLOAT_EQ(second.collHeight, 1);
    EXPECT_EQ(second.hitSFX, "PunchHit");
    // This record names no inflictor, so it stays empty instead of picking up the copy it belongs
    // to.
    EXPECT_FALSE(second.inflictor);

    // A new component starts at IDLE, so KNOCKDOWN can only have come from the content.
    EXPECT_EQ(copy->getComponent<UnitState>()->currentState, UNITSTATE::KNOCKDOWN);
}

// An object that can be hit, found by component lookup as attackers do.
struct Target : eng::Component, IDamagable<DamageObject> {
    std::vector<const DamageObject*> got;
    // Keeps the address alone, which is valid only as long as the caller's record lives.
    void Hit(DamageObject& DO) override { got.push_back(&DO); }
};

TEST_F(UnitVocabulary, TargetsReceiveTheAttackersOwnRecord) {
    auto* attacker = w().createObject("Attacker");
    auto* victim = w().createObject("Victim");
    auto* bystander = w().createObject("Bystander");
    victim->addComponent<Target>();
    DamageObject blow(4, attacker);
    // The lookup asks for the interface, not for Target. The bystander has no such component, gets
    // null and is skipped.
    for (eng::SceneObject* o : {victim, bystander})
        if (auto* d = o->getComponent<IDamagable<DamageObject>>()) d->Hit(blow);
    ASSERT_EQ(victim->getComponent<Target>()->got.size(), 1u);
    // Comparing addresses proves identity: a copy with equal fields would still fail.
    EXPECT_EQ(victim->getComponent<Target>()->got[0], &blow) << "handed by reference, never copied";
}

TEST_F(UnitVocabulary, SetStateStoresAnyStateButRefusesNumbersOutsideIt) {
    auto* unit = w().createObject("Unit");
    auto* s = unit->addComponent<UnitState>();
    EXPECT_EQ(s->currentState, UNITSTATE::IDLE);
    // No rules between states: any state follows any other.
    for (int v : {5, 0, 19, 14, 2}) {
        s->SetState(static_cast<UNITSTATE>(v));
        EXPECT_EQ(static_cast<int>(s->currentState), v);
    }
    // Accepted states leave no trace, so the message looked for later must come from a refused
    // number.
    EXPECT_TRUE(traces.lines().empty()) << traces.dump();
    // Tries a number far above the range, one below it and 20, the first one past the end.
    for (int v : {42, -7, 20}) {
        s->SetState(static_cast<UNITSTATE>(v));
        EXPECT_EQ(s->currentState, UNITSTATE::JUMPING) << v;
    }
    EXPECT_TRUE(traces.contains("is not a unit state")) << traces.dump();
    // By number or by name, as content and animation events call it.
    EXPECT_TRUE(s->call("SetState", eng::MethodArg::of(static_cast<int>(UNITSTATE::LAND))));
    EXPECT_EQ(s->currentState, UNITSTATE::LAND);
    // The text is resolved to the state of that name, here number 17.
    EXPECT_TRUE(s->call("SetState", eng::MethodArg::of("GROUNDHIT")));
    EXPECT_EQ(s->currentState, UNITSTATE::GROUNDHIT);
}

} // namespace
