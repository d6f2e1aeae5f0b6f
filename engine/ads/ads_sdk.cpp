/*
 * Turns the advert enums into the text used in call records and picks the SDK of the run, falling
 * back to the shared simulated one while none is set.
 */
#include "engine/ads/ads_sdk.h"

#include "engine/ads/simulated_ads.h"

namespace eng {
namespace {
AdsSdk* chosen = nullptr;
} // namespace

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

AdsSdk& AdsSdk::instance() { return chosen ? *chosen : SimulatedAdsSdk::shared(); }

// Only the raw pointer is kept, so pass nullptr before the SDK set here is destroyed; instance()
// would otherwise return a dangling reference.
void AdsSdk::setInstance(AdsSdk* sdk) { chosen = sdk; }

} // namespace eng
