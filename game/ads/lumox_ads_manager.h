#pragma once
// The game's one connection to the advertising SDK: initialises it, preloads a banner and an
// interstitial, shows adverts on request and continues the dead fighter once a rewarded video
// closes. Survives scene loads; a later copy destroys itself.
#include "engine/ads/ads_sdk.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/handle.h"
#include "game/core/ads_link.h"

#include <string>
#include <vector>

namespace Fistline {

class LumoxAdsManager : public eng::Component {
public:
    // Configuration of the build, set by the application from the advertising settings before
    // any scene loads; never written in code.
    static std::string adNetworkAppKey;
    static std::string secondNetworkAppId;
    static eng::Ref<LumoxAdsManager> Instance;

    static constexpr const char* kMissingIdsError =
        "LumoxAdsManager: adNetworkAppKey and secondNetworkAppId must both be set";

    bool _isBannerAvailable = false;

    void awake() override;
    void start() override;
    void onDestroy() override;
    void onApplicationPause(bool paused) override;

    void showBannerAdLumox();
    void hideBannerAdLumox();
    void destroyBannerAdLumox();
    void showInterstitialAdLumox();
    void showRewardedVideoAdLumox(const std::string& str);
    static const std::string& getSecondNetworkAppId() { return secondNetworkAppId; }

    // The session's SDK, and the readiness queries other components make before asking.
    eng::AdsSdk& sdk();
    // The manager, when one is registered.
    static LumoxAdsManager* get() { return Instance.get(); }
    static bool interstitialReady() { return get() && get()->sdk().isInterstitialReady(); }
    static bool rewardedAvailable() { return get() && get()->sdk().isRewardedVideoAvailable(); }

    // Callbacks of the SDK.
    void BannerAdLoadedEvent();
    void BannerAdLoadFailedEvent(const std::string& error);
    void BannerAdClickedEvent();
    void BannerAdScreenPresentedEvent();
    void BannerAdScreenDismissedEvent();
    void BannerAdLeftApplicationEvent();
    void InterstitialAdReadyEvent();
    void InterstitialAdLoadFailedEvent(const std::string& error);
    void InterstitialAdShowSucceededEvent();
    void InterstitialAdShowFailedEvent(const std::string& error);
    void InterstitialAdClickedEvent();
    void InterstitialAdOpenedEvent();
    void InterstitialAdClosedEvent();
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdStartedEvent();
    void RewardedVideoAdEndedEvent();
    void RewardedVideoAdRewardedEvent(const std::string& placement);
    void RewardedVideoAdShowFailedEvent(const std::string& error);

    static void reflect(eng::Reflect<LumoxAdsManager>& r);

private:
    // What gameplay (which cannot see this folder) reaches through its session.
    struct Link final : AdsLink {
        LumoxAdsManager* manager = nullptr;
        bool isRewardedVideoAvailable() override { return manager->sdk().isRewardedVideoAvailable(); }
        bool isInterstitialReady() override { return manager->sdk().isInterstitialReady(); }
        void showBannerAdLumox() override { manager->showBannerAdLumox(); }
        void showInterstitialAdLumox() override { manager->showInterstitialAdLumox(); }
    };

    void subscribeAll();
    Link link_;
    bool registered_ = false;
    std::vector<eng::Subscription> subscriptions_;
};

} // namespace Fistline
