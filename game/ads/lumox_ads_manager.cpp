#include "game/ads/lumox_ads_manager.h"

#include "engine/content/reflect.h"
#include "engine/scene/context.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/core/continuable.h"
#include "game/core/front_end_events.h"

namespace Fistline {

std::string LumoxAdsManager::adNetworkAppKey;
std::string LumoxAdsManager::secondNetworkAppId;
eng::Ref<LumoxAdsManager> LumoxAdsManager::Instance;
static eng::SessionReset resetAds([] { LumoxAdsManager::Instance.reset(); });

namespace {
void callback(const char* method, const std::string& extra = {}) {
    eng::trace("LumoxAdsManager --> Callback: {}(){}", method, extra);
}
} // namespace

eng::AdsSdk& LumoxAdsManager::sdk() { return eng::AdsSdk::of(*world()); }

void LumoxAdsManager::awake() {
    if (adNetworkAppKey.empty() || secondNetworkAppId.empty()) {
        // The one error the game raises at run time; no manager registers, so every advert is
        // skipped by its caller's check.
        eng::traceError("{}", kMissingIdsError);
        return;
    }
    if (LumoxAdsManager* running = Instance.get(); running && running != this) {
        // At the end of the frame, so this copy never starts.
        if (eng::World* w = world()) w->destroy(&object());
        return;
    }
    Instance = this;
    registered_ = true;
    if (eng::World* w = world()) {
        w->dontDestroyOnLoad(object().root());
        link_.manager = this;
        AdsLink::install(w->context(), &link_);
    }
}

void LumoxAdsManager::start() {
    if (!registered_) return;
    eng::trace("LumoxAdsManager --> start(): initialising the advertising SDK");
    eng::AdsSdk& s = sdk();
    s.initialise(adNetworkAppKey,
                 {eng::AdUnit::Banner, eng::AdUnit::Interstitial, eng::AdUnit::RewardedVideo});
    s.validateIntegration();
    subscribeAll();
    s.loadBanner(eng::BannerSize::Smart, eng::BannerPosition::Bottom);
    FrontEndEvents::ad("requested", "banner");
    s.loadInterstitial();
    FrontEndEvents::ad("requested", "interstitial");
}

void LumoxAdsManager::onDestroy() {
    subscriptions_.clear();
    if (Instance.get() == this) Instance = nullptr;
    if (eng::World* w = world(); w && registered_ && AdsLink::current(*w) == &link_)
        AdsLink::install(w->context(), nullptr);
}

void LumoxAdsManager::onApplicationPause(bool paused) {
    if (registered_) sdk().onApplicationPause(paused);
}

void LumoxAdsManager::subscribeAll() {
    eng::AdEvents& e = sdk().events();
    auto add = [this](eng::Subscription s) { subscriptions_.push_back(std::move(s)); };
    add(e.bannerLoaded.subscribe([this] { BannerAdLoadedEvent(); }));
    add(e.bannerLoadFailed.subscribe([this](const std::string& err) { BannerAdLoadFailedEvent(err); }));
    add(e.bannerClicked.subscribe([this] { BannerAdClickedEvent(); }));
    add(e.bannerScreenPresented.subscribe([this] { BannerAdScreenPresentedEvent(); }));
    add(e.bannerScreenDismissed.subscribe([this] { BannerAdScreenDismissedEvent(); }));
    add(e.bannerLeftApplication.subscribe([this] { BannerAdLeftApplicationEvent(); }));
    add(e.interstitialReady.subscribe([this] { InterstitialAdReadyEvent(); }));
    add(e.interstitialLoadFailed.subscribe(
        [this](const std::string& err) { InterstitialAdLoadFailedEvent(err); }));
    add(e.interstitialShowSucceeded.subscribe([this] { InterstitialAdShowSucceededEvent(); }));
    add(e.interstitialShowFailed.subscribe(
        [this](const std::string& err) { InterstitialAdShowFailedEvent(err); }));
    add(e.interstitialClicked.subscribe([this] { InterstitialAdClickedEvent(); }));
    add(e.interstitialOpened.subscribe([this] { InterstitialAdOpenedEvent(); }));
    add(e.interstitialClosed.subscribe([this] { InterstitialAdClosedEvent(); }));
    add(e.rewardedOpened.subscribe([this] { RewardedVideoAdOpenedEvent(); }));
    add(e.rewardedClosed.subscribe([this] { RewardedVideoAdClosedEvent(); }));
    add(e.rewardedAvailabilityChanged.subscribe(
        [this](bool a) { RewardedVideoAvailabilityChangedEvent(a); }));
    add(e.rewardedStarted.subscribe([this] { RewardedVideoAdStartedEvent(); }));
    add(e.rewardedEnded.subscribe([this] { RewardedVideoAdEndedEvent(); }));
    add(e.rewardedGranted.subscribe([this](const std::string& p) { RewardedVideoAdRewardedEvent(p); }));
    add(e.rewardedShowFailed.subscribe(
        [this](const std::string& err) { RewardedVideoAdShowFailedEvent(err); }));
}

void LumoxAdsManager::showBannerAdLumox() {
    if (_isBannerAvailable) {
        sdk().displayBanner();
        FrontEndEvents::ad("shown", "banner");
    } else {
        sdk().loadBanner(eng::BannerSize::Smart, eng::BannerPosition::Top);
        FrontEndEvents::ad("requested", "banner");
    }
}

void LumoxAdsManager::hideBannerAdLumox() { sdk().hideBanner(); }

void LumoxAdsManager::destroyBannerAdLumox() {
    sdk().destroyBanner();
    _isBannerAvailable = false;
}

void LumoxAdsManager::showInterstitialAdLumox() {
    eng::traceError("LumoxAdsManager --> showInterstitialAdLumox(): interstitial requested");
    if (sdk().isInterstitialReady()) {
        sdk().showInterstitial();
        FrontEndEvents::ad("shown", "interstitial");
        eng::traceError("LumoxAdsManager --> showInterstitialAdLumox(): interstitial shown");
    } else {
        sdk().loadInterstitial();
        FrontEndEvents::ad("requested", "interstitial");
    }
}

void LumoxAdsManager::showRewardedVideoAdLumox(const std::string& str) {
    if (!sdk().isRewardedVideoAvailable()) {
        eng::trace("LumoxAdsManager --> showRewardedVideoAdLumox() no rewarded available");
        return;
    }
    sdk().showRewardedVideo(str);
    FrontEndEvents::ad("shown", "rewarded", str);
}

void LumoxAdsManager::BannerAdLoadedEvent() {
    callback("BannerAdLoadedEvent");
    _isBannerAvailable = true;
    FrontEndEvents::ad("loaded", "banner");
}
void LumoxAdsManager::BannerAdLoadFailedEvent(const std::string& error) {
    callback("BannerAdLoadFailedEvent", " error: " + error);
    FrontEndEvents::ad("failed", "banner");
}
void LumoxAdsManager::BannerAdClickedEvent() { callback("BannerAdClickedEvent"); }
void LumoxAdsManager::BannerAdScreenPresentedEvent() { callback("BannerAdScreenPresentedEvent"); }
void LumoxAdsManager::BannerAdScreenDismissedEvent() { callback("BannerAdScreenDismissedEvent"); }
void LumoxAdsManager::BannerAdLeftApplicationEvent() { callback("BannerAdLeftApplicationEvent"); }
void LumoxAdsManager::InterstitialAdReadyEvent() {
    callback("InterstitialAdReadyEvent");
    FrontEndEvents::ad("loaded", "interstitial");
}
void LumoxAdsManager::InterstitialAdLoadFailedEvent(const std::string&) {
    callback("InterstitialAdLoadFailedEvent");
    FrontEndEvents::ad("failed", "interstitial");
}
void LumoxAdsManager::InterstitialAdShowSucceededEvent() { callback("InterstitialAdShowSucceededEvent"); }
void LumoxAdsManager::InterstitialAdShowFailedEvent(const std::string& error) {
    callback("InterstitialAdShowFailedEvent", " error: " + error);
    FrontEndEvents::ad("failed", "interstitial");
}
void LumoxAdsManager::InterstitialAdClickedEvent() { callback("InterstitialAdClickedEvent"); }
void LumoxAdsManager::InterstitialAdOpenedEvent() { callback("InterstitialAdOpenedEvent"); }
void LumoxAdsManager::InterstitialAdClosedEvent() {
    callback("InterstitialAdClosedEvent");
    FrontEndEvents::ad("closed", "interstitial");
    sdk().loadInterstitial();
    FrontEndEvents::ad("requested", "interstitial");
}
void LumoxAdsManager::RewardedVideoAdOpenedEvent() { callback("RewardedVideoAdOpenedEvent"); }

void LumoxAdsManager::RewardedVideoAdClosedEvent() {
    callback("RewardedVideoAdClosedEvent");
    FrontEndEvents::ad("closed", "rewarded");
    eng::World* w = world();
    if (!w) return;
    // The last dead fighter tagged "Player", whatever its name: a continue paid for by a video
    // must reach the player whichever fighter they chose.
    Continuable* kept = nullptr;
    for (eng::SceneObject* o : w->findAllWithTag("Player"))
        for (auto& c : o->components())
            if (auto* f = dynamic_cast<Continuable*>(c.get()); f && !c->destroyed() && f->continueDead())
                kept = f;
    if (!kept) return;
    FrontEndEvents::continued(kept->continueName());
    kept->ContinueForFree();
}

void LumoxAdsManager::RewardedVideoAvailabilityChangedEvent(bool available) {
    callback("RewardedVideoAvailabilityChangedEvent",
             std::string(" available:") + (available ? "True" : "False"));
    if (available) FrontEndEvents::ad("loaded", "rewarded");
}
void LumoxAdsManager::RewardedVideoAdStartedEvent() { callback("RewardedVideoAdStartedEvent"); }
void LumoxAdsManager::RewardedVideoAdEndedEvent() { callback("RewardedVideoAdEndedEvent"); }
void LumoxAdsManager::RewardedVideoAdRewardedEvent(const std::string& placement) {
    callback("RewardedVideoAdRewardedEvent", " placement: " + placement);
}
void LumoxAdsManager::RewardedVideoAdShowFailedEvent(const std::string& error) {
    callback("RewardedVideoAdShowFailedEvent", " error: " + error);
    FrontEndEvents::ad("failed", "rewarded");
}

void LumoxAdsManager::reflect(eng::Reflect<LumoxAdsManager>& r) {
    r.method("showBannerAdLumox", &LumoxAdsManager::showBannerAdLumox)
        .method("hideBannerAdLumox", &LumoxAdsManager::hideBannerAdLumox)
        .method("destroyBannerAdLumox", &LumoxAdsManager::destroyBannerAdLumox)
        .method("showInterstitialAdLumox", &LumoxAdsManager::showInterstitialAdLumox)
        .method("showRewardedVideoAdLumox", &LumoxAdsManager::showRewardedVideoAdLumox);
}

static eng::Registration<LumoxAdsManager> reg("LumoxAdsManager");

} // namespace Fistline
