/*
 * Names the advert enums for log lines and call records, and hands out the SDK held by a context,
 * creating a simulated one when it has none.
 */
#include "engine/ads/ads_sdk.h"

#include "engine/ads/simulated_ads.h"
#include "engine/scene/context.h"
#include "engine/scene/world.h"

namespace eng {
std::string_view toString(AdUnit unit) {
    switch (unit) {
    case AdUnit::Banner:
        return "Banner";
    case AdUnit::Interstitial:
        return "Interstitial";
    case AdUnit::RewardedVideo:
        return "RewardedVideo";
    }
    return "?";
}

std::string_view toString(BannerSize size) {
    switch (size) {
    case BannerSize::Smart:
        return "Smart";
    case BannerSize::Standard:
        return "Standard";
    case BannerSize::Large:
        return "Large";
    case BannerSize::Rectangle:
        return "Rectangle";
    }
    return "?";
}

std::string_view toString(BannerPosition position) {
    switch (position) {
    case BannerPosition::Top:
        return "Top";
    case BannerPosition::Bottom:
        return "Bottom";
    }
    return "?";
}

AdsSdk& AdsSdk::of(Context& context) {
    // Another SDK has to be installed before the first lookup: subscriptions live in the SDK
    // object's own events, so those made on one instance hear nothing from another.
    if (AdsSdk* sdk = context.find<AdsSdk>()) return *sdk;
    return context.set<AdsSdk>(std::make_unique<SimulatedAdsSdk>());
}

AdsSdk& AdsSdk::of(const World& world) { return of(world.context()); }

} // namespace eng
