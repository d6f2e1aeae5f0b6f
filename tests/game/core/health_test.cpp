/*
 * These tests drive HealthSystem directly and through the health bars that listen to it. A unit's
 * blow or heal changes its hit points, raises the world's health event with a fraction and the
 * unit's object, and at zero damage sends "Death" to that object. The fixture records the events,
 * while the bar tests read the slider and name label that a HealthBar updates from the same
 * events. A unit first announces itself in the frame that starts it, so a test that runs no frame
 * sees only the events of its own calls.
 */
#include "support/world_fixture.h"

#include "engine/content/reflect.h"
#include "engine/scene/template.h"
#include "engine/ui/ui.h"
#include "game/core/health_system.h"
#include "game/enemies/enemy_actions.h"
#include "game/ui/health_bar.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace Fistline;

// Counts the "Death" messages a unit root receives.
struct DeathCounter : eng::Component {
    int deaths = 0;
    void Death() { ++deaths; }
    // Lists the method under its text name, which is how a message sent by name finds it; without
    // this entry the counter would stay at 0.
    static void reflect(eng::Reflect<DeathCounter>& r) { r.method("Death", &DeathCounter::Death); }
};
eng::Registration<DeathCounter> regDeathCounter("DeathCounter");

// One recorded health event. The object is a plain pointer kept for comparison, so it is
// meaningful only while that unit is alive.
struct Change {
    float percentage;
    eng::SceneObject* go;
};

class Health : public fltest::WorldTest {
protected:
    // The base sets up first, since the subscription belongs to its world. Subscribing here,
    // before a test makes a unit, means that even a unit's starting announcement is recorded.
    void SetUp() override {
        WorldTest::SetUp();
        sub = HealthSystem::onHealthChange(w()).subscribe([this](float p, eng::SceneObject* go) {
            changes.push_back({p, go});
        });
    }
    // Makes a unit whose hit points are written straight into the fields, so no event is raised
    // and no clamping happens yet. A bad pair such as 20 of 0 therefore stands until the unit
    // starts in the next frame.
    HealthSystem* unit(const char* name, const char* tag, int hp, int maxHp = 20) {
        auto* o = w().createObject(name);
        o->tag = tag;
        auto* h = o->addComponent<HealthSystem>();
        h->MaxHp = maxHp;
        h->CurrentHp = hp;
        return h;
    }
    std::vector<Change> changes;
    // Declared after the list its handler appends to: members are destroyed in reverse order, so
    // the subscription goes first.
    eng::Subscription sub;
};

TEST_F(Health, DefaultsAndStartAnnouncesOnce) {
    auto* h = unit("Unit", "Player", 20);
    // Belongs to no object in the world, so it is never started and adds nothing to the recorded
    // events.
    HealthSystem fresh;
    EXPECT_EQ(fresh.MaxHp, 20);
    EXPECT_EQ(fresh.CurrentHp, 20);
    EXPECT_FALSE(fresh.invulnerable);
    w().runFrames(3);
    ASSERT_EQ(changes.size(), 1u) << "one event on the first frame only";
    EXPECT_FLOAT_EQ(changes[0].percentage, 1);
    EXPECT_EQ(changes[0].go, &h->object());
}

TEST_F(Health, DamageClampsAndSendsDeathAtZero) {
    // One unit and the blows it takes in turn. In the repeated case 3 hit points take 3, 1 and 0:
    // the unit is at 0 after each blow, so Death is sent three times, even for the blow of 0.
    struct Case {
        const char* what;
        int hp;
        bool invulnerable;
        std::vector<int> blows;
        int hpAfter;
        int deaths;
    };
    const Case cases[] = {
        {"plain blow", 20, false, {5}, 15, 0},
        {"overkill stops at 0", 4, false, {10}, 0, 1},
        {"exactly to 0", 5, false, {5}, 0, 1},
        {"every blow at 0 sends Death again", 3, false, {3, 1, 0}, 0, 3},
        {"invulnerable keeps its hit points", 6, true, {100, 5}, 6, 0},
        {"negative damage heals but stops at MaxHp", 18, false, {-5}, 20, 0},
    };
    for (const Case& c : cases) {
        // Units of earlier cases stay in the world, but no frame runs here, so none of them
        // announces itself. Clearing the list is enough to make its size equal the number of this
        // case's blows.
        changes.clear();
        auto* h = unit("Unit", "Enemy", c.hp);
        h->invulnerable = c.invulnerable;
        auto* counter = h->object().addComponent<DeathCounter>();
        for (int b : c.blows)
            h->SubstractHealth(b);
        EXPECT_EQ(h->CurrentHp, c.hpAfter) << c.what;
        EXPECT_EQ(counter->deaths, c.deaths) << c.what;
        EXPECT_EQ(h->isDead(), c.hpAfter == 0) << c.what;
        EXPECT_EQ(changes.size(), c.blows.size())
            << c.what << ": the bars refresh after every blow, ignored or not";
    }
}

TEST_F(Health, DeathWithoutAReceiverIsFine) {
    // The crate has only its HealthSystem, so the Death message finds nobody to take it. That must
    // leave no trace line, since plain scenery may die without a handler.
    auto* h = unit("Crate", "Untagged", 1);
    h->SubstractHealth(1);
    EXPECT_EQ(h->CurrentHp, 0);
    EXPECT_TRUE(traces.lines().empty()) << traces.dump();
}

TEST_F(Health, HealingClampsAndSendsNoMessage) {
    auto* h = unit("Unit", "Player", 0);
    auto* counter = h->object().addComponent<DeathCounter>();
    // The hit points go 0 to 7, then 107 is cut to 20, then -10 is cut to 0. The last step reaches
    // 0 through AddHealth, which sends no Death, unlike a blow that ends there. Each of the three
    // calls still raises one event.
    h->AddHealth(7);
    EXPECT_EQ(h->CurrentHp, 7);
    h->AddHealth(100);
    EXPECT_EQ(h->CurrentHp, 20);
    h->invulnerable = true;
    h->AddHealth(-30);
    EXPECT_EQ(h->CurrentHp, 0) << "invulnerability only stops damage";
    EXPECT_EQ(counter->deaths, 0);
    EXPECT_EQ(changes.size(), 3u);
}

TEST_F(Health, FractionIsComputedInSinglePrecision) {
    auto* h = unit("Unit", "Enemy", 10);
    h->SubstractHealth(3);
    h->SubstractHealth(7);
    ASSERT_EQ(changes.size(), 2u);
    // Compared exactly, not nearly: the fraction is one over the maximum, times the hit points,
    // all in float. Dividing 7 by 20 directly may round differently in the last bit. Here 10 - 3
    // leaves 7, and the next blow leaves 0.
    EXPECT_EQ(changes[0].percentage, (1.0f / 20.0f) * 7.0f);
    EXPECT_NEAR(changes[0].percentage, 0.35f, 1e-6);
    EXPECT_EQ(changes[1].percentage, 0.0f) << "exactly 0, which starts the enemy bar's hide";
}

TEST_F(Health, NoMaxHpCountsAsOneHitPoint) {
    for (int maxHp : {0, -5}) {
        SCOPED_TRACE(testing::Message() << "MaxHp " << maxHp);
        // Both records start empty in each round, since the counts below are for one unit only.
        changes.clear();
        traces.clear();
        auto* h = unit("Broken", "Enemy", 20, maxHp);
        auto* counter = h->object().addComponent<DeathCounter>();
        // Starting the unit traces the bad maximum and cuts its 20 hit points to 1, then announces
        // 1 of 1. MaxHp is handled as 1 from here on, so no later fraction divides by 0 or by -5.
        w().step();
        EXPECT_EQ(
            traces.count("HealthSystem on Broken has MaxHp " + std::to_string(maxHp) + "; it counts as 1"), 1)
            << traces.dump();
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].percentage, 1.0f) << "full, as one hit point of one";
        EXPECT_EQ(h->CurrentHp, 1);

        // A unit with hit points left survives a blow of 0; the table above shows that the same
        // blow does send Death once the unit is at 0.
        h->SubstractHealth(0);
        EXPECT_EQ(counter->deaths, 0) << "a blow without damage does not kill";
        EXPECT_EQ(h->CurrentHp, 1);
        h->SubstractHealth(1);
        EXPECT_EQ(counter->deaths, 1);
        h->AddHealth(5);
        EXPECT_EQ(h->CurrentHp, 1) << "healing stops at one";
        // The four events are the start, the blow of 0, the blow of 1 and the heal, so index 2 is
        // the death at fraction 0 and index 3 the return to full.
        ASSERT_EQ(changes.size(), 4u);
        EXPECT_EQ(changes[2].percentage, 0.0f);
        EXPECT_EQ(changes[3].percentage, 1.0f);
        for (auto& c : changes)
            EXPECT_TRUE(std::isfinite(c.percentage)) << "nothing divided by zero";
        // Removes this unit so that the next round's step runs with the new one alone.
        w().destroyImmediate(&h->object());
    }
}

TEST_F(Health, NoMaxHpInContentIsReportedAndStillLoads) {
    auto tmpl = resources().load<eng::Template>("Game/Core/NoMaxHp");
    ASSERT_TRUE(tmpl) << "a content error the unit copes with: the template still loads";
    EXPECT_EQ(traces.count("content error in"), 1) << traces.dump();
    EXPECT_TRUE(traces.contains("NoMaxHp.json at /components/0/MaxHp: MaxHp must be above 0"))
        << traces.dump();
    auto* h = tmpl->root->getComponent<HealthSystem>();
    ASSERT_NE(h, nullptr);
    // Loading reports the value but keeps it as written; it is treated as 1 later, when the unit
    // runs.
    EXPECT_EQ(h->MaxHp, 0);
}

// Bars built in code: a bar element with its slider and name label below it.
class Bars : public Health {
protected:
    // Slider and label sit on child objects and are wired by hand before the first frame. The
    // label starts as "old", so a test can tell a name that was never written from one that was
    // cleared to "".
    HealthBar* bar(const char* name, bool isPlayer) {
        auto* root = w().createObject(name);
        auto* sliderObj = w().createObject("Slider", root);
        auto* labelObj = w().createObject("Name", root);
        auto* b = root->addComponent<HealthBar>();
        b->isPlayer = isPlayer;
        b->HpSlider = sliderObj->addComponent<eng::Slider>();
        b->nameField = labelObj->addComponent<eng::Text>();
        b->nameField->text = "old";
        return b;
    }
    static float value(HealthBar* b) { return b->HpSlider->value(); }
    // Asks the slider's object, not the bar's own: hiding switches off the child and leaves the
    // bar's object alone.
    static bool shown(HealthBar* b) { return b->HpSlider->object().activeSelf(); }
};

TEST_F(Bars, EachBarFollowsOnlyItsOwnSide) {
    auto* playerBar = bar("PlayerBar", true);
    auto* enemyBar = bar("EnemyBar", false);
    // The bars start before any unit exists, so this shows their state without a health event.
    w().step();
    EXPECT_TRUE(shown(playerBar));
    EXPECT_FALSE(shown(enemyBar)) << "the enemy bar starts hidden";

    auto* player = unit("Hero", "Player", 20);
    auto* enemy = unit("Thug", "Enemy", 20);
    // The name is set before the step, so the starting announcement can already put it on the
    // label.
    enemy->object().addComponent<EnemyActions>()->enemyName = "Bruno";
    auto* other = unit("Barrel", "Untagged", 20);
    w().step(); // every unit announces itself when it starts
    EXPECT_TRUE(shown(enemyBar)) << "an enemy entering the scene shows the enemy bar";
    EXPECT_EQ(enemyBar->nameField->text, "Bruno");

    // The player drops from 20 to 7, which is 7 / 20 = 0.35; below, the enemy drops to 15, which
    // is 0.75. The barrel's 10 of 20 would show as 0.5 if a bar followed it.
    player->SubstractHealth(13);
    EXPECT_NEAR(value(playerBar), 0.35f, 1e-6);
    EXPECT_FLOAT_EQ(value(enemyBar), 1) << "the enemy bar ignores the player";

    enemy->SubstractHealth(5);
    EXPECT_FLOAT_EQ(value(enemyBar), 0.75f);
    EXPECT_NEAR(value(playerBar), 0.35f, 1e-6) << "the player's bar ignores enemies";

    other->SubstractHealth(10);
    EXPECT_FLOAT_EQ(value(enemyBar), 0.75f) << "other tags are ignored";
    EXPECT_NEAR(value(playerBar), 0.35f, 1e-6);
    EXPECT_EQ(playerBar->nameField->text, "old") << "the player's bar never writes a name";
}

TEST_F(Bars, EnemyBarHidesTwoSecondsAfterAnEnemyDiesEvenIfAnotherIsHit) {
    auto* enemyBar = bar("EnemyBar", false);
    auto* first = unit("A", "Enemy", 20);
    first->object().addComponent<EnemyActions>()->enemyName = "Ace";
    auto* second = unit("B", "Enemy", 20);
    second->object().addComponent<EnemyActions>()->enemyName = "Bo";
    w().step();

    // The killing blow starts a two second countdown. One second later the other enemy's 18 / 20 =
    // 0.9 takes over the bar without cancelling it: at 1.9 seconds the bar is still shown, at 2.1
    // it is hidden and its name cleared.
    first->SubstractHealth(50);
    EXPECT_TRUE(shown(enemyBar));
    EXPECT_EQ(enemyBar->nameField->text, "Ace");
    EXPECT_EQ(value(enemyBar), 0);
    w().runSeconds(1);
    second->SubstractHealth(2); // the bar switches to the other enemy...
    EXPECT_EQ(enemyBar->nameField->text, "Bo");
    EXPECT_FLOAT_EQ(value(enemyBar), 0.9f);
    w().runSeconds(0.9);
    EXPECT_TRUE(shown(enemyBar));
    w().runSeconds(0.2); // ...but the pending hide still runs
    EXPECT_FALSE(shown(enemyBar));
    EXPECT_EQ(enemyBar->nameField->text, "");

    second->SubstractHealth(2);
    EXPECT_TRUE(shown(enemyBar)) << "shown again at the next enemy event";
    EXPECT_EQ(enemyBar->nameField->text, "Bo");
}

TEST_F(Bars, EnemyWithoutActionsKeepsTheLastName) {
    auto* enemyBar = bar("EnemyBar", false);
    w().step();
    auto* nameless = unit("Nameless", "Enemy", 20);
    // No frame has run since the unit was made, so this blow's own event is what shows the bar, at
    // 10 / 20. With no EnemyActions to read a name from, the label is left as it was.
    nameless->SubstractHealth(10);
    EXPECT_TRUE(shown(enemyBar));
    EXPECT_FLOAT_EQ(value(enemyBar), 0.5f);
    EXPECT_EQ(enemyBar->nameField->text, "old");
}

TEST_F(Bars, DisabledBarStopsListening) {
    auto* playerBar = bar("PlayerBar", true);
    auto* player = unit("Hero", "Player", 20);
    w().step();
    playerBar->setEnabled(false);
    player->SubstractHealth(10);
    EXPECT_FLOAT_EQ(value(playerBar), 1);
    playerBar->setEnabled(true);
    // The unit went on losing hit points while the bar was off: 20 - 10 - 5 leaves 5, and 5 / 20 =
    // 0.25. The bar takes the fraction from the event and does no sum of its own.
    player->SubstractHealth(5);
    EXPECT_FLOAT_EQ(value(playerBar), 0.25f);
}

class HudContent : public Bars {
protected:
    // Points the fixture at the game's own content, so the bars come from the HUD template with
    // its references instead of from bar().
    std::string contentRoot() const override { return FISTLINE_CONTENT_DIR; }
};

TEST_F(HudContent, PlayerBarShowsThePlayersHealth) {
    auto t = resources().load<eng::Template>("UI/HUD");
    ASSERT_TRUE(t) << traces.dump();
    auto* hud = w().instantiate(*t);
    auto* playerBar = hud->find("PlayerHealthBar")->getComponent<HealthBar>();
    auto* enemyBar = hud->find("EnemyHealthBar")->getComponent<HealthBar>();
    ASSERT_TRUE(playerBar && enemyBar);
    ASSERT_TRUE(playerBar->isPlayer && playerBar->HpSlider);
    // The slider reference must lead into this copy of the HUD, below its own bar.
    EXPECT_TRUE(playerBar->HpSlider->object().isDescendantOf(&playerBar->object()));

    auto* player = unit("Hero", "Player", 14);
    w().step();
    // The unit's starting announcement alone fills the bar: 14 / 20 = 0.7. The enemy bar stays
    // hidden because the event carries a player.
    EXPECT_NEAR(value(playerBar), 0.7f, 1e-6);
    EXPECT_FALSE(shown(enemyBar));
    player->SubstractHealth(14);
    EXPECT_EQ(value(playerBar), 0);
    // The slider's fill follows the value.
    auto* fill = hud->find("PlayerHealthBar/Slider/Fill")->getComponent<eng::UIRect>();
    EXPECT_EQ(fill->anchorMax.x, 0);
}

} // namespace
