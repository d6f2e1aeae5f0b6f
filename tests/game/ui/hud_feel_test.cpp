// The HUD's feel: the combo count of blows landed one after another, and the health bar's lost
// part that holds a moment and drains.
#include "support/front_end_fixture.h"

#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/core/health_system.h"
#include "game/ui/combo_counter.h"

#include <gtest/gtest.h>

namespace {

using namespace Fistline;

class ComboCounterTest : public fltest::FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        auto* root = canvas("HUD");
        counter = root->addComponent<ComboCounter>();
        text = rect("Count", root)->object().addComponent<eng::Text>();
        counter->label = text;
        a = w().createObject("A");
        a->tag = "Enemy";
        b = w().createObject("B");
        b->tag = "Enemy";
        frames(1);
        health(a, 1); // first reports: no blow
        health(b, 1);
    }
    void health(eng::SceneObject* o, float p) { HealthSystem::onHealthChange.raise(p, o); }
    bool shown() const { return text->enabled() && !text->text.empty(); }

    ComboCounter* counter = nullptr;
    eng::Text* text = nullptr;
    eng::SceneObject *a = nullptr, *b = nullptr;
};

TEST_F(ComboCounterTest, BlowsWithinTheWindowCountUpOnAnyEnemy) {
    health(a, 0.9f);
    EXPECT_EQ(counter->count(), 1);
    EXPECT_FALSE(shown()) << "one blow is no combo";
    frames(30);      // half a second
    health(b, 0.8f); // another enemy's fall counts too
    frames(30);
    health(a, 0.7f);
    EXPECT_EQ(counter->count(), 3);
    EXPECT_TRUE(shown());
    EXPECT_EQ(text->text, "3 HITS");
}

TEST_F(ComboCounterTest, AGapLongerThanTheWindowStartsAgainAndHidesTheCount) {
    health(a, 0.9f);
    health(a, 0.8f);
    EXPECT_TRUE(shown());
    frames(95); // past 1.5 s
    EXPECT_EQ(counter->count(), 0);
    EXPECT_FALSE(shown());
    health(a, 0.7f);
    EXPECT_EQ(counter->count(), 1);
}

TEST_F(ComboCounterTest, OnlyAnEnemysFallIsABlow) {
    health(a, 1.0f); // no change
    health(a, 0.9f);
    health(a, 1.0f); // healed: not a blow
    auto* player = w().createObject("Fighter");
    player->tag = "Player";
    health(player, 1);
    health(player, 0.5f); // the fighter hit: not the fighter's blow
    EXPECT_EQ(counter->count(), 1);
}

class HealthTrailTest : public fltest::FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        auto* root = canvas("HUD");
        auto* bar = rect("Slider", root);
        slider = bar->object().addComponent<eng::Slider>();
        fill = rect("Fill", &bar->object());
        slider->fillRect = fill;
        trail = rect("Trail", &bar->object());
        auto* t = bar->object().addComponent<HealthTrail>();
        t->slider = slider;
        t->trail = trail;
        slider->setValue(1);
        frames(1);
    }
    eng::Slider* slider = nullptr;
    eng::UIRect *fill = nullptr, *trail = nullptr;
};

TEST_F(HealthTrailTest, TheLostPartHoldsThenDrainsDownToTheBar) {
    slider->setValue(0.6f);
    frames(12); // 0.2 s: still held
    EXPECT_FLOAT_EQ(trail->anchorMax.x, 1);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.6f);
    frames(24); // 0.6 s: draining
    EXPECT_LT(trail->anchorMax.x, 1);
    EXPECT_GT(trail->anchorMax.x, 0.6f);
    frames(60);
    EXPECT_FLOAT_EQ(trail->anchorMax.x, 0.6f) << "never below the bar";
}

TEST_F(HealthTrailTest, ANewLossHoldsItAgainAndARiseIsFollowedAtOnce) {
    slider->setValue(0.6f);
    frames(24); // past the hold, draining
    const float draining = trail->anchorMax.x;
    slider->setValue(0.4f);
    frames(12);
    EXPECT_NEAR(trail->anchorMax.x, draining, 0.02f) << "held again by the second loss";
    slider->setValue(0.9f); // health picked up, under the trail: it drains down to it
    frames(120);
    EXPECT_FLOAT_EQ(trail->anchorMax.x, 0.9f);
    slider->setValue(1); // over it: followed at once
    frames(1);
    EXPECT_FLOAT_EQ(trail->anchorMax.x, 1);
}

} // namespace

#include "game/ui/loading_card.h"
#include "game/ui/ui_manager.h"

namespace {

// The cover shows the loading card for a fight the player asked for, fading with the cover; other
// fades (a knock-out, the end of a level) stay plain.
class LoadingCardTest : public fltest::FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        auto* root = canvas("UI");
        manager = root->addComponent<UIManager>();
        cover = rect("Fader", root)->object().addComponent<eng::Image>();
        auto* cardRect = rect("LoadingCard", &cover->object());
        card = cardRect->object().addComponent<LoadingCard>();
        title = rect("Title", &cardRect->object())->object().addComponent<eng::Text>();
        title->text = "GET READY";
        title->color.a = 0.8f;
        fill = rect("Fill", &cardRect->object());
        card->cover = cover;
        card->barFill = fill;
        coverAt(0);
        frames(1);
    }
    void coverAt(float a) {
        cover->setEnabled(a > 0);
        cover->color.a = a;
    }
    UIManager* manager = nullptr;
    eng::Image* cover = nullptr;
    LoadingCard* card = nullptr;
    eng::Text* title = nullptr;
    eng::UIRect* fill = nullptr;
};

TEST_F(LoadingCardTest, AFightLoadShowsTheCardWithTheCoverAndFillsItsBar) {
    EXPECT_FALSE(title->enabled());
    manager->fightLoad().request(w());
    coverAt(0.5f);
    frames(1);
    EXPECT_TRUE(title->enabled());
    EXPECT_NEAR(title->color.a, 0.4f, 1e-5) << "its own alpha times the cover's";
    const float early = fill->anchorMax.x;
    coverAt(1);
    frames(20);
    EXPECT_GT(fill->anchorMax.x, early);
    EXPECT_LE(fill->anchorMax.x, 0.9f) << "not full before the fight is there";
    // The fight is there: the bar is full and the card fades out with the cover.
    manager->fightLoad().clear();
    frames(1);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 1);
    coverAt(0.25f);
    frames(1);
    EXPECT_NEAR(title->color.a, 0.2f, 1e-5);
    coverAt(0);
    frames(1);
    EXPECT_FALSE(title->enabled());
}

TEST_F(LoadingCardTest, OtherFadesShowNoCard) {
    coverAt(1);
    frames(5);
    EXPECT_FALSE(title->enabled());
    EXPECT_FALSE(card->showing());
}

} // namespace
