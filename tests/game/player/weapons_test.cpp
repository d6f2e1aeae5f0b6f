// Weapons and pickups: wear under both rules, the break and its remnant, swapping, the pickup's
// announce rule and the delayed take, health pickups and the looks of the two special fighters.
#include "combat_fixture.h"
#include "support/fake_services.h"

#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/template.h"
#include "game/core/game_events.h"
#include "game/player/pickups.h"
#include "game/player/weapon.h"

namespace playertest {
namespace {

// Fixture for the weapon tests. hero() makes a fighter with a hand, bat() builds a weapon to
// order, pickup() lays one in the world, and swing() plays a full attack with it. Time moves in
// steps of 0.02 s, so step(10) is 0.2 s; several expectations sit one or two steps either side of
// a deadline, and changing a duration means recounting them.
class Weapons : public CombatTest {
protected:
    void SetUp() override { CombatTest::SetUp(); }
    void TearDown() override { CombatTest::TearDown(); }
    // A fighter with a hand bone.
    Armed hero(eng::Vec3 pos = {0, 0, 0}) {
        Armed a = armed(pos);
        // The bone stays in the fixture because tests measure drop and remnant positions from it.
        // Each call replaces it, so it belongs to the fighter made last.
        bone = w().createObject("WeaponBone", a.model);
        bone->transform().setLocalPosition({0, 1.2f, -0.3f});
        a->weaponBone = bone;
        return a;
    }
    // The swing, the blow and the break have different sound names, so the recorder can count each
    // on its own. The duration goes into the damage record, and it also sets how long a used-up
    // weapon stays in hand.
    Weapon bat(DEGENERATETYPE type, int uses, float duration = 0.4f) {
        Weapon wpn;
        wpn.weaponName = "Bat";
        wpn.playerHandPrefab = eng::Resources::of(w()).load<eng::Template>("Weapons/BatInHand");
        wpn.WeaponEndState = eng::Resources::of(w()).load<eng::Template>("Weapons/Broken");
        wpn.timesToUse = uses;
        wpn.degenerateType = type;
        wpn.damageObject = record("", 4, duration);
        wpn.damageObject.hitSFX = "Thud";
        wpn.useSound = "Swing";
        wpn.breakSound = "Crack";
        return wpn;
    }
    WeaponPickup* pickup(const Weapon& wpn, eng::Vec3 at, const char* name = "Pickup") {
        auto* o = w().createObject(name);
        o->transform().setPosition(at);
        auto* p = o->addComponent<WeaponPickup>();
        p->weapon = wpn;
        return p;
    }
    // Looks at the world's roots alone, so a remnant or a dropped weapon is found only when it has
    // no parent. Objects already marked destroyed are skipped, since they may still be listed
    // until the frame ends.
    std::vector<eng::SceneObject*> named(const char* n) {
        std::vector<eng::SceneObject*> out;
        for (auto* r : w().roots())
            if (r->name == n && !r->destroyed()) out.push_back(r);
        return out;
    }
    // One weapon attack, struck or not, played out to its Ready.
    void swing(Armed& a, bool hits, BlowProbe* at) {
        // An inactive target cannot be struck, which turns the same attack into a miss.
        // CheckForHit is called by hand, and the 25 steps (0.5 s) then run past the bat's 0.4 s
        // duration. A failed ASSERT leaves this helper but not the calling test.
        at->object().setActive(hits);
        press(INPUTACTION::PUNCH);
        ASSERT_EQ(stateName(a), "USEWEAPON");
        a->CheckForHit();
        step(25);
    }

    // Counts played sounds by name. The fixture holds it for the whole test, so tables that count
    // per row must clear it.
    fltest::RecordingLevelServices sounds;
    eng::SceneObject* bone = nullptr;
};

// Each row fights one bat to its end. On use, three attacks finish a bat with 3 uses whether they
// strike or not. On hit, three misses leave it whole, two hits wear it down, and the sixth attack
// removes it although it misses, without the break sound.
TEST_F(Weapons, WearUnderBothRulesEndsInTheBreakAndTheRemnant) {
    struct Case {
        const char* what;
        DEGENERATETYPE type;
        int uses;
        std::vector<bool> hits; // one per attack, the last one removes the weapon
        int breakSounds;
        bool lastSoundsBroken; // the last attack's blows carry the break sound
    } cases[] = {
        {"on use, three uses", DEGENERATETYPE::DEGENERATEONUSE, 3, {false, true, true}, 1, true},
        {"on use, misses only", DEGENERATETYPE::DEGENERATEONUSE, 3, {false, false, false}, 1, false},
        {"on use, none left", DEGENERATETYPE::DEGENERATEONUSE, 0, {false}, 1, false},
        {"on hit: misses cost nothing",
         DEGENERATETYPE::DEGENERATEONHIT,
         3,
         {false, false, false, true, true, false},
         0,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world and an empty sound record for each row, so the counts at the end belong to
        // this bat alone.
        fresh();
        sounds.clear();
        Armed a = hero();
        BlowProbe* t = target();
        a->equipWeapon(std::make_shared<Weapon>(bat(c.type, c.uses)));
        auto weapon = a->GetCurrentWeapon();
        ASSERT_TRUE(weapon && weapon->inHand);
        // Taken now because the in-hand copy is gone by the time the remnant's place is compared
        // with it.
        eng::Vec3 handAt = weapon->inHand->transform().position();
        EXPECT_NEAR(glm::distance(handAt, bone->transform().position() + eng::Vec3(0, 0.2f, 0)), 0, 1e-4)
            << "under the hand at the template's local placement";
        // A Ref turns false once its object is destroyed, where a raw pointer would dangle.
        eng::Ref<eng::SceneObject> hand = weapon->inHand;
        // Runs all attacks but the last. Writing i + 1 < size avoids an unsigned wrap, and a row
        // with a single attack skips the loop altogether.
        for (size_t i = 0; i + 1 < c.hits.size(); ++i) {
            swing(a, c.hits[i], t);
            ASSERT_EQ(a->GetCurrentWeapon(), weapon) << "attack " << i << " keeps it";
        }
        // Checked before the last attack: the break sound is already in the damage record when the
        // attack before it struck. In the row of misses, and in the row with no earlier attack,
        // the record still holds the ordinary blow.
        EXPECT_EQ(weapon->damageObject.hitSFX, c.lastSoundsBroken ? "Crack" : "Thud");
        // The last attack is spelled out instead of using swing(), whose 25 steps would run past
        // the moment of removal.
        t->object().setActive(c.hits.back());
        press(INPUTACTION::PUNCH);
        a->CheckForHit();
        step(19); // 0.38 s of the 0.4 s attack
        EXPECT_EQ(a->GetCurrentWeapon(), weapon) << "removed only after the attack's duration";
        EXPECT_TRUE(named("Broken").empty());
        // Now 21 steps, 0.42 s after the press, so the removal has fallen between the two checks.
        step(2);
        EXPECT_EQ(a->GetCurrentWeapon(), nullptr);
        EXPECT_FALSE(hand) << "the in-hand copy is gone";
        auto remnant = named("Broken");
        ASSERT_EQ(remnant.size(), 1u);
        EXPECT_NEAR(glm::distance(remnant[0]->transform().position(), handAt), 0, 1e-4);
        EXPECT_EQ(sounds.count("Crack"), c.breakSounds) << "only a weapon used up by its uses sounds";
        // The swing sounds once per attack, struck or not: six times in the on-hit row.
        EXPECT_EQ(sounds.count("Swing"), static_cast<int>(c.hits.size()));
    }
}

// Taking a weapon while holding one happens in two stages. The held one is dropped at the press,
// and the new one comes to hand 0.2 s later.
TEST_F(Weapons, SwappingDropsTheHeldWeaponWithItsUsesAndTakesTheOther) {
    Armed a = hero();
    a->equipWeapon(std::make_shared<Weapon>(bat(DEGENERATETYPE::DEGENERATEONUSE, 5)));
    BlowProbe* t = target();
    swing(a, false, t); // 4 uses left
    // The raw pointer can still be read after the swap because the old copy is switched off, not
    // destroyed.
    eng::SceneObject* oldHand = a->GetCurrentWeapon()->inHand.get();
    Weapon pipe = bat(DEGENERATETYPE::DEGENERATEONHIT, 9);
    pipe.weaponName = "Pipe";
    // The pipe has no in-hand template, so the swap is also tried with a weapon that has nothing
    // to show in the hand.
    pipe.playerHandPrefab.reset();
    pickup(pipe, {0, 0, 0.5f});
    // The pickup announces itself during a step. Without one, itemInRange would still be empty and
    // the punch would not start a pickup.
    step();
    ASSERT_NE(a->itemInRange.get(), nullptr);
    eng::Vec3 handAt = bone->transform().position();
    press(INPUTACTION::PUNCH);
    EXPECT_EQ(stateName(a), "PICKUPITEM");
    // No step since the press, so the drop is immediate. The pickup placed above is named
    // \"Pickup\", which keeps it apart from the dropped bat.
    auto dropped = named("BatPickup");
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_NEAR(glm::distance(dropped[0]->transform().position(), handAt), 0, 1e-5);
    auto* lying = dropped[0]->getComponent<WeaponPickup>();
    EXPECT_EQ(lying->weapon.weaponName, "Bat");
    EXPECT_EQ(lying->weapon.timesToUse, 4) << "keeping its remaining uses";
    EXPECT_EQ(lying->weapon.playerHandPrefab,
              eng::Resources::of(w()).load<eng::Template>("Weapons/BatInHand"));
    EXPECT_FALSE(oldHand->activeSelf()) << "the old in-hand copy stays, inactive";
    step(10); // 0.2 s: the pending pickup takes whatever is in range then
    ASSERT_NE(a->GetCurrentWeapon(), nullptr);
    EXPECT_EQ(a->GetCurrentWeapon()->weaponName, "Pipe");
}

// The range is 1 and the comparison is strict in both directions: an item comes into range below 1
// and leaves it above 1. At exactly 1 the earlier answer stands, which is why the distance 1 gives
// \"not announced\" in the table but \"still in range\" further down.
TEST_F(Weapons, APickupAnnouncesItselfStrictlyInsideItsRange) {
    struct Case {
        float distance;
        bool announced;
    } cases[] = {{0.99f, true}, {1.0f, false}, {1.01f, false}};
    for (auto c : cases) {
        SCOPED_TRACE(c.distance);
        fresh();
        Armed a = hero();
        WeaponPickup* p = pickup(bat(DEGENERATETYPE::DEGENERATEONUSE, 3), {c.distance, 0, 0});
        step();
        EXPECT_EQ(a->itemInRange.get() == &p->object(), c.announced);
        // Both sides of the link are checked: the fighter knows the item, and the pickup knows
        // whom it told.
        EXPECT_EQ(p->announcedTo() == a.root, c.announced);
    }
    // Announced, then exactly at the range: nothing changes; beyond it: out of range.
    fresh();
    Armed a = hero();
    WeaponPickup* p = pickup(bat(DEGENERATETYPE::DEGENERATEONUSE, 3), {0.5f, 0, 0});
    step();
    ASSERT_EQ(a->itemInRange.get(), &p->object());
    p->transform().setPosition({1, 0, 0});
    step();
    EXPECT_EQ(a->itemInRange.get(), &p->object());
    p->transform().setPosition({1.2f, 0, 0});
    step();
    EXPECT_EQ(a->itemInRange.get(), nullptr);
}

// The take is bracketed by one step on either side of 0.2 s: nothing in hand at 0.18 s, the bat
// there at 0.22 s. The fighter's state ends later, between 0.22 s and 0.32 s, so having the weapon
// does not yet mean being able to use it.
TEST_F(Weapons, ThePickupIsTakenAFifthOfASecondAfterThePressAndLeavesTheRange) {
    Armed a = hero();
    WeaponPickup* p = pickup(bat(DEGENERATETYPE::DEGENERATEONUSE, 3), {0, 0, 0.5f});
    step();
    eng::Ref<eng::SceneObject> item = &p->object();
    float pressed = now();
    press(INPUTACTION::PUNCH);
    EXPECT_EQ(stateName(a), "PICKUPITEM");
    until(pressed + 0.18f);
    EXPECT_EQ(a->GetCurrentWeapon(), nullptr);
    until(pressed + 0.22f);
    ASSERT_NE(a->GetCurrentWeapon(), nullptr);
    EXPECT_FALSE(item) << "the pickup is gone";
    EXPECT_EQ(a->itemInRange.get(), nullptr) << "and no longer the item in range";
    EXPECT_EQ(stateName(a), "PICKUPITEM");
    until(pressed + 0.32f);
    EXPECT_EQ(stateName(a), "IDLE");
    press(INPUTACTION::PUNCH);
    EXPECT_EQ(stateName(a), "USEWEAPON") << "the next punch uses the new weapon";
    // If the taken item had stayed in range, this punch would have swapped the bat for it and left
    // a dropped one behind.
    EXPECT_TRUE(named("BatPickup").empty()) << "nothing dropped for a pickup that is gone";
}

TEST_F(Weapons, ATakenPickupIsNoLongerTheItemInRangeAtOnce) {
    // Gone at the end of the frame, but not in range from the moment it is taken.
    Armed a = hero();
    WeaponPickup* p = pickup(bat(DEGENERATETYPE::DEGENERATEONUSE, 3), {0, 0, 0.5f});
    step();
    ASSERT_EQ(a->itemInRange.get(), &p->object());
    p->SFX = "Clink";
    int pickups = 0;
    auto sub = GameEvents::log().subscribe(
        [&](const std::string& kind, const GameEvents::Fields&) { pickups += kind == "pickup"; });
    // Called directly, without the press and its delay, so both takes fall into one frame while
    // the pickup object still exists.
    p->OnPickup(a.root);
    EXPECT_EQ(a->itemInRange.get(), nullptr);
    auto taken = a->GetCurrentWeapon();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->weaponName, "Bat");
    // Marks the bat in hand. A second take that equipped a new one would bring the uses back to 3.
    taken->timesToUse = 2; // worn since
    p->OnPickup(a.root);   // a second take in the same frame
    EXPECT_EQ(a->GetCurrentWeapon(), taken) << "not a fresh bat";
    EXPECT_EQ(a->GetCurrentWeapon()->timesToUse, 2);
    EXPECT_EQ(pickups, 1);
    EXPECT_EQ(sounds.count("Clink"), 1);
}

// The press has already started the pickup when the item goes, so the delayed take finds nothing.
// The state still runs its full time and swallows a punch on the way.
TEST_F(Weapons, AnItemGoneBeforeTheTakeGivesNothing) {
    Armed a = hero();
    WeaponPickup* p = pickup(bat(DEGENERATETYPE::DEGENERATEONUSE, 3), {0, 0, 0.5f});
    step();
    float pressed = now();
    press(INPUTACTION::PUNCH);
    w().destroy(&p->object());
    until(pressed + 0.25f);
    EXPECT_EQ(a->GetCurrentWeapon(), nullptr);
    EXPECT_EQ(stateName(a), "PICKUPITEM") << "cannot move or attack until Ready";
    press(INPUTACTION::PUNCH);
    EXPECT_EQ(stateName(a), "PICKUPITEM");
    until(pressed + 0.32f);
    EXPECT_EQ(stateName(a), "IDLE");
}

// A removal is pending for 0.4 s after the last use, and the fighter may take another weapon
// meanwhile. When the time comes, the old weapon's copy and remnant are dealt with, but the new
// weapon must not be cleared.
TEST_F(Weapons, ARemovalOnlyClearsTheWeaponItStartedWith) {
    Armed a = hero();
    a->equipWeapon(std::make_shared<Weapon>(bat(DEGENERATETYPE::DEGENERATEONUSE, 1)));
    auto first = a->GetCurrentWeapon();
    eng::Ref<eng::SceneObject> firstHand = first->inHand;
    eng::Vec3 handAt = firstHand->transform().position();
    press(INPUTACTION::PUNCH); // the last use: removal in 0.4 s
    // The pipe comes 0.1 s into the 0.4 s, and the 20 steps after it end at 0.5 s, well past the
    // removal.
    step(5);
    Weapon pipe = bat(DEGENERATETYPE::DEGENERATEONUSE, 5);
    pipe.weaponName = "Pipe";
    a->equipWeapon(std::make_shared<Weapon>(pipe));
    auto second = a->GetCurrentWeapon();
    step(20);
    EXPECT_EQ(a->GetCurrentWeapon(), second) << "the new weapon stays in hand";
    EXPECT_TRUE(second->inHand && second->inHand->activeInHierarchy());
    EXPECT_FALSE(firstHand);
    auto remnant = named("Broken");
    ASSERT_EQ(remnant.size(), 1u);
    // The remnant lies where the bat was held before its last attack.
    EXPECT_NEAR(glm::distance(remnant[0]->transform().position(), handAt), 0, 1e-4);
}

// Uses the same strict range as the weapons, but needs no press. Healing 10 by 5 gives 15, below
// the maximum of 20, so the cap does not hide the amount.
TEST_F(Weapons, AHealthPickupHealsStrictlyInsideItsRange) {
    struct Case {
        float distance;
        bool taken;
    } cases[] = {{0.99f, true}, {1.0f, false}};
    for (auto c : cases) {
        SCOPED_TRACE(c.distance);
        fresh();
        Armed a = hero();
        a.health->MaxHp = 20;
        a.health->CurrentHp = 10;
        auto* o = w().createObject("Medkit");
        o->transform().setPosition({0, 0, c.distance});
        auto* h = o->addComponent<HealthPickup>();
        h->RestoreHP = 5;
        h->pickupSFX = "Gulp";
        eng::Ref<eng::SceneObject> alive = o;
        step(2);
        EXPECT_EQ(a.health->CurrentHp, c.taken ? 15 : 10);
        EXPECT_EQ(static_cast<bool>(alive), !c.taken);
        EXPECT_EQ(sounds.count("Gulp"), c.taken ? 1 : 0);
        sounds.clear();
    }
    // No health system: traced, and still used up.
    fresh();
    // Carries the fighter's tag but no health system. It and the medkit both stand at the origin,
    // so the pickup is in range at once.
    auto* dummy = w().createObject("Dummy");
    dummy->tag = "Player";
    auto* o = w().createObject("Medkit");
    o->addComponent<HealthPickup>();
    eng::Ref<eng::SceneObject> alive = o;
    step();
    EXPECT_FALSE(alive);
    EXPECT_TRUE(traces.contains("no health system found on Dummy"));
}

// The pickups see one fighter, lose it, and must notice the next. The first stands at x = 5, out
// of reach of both items, so nothing is taken before the change.
TEST_F(Weapons, PickupsFindTheNewFighterAfterAContinue) {
    Armed a = hero({5, 0, 0});
    WeaponPickup* p = pickup(bat(DEGENERATETYPE::DEGENERATEONUSE, 3), {0, 0, 0});
    auto* medkit = w().createObject("Medkit");
    medkit->transform().setPosition({-3, 0, 0});
    medkit->addComponent<HealthPickup>();
    step();
    w().destroy(a.root);
    step();
    // From here to the end of the test this name hides the fixture's fresh(). The new fighter is
    // 0.3 from the bat and 3.3 from the medkit, so just the bat is in range.
    Armed fresh = hero({0.3f, 0, 0});
    step();
    EXPECT_EQ(fresh->itemInRange.get(), &p->object());
    // Now 0.5 from the medkit, which is used up by the new fighter.
    fresh.root->transform().setPosition({-3, 0, 0.5f});
    eng::Ref<eng::SceneObject> kit = medkit;
    step(2);
    EXPECT_FALSE(kit);
}

TEST_F(Weapons, RoravsClawsAndDeadHerosSwordsFollowTheWeapon) {
    // Rorav: the fourth material of its model shows the claw texture of its hands.
    auto bare = std::make_shared<eng::Texture>("Bare", eng::TextureDesc{});
    auto armedTex = std::make_shared<eng::Texture>("Armed", eng::TextureDesc{});
    {
        // Built piece by piece instead of through hero(), because the name, the body and the
        // textures have to be in place before the first step sets the look at the start.
        floor();
        Fighter f = fighter();
        f.animator->setController(eng::Resources::of(w()).load<eng::AnimController>("Player/Combat"));
        f.root->addComponent<HealthSystem>();
        auto* body = w().createObject("Body", f.model);
        auto* r = body->addComponent<eng::MeshRenderer>();
        std::vector<std::shared_ptr<eng::Material>> mats;
        // Four materials, because the claws are the one at index 3; a shorter list would have no
        // such entry.
        for (int i = 0; i < 4; ++i)
            mats.push_back(std::make_shared<eng::Material>());
        mats[3]->name = "Claws";
        r->setSharedMaterials(mats);
        auto* c = f.root->addComponent<PlayerCombat>();
        c->PlayerName = "Rorav";
        c->character = body;
        // Index 0 is the look with bare hands, index 1 the look with a weapon.
        c->clawTexture = {bare, armedTex};
        c->weaponBone = w().createObject("Hand", f.model);
        step(2);
        EXPECT_EQ(r->material(3)->mainTexture(), bare) << "bare hands at start";
        EXPECT_TRUE(traces.contains("Claws"));
        // A single use, so the next punch is already the last and starts the removal.
        c->equipWeapon(std::make_shared<Weapon>(bat(DEGENERATETYPE::DEGENERATEONUSE, 1)));
        EXPECT_EQ(r->material(3)->mainTexture(), armedTex);
        f.state->SetState(UNITSTATE::IDLE);
        press(INPUTACTION::PUNCH);
        step();
        // The claws change when the removal starts, not when it ends: after one step the bat is
        // still in hand for the rest of its 0.4 s.
        EXPECT_EQ(r->material(3)->mainTexture(), bare) << "at once when the removal starts";
        EXPECT_NE(c->GetCurrentWeapon(), nullptr);
    }
    // DeadHero: its two swords are hidden while it holds another weapon.
    fresh();
    Armed a = hero();
    auto* s1 = w().createObject("Sword1", a.model);
    auto* s2 = w().createObject("Sword2", a.model);
    a->PlayerName = "DeadHero";
    a->swords = {s1, s2};
    a->equipWeapon(std::make_shared<Weapon>(bat(DEGENERATETYPE::DEGENERATEONUSE, 1)));
    EXPECT_FALSE(s1->activeSelf());
    EXPECT_FALSE(s2->activeSelf());
    // The last use. The swords are back with no step in between, though the bat's removal still
    // has its time to run.
    press(INPUTACTION::PUNCH);
    EXPECT_TRUE(s1->activeSelf());
    EXPECT_TRUE(s2->activeSelf());
}

} // namespace
} // namespace playertest
