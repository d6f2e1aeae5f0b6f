/*
 * Drives a simulated advert SDK through chosen moments of time and checks which events come out,
 * and when. A test asks for adverts, then calls the fixture's pump helper with an absolute time in
 * seconds; the log, which turns deliveries into text lines, hands back what that pump produced.
 * Taking the log right after a call, before the next pump, shows that the call delivered nothing
 * inside itself. State queries such as readiness and the screen view are checked beside the
 * events, because they can change before the matching event is delivered. Times follow one rule
 * throughout: a call counts as made at the time of the last pump.
 */
#include "engine/ads/simulated_ads.h"
#include "engine/scene/context.h"
#include "engine/scene/trace.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace eng {
namespace {

using Lines = std::vector<std::string>;

// Subscribes to all twenty events and writes one line per delivery.
class EventLog {
public:
    // The log has to exist before the SDK is initialised or asked for anything, or early
    // deliveries would be missed. Subscribing also adds an entry to the SDK's list of calls, so a
    // test comparing that list does without this class.
    explicit EventLog(AdsSdk& sdk) {
        AdEvents& e = sdk.events();
        plain(e.bannerLoaded);
        text(e.bannerLoadFailed);
        plain(e.bannerClicked);
        plain(e.bannerScreenPresented);
        plain(e.bannerScreenDismissed);
        plain(e.bannerLeftApplication);
        plain(e.interstitialReady);
        text(e.interstitialLoadFailed);
        plain(e.interstitialShowSucceeded);
        text(e.interstitialShowFailed);
        plain(e.interstitialClicked);
        plain(e.interstitialOpened);
        plain(e.interstitialClosed);
        plain(e.rewardedOpened);
        plain(e.rewardedClosed);
        // The one event with a bool argument fits neither helper, so it is written out here. Its
        // lines read "available true" and "available false", without the event's name.
        subs_.push_back(e.rewardedAvailabilityChanged.subscribe(
            [this](bool available) { lines_.push_back(available ? "available true" : "available false"); }));
        plain(e.rewardedStarted);
        plain(e.rewardedEnded);
        text(e.rewardedGranted);
        text(e.rewardedShowFailed);
    }
    // The handlers hold this object's address. A copy would own a separate set of lines that no
    // handler writes to; declaring this also rules out an implicit move.
    EventLog(const EventLog&) = delete;
    // Leaves an empty list behind, so two takes in a row never return the same line twice.
    Lines take() { return std::exchange(lines_, {}); }

private:
    void plain(AdSignal<>& s) {
        subs_.push_back(s.subscribe([this, name = s.name()] { lines_.push_back(name); }));
    }
    void text(AdSignal<const std::string&>& s) {
        subs_.push_back(s.subscribe([this, name = s.name()](const std::string& v) {
            lines_.push_back(std::string(name) + ": " + v);
        }));
    }
    Lines lines_;
    // Declared after the lines, so the subscriptions are destroyed first, while the list their
    // handlers write to still exists.
    std::vector<Subscription> subs_;
};

const std::vector<AdUnit> kAllUnits{AdUnit::Banner, AdUnit::Interstitial, AdUnit::RewardedVideo};

class SimulatedAds : public ::testing::Test {
protected:
    // May be called repeatedly in one test, as the table loops do. The old log goes first because
    // its subscriptions belong to the old SDK, and the new one is attached before initialise so
    // that it sees whatever initialise sets off.
    void start(const AdsSimulation& settings, std::vector<AdUnit> units = kAllUnits) {
        log.reset();
        sdk = std::make_unique<SimulatedAdsSdk>(settings);
        log = std::make_unique<EventLog>(*sdk);
        sdk->initialise("0a1b2c3d", units);
    }
    // Pumps at the given real time and returns what was delivered.
    Lines at(double time) {
        sdk->pump(time);
        return log->take();
    }
    // What the calls since the last pump delivered inside themselves: must be nothing.
    Lines duringCalls() { return log->take(); }

    std::unique_ptr<SimulatedAdsSdk> sdk;
    // Declared after the SDK so that it is destroyed before it, and its subscriptions end while
    // their signals still exist.
    std::unique_ptr<EventLog> log;
};

// Relies on the default latency of 0.5 s. The first request is made before any pump and so counts
// from zero: silence at 0.49, the answer at 0.5. A refused request takes just as long as a filled
// one.
TEST_F(SimulatedAds, BannerLifeCycleUnderEachFill) {
    for (double fill : {1.0, 0.0}) {
        SCOPED_TRACE(fill);
        AdsSimulation s;
        s.banner.fill = fill;
        start(s, {AdUnit::Banner});
        sdk->loadBanner(BannerSize::Smart, BannerPosition::Bottom);
        EXPECT_EQ(duringCalls(), Lines{});
        EXPECT_EQ(at(0.0), Lines{});
        EXPECT_EQ(at(0.49), Lines{});
        if (fill == 0.0) {
            EXPECT_EQ(at(0.5), Lines{"bannerLoadFailed: no fill"});
            EXPECT_FALSE(sdk->screen().bannerVisible);
            // With no fill there is no banner to bring up, so asking for display must leave the
            // screen empty and not remember the wish as a visible banner.
            sdk->displayBanner();
            EXPECT_FALSE(sdk->screen().bannerVisible);
            continue;
        }
        EXPECT_EQ(at(0.5), Lines{"bannerLoaded"});
        EXPECT_TRUE(sdk->screen().bannerVisible); // a loaded banner shows at once
        EXPECT_EQ(sdk->screen().bannerPosition, BannerPosition::Bottom);
        sdk->hideBanner();
        EXPECT_FALSE(sdk->screen().bannerVisible);
        sdk->displayBanner();
        EXPECT_TRUE(sdk->screen().bannerVisible);

        // One click yields four events in a fixed order, all in the next pump and with no latency
        // of their own.
        sdk->clickBanner();
        EXPECT_EQ(duringCalls(), Lines{});
        EXPECT_EQ(at(0.6), (Lines{"bannerClicked", "bannerScreenPresented", "bannerLeftApplication",
                                  "bannerScreenDismissed"}));

        // Destroying drops the loaded banner itself, unlike hiding, so a later display has nothing
        // to show.
        sdk->destroyBanner();
        sdk->displayBanner();
        EXPECT_FALSE(sdk->screen().bannerVisible);

        // A second request before the first answers replaces it: one answer, the newer position.
        sdk->loadBanner(BannerSize::Smart, BannerPosition::Bottom);
        // Moves the clock so the two requests differ in age. The first was made at 0.6 and would
        // answer at 1.1; the second is made at 0.8 and answers at 1.3. Silence up to 1.29
        // therefore proves that the first was dropped.
        at(0.8);
        sdk->loadBanner(BannerSize::Smart, BannerPosition::Top);
        EXPECT_EQ(at(1.29), Lines{});
        EXPECT_EQ(at(1.3), Lines{"bannerLoaded"});
        EXPECT_EQ(sdk->screen().bannerPosition, BannerPosition::Top);

        // Hidden while loading stays hidden when it arrives.
        sdk->loadBanner(BannerSize::Smart, BannerPosition::Bottom);
        // The request dates from 1.3 and is due at 1.8, so the pump at 2.0 delivers it. The event
        // still arrives; the hide suppresses just the automatic showing.
        sdk->hideBanner();
        EXPECT_EQ(at(2.0), Lines{"bannerLoaded"});
        EXPECT_FALSE(sdk->screen().bannerVisible);
    }
}

TEST_F(SimulatedAds, InterstitialLifeCycle) {
    struct Case {
        double fill;
        AdOutcome outcome;
        Lines onShow;    // delivered at the pump after showInterstitial (t = 0.6)
        Lines onClose;   // delivered when the duration has run (t = 3.6)
        bool readyAfter; // right after the show call
    };
    // Completing and closing early give the same lines, since an interstitial has no reward to
    // withhold. A failed show does not use up the advert, so it stays ready, whereas showing
    // without a fill fails for want of one.
    const Case cases[] = {
        {1.0,
         AdOutcome::Completes,
         {"interstitialOpened", "interstitialShowSucceeded"},
         {"interstitialClosed"},
         false},
        {1.0,
         AdOutcome::ClosedEarly,
         {"interstitialOpened", "interstitialShowSucceeded"},
         {"interstitialClosed"},
         false},
        {1.0, AdOutcome::FailsToShow, {"interstitialShowFailed: failed to show"}, {}, true},
        {0.0, AdOutcome::Completes, {"interstitialShowFailed: no interstitial ready"}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("fill {} {}", c.fill, toString(c.outcome)));
        AdsSimulation s;
        s.interstitial.fill = c.fill;
        s.interstitial.outcome = c.outcome;
        start(s, {AdUnit::Interstitial});
        sdk->loadInterstitial();
        EXPECT_EQ(duringCalls(), Lines{});
        EXPECT_EQ(at(0.49), Lines{});
        EXPECT_FALSE(sdk->isInterstitialReady());
        EXPECT_EQ(at(0.5),
                  c.fill > 0 ? Lines{"interstitialReady"} : Lines{"interstitialLoadFailed: no fill"});
        EXPECT_EQ(sdk->isInterstitialReady(), c.fill > 0);

        sdk->showInterstitial();
        EXPECT_EQ(duringCalls(), Lines{});
        EXPECT_EQ(sdk->isInterstitialReady(), c.readyAfter);
        // The table has no separate flag for this: a row that expects a closing line is a row
        // whose advert really appears.
        bool shows = !c.onClose.empty();
        // The screen and the readiness flag change within the show call, although the events about
        // it wait for the next pump.
        EXPECT_EQ(sdk->screen().interstitialShowing, shows);
        EXPECT_EQ(at(0.6), c.onShow);
        if (shows) {
            EXPECT_NEAR(sdk->screen().remainingSeconds, 2.9, 1e-9);
        }
        // The show was asked for at 0.5 and the default duration is 3 s, so 2.9 s remain at 0.6
        // and the advert closes at 3.5. Just before that, at 3.49, nothing may be delivered.
        EXPECT_EQ(at(3.49), Lines{});
        EXPECT_EQ(at(3.5), c.onClose);
        EXPECT_FALSE(sdk->screen().interstitialShowing);
    }
}

TEST_F(SimulatedAds, RewardedVideoLifeCycle) {
    struct Case {
        const char* name;
        double fill;
        AdOutcome outcome;
        bool playerCloses; // at t = 1.1
        Lines onShow;      // t = 1.0
        Lines later;       // t = 1.1 .. 3.5
    };
    // Shared by the rows in which the video starts. The loop compares a row with this list to
    // decide whether a video is showing, so a changed order here has to hold for those rows
    // together.
    const Lines opened{"rewardedOpened", "available false", "rewardedStarted"};
    const Case cases[] = {
        {"completes",
         1.0,
         AdOutcome::Completes,
         false,
         opened,
         {"rewardedEnded", "rewardedGranted: continue-free", "rewardedClosed"}},
        {"closedEarly", 1.0, AdOutcome::ClosedEarly, false, opened, {"rewardedClosed"}},
        {"player closes", 1.0, AdOutcome::Completes, true, opened, {"rewardedClosed"}},
        {"failsToShow", 1.0, AdOutcome::FailsToShow, false, {"rewardedShowFailed: failed to show"}, {}},
        {"never filled", 0.0, AdOutcome::Completes, false, {"rewardedShowFailed: no video available"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsSimulation s;
        s.rewarded.fill = c.fill;
        s.rewarded.outcome = c.outcome;
        start(s, {AdUnit::RewardedVideo});
        // Loaded on its own after initialise.
        EXPECT_EQ(duringCalls(), Lines{});
        EXPECT_EQ(at(0.49), Lines{});
        // An unfilled request is silent here: availability was false before and remains so, and
        // there is no load-failed event for rewarded videos in the log.
        EXPECT_EQ(at(0.5), c.fill > 0 ? Lines{"available true"} : Lines{});
        EXPECT_EQ(sdk->isRewardedVideoAvailable(), c.fill > 0);

        sdk->showRewardedVideo("continue-free");
        EXPECT_EQ(duringCalls(), Lines{});
        EXPECT_EQ(at(1.0), c.onShow);
        bool shows = c.onShow == opened;
        // Starting a video uses it up, while a failed show leaves it available. Shown at 0.5 for 3
        // s, it has 2.5 s left at 1.0.
        EXPECT_EQ(sdk->isRewardedVideoAvailable(), c.fill > 0 && !shows);
        AdScreenView view = sdk->screen();
        EXPECT_EQ(view.rewardedShowing, shows);
        if (shows) {
            EXPECT_EQ(view.placement, "continue-free");
            EXPECT_NEAR(view.remainingSeconds, 2.5, 1e-9);
        }

        if (c.playerCloses) {
            // The player closes at 1.0, the time of the last pump, although the event is collected
            // at 1.1. The replacement is thus due at 1.5. Neither an end nor a reward is reported,
            // even with the outcome set to complete.
            sdk->closeCurrent();
            EXPECT_EQ(duringCalls(), Lines{});
            EXPECT_FALSE(sdk->screen().rewardedShowing);
            EXPECT_EQ(at(1.1), c.later);
            // The next video comes a latency after the close (calls happen at the last pump's time).
            EXPECT_EQ(at(1.49), Lines{});
            EXPECT_EQ(at(1.5), Lines{"available true"});
            EXPECT_EQ(at(3.5), Lines{}); // its own end no longer fires
        } else {
            EXPECT_EQ(at(3.49), Lines{});
            EXPECT_EQ(at(3.5), c.later);
            EXPECT_EQ(at(3.99), Lines{});
            // A finished video is replaced one latency after its end at 3.5, hence 4.0. Rows that
            // never started one have nothing to replace and stay silent.
            EXPECT_EQ(at(4.0), shows ? Lines{"available true"} : Lines{});
        }
        EXPECT_FALSE(sdk->screen().rewardedShowing);
        EXPECT_EQ(sdk->isRewardedVideoAvailable(), c.fill > 0);
    }
}

// Plays the same script for a given seed and compares whole transcripts, so one differing draw is
// enough to tell two runs apart.
TEST_F(SimulatedAds, ProbableFillIsDeterministicForASeed) {
    auto run = [](std::uint64_t seed) {
        AdsSimulation s;
        s.banner.fill = s.interstitial.fill = s.rewarded.fill = 0.5;
        s.banner.latency = s.interstitial.latency = s.rewarded.latency = 0.0;
        SimulatedAdsSdk sdk(s);
        // Set before initialise, because initialise already requests the first rewarded video and
        // its fill must come from this seed.
        sdk.setSeed(seed);
        EventLog log(sdk);
        sdk.initialise("0a1b2c3d", kAllUnits);
        Lines all;
        double t = 0;
        for (int i = 0; i < 24; ++i) {
            sdk.loadBanner(BannerSize::Smart, BannerPosition::Bottom);
            sdk.loadInterstitial();
            sdk.pump(t += 0.1);
            if (sdk.isInterstitialReady()) sdk.showInterstitial();
            if (sdk.isRewardedVideoAvailable()) sdk.showRewardedVideo("p");
            // Adverts are closed by hand because a round lasts 0.3 s: left to their 3 s duration,
            // they would block about ten rounds and leave far fewer fills to draw.
            sdk.closeCurrent();
            sdk.pump(t += 0.1);
            sdk.closeCurrent();
            sdk.pump(t += 0.1);
            for (auto& l : log.take())
                all.push_back(l);
        }
        return all;
    };
    Lines first = run(42);
    EXPECT_EQ(run(42), first);
    EXPECT_NE(run(43), first);
    auto has = [&](const char* line) { return std::find(first.begin(), first.end(), line) != first.end(); };
    // Both answers must occur in the run. Otherwise a simulation that filled or refused every
    // request would also repeat itself perfectly and pass the comparison above.
    for (const char* line : {"bannerLoaded", "bannerLoadFailed: no fill", "interstitialReady",
                             "interstitialLoadFailed: no fill", "available true", "rewardedClosed"})
        EXPECT_TRUE(has(line)) << line;
}

TEST_F(SimulatedAds, HandlersCallingTheSdkAreAnsweredOnALaterPump) {
    // With no latency, a handler that loads and shows again would loop forever if answered at once.
    AdsSimulation s;
    s.interstitial.latency = 0;
    s.interstitial.duration = 0;
    start(s, {AdUnit::Interstitial});
    // These handlers were added after the log's, and their handles must outlive the pumps below.
    // Time stays at zero throughout, so it is the separate pumps, not the clock, that divide the
    // answers: ready, then the whole show, then ready again from the reload.
    Subscription onReady = sdk->events().interstitialReady.subscribe([&] { sdk->showInterstitial(); });
    Subscription onClosed = sdk->events().interstitialClosed.subscribe([&] { sdk->loadInterstitial(); });
    sdk->loadInterstitial();
    EXPECT_EQ(at(0.0), Lines{"interstitialReady"});
    EXPECT_EQ(at(0.0), (Lines{"interstitialOpened", "interstitialShowSucceeded", "interstitialClosed"}));
    EXPECT_EQ(at(0.0), Lines{"interstitialReady"});
}

TEST_F(SimulatedAds, SubscribersRunInOrderAndCallsAreRecorded) {
    SimulatedAdsSdk ads;
    Lines order;
    // Declared ahead of the first handler, which refers to it, and filled in afterwards. Using a
    // bare SDK without the log keeps the list of calls down to what this test does.
    Subscription second;
    Subscription first = ads.events().bannerLoaded.subscribe([&] {
        order.push_back("first");
        second.reset(); // dropped mid-delivery: not called any more
    });
    second = ads.events().bannerLoaded.subscribe([&] { order.push_back("second"); });
    Subscription third = ads.events().bannerLoaded.subscribe([&] { order.push_back("third"); });

    ads.initialise("0a1b2c3d", kAllUnits);
    ads.validateIntegration();
    ads.loadBanner(BannerSize::Smart, BannerPosition::Bottom);
    ads.pump(0.49);
    EXPECT_EQ(order, Lines{});
    ads.pump(0.5);
    EXPECT_EQ(order, (Lines{"first", "third"}));

    // An interstitial is not loaded by initialise, unlike a rewarded video, so none is ready. The
    // query itself is recorded in the list below; the pumps are not.
    EXPECT_FALSE(ads.isInterstitialReady());
    ads.showRewardedVideo("continue-free");
    ads.onApplicationPause(true);
    ads.hideBanner();
    EXPECT_EQ(ads.calls(),
              (Lines{"subscribe bannerLoaded", "subscribe bannerLoaded", "subscribe bannerLoaded",
                     "initialise 0a1b2c3d Banner Interstitial RewardedVideo", "validateIntegration",
                     "loadBanner Smart Bottom", "isInterstitialReady", "showRewardedVideo continue-free",
                     "onApplicationPause true", "hideBanner"}));
    EXPECT_TRUE(ads.paused());
}

TEST_F(SimulatedAds, NothingLoadsWithoutInitialise) {
    // Must exist before the calls whose trace lines are looked for.
    Trace::Capture capture;
    sdk = std::make_unique<SimulatedAdsSdk>();
    log = std::make_unique<EventLog>(*sdk);
    sdk->loadBanner(BannerSize::Smart, BannerPosition::Top);
    sdk->loadInterstitial();
    EXPECT_EQ(at(1.0),
              (Lines{"bannerLoadFailed: not initialised", "interstitialLoadFailed: not initialised"}));

    sdk->initialise("", kAllUnits);
    EXPECT_FALSE(sdk->initialised());
    EXPECT_TRUE(capture.contains("initialise without an app key")) << capture.dump();

    // The first call settles the units and the second is traced and otherwise ignored. That is why
    // the interstitial is still refused, and no rewarded video has turned up a full second later.
    sdk->initialise("0a1b2c3d", {AdUnit::Banner});
    sdk->initialise("0a1b2c3d", kAllUnits);
    EXPECT_TRUE(capture.contains("initialise called again")) << capture.dump();
    sdk->loadInterstitial(); // its unit was not asked for
    EXPECT_EQ(at(2.0), Lines{"interstitialLoadFailed: not initialised"});
    EXPECT_FALSE(sdk->isRewardedVideoAvailable());
}

TEST(AdsSdkOfSession, EachSessionHasItsOwnSimulationUnlessOneIsInstalled) {
    Context one, two;
    AdsSdk& first = AdsSdk::of(one);
    EXPECT_NE(dynamic_cast<SimulatedAdsSdk*>(&first), nullptr);
    EXPECT_EQ(&AdsSdk::of(one), &first);
    EXPECT_NE(&AdsSdk::of(two), &first);
    // The second session already made its default simulation in the check above. Installing one
    // replaces it, and the session owns the new object.
    auto& mine = two.set<AdsSdk>(std::make_unique<SimulatedAdsSdk>());
    EXPECT_EQ(&AdsSdk::of(two), &mine);
    // An advert shown in one session is not showing in the other.
    first.initialise("0a1b2c3d", kAllUnits);
    // Fixes the clock at zero, so the banner is due at 0.5 and the pump at 10 is well past it. The
    // other SDK is neither initialised nor pumped.
    first.pump(0);
    first.loadBanner(BannerSize::Smart, BannerPosition::Bottom);
    first.pump(10);
    EXPECT_TRUE(first.screen().bannerVisible);
    EXPECT_FALSE(mine.screen().bannerVisible);
}

} // namespace
} // namespace eng
