// The advert overlay's layout and pointer routing, and the screenshot PNG writer.
#include "engine/ads/ads_sdk.h"
#include "engine/content/png.h"
#include "engine/platform/ad_overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using eng::AdPress;
using eng::Vec2;

// An SDK that shows whatever the test says and counts the engine's calls.
class ShowingSdk final : public eng::AdsSdk {
public:
    // Tests write this directly, and screen() returns a copy of it, so a change shows at the next
    // call.
    eng::AdScreenView view;
    // Each press must raise the counter for its target, which tells a close, a click on the
    // full-screen advert and a click on the banner apart.
    int closes = 0, clicks = 0, bannerClicks = 0;

    void initialise(const std::string&, const std::vector<eng::AdUnit>&) override {}
    void validateIntegration() override {}
    void loadBanner(eng::BannerSize, eng::BannerPosition) override {}
    void displayBanner() override {}
    void hideBanner() override {}
    void destroyBanner() override {}
    void loadInterstitial() override {}
    bool isInterstitialReady() override { return false; }
    void showInterstitial() override {}
    bool isRewardedVideoAvailable() override { return false; }
    void showRewardedVideo(const std::string&) override {}
    void onApplicationPause(bool) override {}
    void pump(double) override {}
    eng::AdScreenView screen() const override { return view; }
    // Clears both full-screen flags as well as counting, so the next screen() no longer shows that
    // advert and the game gets its keys back. The banner flag is left as it was.
    void closeCurrent() override {
        ++closes;
        view.interstitialShowing = view.rewardedShowing = false;
    }
    void clickCurrent() override { ++clicks; }
    void clickBanner() override { ++bannerClicks; }
};

// On this screen one layout unit is 1.5 pixels, so a 320 by 50 banner becomes 480 by 75.
const Vec2 kScreen{1280, 720};

TEST(AdOverlay, BannersSitAtTheirEdgeWithTheirSize) {
    struct Case {
        eng::BannerSize size;
        eng::BannerPosition pos;
        float width, height; // in units of 1.5 pixels on a 1280x720 screen
    };
    // The smart banner's width is written as 1280 / 1.5 so that, scaled back up, it fills the
    // whole width of the screen.
    const Case cases[] = {
        {eng::BannerSize::Smart, eng::BannerPosition::Bottom, 1280 / 1.5f, 50},
        {eng::BannerSize::Standard, eng::BannerPosition::Top, 320, 50},
        {eng::BannerSize::Large, eng::BannerPosition::Bottom, 320, 100},
        {eng::BannerSize::Rectangle, eng::BannerPosition::Top, 300, 250},
    };
    for (auto& c : cases) {
        eng::AdScreenView v;
        v.bannerVisible = true;
        v.bannerSize = c.size;
        v.bannerPosition = c.pos;
        auto l = eng::layoutAdOverlay(v, kScreen);
        SCOPED_TRACE(std::string(eng::toString(c.size)));
        ASSERT_TRUE(l.banner);
        EXPECT_FALSE(l.fullScreen);
        EXPECT_NEAR(l.bannerRect.size.x, c.width * 1.5f, 0.01);
        EXPECT_NEAR(l.bannerRect.size.y, c.height * 1.5f, 0.01);
        EXPECT_NEAR(l.bannerRect.center().x, 640, 0.01);
        // The y axis points up here: the top edge of the screen is y 720 and the bottom edge is y
        // 0.
        if (c.pos == eng::BannerPosition::Top)
            EXPECT_NEAR(l.bannerRect.max().y, 720, 0.01);
        else
            EXPECT_NEAR(l.bannerRect.min.y, 0, 0.01);
        EXPECT_NE(l.bannerLabel.find(eng::toString(c.size)), std::string::npos);
    }
    // A default view has no banner showing, so the layout must not report one.
    EXPECT_FALSE(eng::layoutAdOverlay({}, kScreen).banner);
}

TEST(AdOverlay, FullScreenAdvertsHaveTitleCloseButtonAndCountdown) {
    eng::AdScreenView v;
    // The banner stays visible underneath, so that the presses below can show which of the two
    // wins.
    v.bannerVisible = true;
    v.rewardedShowing = true;
    v.placement = "continue-free";
    // Part of a second counts as a whole one: 4.2 is shown as 5, so the text never promises the
    // reward too early.
    v.remainingSeconds = 4.2;
    auto l = eng::layoutAdOverlay(v, kScreen);
    ASSERT_TRUE(l.fullScreen);
    EXPECT_EQ(l.panel, (eng::Rect{{0, 0}, kScreen}));
    EXPECT_EQ(l.title, "Rewarded video");
    EXPECT_EQ(l.subtitle, "placement: continue-free");
    EXPECT_EQ(l.countdown, "Reward in 5 s");
    // Top right, inside the screen.
    EXPECT_GT(l.closeButton.min.x, 1100);
    EXPECT_LE(l.closeButton.max().x, 1280);
    EXPECT_LE(l.closeButton.max().y, 720);
    EXPECT_GT(l.closeButton.min.y, 600);
    // The full-screen advert covers the banner; presses go to it.
    EXPECT_EQ(eng::adPressAt(l, l.closeButton.center()), AdPress::Close);
    // The layout still fills in the banner's rectangle while it is covered, but a press there
    // counts for the full-screen advert.
    EXPECT_EQ(eng::adPressAt(l, l.bannerRect.center()), AdPress::Advert);

    v.remainingSeconds = 0;
    // With no time left the text is empty, rather than counting 0 seconds.
    EXPECT_EQ(eng::layoutAdOverlay(v, kScreen).countdown, "");
    v.rewardedShowing = false;
    v.interstitialShowing = true;
    v.remainingSeconds = 2;
    l = eng::layoutAdOverlay(v, kScreen);
    EXPECT_EQ(l.title, "Advert");
    EXPECT_EQ(l.countdown, "Closes in 2 s");
}

TEST(AdOverlay, PressesOnAdvertsNeverReachTheGame) {
    ShowingSdk sdk;
    eng::AdPointerRouter router;
    sdk.view.bannerVisible = true;
    auto banner = eng::layoutAdOverlay(sdk.view, kScreen).bannerRect;

    // The router returns true when the event belongs to the game. This point is clear of the
    // banner, so pointer 1 is now the game's.
    EXPECT_TRUE(router.down(1, {640, 400}, sdk, kScreen)); // the game
    EXPECT_FALSE(router.down(2, banner.center(), sdk, kScreen));
    EXPECT_EQ(sdk.bannerClicks, 1);
    // Who owns a pointer is settled when it goes down. Pointer 2 landed on the banner, so its
    // moves and its lift are kept from the game as well.
    EXPECT_FALSE(router.move(2));
    EXPECT_FALSE(router.up(2));

    // An interstitial opens while pointer 1 is held: that pointer stays the game's to lift.
    sdk.view.interstitialShowing = true;
    auto close = eng::layoutAdOverlay(sdk.view, kScreen).closeButton;
    // The interstitial now covers the screen, yet pointer 1 went down before it opened, so the
    // game still gets its moves and cannot be left with a press that never ends.
    EXPECT_TRUE(router.move(1));
    // Away from the close button, a press on the full-screen advert counts as a click on it.
    EXPECT_FALSE(router.down(3, {100, 100}, sdk, kScreen));
    EXPECT_EQ(sdk.clicks, 1);
    // Keys have no position, so they are withheld for as long as a full-screen advert shows.
    EXPECT_FALSE(eng::AdPointerRouter::gameTakesKeys(sdk));
    // The press reaches closeCurrent, which clears the flag in the view; that is why the keys go
    // back to the game on the next check.
    EXPECT_FALSE(router.down(4, close.center(), sdk, kScreen));
    EXPECT_EQ(sdk.closes, 1);
    EXPECT_TRUE(eng::AdPointerRouter::gameTakesKeys(sdk));
    EXPECT_TRUE(router.up(1));
    EXPECT_FALSE(router.up(1)); // once only
    // Pointer 3 was pressed on the advert, so its lift is still not the game's, even though the
    // advert has closed since.
    EXPECT_FALSE(router.up(3));
}

// Fills rows from y 0 with three bytes per pixel. The casts wrap at 256, so red climbs by 7 to 252
// at x 36 and starts over at 3 at x 37. The channels differ, so swapped colours or swapped axes
// would show up in the comparison.
eng::RgbImage testImage(int w, int h) {
    eng::RgbImage img;
    img.width = w;
    img.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            img.pixels.push_back(uint8_t(x * 7));
            img.pixels.push_back(uint8_t(y * 13));
            img.pixels.push_back(uint8_t((x ^ y) * 3));
        }
    return img;
}

// Progress that could not be saved is told on screen, over everything, along the top.
TEST(AdOverlay, ANoticeIsAStripAlongTheTopOverTheAdvert) {
    eng::AdScreenView view;
    view.interstitialShowing = true;
    // Without a message the list must hold no such text, which shows that the notice below comes
    // from the extra argument.
    const eng::UiDrawList none = eng::overlayDrawList(view, eng::BusyIndicatorStyle::None, 0, kScreen);
    EXPECT_TRUE(std::none_of(none.items.begin(), none.items.end(),
                             [](const eng::UiDraw& d) { return d.text.find("saved") != std::string::npos; }));
    eng::UiDrawList l = eng::overlayDrawList(view, eng::BusyIndicatorStyle::None, 0, kScreen,
                                             "Progress could not be saved: disk full");
    ASSERT_GE(l.items.size(), 2u);
    // The notice must be the last item in the list, after whatever the advert added.
    const eng::UiDraw& text = l.items.back();
    EXPECT_EQ(text.kind, eng::UiDraw::Kind::Text);
    EXPECT_EQ(text.text, "Progress could not be saved: disk full");
    // With y pointing up, a top edge equal to the screen height means the strip touches the top of
    // the screen.
    EXPECT_FLOAT_EQ(text.rect.max().y, kScreen.y);
    EXPECT_FLOAT_EQ(text.rect.size.x, kScreen.x);
    EXPECT_GT(text.rect.size.y, 0);
}

TEST(Png, RoundTripsCompressed) {
    // A width of 300 needs two bytes, 1 * 256 + 44, so a header written in the wrong byte order
    // cannot pass the check below.
    eng::RgbImage img = testImage(300, 91);
    auto bytes = eng::encodePng(img);
    // The gradients deflate well; stored blocks would be more than the raw pixels.
    ASSERT_FALSE(bytes.empty());
    // The raw pixels take 300 * 91 * 3 = 81900 bytes, so the file must stay under 20475.
    EXPECT_LT(bytes.size(), img.pixels.size() / 4);
    // What any PNG reader checks first: the signature and the header chunk (8-bit RGB).
    const uint8_t head[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0,  13, 'I',
                            'H',  'D', 'R', 0,   0,    1,    44,   0,    0, 0, 91, 8,  2};
    // Checked first because std::equal reads as many bytes as head holds, 26, and does not know
    // where the file's bytes end.
    ASSERT_GE(bytes.size(), sizeof head);
    EXPECT_TRUE(std::equal(std::begin(head), std::end(head), bytes.begin()));
    eng::RgbImage back;
    std::string err;
    ASSERT_TRUE(eng::decodePng(bytes, back, &err)) << err;
    EXPECT_EQ(back.width, 300);
    EXPECT_EQ(back.height, 91);
    EXPECT_EQ(back.pixels, img.pixels);

    auto file = std::filesystem::temp_directory_path() / "fistline-png-test.png";
    ASSERT_EQ(eng::writePng(file, img), "");
    // Reads into the image that already holds the first result, so the reader must replace the old
    // pixels rather than add to them.
    ASSERT_TRUE(eng::readPng(file, back, &err)) << err;
    EXPECT_EQ(back.pixels, img.pixels);
    std::filesystem::remove(file);
}

TEST(Png, DamagedFilesAreRefused) {
    auto good = eng::encodePng(testImage(8, 8));
    struct Case {
        const char* what;
        size_t at;
    };
    // Byte 1 is the P of the signature. Byte 20 is the first byte of the height, after 8 of
    // signature, 8 of chunk length and type and 4 of width, so the header no longer matches its
    // checksum. Twenty from the end steps back over the 12-byte end chunk and the 4-byte checksum
    // before it, into the preceding chunk's data.
    const Case cases[] = {{"signature", 1}, {"header checksum", 20}, {"pixel data", good.size() - 20}};
    for (auto& c : cases) {
        auto bad = good;
        // Flips a single bit in a fresh copy, so each case has exactly one fault and the exclusive
        // or is sure to change the byte.
        bad[c.at] ^= 0x40;
        eng::RgbImage out;
        std::string err;
        EXPECT_FALSE(eng::decodePng(bad, out, &err)) << c.what;
        EXPECT_FALSE(err.empty()) << c.what;
    }
    eng::RgbImage out;
    // Half a file must be refused as well, here without passing anywhere to put the error text.
    EXPECT_FALSE(eng::decodePng(std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), out));
    EXPECT_NE(eng::writePng("/nonexistent-dir/x.png", testImage(2, 2)), "");
    // An image without pixels is refused too, and the refusal must come back as a message.
    EXPECT_NE(eng::writePng("/tmp/x.png", eng::RgbImage{}), "");
}

} // namespace
