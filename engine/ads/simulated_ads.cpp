/*
 * Serves made-up adverts on a clock that moves only in pump. A request checks and changes the
 * state flags at once, draws its success, and queues closures with a due time; pump runs the due
 * ones, which change the remaining state and raise the events. Banner answers are matched by a
 * generation number and show endings by a show id, so an answer overtaken by a newer call does
 * nothing. Rewarded videos load by themselves after initialise and after each show, while banners
 * and interstitials wait for a request.
 */
#include "engine/ads/simulated_ads.h"

#include "engine/scene/trace.h"

#include <algorithm>

namespace eng {
namespace {
// The error texts are string literals, so a queued closure can hold the bare pointer until a later
// pump raises it.
constexpr const char* kNotInitialised = "not initialised";
constexpr const char* kNoFill = "no fill";
constexpr const char* kBusy = "another advert is showing";
constexpr const char* kFailedToShow = "failed to show";
// Frame times summed in floating point land a hair short of a due time.
constexpr double kSlack = 1e-9;
} // namespace

SimulatedAdsSdk::SimulatedAdsSdk(const AdsSimulation& settings)
    : settings_(settings), random_(settings.seed) {
    // The event hub belongs to this object, so the captured pointer lives as long as the watcher
    // that holds it.
    events().setSubscribeWatcher(
        [this](std::string_view name) { record(fmt::format("subscribe {}", name)); });
}

void SimulatedAdsSdk::configure(const AdsSimulation& settings) {
    // Requests already queued keep the fill and latency they were made with, and an advert on
    // screen keeps its outcome and end time. A rewarded retry reads the new values.
    settings_ = settings;
    random_.setSeed(settings.seed);
}

bool SimulatedAdsSdk::hasUnit(AdUnit unit) const {
    // A unit left out of the initialise call counts as missing too, so loading it fails with the
    // same "not initialised" error.
    return initialised_ && std::find(units_.begin(), units_.end(), unit) != units_.end();
}

bool SimulatedAdsSdk::draw(double fill) {
    // Certain rules draw nothing, so they never shift the other kinds' draws.
    if (fill >= 1.0) return true;
    if (fill <= 0.0) return false;
    // The top 53 bits fill a double exactly, so u stays below 1. With fill 0.25, a shifted value
    // of 2^51 gives u = 0.25, which is not below fill and fails.
    double u = static_cast<double>(random_.next() >> 11) * 0x1.0p-53; // [0, 1)
    return u < fill;
}

void SimulatedAdsSdk::schedule(double delay, std::function<void()> action) {
    // Delays count from the last pump: with now_ at 10.0, a latency of 0.5 is due at 10.5. The
    // order number separates entries due at the same moment, such as the several events of one
    // show.
    queue_.push_back({now_ + std::max(0.0, delay), nextOrder_++, std::move(action)});
}

void SimulatedAdsSdk::pump(double realTimeSeconds) {
    // Real time since start: requests made before the first pump count from 0.
    if (realTimeSeconds > now_) now_ = realTimeSeconds;
    // Only what is due now; whatever handlers cause waits for the next pump.
    auto split = std::stable_partition(queue_.begin(), queue_.end(),
                                       [&](const Pending& p) { return p.due > now_ + kSlack; });
    // The due entries move to a local list before any of them runs, because their actions call
    // schedule and may reallocate queue_.
    std::vector<Pending> due(std::make_move_iterator(split), std::make_move_iterator(queue_.end()));
    queue_.erase(split, queue_.end());
    // Queue order is request order, not due order: a 0.5 s load asked at 10.0 is due at 10.5,
    // after a 0.1 s load asked at 10.2.
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& p : due)
        p.action();
}

void SimulatedAdsSdk::initialise(const std::string& appKey, const std::vector<AdUnit>& units) {
    std::string line = "initialise " + appKey;
    for (AdUnit u : units)
        line += fmt::format(" {}", toString(u));
    record(std::move(line));
    // A repeated call keeps the first key and units; it still appears in the call record, which is
    // written before the checks.
    if (initialised_) {
        traceWarning("AdsSdk: initialise called again; ignored");
        return;
    }
    // initialised_ stays false here, so a later call with a key can still succeed.
    if (appKey.empty()) {
        traceError("AdsSdk: initialise without an app key; no adverts will load");
        return;
    }
    initialised_ = true;
    appKey_ = appKey;
    units_ = units;
    // Must follow the assignments above, since hasUnit reads both initialised_ and units_.
    if (hasUnit(AdUnit::RewardedVideo)) startRewardedLoad();
}

void SimulatedAdsSdk::validateIntegration() {
    record("validateIntegration");
    if (!initialised_) {
        traceWarning("AdsSdk integration: not initialised");
        return;
    }
    std::string units;
    for (AdUnit u : units_)
        units += fmt::format(" {}", toString(u));
    trace("AdsSdk integration: app key {}, units:{}",
          isValidAppKey(appKey_) ? "valid" : "not 8 lowercase hexadecimal digits",
          units.empty() ? " none" : units);
}

void SimulatedAdsSdk::loadBanner(BannerSize size, BannerPosition position) {
    record(fmt::format("loadBanner {} {}", toString(size), toString(position)));
    if (!hasUnit(AdUnit::Banner)) {
        schedule(0, [this] { events().bannerLoadFailed.raise(kNotInitialised); });
        return;
    }
    // The new banner replaces the current one; an older load still running answers nothing.
    std::uint64_t generation = ++bannerGeneration_;
    bannerState_ = BannerState::Loading;
    bannerVisible_ = false;
    bannerShowOnLoad_ = true;
    // Drawn at the request rather than at the answer, so the random sequence follows the order of
    // calls and not the latencies.
    bool filled = draw(settings_.banner.fill);
    schedule(settings_.banner.latency, [this, generation, filled, size, position] {
        // If load 1 is followed by load 2 before its answer, it finds generation 2 here and leaves
        // the newer load's state alone.
        if (generation != bannerGeneration_) return;
        if (!filled) {
            bannerState_ = BannerState::None;
            events().bannerLoadFailed.raise(kNoFill);
            return;
        }
        bannerState_ = BannerState::Loaded;
        bannerSize_ = size;
        bannerPosition_ = position;
        // False when hideBanner came during the load and no displayBanner followed: the banner is
        // then loaded but stays hidden, and bannerLoaded is still raised.
        bannerVisible_ = bannerShowOnLoad_;
        events().bannerLoaded.raise();
    });
}

void SimulatedAdsSdk::displayBanner() {
    record("displayBanner");
    if (bannerState_ == BannerState::Loaded) bannerVisible_ = true;
    bannerShowOnLoad_ = true;
}

void SimulatedAdsSdk::hideBanner() {
    record("hideBanner");
    bannerVisible_ = false;
    // Matters only while a load is running, because the next loadBanner sets the flag to true
    // again.
    bannerShowOnLoad_ = false;
}

void SimulatedAdsSdk::destroyBanner() {
    record("destroyBanner");
    // Makes a load still running drop its answer, so a destroyed banner cannot reappear; no event
    // reports the destruction.
    ++bannerGeneration_;
    bannerState_ = BannerState::None;
    bannerVisible_ = false;
}

void SimulatedAdsSdk::loadInterstitial() {
    record("loadInterstitial");
    if (!hasUnit(AdUnit::Interstitial)) {
        schedule(0, [this] { events().interstitialLoadFailed.raise(kNotInitialised); });
        return;
    }
    // An interstitial already held is announced again in the next pump, without a new draw or
    // latency.
    if (interstitialReady_) {
        schedule(0, [this] { events().interstitialReady.raise(); });
        return;
    }
    if (interstitialLoading_) return; // the load under way answers
    interstitialLoading_ = true;
    bool filled = draw(settings_.interstitial.fill);
    schedule(settings_.interstitial.latency, [this, filled] {
        interstitialLoading_ = false;
        if (!filled) {
            events().interstitialLoadFailed.raise(kNoFill);
            return;
        }
        interstitialReady_ = true;
        events().interstitialReady.raise();
    });
}

bool SimulatedAdsSdk::isInterstitialReady() {
    record("isInterstitialReady");
    return interstitialReady_;
}

void SimulatedAdsSdk::showInterstitial() {
    record("showInterstitial");
    // The checks run in this order, so a show during another advert reports busy even when nothing
    // is loaded. A refused show changes no flag.
    const char* error = showing_ != Showing::None                                  ? kBusy
                        : !interstitialReady_                                      ? "no interstitial ready"
                        : settings_.interstitial.outcome == AdOutcome::FailsToShow ? kFailedToShow
                                                                                   : nullptr;
    if (error) {
        schedule(0, [this, error] { events().interstitialShowFailed.raise(error); });
        return;
    }
    interstitialReady_ = false;
    showing_ = Showing::Interstitial;
    // Ties the queued ending to this show. If the player closes it after 1 s of 3 and another
    // advert starts, the old ending finds a newer id and is ignored.
    std::uint64_t id = ++showId_;
    showOutcome_ = settings_.interstitial.outcome;
    showEndsAt_ = now_ + settings_.interstitial.duration;
    schedule(0, [this] { events().interstitialOpened.raise(); });
    schedule(0, [this] { events().interstitialShowSucceeded.raise(); });
    // Queued last, so even a duration of 0 puts the closing after the two opening events.
    schedule(settings_.interstitial.duration, [this, id] { finishShow(id, false); });
}

bool SimulatedAdsSdk::isRewardedVideoAvailable() {
    record("isRewardedVideoAvailable");
    return rewardedAvailable_;
}

void SimulatedAdsSdk::showRewardedVideo(const std::string& placement) {
    record("showRewardedVideo " + placement);
    const char* error = showing_ != Showing::None                              ? kBusy
                        : !rewardedAvailable_                                  ? "no video available"
                        : settings_.rewarded.outcome == AdOutcome::FailsToShow ? kFailedToShow
                                                                               : nullptr;
    if (error) {
        schedule(0, [this, error] { events().rewardedShowFailed.raise(error); });
        return;
    }
    // The flag drops at once, so a second show in the same frame is refused; listeners hear of the
    // change in the next pump.
    rewardedAvailable_ = false;
    showing_ = Showing::Rewarded;
    std::uint64_t id = ++showId_;
    showOutcome_ = settings_.rewarded.outcome;
    showEndsAt_ = now_ + settings_.rewarded.duration;
    placement_ = placement;
    schedule(0, [this] { events().rewardedOpened.raise(); });
    schedule(0, [this] { events().rewardedAvailabilityChanged.raise(false); });
    schedule(0, [this] { events().rewardedStarted.raise(); });
    schedule(settings_.rewarded.duration, [this, id] { finishShow(id, false); });
}

void SimulatedAdsSdk::finishShow(std::uint64_t showId, bool byPlayer) {
    if (showing_ == Showing::None || showId != showId_) return; // already closed
    // The show is copied and cleared before any event goes out: from pump the handlers run inside
    // this function, and one that shows another advert must not find this one still up.
    Showing kind = showing_;
    std::string placement = std::move(placement_);
    showing_ = Showing::None;
    // A moved-from string has unspecified contents, and screen() reports this field.
    placement_.clear();
    // From pump the advert ends now; from the player's call the events wait for the next pump.
    auto deliver = [&](std::function<void()> fn) {
        if (byPlayer)
            schedule(0, std::move(fn));
        else
            fn();
    };
    if (kind == Showing::Interstitial) {
        deliver([this] { events().interstitialClosed.raise(); });
        return;
    }
    // The reward needs both the timer and the Completes outcome. ClosedEarly also stays up for the
    // full duration, but then raises rewardedClosed alone.
    if (!byPlayer && showOutcome_ == AdOutcome::Completes) {
        deliver([this] { events().rewardedEnded.raise(); });
        deliver([this, placement] { events().rewardedGranted.raise(placement); });
    }
    deliver([this] { events().rewardedClosed.raise(); });
    // Comes after the closing event is raised or queued, so rewardedClosed precedes the next
    // availability event even with a latency of 0.
    startRewardedLoad();
}

void SimulatedAdsSdk::startRewardedLoad() {
    // Keeps at most one rewarded load in the queue, and none while a video is waiting.
    if (rewardedLoading_ || rewardedAvailable_) return;
    rewardedLoading_ = true;
    bool filled = draw(settings_.rewarded.fill);
    schedule(settings_.rewarded.latency, [this, filled] {
        rewardedLoading_ = false;
        if (!filled) {
            // Works only because rewardedLoading_ was cleared above. Each retry draws again and
            // waits in the queue, so a latency of 0 retries once per pump instead of looping here.
            startRewardedLoad(); // such SDKs keep trying on their own
            return;
        }
        rewardedAvailable_ = true;
        events().rewardedAvailabilityChanged.raise(true);
    });
}

void SimulatedAdsSdk::onApplicationPause(bool paused) {
    record(fmt::format("onApplicationPause {}", paused));
    // Only remembered: pump does not look at it, so loads and shown adverts keep running while
    // paused.
    paused_ = paused;
}

AdScreenView SimulatedAdsSdk::screen() const {
    AdScreenView view;
    view.bannerVisible = bannerState_ == BannerState::Loaded && bannerVisible_;
    view.bannerPosition = bannerPosition_;
    view.bannerSize = bannerSize_;
    view.interstitialShowing = showing_ == Showing::Interstitial;
    view.rewardedShowing = showing_ == Showing::Rewarded;
    // The clamp matters inside a pump that passes the end: an advert ending at 13.0 seen by a
    // handler at 13.2 would otherwise report -0.2.
    if (showing_ != Showing::None) view.remainingSeconds = std::max(0.0, showEndsAt_ - now_);
    view.placement = placement_;
    return view;
}

void SimulatedAdsSdk::closeCurrent() {
    record("closeCurrent");
    // Passing the current id always matches, and true makes the closing events wait for the next
    // pump and withholds the reward.
    if (showing_ != Showing::None) finishShow(showId_, true);
}

void SimulatedAdsSdk::clickCurrent() {
    record("clickCurrent");
    // A click on a rewarded video is recorded but has no event.
    if (showing_ == Showing::Interstitial) schedule(0, [this] { events().interstitialClicked.raise(); });
}

void SimulatedAdsSdk::clickBanner() {
    record("clickBanner");
    if (bannerState_ != BannerState::Loaded || !bannerVisible_) return;
    // Four entries with equal due times, delivered in this order by the next pump; the banner
    // itself stays as it was.
    schedule(0, [this] { events().bannerClicked.raise(); });
    schedule(0, [this] { events().bannerScreenPresented.raise(); });
    schedule(0, [this] { events().bannerLeftApplication.raise(); });
    schedule(0, [this] { events().bannerScreenDismissed.raise(); });
}

} // namespace eng
