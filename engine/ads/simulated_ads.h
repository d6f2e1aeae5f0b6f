#pragma once
// An advertising SDK that serves made-up adverts by its settings: for tests, headless runs and the
// window, where no real ad network exists.
//
// State changed by a call changes at once (a shown interstitial is no longer ready); state changed
// by time changes in pump, together with its event. A call counts from the time of the last pump.
// Event order per life cycle:
//   banner load:        bannerLoaded (it shows at once unless hidden meanwhile) | bannerLoadFailed(error)
//   banner click:       bannerClicked, bannerScreenPresented, bannerLeftApplication, bannerScreenDismissed
//   interstitial load:  interstitialReady | interstitialLoadFailed(error)
//   interstitial show:  interstitialOpened, interstitialShowSucceeded, after the duration interstitialClosed
//   rewarded load:      automatic after initialise and `latency` after each video closes;
//                       rewardedAvailabilityChanged(true) when filled, else retried after the latency
//   rewarded show:      rewardedOpened, rewardedAvailabilityChanged(false), rewardedStarted, after the
//                       duration rewardedEnded, rewardedGranted(placement) (completes only), rewardedClosed
//   closeCurrent:       interstitialClosed, or rewardedClosed without ended or granted
//   failsToShow or nothing to show: interstitialShowFailed(error) | rewardedShowFailed(error) only;
//                       the advert stays ready
#include "engine/ads/ads_config.h"
#include "engine/ads/ads_sdk.h"
#include "engine/scene/random.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

class SimulatedAdsSdk final : public AdsSdk {
public:
    explicit SimulatedAdsSdk(const AdsSimulation& settings = {});

    void initialise(const std::string& appKey, const std::vector<AdUnit>& units) override;
    void validateIntegration() override;
    void loadBanner(BannerSize size, BannerPosition position) override;
    void displayBanner() override;
    void hideBanner() override;
    void destroyBanner() override;
    void loadInterstitial() override;
    bool isInterstitialReady() override;
    void showInterstitial() override;
    bool isRewardedVideoAvailable() override;
    void showRewardedVideo(const std::string& placement) override;
    void onApplicationPause(bool paused) override;

    void pump(double realTimeSeconds) override;
    AdScreenView screen() const override;
    void closeCurrent() override;
    void clickCurrent() override;
    void clickBanner() override;

    // New settings apply to later requests; the random draws restart from the settings' seed.
    void configure(const AdsSimulation& settings);
    const AdsSimulation& settings() const { return settings_; }
    void setSeed(std::uint64_t seed) { random_.setSeed(seed); }

    // Every call made on the SDK, one line each: "loadBanner Smart Bottom", "subscribe bannerLoaded".
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    bool initialised() const { return initialised_; }
    bool paused() const { return paused_; }
    size_t pendingCount() const { return queue_.size(); }

private:
    enum class Showing { None, Interstitial, Rewarded };
    struct Pending {
        double due;
        std::uint64_t order;
        std::function<void()> action;
    };

    void record(std::string line) { calls_.push_back(std::move(line)); }
    bool hasUnit(AdUnit unit) const;
    bool draw(double fill);
    void schedule(double delay, std::function<void()> action);
    void startRewardedLoad();
    void finishShow(std::uint64_t showId, bool byPlayer);

    AdsSimulation settings_;
    Random random_;
    std::vector<std::string> calls_;
    std::vector<Pending> queue_;
    std::uint64_t nextOrder_ = 0;
    double now_ = 0; // real time of the last pump

    bool initialised_ = false;
    bool paused_ = false;
    std::string appKey_;
    std::vector<AdUnit> units_;

    enum class BannerState { None, Loading, Loaded };
    BannerState bannerState_ = BannerState::None;
    std::uint64_t bannerGeneration_ = 0; // a newer load or a destroy drops older answers
    bool bannerVisible_ = false;
    bool bannerShowOnLoad_ = true;
    BannerSize bannerSize_ = BannerSize::Smart;
    BannerPosition bannerPosition_ = BannerPosition::Bottom;

    bool interstitialLoading_ = false;
    bool interstitialReady_ = false;
    bool rewardedLoading_ = false;
    bool rewardedAvailable_ = false;

    Showing showing_ = Showing::None;
    std::uint64_t showId_ = 0;
    AdOutcome showOutcome_ = AdOutcome::Completes;
    double showEndsAt_ = 0;
    std::string placement_;
};

} // namespace eng
