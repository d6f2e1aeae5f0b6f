#pragma once
// The advertising SDK as the game sees it: the operations the game calls, the twenty events it
// subscribes to, and the few hooks the engine itself needs (pump, what is on screen, player input).
//
// Threading and delivery: everything runs on the main thread. An implementation never raises an
// event inside the call that caused it; it queues the event and delivers it from pump(), which the
// engine calls once per frame with real time (adverts keep running while the game's time scale is 0).
// Events due at the same moment are delivered in the order they were raised.
#include "engine/scene/event.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class AdUnit { Banner, Interstitial, RewardedVideo };
enum class BannerSize { Smart, Standard, Large, Rectangle };
enum class BannerPosition { Top, Bottom };

std::string_view toString(AdUnit unit);
std::string_view toString(BannerSize size);
std::string_view toString(BannerPosition position);

class AdEvents;
class Context;
class World;

// One SDK event. Handlers run in subscription order; dropping the Subscription unsubscribes.
template <class... Args> class AdSignal {
public:
    using Handler = std::function<void(Args...)>;
    AdSignal(AdEvents& hub, const char* name) : hub_(&hub), name_(name) {}
    AdSignal(const AdSignal&) = delete;
    AdSignal& operator=(const AdSignal&) = delete;

    [[nodiscard]] Subscription subscribe(Handler handler);
    size_t subscriberCount() const { return event_.subscriberCount(); }
    const char* name() const { return name_; }
    // For SDK implementations, at delivery time (from pump).
    void raise(Args... args) { event_.raise(args...); }

private:
    AdEvents* hub_;
    const char* name_;
    Event<Args...> event_;
};

// The twenty events, grouped as the game subscribes them: banner, interstitial, rewarded video.
class AdEvents {
public:
    AdEvents() = default;
    AdEvents(const AdEvents&) = delete;
    AdEvents& operator=(const AdEvents&) = delete;

    AdSignal<> bannerLoaded{*this, "bannerLoaded"};
    AdSignal<const std::string&> bannerLoadFailed{*this, "bannerLoadFailed"}; // error
    AdSignal<> bannerClicked{*this, "bannerClicked"};
    AdSignal<> bannerScreenPresented{*this, "bannerScreenPresented"};
    AdSignal<> bannerScreenDismissed{*this, "bannerScreenDismissed"};
    AdSignal<> bannerLeftApplication{*this, "bannerLeftApplication"};

    AdSignal<> interstitialReady{*this, "interstitialReady"};
    AdSignal<const std::string&> interstitialLoadFailed{*this, "interstitialLoadFailed"}; // error
    AdSignal<> interstitialShowSucceeded{*this, "interstitialShowSucceeded"};
    AdSignal<const std::string&> interstitialShowFailed{*this, "interstitialShowFailed"}; // error
    AdSignal<> interstitialClicked{*this, "interstitialClicked"};
    AdSignal<> interstitialOpened{*this, "interstitialOpened"};
    AdSignal<> interstitialClosed{*this, "interstitialClosed"};

    AdSignal<> rewardedOpened{*this, "rewardedOpened"};
    AdSignal<> rewardedClosed{*this, "rewardedClosed"};
    AdSignal<bool> rewardedAvailabilityChanged{*this, "rewardedAvailabilityChanged"}; // available
    AdSignal<> rewardedStarted{*this, "rewardedStarted"};
    AdSignal<> rewardedEnded{*this, "rewardedEnded"};
    AdSignal<const std::string&> rewardedGranted{*this, "rewardedGranted"};       // placement
    AdSignal<const std::string&> rewardedShowFailed{*this, "rewardedShowFailed"}; // error

    // Told the event name of every subscription, so call records show them.
    void setSubscribeWatcher(std::function<void(std::string_view)> watcher) { watcher_ = std::move(watcher); }

private:
    template <class...> friend class AdSignal;
    std::function<void(std::string_view)> watcher_;
};

template <class... Args> Subscription AdSignal<Args...>::subscribe(Handler handler) {
    if (hub_->watcher_) hub_->watcher_(name_);
    return event_.subscribe(std::move(handler));
}

// What a window backend draws over the game: a labelled panel, a close button and a countdown.
struct AdScreenView {
    bool bannerVisible = false;
    BannerPosition bannerPosition = BannerPosition::Bottom;
    BannerSize bannerSize = BannerSize::Smart;
    bool interstitialShowing = false;
    bool rewardedShowing = false;
    double remainingSeconds = 0; // of the full-screen advert showing, if any
    std::string placement;       // of the rewarded video showing
};

class AdsSdk {
public:
    virtual ~AdsSdk() = default;
    AdsSdk(const AdsSdk&) = delete;
    AdsSdk& operator=(const AdsSdk&) = delete;

    // --- What the game calls.
    virtual void initialise(const std::string& appKey, const std::vector<AdUnit>& units) = 0;
    virtual void validateIntegration() = 0;
    AdEvents& events() { return events_; }
    // Answers with bannerLoaded or bannerLoadFailed; a loaded banner shows at once.
    virtual void loadBanner(BannerSize size, BannerPosition position) = 0;
    virtual void displayBanner() = 0;
    virtual void hideBanner() = 0; // stays loaded
    virtual void destroyBanner() = 0;
    // Answers with interstitialReady or interstitialLoadFailed.
    virtual void loadInterstitial() = 0;
    virtual bool isInterstitialReady() = 0;
    virtual void showInterstitial() = 0;
    virtual bool isRewardedVideoAvailable() = 0;
    virtual void showRewardedVideo(const std::string& placement) = 0;
    virtual void onApplicationPause(bool paused) = 0;

    // --- What the engine calls.
    // Once per frame, with real seconds since start: delivers the events that are due.
    virtual void pump(double realTimeSeconds) = 0;
    virtual AdScreenView screen() const = 0;
    // The player pressed the close button of the full-screen advert showing.
    virtual void closeCurrent() = 0;
    // The player clicked the full-screen advert showing, or the banner.
    virtual void clickCurrent() = 0;
    virtual void clickBanner() = 0;

    // The session's SDK: AdsSdk::of(*world()).showRewardedVideo(...). A simulated one with the
    // default settings unless the session installed another:
    //   context.set<AdsSdk>(std::make_unique<SimulatedAdsSdk>(settings));
    static AdsSdk& of(Context& context);
    static AdsSdk& of(const World& world);

protected:
    AdsSdk() = default;

private:
    AdEvents events_;
};

} // namespace eng
