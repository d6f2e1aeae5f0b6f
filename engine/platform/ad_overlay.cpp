#include "engine/platform/ad_overlay.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace eng {

AdOverlayLayout layoutAdOverlay(const AdScreenView& v, Vec2 screen) {
    AdOverlayLayout l;
    // Phone-like proportions whatever the window: 480 units across the short side.
    l.unit = std::clamp(std::min(screen.x, screen.y) / 480.f, 0.5f, 4.f);
    const float u = l.unit;

    if (v.bannerVisible) {
        Vec2 size{320, 50};
        switch (v.bannerSize) {
        case BannerSize::Smart:
            size = {screen.x / u, 50};
            break;
        case BannerSize::Standard:
            size = {320, 50};
            break;
        case BannerSize::Large:
            size = {320, 100};
            break;
        case BannerSize::Rectangle:
            size = {300, 250};
            break;
        }
        size *= u;
        size.x = std::min(size.x, screen.x);
        float y = v.bannerPosition == BannerPosition::Top ? screen.y - size.y : 0.f;
        l.banner = true;
        l.bannerRect = {{(screen.x - size.x) * 0.5f, y}, size};
        l.bannerLabel = fmt::format("Advert - {} banner", toString(v.bannerSize));
    }

    if (v.interstitialShowing || v.rewardedShowing) {
        l.fullScreen = true;
        l.panel = {{0, 0}, screen};
        float side = 44 * u, margin = 12 * u;
        l.closeButton = {{screen.x - margin - side, screen.y - margin - side}, {side, side}};
        int left = static_cast<int>(std::ceil(std::max(0.0, v.remainingSeconds) - 1e-6));
        if (v.rewardedShowing) {
            l.title = "Rewarded video";
            l.subtitle = v.placement.empty() ? std::string() : fmt::format("placement: {}", v.placement);
            if (left > 0) l.countdown = fmt::format("Reward in {} s", left);
        } else {
            l.title = "Advert";
            if (left > 0) l.countdown = fmt::format("Closes in {} s", left);
        }
    }
    return l;
}

AdPress adPressAt(const AdOverlayLayout& l, Vec2 p) {
    // The full-screen advert is over the banner.
    if (l.fullScreen) return l.closeButton.contains(p) ? AdPress::Close : AdPress::Advert;
    if (l.banner && l.bannerRect.contains(p)) return AdPress::Banner;
    return AdPress::None;
}

bool AdPointerRouter::down(int id, Vec2 point, AdsSdk& sdk, Vec2 screenSize) {
    game_.erase(id);
    switch (adPressAt(layoutAdOverlay(sdk.screen(), screenSize), point)) {
    case AdPress::None:
        game_.insert(id);
        return true;
    case AdPress::Close:
        sdk.closeCurrent();
        return false;
    case AdPress::Advert:
        sdk.clickCurrent();
        return false;
    case AdPress::Banner:
        sdk.clickBanner();
        return false;
    }
    return false;
}

bool AdPointerRouter::up(int id) { return game_.erase(id) > 0; }

bool AdPointerRouter::gameTakesKeys(const AdsSdk& sdk) {
    AdScreenView v = sdk.screen();
    return !v.interstitialShowing && !v.rewardedShowing;
}

} // namespace eng
