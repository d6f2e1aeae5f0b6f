// The ads manager on the simulated SDK: start order, one manager per run, banner positions,
// interstitial reloads, the continue after a closed rewarded video, missing ids.
#include "support/front_end_fixture.h"

#include "game/core/ads_link.h"
#include "game/core/continuable.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Fistline;

// The least a continue needs: a name, a dead flag the test sets, and a counter in place of a real
// revival. The counter shows both that a fighter was picked and that it was picked only once.
class Fighter : public eng::Component, public Continuable {
public:
    std::string fighter = "Hero";
    bool dead = true;
    int continued = 0;
    // Returns a reference to the field, so it is good only while the component lives.
    const std::string& continueName() const override { return fighter; }
    bool continueDead() const override { return dead; }
    void ContinueForFree() override { ++continued; }
};

class AdsManagerTest : public fltest::FrontEndTest {
protected:
    // Adds a new object at each call, so calling it twice in a test is how a second, competing
    // manager comes about. Callers let at least one frame pass before they look for the registered
    // one.
    LumoxAdsManager* manager() { return w().createObject("Ads")->addComponent<LumoxAdsManager>(); }
    // Compares whole entries, arguments included: "showRewardedVideo" alone would not match
    // "showRewardedVideo continue-free".
    int count(const std::string& call) {
        return static_cast<int>(std::count(sdk->calls().begin(), sdk->calls().end(), call));
    }
    // The order of these calls matters, since the continue goes to the last match.
    Fighter* fighter(const char* name, bool dead, const char* tag = "Player") {
        auto* o = w().createObject(name);
        o->tag = tag;
        auto* f = o->addComponent<Fighter>();
        f->fighter = name;
        f->dead = dead;
        return f;
    }
    // Plays one rewarded video from request to close, with a frame after each step so that its
    // effect is there when the caller checks. Needs a registered manager and a video already
    // available, which is why tests wait 0.3 s first.
    void closeRewarded() {
        LumoxAdsManager::get(w())->showRewardedVideoAdLumox("continue-free");
        frames(1);
        sdk->closeCurrent();
        frames(1);
    }
};

TEST_F(AdsManagerTest, StartsTheSdkInOrder) {
    manager();
    frames(1);
    std::vector<std::string> want = {"initialise 0a1b2c3d Banner Interstitial RewardedVideo",
                                     "validateIntegration"};
    // All subscriptions stand between the initialisation and the first load, so no load can report
    // its result before somebody listens.
    for (const char* e : {"bannerLoaded",
                          "bannerLoadFailed",
                          "bannerClicked",
                          "bannerScreenPresented",
                          "bannerScreenDismissed",
                          "bannerLeftApplication",
                          "interstitialReady",
                          "interstitialLoadFailed",
                          "interstitialShowSucceeded",
                          "interstitialShowFailed",
                          "interstitialClicked",
                          "interstitialOpened",
                          "interstitialClosed",
                          "rewardedOpened",
                          "rewardedClosed",
                          "rewardedAvailabilityChanged",
                          "rewardedStarted",
                          "rewardedEnded",
                          "rewardedGranted",
                          "rewardedShowFailed"})
        want.push_back(std::string("subscribe ") + e);
    want.push_back("loadBanner Smart Bottom");
    want.push_back("loadInterstitial");
    // Guards the slice below: with fewer calls than expected, begin() + want.size() would run past
    // the end. Calls after the expected ones are ignored.
    ASSERT_GE(sdk->calls().size(), want.size());
    std::vector<std::string> got(sdk->calls().begin(), sdk->calls().begin() + want.size());
    EXPECT_EQ(got, want);
}

TEST_F(AdsManagerTest, OneManagerPerRun) {
    auto* first = manager();
    frames(1);
    // The newcomer may be gone by now: hold it weakly.
    eng::Ref<LumoxAdsManager> second = manager();
    frames(2);
    EXPECT_EQ(LumoxAdsManager::get(w()), first);
    // Any of three signs will do, since the newcomer's removal may show as an empty reference, as
    // a destroyed component, or as a lookup of the shared name "Ads" that finds the first object.
    EXPECT_TRUE(!second.get() || second->destroyed() || w().findByName("Ads") == &first->object());
    EXPECT_EQ(count("validateIntegration"), 1) << "the newcomer never initialises the SDK again";
    EXPECT_TRUE(first->object().surviveSceneLoads());
}

// Gameplay cannot see the manager's folder: it asks through the session's link, which lives
// exactly as long as the registered manager.
TEST_F(AdsManagerTest, GameplayReachesTheRegisteredManagerThroughTheSession) {
    // Without a manager there is no link, so gameplay has to check for null.
    EXPECT_EQ(AdsLink::current(w()), nullptr);
    auto* m = manager();
    frames(1);
    eng::Ref<LumoxAdsManager> second = manager();
    frames(2);
    AdsLink* link = AdsLink::current(w());
    ASSERT_NE(link, nullptr) << "a newcomer that destroys itself leaves the running manager's link";
    // Gives the simulated loads time to finish; otherwise the comparisons below could hold just
    // because both sides are still false.
    seconds(1);
    EXPECT_EQ(link->isInterstitialReady(), m->sdk().isInterstitialReady());
    EXPECT_EQ(link->isRewardedVideoAvailable(), m->sdk().isRewardedVideoAvailable());
    EXPECT_TRUE(link->isRewardedVideoAvailable());
    // Leaves only the call made through the link to be counted.
    sdk->clearCalls();
    link->showInterstitialAdLumox();
    EXPECT_EQ(count("showInterstitial"), 1);
    // The link has to go with the manager, or gameplay would be left holding a pointer to a
    // destroyed object.
    w().destroy(&m->object());
    frames(1);
    EXPECT_EQ(AdsLink::current(w()), nullptr);
}

TEST_F(AdsManagerTest, BannerPositions) {
    auto* m = manager();
    frames(1);
    sdk->clearCalls();
    // One frame after the start, the bottom banner requested there has not arrived, so the manager
    // asks for another instead of displaying one.
    m->showBannerAdLumox();
    EXPECT_EQ(sdk->calls().back(), "loadBanner Smart Top") << "not loaded yet: a second banner, at the top";
    seconds(0.3);
    EXPECT_TRUE(m->_isBannerAvailable);
    // Hiding keeps the loaded banner, so showing it again needs no new request; destroying it,
    // further down, clears the flag and forces a load.
    m->hideBannerAdLumox();
    m->showBannerAdLumox();
    EXPECT_EQ(sdk->calls().back(), "displayBanner") << "hidden, still loaded";
    m->destroyBannerAdLumox();
    EXPECT_FALSE(m->_isBannerAvailable);
    m->showBannerAdLumox();
    EXPECT_EQ(sdk->calls().back(), "loadBanner Smart Top");
}

TEST_F(AdsManagerTest, InterstitialsLoadWhenNotReadyAndReloadAfterClosing) {
    eng::AdsSimulation sim = sdk->settings();
    // settings() is held as a copy here, so a change counts only after configure(). It is done
    // before the manager exists, so that its first load at the start fails too.
    sim.interstitial.fill = 0;
    sdk->configure(sim);
    auto* m = manager();
    seconds(0.3);
    sdk->clearCalls();
    // With nothing ready, each show turns into one load request: two calls give two loads and no
    // show.
    m->showInterstitialAdLumox();
    m->showInterstitialAdLumox();
    EXPECT_EQ(count("loadInterstitial"), 2);
    EXPECT_EQ(count("showInterstitial"), 0);
    EXPECT_EQ(traces.count("interstitial requested"), 2);
    sim.interstitial.fill = 1;
    sdk->configure(sim);
    seconds(0.3);
    EXPECT_FALSE(sdk->isInterstitialReady()) << "a failed load is not retried by itself";
    // This call only requests a load, which now succeeds; the ad itself is shown by the call after
    // the wait.
    m->showInterstitialAdLumox();
    seconds(0.3);
    ASSERT_TRUE(sdk->isInterstitialReady());
    // Cleared just before the show, so the one load counted at the end can only come from the
    // closing.
    sdk->clearCalls();
    m->showInterstitialAdLumox();
    EXPECT_EQ(count("showInterstitial"), 1);
    seconds(1.2); // it closes by itself
    EXPECT_EQ(count("loadInterstitial"), 1) << "the next one is requested on close";
}

TEST_F(AdsManagerTest, ClosedRewardedVideoContinuesTheLastDeadPlayerWhateverItsName) {
    manager();
    seconds(0.3);
    // Dead as well and first in line, but its tag rules it out. Of the two dead players, Kasha and
    // Brick, the later one is chosen; Alive comes after both and is passed over.
    auto* enemy = fighter("Thug", true, "Enemy");
    auto* first = fighter("Kasha", true);
    auto* last = fighter("Brick", true);
    auto* alive = fighter("Alive", false); // found last, but not dead
    closeRewarded();
    EXPECT_EQ(last->continued, 1) << "the last dead fighter tagged Player, not only one named DeadHero";
    EXPECT_EQ(first->continued, 0);
    EXPECT_EQ(alive->continued, 0) << "a living fighter is never replaced";
    EXPECT_EQ(enemy->continued, 0);
}

TEST_F(AdsManagerTest, ClosedEarlyStillContinuesAndNoPlayerContinuesNobody) {
    eng::AdsSimulation sim = sdk->settings();
    // The simulated video now ends without granting its reward, which shows that the continue
    // hangs on the closing and not on the reward.
    sim.rewarded.outcome = eng::AdOutcome::ClosedEarly;
    sdk->configure(sim);
    manager();
    seconds(0.3);
    auto* hero = fighter("DeadHero", true);
    LumoxAdsManager::get(w())->showRewardedVideoAdLumox("continue-free");
    // Long enough for the video to open and close by itself, so closeCurrent() is not needed here.
    seconds(1.2);
    EXPECT_EQ(hero->continued, 1) << "closed before its reward: the continue still comes";
    // Removes the only fighter, so the next closing has nobody to continue and must get by without
    // one.
    w().destroyImmediate(&hero->object());
    seconds(0.3);
    closeRewarded();
    EXPECT_TRUE(traces.contains("RewardedVideoAdClosedEvent"));
}

TEST_F(AdsManagerTest, NoRewardedVideoShowsNothing) {
    eng::AdsSimulation sim = sdk->settings();
    // No video ever becomes available, so the wait below does not change the answer.
    sim.rewarded.fill = 0;
    sdk->configure(sim);
    auto* m = manager();
    seconds(0.3);
    sdk->clearCalls();
    m->showRewardedVideoAdLumox("continue-free");
    EXPECT_TRUE(traces.contains("LumoxAdsManager --> showRewardedVideoAdLumox() no rewarded available"));
    EXPECT_EQ(count("showRewardedVideo continue-free"), 0);
}

TEST_F(AdsManagerTest, MissingIdsRaiseTheOneErrorAndNoManagerRegisters) {
    // One pass for each id, with the other in place, so that either one missing is enough to stop
    // the manager.
    for (int which = 0; which < 2; ++which) {
        LumoxAdsManager::adNetworkAppKey(w().context()) = which == 0 ? "" : "0a1b2c3d";
        LumoxAdsManager::secondNetworkAppId(w().context()) =
            which == 1 ? "" : "ca-app-pub-0000000000000000~0000000000";
        // Both logs are emptied in each pass; otherwise the first pass's error would be counted
        // again in the second.
        traces.clear();
        sdk->clearCalls();
        manager();
        frames(2);
        int errors = 0;
        // Adds 1 for each line at error level, so the total also catches a second, different
        // error, not just a repeat of the expected one.
        for (auto& l : traces.lines())
            errors += l.level == eng::TraceLevel::Error;
        EXPECT_EQ(errors, 1) << traces.dump();
        EXPECT_TRUE(traces.contains(LumoxAdsManager::kMissingIdsError));
        EXPECT_EQ(LumoxAdsManager::get(w()), nullptr);
        EXPECT_EQ(AdsLink::current(w()), nullptr);
        // The static query has to answer even when no manager is registered, and then says no.
        EXPECT_FALSE(LumoxAdsManager::interstitialReady(w()));
        EXPECT_EQ(count("validateIntegration"), 0);
    }
}

TEST_F(AdsManagerTest, ApplicationPauseReachesTheSdk) {
    manager();
    frames(1);
    // No frame passes between the call and the check: the pause must reach the SDK at once, and so
    // must the resume.
    w().setApplicationPaused(true);
    EXPECT_TRUE(sdk->paused());
    w().setApplicationPaused(false);
    EXPECT_FALSE(sdk->paused());
}

} // namespace
