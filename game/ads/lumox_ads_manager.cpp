/*
 * Connects the game to the advertising SDK, with one registered manager per session. awake()
 * registers the manager and installs link_ as the session's AdsLink; without that, start() and
 * onApplicationPause() do nothing. start() initialises the SDK, subscribes to its events and
 * requests the first banner and interstitial. The event methods trace what happened, report part
 * of it through FrontEndEvents, keep _isBannerAvailable current, fetch the next interstitial and
 * continue a dead player once a rewarded video has closed. onDestroy() undoes the registration.
 */
#include "game/ads/lumox_ads_manager.h"

#include "engine/content/reflect.h"
#include "engine/scene/context.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/core/continuable.h"
#include "game/core/front_end_events.h"

namespace Fistline {

namespace {
// What one session knows of advertising: the build's ids and its manager.
struct AdsSession {
    // Both ids must be filled in before the manager awakes, as awake() refuses to register while
    // either is empty.
    std::string adNetworkAppKey;
    std::string secondNetworkAppId;
    eng::Ref<LumoxAdsManager> Instance;
};
} // namespace

// This and the next two accessors return references into the session's AdsSession, so assigning
// through them changes the session itself.
std::string& LumoxAdsManager::adNetworkAppKey(eng::Context& session) {
    return session.get<AdsSession>().adNetworkAppKey;
}
std::string& LumoxAdsManager::secondNetworkAppId(eng::Context& session) {
    return session.get<AdsSession>().secondNetworkAppId;
}
eng::Ref<LumoxAdsManager>& LumoxAdsManager::Instance(eng::Context& session) {
    return session.get<AdsSession>().Instance;
}
// Null until a manager has registered in awake(), and again once that manager's onDestroy() has
// run, so callers have to check.
LumoxAdsManager* LumoxAdsManager::get(eng::World& world) { return Instance(world.context()).get(); }

namespace {
// extra is appended directly after the brackets, so callers begin it with a space: a method of
// "BannerAdLoadFailedEvent" with " error: x" ends the line in "BannerAdLoadFailedEvent() error:
// x".
void callback(const char* method, const std::string& extra = {}) {
    eng::trace("LumoxAdsManager --> Callback: {}(){}", method, extra);
}
} // namespace

// Needs a world, so call it only while the manager belongs to one.
eng::AdsSdk& LumoxAdsManager::sdk() { return eng::AdsSdk::of(*world()); }

void LumoxAdsManager::awake() {
    eng::World* w = world();
    if (!w) return;
    eng::Context& session = w->context();
    if (adNetworkAppKey(session).empty() || secondNetworkAppId(session).empty()) {
        // The one error the game raises at run time; no manager registers, so every advert is
        // skipped by its caller's check.
        eng::traceError("{}", kMissingIdsError);
        return;
    }
    // The manager already registered wins, and a second one removes its own object. It returns
    // before registered_ is set, so its start() and its onDestroy() leave the running manager's
    // work alone.
    if (LumoxAdsManager* running = Instance(session).get(); running && running != this) {
        // At the end of the frame, so this copy never starts.
        w->destroy(&object());
        return;
    }
    Instance(session) = this;
    registered_ = true;
    // Keeps the root rather than just this object, since the manager may sit deeper in a tree and
    // has to stay with its parents.
    w->dontDestroyOnLoad(object().root());
    // link_ is a member installed by address, so onDestroy() has to withdraw it before this
    // manager goes away.
    link_.manager = this;
    AdsLink::install(session, &link_);
}

void LumoxAdsManager::start() {
    if (!registered_) return;
    eng::trace("LumoxAdsManager --> start(): initialising the advertising SDK");
    eng::AdsSdk& s = sdk();
    s.initialise(adNetworkAppKey(world()->context()),
                 {eng::AdUnit::Banner, eng::AdUnit::Interstitial, eng::AdUnit::RewardedVideo});
    s.validateIntegration();
    // Comes before the load requests, so that no answer to them is missed, even one that arrives
    // during the call.
    subscribeAll();
    s.loadBanner(eng::BannerSize::Smart, eng::BannerPosition::Bottom);
    FrontEndEvents::ad(*world(), "requested", "banner");
    // Banner and interstitial are requested here, but a rewarded video is not: news of one arrives
    // through RewardedVideoAvailabilityChangedEvent().
    s.loadInterstitial();
    FrontEndEvents::ad(*world(), "requested", "interstitial");
}

void LumoxAdsManager::onDestroy() {
    // The subscribed lambdas capture this, so their subscriptions are dropped first, even when
    // there is no world left to tidy.
    subscriptions_.clear();
    eng::World* w = world();
    if (!w) return;
    // Instance and the link are cleared only if they still point to this manager. Otherwise,
    // destroying a duplicate would unregister the one that is running.
    if (Instance(w->context()).get() == this) Instance(w->context()) = nullptr;
    if (registered_ && AdsLink::current(*w) == &link_) AdsLink::install(w->context(), nullptr);
}

void LumoxAdsManager::onApplicationPause(bool paused) {
    if (registered_) sdk().onApplicationPause(paused);
}

// Keeps each subscription in subscriptions_ so that onDestroy() can drop them together. Meant to
// run once per manager, from start(); a second run would subscribe each handler again and double
// its traces and reports.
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

// Displays a banner only if one has loaded and has not been destroyed since. Otherwise the call
// makes a request, and the report says "requested" instead of "shown".
void LumoxAdsManager::showBannerAdLumox() {
    if (_isBannerAvailable) {
        sdk().displayBanner();
        FrontEndEvents::ad(*world(), "shown", "banner");
    } else {
        sdk().loadBanner(eng::BannerSize::Smart, eng::BannerPosition::Top);
        FrontEndEvents::ad(*world(), "requested", "banner");
    }
}

// Leaves _isBannerAvailable as it is, so after hiding a loaded banner the next showBannerAdLumox()
// goes straight to displaying it.
void LumoxAdsManager::hideBannerAdLumox() { sdk().hideBanner(); }

void LumoxAdsManager::destroyBannerAdLumox() {
    sdk().destroyBanner();
    // Without this, the next showBannerAdLumox() would try to display the destroyed banner instead
    // of requesting a new one.
    _isBannerAvailable = false;
}

// When none is ready, this call only requests one. InterstitialAdReadyEvent() reports its arrival
// but does not show it, so the caller has to ask again.
void LumoxAdsManager::showInterstitialAdLumox() {
    eng::traceError("LumoxAdsManager --> showInterstitialAdLumox(): interstitial requested");
    if (sdk().isInterstitialReady()) {
        sdk().showInterstitial();
        FrontEndEvents::ad(*world(), "shown", "interstitial");
        eng::traceError("LumoxAdsManager --> showInterstitialAdLumox(): interstitial shown");
    } else {
        sdk().loadInterstitial();
        FrontEndEvents::ad(*world(), "requested", "interstitial");
    }
}

// Unlike the interstitial, a missing video is not requested, only traced. The caller gets no
// result either way; str goes to the SDK and is repeated in the report.
void LumoxAdsManager::showRewardedVideoAdLumox(const std::string& str) {
    if (!sdk().isRewardedVideoAvailable()) {
        eng::trace("LumoxAdsManager --> showRewardedVideoAdLumox() no rewarded available");
        return;
    }
    sdk().showRewardedVideo(str);
    FrontEndEvents::ad(*world(), "shown", "rewarded", str);
}

void LumoxAdsManager::BannerAdLoadedEvent() {
    callback("BannerAdLoadedEvent");
    // From here on showBannerAdLumox() displays the banner instead of requesting one.
    _isBannerAvailable = true;
    FrontEndEvents::ad(*world(), "loaded", "banner");
}
// Leaves _isBannerAvailable alone, so a banner that loaded earlier still counts as available after
// a later load fails.
void LumoxAdsManager::BannerAdLoadFailedEvent(const std::string& error) {
    callback("BannerAdLoadFailedEvent", " error: " + error);
    FrontEndEvents::ad(*world(), "failed", "banner");
}
void LumoxAdsManager::BannerAdClickedEvent() { callback("BannerAdClickedEvent"); }
void LumoxAdsManager::BannerAdScreenPresentedEvent() { callback("BannerAdScreenPresentedEvent"); }
void LumoxAdsManager::BannerAdScreenDismissedEvent() { callback("BannerAdScreenDismissedEvent"); }
void LumoxAdsManager::BannerAdLeftApplicationEvent() { callback("BannerAdLeftApplicationEvent"); }
void LumoxAdsManager::InterstitialAdReadyEvent() {
    callback("InterstitialAdReadyEvent");
    FrontEndEvents::ad(*world(), "loaded", "interstitial");
}
// Makes no new request, which could repeat without end while loading keeps failing.
// showInterstitialAdLumox() asks again when it finds none ready.
void LumoxAdsManager::InterstitialAdLoadFailedEvent(const std::string&) {
    callback("InterstitialAdLoadFailedEvent");
    FrontEndEvents::ad(*world(), "failed", "interstitial");
}
void LumoxAdsManager::InterstitialAdShowSucceededEvent() { callback("InterstitialAdShowSucceededEvent"); }
void LumoxAdsManager::InterstitialAdShowFailedEvent(const std::string& error) {
    callback("InterstitialAdShowFailedEvent", " error: " + error);
    FrontEndEvents::ad(*world(), "failed", "interstitial");
}
void LumoxAdsManager::InterstitialAdClickedEvent() { callback("InterstitialAdClickedEvent"); }
void LumoxAdsManager::InterstitialAdOpenedEvent() { callback("InterstitialAdOpenedEvent"); }
void LumoxAdsManager::InterstitialAdClosedEvent() {
    callback("InterstitialAdClosedEvent");
    FrontEndEvents::ad(*world(), "closed", "interstitial");
    // Fetches the next one as soon as this one closes, so that a later showInterstitialAdLumox()
    // can find it ready.
    sdk().loadInterstitial();
    FrontEndEvents::ad(*world(), "requested", "interstitial");
}
void LumoxAdsManager::RewardedVideoAdOpenedEvent() { callback("RewardedVideoAdOpenedEvent"); }

// The continue is given here, when the video closes; RewardedVideoAdRewardedEvent() only traces.
void LumoxAdsManager::RewardedVideoAdClosedEvent() {
    callback("RewardedVideoAdClosedEvent");
    FrontEndEvents::ad(*world(), "closed", "rewarded");
    eng::World* w = world();
    if (!w) return;
    // The last dead fighter tagged "Player", whatever its name: a continue paid for by a video
    // must reach the player whichever fighter they chose.
    Continuable* kept = nullptr;
    // There is no early exit, so the last match in the listed order wins: with two tagged fighters
    // both dead, the later one is continued and the other stays as it is. Living fighters are
    // passed over because continueDead() is false for them.
    for (eng::SceneObject* o : w->findAllWithTag("Player"))
        for (auto& c : o->components())
            if (auto* f = dynamic_cast<Continuable*>(c.get()); f && !c->destroyed() && f->continueDead())
                kept = f;
    // With no dead player the close has still been reported, but nothing is continued.
    if (!kept) return;
    FrontEndEvents::continued(*world(), kept->continueName());
    kept->ContinueForFree();
}

void LumoxAdsManager::RewardedVideoAvailabilityChangedEvent(bool available) {
    callback("RewardedVideoAvailabilityChangedEvent",
             std::string(" available:") + (available ? "True" : "False"));
    // Only a change to available is reported; losing availability appears in the trace alone.
    if (available) FrontEndEvents::ad(*world(), "loaded", "rewarded");
}
void LumoxAdsManager::RewardedVideoAdStartedEvent() { callback("RewardedVideoAdStartedEvent"); }
void LumoxAdsManager::RewardedVideoAdEndedEvent() { callback("RewardedVideoAdEndedEvent"); }
void LumoxAdsManager::RewardedVideoAdRewardedEvent(const std::string& placement) {
    callback("RewardedVideoAdRewardedEvent", " placement: " + placement);
}
// Continues nobody: that happens only in RewardedVideoAdClosedEvent().
void LumoxAdsManager::RewardedVideoAdShowFailedEvent(const std::string& error) {
    callback("RewardedVideoAdShowFailedEvent", " error: " + error);
    FrontEndEvents::ad(*world(), "failed", "rewarded");
}

// Exposes these methods under string names. The strings are independent of the C++ identifiers, so
// renaming a method leaves its string as it was, and whatever looks it up by name depends on that
// text.
void LumoxAdsManager::reflect(eng::Reflect<LumoxAdsManager>& r) {
    r.method("showBannerAdLumox", &LumoxAdsManager::showBannerAdLumox)
        .method("hideBannerAdLumox", &LumoxAdsManager::hideBannerAdLumox)
        .method("destroyBannerAdLumox", &LumoxAdsManager::destroyBannerAdLumox)
        .method("showInterstitialAdLumox", &LumoxAdsManager::showInterstitialAdLumox)
        .method("showRewardedVideoAdLumox", &LumoxAdsManager::showRewardedVideoAdLumox);
}

// The constructor of this static object does the registering, so this file must be linked into the
// program for the name to be known.
static eng::Registration<LumoxAdsManager> regLumoxAdsManager("LumoxAdsManager");

} // namespace Fistline
