// The small screen widgets: fades, blinking labels, the hand hint, help banners, the HUD name
// and portrait, the coin displays and bonus payout, the frame-rate counter.
#include "support/front_end_fixture.h"

#include "engine/anim/curve.h"
#include "engine/ui/graphic.h"
#include "game/core/progress.h"
#include "game/ui/button_flicker.h"
#include "game/ui/coin_widgets.h"
#include "game/ui/fps_counter.h"
#include "game/ui/hand_pointer.h"
#include "game/ui/hud_player.h"
#include "game/ui/ui_fader.h"
#include "game/ui/ui_help_text.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace Fistline;

// Adds builders for an image or a label on its own rect. They return the component, and the tests
// reach its object through it to put the widget under test beside it.
class WidgetsTest : public fltest::FrontEndTest {
protected:
    eng::Image* image(eng::SceneObject* parent, const char* name = "Image") {
        auto* r = rect(name, parent);
        return r->object().addComponent<eng::Image>();
    }
    eng::Text* text(eng::SceneObject* parent, const char* name = "Text") {
        return rect(name, parent)->object().addComponent<eng::Text>();
    }
};

TEST_F(WidgetsTest, FadeOutCoversTheScreenAndStaysOn) {
    auto* cover = image(canvas());
    // Starts switched off, so the fade out has to enable the cover itself.
    cover->setEnabled(false);
    auto* fader = cover->object().addComponent<UIFader>();
    fader->img = cover;
    fader->Fade(FADE::FadeOut, 0.5f, 0);
    frames(1);
    EXPECT_TRUE(cover->enabled());
    EXPECT_LT(cover->color.a, 0.1f);
    // About 0.27 s of the 0.5 s fade has now passed, which gives an opacity near 0.53, inside the
    // tolerance.
    seconds(0.25);
    EXPECT_NEAR(cover->color.a, 0.5f, 0.05f);
    seconds(0.4);
    EXPECT_FLOAT_EQ(cover->color.a, 1);
    EXPECT_TRUE(cover->enabled());
}

TEST_F(WidgetsTest, FadeInWaitsItsDelayAndSwitchesTheCoverOff) {
    auto* cover = image(canvas());
    auto* fader = cover->object().addComponent<UIFader>();
    fader->img = cover;
    // An opacity of 0.3 is neither end of a fade, so finding it unchanged shows that nothing was
    // written during the delay.
    cover->setAlpha(0.3f);
    fader->Fade(FADE::FadeIn, 0.5f, 0.1f);
    seconds(0.05);
    EXPECT_FLOAT_EQ(cover->color.a, 0.3f) << "still waiting its delay";
    // Now 0.15 s in, of which 0.1 s was delay: a fade from 1 stands near 0.9. A fade that began at
    // the 0.3 found on the cover could not pass 0.7.
    seconds(0.1);
    EXPECT_GT(cover->color.a, 0.7f);
    seconds(0.6);
    EXPECT_FLOAT_EQ(cover->color.a, 0);
    EXPECT_FALSE(cover->enabled());
}

TEST_F(WidgetsTest, OverlappingFadesBothRunAndTheLastToEndWins) {
    auto* cover = image(canvas());
    auto* fader = cover->object().addComponent<UIFader>();
    fader->img = cover;
    fader->Fade(FADE::FadeOut, 0.3f, 0);
    seconds(0.1);
    // The fade out runs until 0.3 s, the fade in from about 0.2 to 0.7 s. Neither cancels the
    // other, so the final state is whatever the later one writes as it ends.
    fader->Fade(FADE::FadeIn, 0.5f, 0.1f);
    seconds(1);
    EXPECT_FALSE(cover->enabled()) << "the fade in ended last";
    EXPECT_FLOAT_EQ(cover->color.a, 0);
}

TEST_F(WidgetsTest, FadeWithoutImageOrOfNoLengthIsHarmless) {
    auto* o = canvas();
    auto* fader = o->addComponent<UIFader>();
    // No image is set yet, so this call must return without touching one.
    fader->Fade(FADE::FadeOut, 0.3f, 0);
    auto* cover = image(o);
    fader->img = cover;
    // A length of zero must go straight to the end value instead of dividing by it.
    fader->Fade(FADE::FadeOut, 0, 0);
    frames(2);
    EXPECT_FLOAT_EQ(cover->color.a, 1);
    // A value outside the two named fades must leave the opacity at the 1 reached before.
    fader->Fade(static_cast<FADE>(7), 1, 0);
    frames(2);
    EXPECT_FLOAT_EQ(cover->color.a, 1);
}

TEST_F(WidgetsTest, FlickerBlinksForItsDurationThenShowsTheLabel) {
    auto* label = text(canvas());
    auto* flicker = label->object().addComponent<ButtonFlicker>();
    flicker->buttonText = label;
    flicker->StartButtonFlicker();
    int hidden = 0, shown = 0;
    // Fifty frames are a little over 0.8 s at 60 frames a second, and the label must be seen in
    // both states several times in that span.
    for (int i = 0; i < 50; ++i) {
        frames(1);
        (label->enabled() ? shown : hidden)++;
    }
    EXPECT_GT(hidden, 5);
    EXPECT_GT(shown, 5);
    seconds(0.5);
    EXPECT_TRUE(label->enabled());
}

TEST_F(WidgetsTest, FlickerDisabledWhileBlinkingLeavesTheLabelVisible) {
    auto* label = text(canvas());
    auto* flicker = label->object().addComponent<ButtonFlicker>();
    flicker->buttonText = label;
    flicker->StartButtonFlicker();
    // Steps until the label is in a hidden phase. The assertion after the loop matters, since a
    // label that was still visible would make the final check pass without testing anything.
    for (int i = 0; i < 20 && label->enabled(); ++i)
        frames(1);
    ASSERT_FALSE(label->enabled());
    flicker->setEnabled(false);
    EXPECT_TRUE(label->enabled());
}

TEST_F(WidgetsTest, HandPointerWaitsThenCyclesWithItsCurve) {
    auto* hand = image(canvas());
    auto* hp = hand->object().addComponent<HandPointer>();
    hp->sprite = hand;
    hp->awake(); // the image was set after creation
    // A straight line from 0 to 1 makes opacity rise through the cycle, so a later sample must be
    // greater than an earlier one.
    hp->alphaCurve = eng::Curve::linear(0, 0, 1, 1);
    EXPECT_FALSE(hand->enabled());
    hp->ActivateHandPointer();
    seconds(0.9);
    EXPECT_FALSE(hand->enabled()) << "waiting delayBeforeStart";
    seconds(0.2);
    frames(2);
    EXPECT_TRUE(hand->enabled());
    float early = hand->color.a;
    seconds(0.5);
    EXPECT_GT(hand->color.a, early) << "opacity follows the curve over the cycle";
    // Deactivating does not cut off the cycle in progress; the wait that follows is long enough
    // for it to finish and for a wrongly started next one to show.
    hp->DeActivateHandPointer();
    seconds(1.3);
    EXPECT_FALSE(hand->enabled()) << "the running cycle ends, then the hand stays hidden";
}

TEST_F(WidgetsTest, HandPointerActivatedAndDeactivatedInOneFrameShowsNothing) {
    auto* hand = image(canvas());
    auto* hp = hand->object().addComponent<HandPointer>();
    hp->sprite = hand;
    hp->ActivateHandPointer();
    hp->DeActivateHandPointer();
    // 150 frames are 2.5 s, well past the start delay, so a pending activation would appear here.
    // Every frame is checked, because even a single visible one is wrong.
    for (int i = 0; i < 150; ++i) {
        frames(1);
        ASSERT_FALSE(hand->enabled()) << "frame " << i;
    }
}

TEST_F(WidgetsTest, HelpTextGoesAtOnceInTouchPlay) {
    auto* im = w().createObject("InputManager")->addComponent<InputManager>();
    // Touch input is chosen before the banner exists, so the banner finds the setting from its
    // first frame.
    im->UseTouchScreenInput = true;
    auto* banner = rect("Help", canvas(), {0, 0}, {200, 80});
    banner->object().addComponent<UIHelpText>();
    frames(2);
    EXPECT_EQ(w().findByName("Help"), nullptr);
}

TEST_F(WidgetsTest, HelpTextStaysThenSlidesUpByItsHeightAndGoes) {
    // The height of 80 is also the distance of the slide, so the 40 used below is its halfway
    // mark. The samples fall at 6.9, 8, 9 and 9.2 s: still, in the first half, in the second half,
    // gone.
    auto* banner = rect("Help", canvas(), {0, 0}, {200, 80});
    banner->object().addComponent<UIHelpText>();
    seconds(6.9);
    EXPECT_FLOAT_EQ(banner->anchoredPosition.y, 0);
    seconds(1.1);
    EXPECT_GT(banner->anchoredPosition.y, 0);
    EXPECT_LT(banner->anchoredPosition.y, 40) << "a smooth start";
    seconds(1);
    // Must stop the test on failure, because the next line reads the banner, which is gone once
    // its object is destroyed.
    ASSERT_NE(w().findByName("Help"), nullptr);
    EXPECT_GT(banner->anchoredPosition.y, 40);
    seconds(0.2);
    EXPECT_EQ(w().findByName("Help"), nullptr);
}

TEST_F(WidgetsTest, HudShowsTheChosenNameAndPortraitOrKeepsItsOwn) {
    auto* c = canvas();
    auto* label = text(c, "Name");
    auto* portrait = image(c, "Portrait");
    auto authored = std::make_shared<eng::Sprite>();
    portrait->sprite = authored;
    // Inactive while the label and portrait are connected, because both widgets read the chosen
    // values when they are switched on.
    c->setActive(false);
    auto* name = c->addComponent<HUDPlayerName>();
    name->playerName = label;
    auto* pic = c->addComponent<HUDPlayerPortrait>();
    pic->playerPortrait = portrait;
    GlobalGameData::playerName = "Kasha";
    c->setActive(true);
    EXPECT_EQ(label->text, "Kasha");
    EXPECT_EQ(portrait->shownSprite(), authored.get()) << "no chosen portrait: the authored one";
    auto chosen = std::make_shared<eng::Sprite>();
    GlobalGameData::PlayerHUDPortrait = chosen;
    // Switching off and on again is what makes the portrait pick up the new choice.
    c->setActive(false);
    c->setActive(true);
    EXPECT_EQ(portrait->shownSprite(), chosen.get());
}

TEST_F(WidgetsTest, CoinsShowTheWalletAsItChanges) {
    auto* label = text(canvas());
    label->object().addComponent<GetCoins>();
    frames(1);
    EXPECT_EQ(label->text, "0");
    store().setInt("totalCoins", 1234);
    frames(1);
    EXPECT_EQ(label->text, "1234");
}

TEST_F(WidgetsTest, BonusFigureIsDrawnFromItsRange) {
    // The end of the range is excluded, so 10 to 20 gives 10 to 19. An empty or reversed range
    // gives its start.
    struct Case {
        int start, end;
        int lo, hi;
    } cases[] = {{10, 20, 10, 19}, {10, 10, 10, 10}, {20, 10, 20, 20}};
    for (auto& k : cases) {
        for (int i = 0; i < 30; ++i) {
            auto* label = text(canvas());
            // The figure is drawn on activation, so the range has to be in place before that.
            label->object().setActive(false);
            auto* v = label->object().addComponent<CoinsValue>();
            v->rangStart = k.start;
            v->rangeEnd = k.end;
            // Selects the global that receives the figure: 1 writes strikeBonus, and 0, used
            // further down, writes enemiesKilledBonus.
            v->dataShouldbeaffected = 1;
            label->object().setActive(true);
            EXPECT_GE(v->value(), k.lo) << k.start << ".." << k.end;
            EXPECT_LE(v->value(), k.hi) << k.start << ".." << k.end;
            EXPECT_EQ(label->text, std::to_string(v->value()));
            EXPECT_EQ(GlobalGameData::strikeBonus, v->value());
        }
    }
}

TEST_F(WidgetsTest, BonusPayoutAddsToTheWalletEachTimeItShows) {
    GlobalGameData::enemiesKilledBonus = 7;
    GlobalGameData::strikeBonus = 3;
    store().setInt("totalCoins", 100);
    auto* c = canvas();
    c->setActive(false);
    auto* times = text(c, "Times");
    auto* m = times->object().addComponent<MultiplyScript>();
    m->multiplyValue = 10;
    m->dataShouldbeaffected = 0;
    auto* total = text(c, "Total");
    total->object().addComponent<SimpleMultiply>();
    // 7 enemies times 10 make 70, and the strike bonus of 3 brings the total to 73. The wallet
    // goes from 100 to 173, while GlobalGameData::totalCoins holds only this payout. Showing the
    // screen again pays another 73, which gives 246.
    c->setActive(true);
    EXPECT_EQ(times->text, "70");
    EXPECT_EQ(total->text, "73");
    EXPECT_EQ(store().getInt("totalCoins", 0), 173);
    EXPECT_EQ(GlobalGameData::totalCoins, 73);
    c->setActive(false);
    c->setActive(true);
    EXPECT_EQ(store().getInt("totalCoins", 0), 246);
}

// Each showing of the level-complete screen draws its figures afresh, and its total follows them.
TEST_F(WidgetsTest, BonusFiguresAreDrawnAgainEachTimeTheScreenShows) {
    store().setInt("totalCoins", 0);
    auto* c = canvas();
    c->setActive(false);
    auto* enemies = text(c, "Enemies")->object().addComponent<CoinsValue>();
    enemies->rangStart = 4;
    enemies->rangeEnd = 13;
    enemies->dataShouldbeaffected = 0;
    auto* strikes = text(c, "Strikes")->object().addComponent<CoinsValue>();
    strikes->rangStart = 20;
    strikes->rangeEnd = 81;
    strikes->dataShouldbeaffected = 1;
    auto* total = text(c, "Total");
    total->object().addComponent<SimpleMultiply>();
    int wallet = 0;
    std::set<int> drawn;
    for (int showing = 0; showing < 8; ++showing) {
        // -100 lies outside both ranges, so a total computed before the new figures are drawn
        // would come out visibly wrong.
        GlobalGameData::enemiesKilledBonus = -100; // what a last fight left
        GlobalGameData::strikeBonus = -100;
        c->setActive(true);
        EXPECT_EQ(GlobalGameData::enemiesKilledBonus, enemies->value());
        EXPECT_EQ(GlobalGameData::strikeBonus, strikes->value());
        EXPECT_GE(enemies->value(), 4);
        EXPECT_GE(strikes->value(), 20);
        // Enemies count ten coins each: 5 enemies and a strike figure of 30 pay 80.
        wallet += strikes->value() + 10 * enemies->value();
        EXPECT_EQ(total->text, std::to_string(strikes->value() + 10 * enemies->value()));
        drawn.insert(strikes->value());
        c->setActive(false);
    }
    EXPECT_EQ(store().getInt("totalCoins", 0), wallet);
    // Strikes have 61 possible values, so eight equal draws in a row are practically impossible.
    EXPECT_GT(drawn.size(), 1u) << "drawn anew, not kept";
}

TEST_F(WidgetsTest, FrameRateCounterMeasuresEveryFrequencyEvenZero) {
    for (float frequency : {0.5f, 0.f}) {
        auto* label = text(canvas(), "Fps");
        auto* fps = label->object().addComponent<FPSCounter>();
        fps->frequency = frequency;
        // Forty frames are about 0.67 s, enough for one full 0.5 s measurement. At a frequency of
        // 0 the span must still contain some time, or the rate could not be computed.
        frames(40);
        EXPECT_EQ(fps->FramesPerSec(), 60) << "frequency " << frequency;
        EXPECT_EQ(label->text, "FPS:60");
        // Removed at once so that the next round measures with its own counter only.
        w().destroyImmediate(&label->object());
    }
}

TEST_F(WidgetsTest, FrameRateCounterGoesWhenTheSettingsDoNotAskForIt) {
    // Changed before the counter is added, so that it sees the settings of this content root; it
    // must then remove its whole object.
    resources().setContentRoot(fltest::fixturesDir() + "/BadContent");
    auto* label = text(canvas(), "Fps");
    label->object().addComponent<FPSCounter>();
    frames(2);
    EXPECT_EQ(w().findByName("Fps"), nullptr);
}

} // namespace
