/*
 * Turns the advert SDK's current screen state into rectangles and texts, and uses that same layout
 * both to draw the overlay and to decide who gets a press. layoutAdOverlay computes everything
 * from the view and the screen size; overlayDrawList paints it, and adPressAt tests points against
 * it. AdPointerRouter asks the SDK for its state at each press, and remembers only the pointers
 * that went down on the game. Drawing and routing agree only when both are given the same screen
 * size.
 */
#include "engine/platform/ad_overlay.h"

#include "engine/ui/graphic.h"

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
            // Dividing by the unit here cancels the scaling below, so this banner spans the full
            // width at any scale.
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
        // This matters on very small windows, where the unit stops at 0.5: a 320 unit banner is
        // then 160 pixels wide, and a window 100 pixels wide cuts it to 100.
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
        // Rounds up so the count shows 1 until the time is over: 4.2 gives 5. The small
        // subtraction keeps rounding noise from adding a second, so 3.0000001 gives 3 and not 4.
        int left = static_cast<int>(std::ceil(std::max(0.0, v.remainingSeconds) - 1e-6));
        // When both flags are set, the rewarded video takes the texts.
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
    // Forgets any earlier press with this id first, so a pointer whose lift never arrived cannot
    // stay the game's when its new press lands on an advert.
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

// A pointer the game never had, or one already lifted, gives false.
bool AdPointerRouter::up(int id) { return game_.erase(id) > 0; }

bool AdPointerRouter::gameTakesKeys(const AdsSdk& sdk) {
    AdScreenView v = sdk.screen();
    return !v.interstitialShowing && !v.rewardedShowing;
}

namespace {

void rect(UiDrawList& l, const Rect& r, Color c) {
    UiDraw d;
    d.rect = r;
    d.color = c;
    l.items.push_back(std::move(d));
}

// The four strips lie inside r and overlap at the corners, so a translucent colour would look
// denser there; the callers pass an opaque one.
void frame(UiDrawList& l, const Rect& r, float t, Color c) {
    rect(l, {r.min, {r.size.x, t}}, c);
    rect(l, {{r.min.x, r.max().y - t}, {r.size.x, t}}, c);
    rect(l, {r.min, {t, r.size.y}}, c);
    rect(l, {{r.max().x - t, r.min.y}, {t, r.size.y}}, c);
}

void label(UiDrawList& l, std::string s, const Rect& r, float px, Color c) {
    UiDraw d;
    d.kind = UiDraw::Kind::Text;
    d.rect = r;
    d.color = c;
    d.text = std::move(s);
    d.fontPx = px;
    d.alignment = TextAlignment::Center;
    l.items.push_back(std::move(d));
}

} // namespace

UiDrawList overlayDrawList(const AdScreenView& view, BusyIndicatorStyle busy, double realTime, Vec2 screen,
                           const std::string& notice) {
    UiDrawList out;
    AdOverlayLayout l = layoutAdOverlay(view, screen);
    const float u = l.unit;
    const Color gold = Color::rgba(0.95f, 0.75f, 0.2f, 1), white = Color::rgba(1, 1, 1, 1);
    if (l.banner) {
        rect(out, l.bannerRect, Color::rgba(0.13f, 0.15f, 0.19f, 0.95f));
        frame(out, l.bannerRect, std::max(1.f, u), gold);
        label(out, l.bannerLabel, l.bannerRect, 15 * u, white);
    }
    if (l.fullScreen) {
        rect(out, l.panel, Color::rgba(0.06f, 0.08f, 0.12f, 1));
        Rect inner{l.panel.min + Vec2(24 * u), l.panel.size - Vec2(48 * u)};
        frame(out, inner, std::max(1.f, 2 * u), gold);
        Vec2 c = l.panel.center();
        // With y going up, the three lines sit in separate bands around the centre: the title from
        // 10 to 70 units, the subtitle from -30 to 6 and the countdown from -80 to -40.
        label(out, l.title, {{l.panel.min.x, c.y + 10 * u}, {l.panel.size.x, 60 * u}}, 34 * u, white);
        label(out, l.subtitle, {{l.panel.min.x, c.y - 30 * u}, {l.panel.size.x, 36 * u}}, 16 * u,
              Color::rgba(0.8f, 0.8f, 0.85f, 1));
        label(out, l.countdown, {{l.panel.min.x, c.y - 80 * u}, {l.panel.size.x, 40 * u}}, 22 * u, gold);
        rect(out, l.closeButton, Color::rgba(0.92f, 0.92f, 0.92f, 1));
        label(out, "X", l.closeButton, 26 * u, Color::rgba(0.1f, 0.1f, 0.1f, 1));
    }
    if (busy != BusyIndicatorStyle::None) {
        float unit = std::clamp(std::min(screen.x, screen.y) / 480.f, 0.5f, 4.f);
        float radius = (busy == BusyIndicatorStyle::Large ? 28.f : 14.f) * unit;
        float dot = radius * 0.35f;
        Vec2 c = screen * 0.5f;
        const int n = 8;
        // Ten steps a second over eight dots make a turn in 0.8 s. At 1.25 s the lead is 12 % 8 =
        // 4; dot 3 is one behind with alpha about 0.91, and dot 5 is seven behind with about 0.34.
        int lead = static_cast<int>(realTime * 10) % n;
        for (int i = 0; i < n; ++i) {
            float a = 6.2831853f * i / n;
            Vec2 p = c + Vec2(std::sin(a), std::cos(a)) * radius;
            int behind = (lead - i + n) % n; // the dots after the brightest fade
            rect(out, {p - Vec2(dot / 2), Vec2(dot)},
                 Color::rgba(1, 1, 1, 1 - 0.75f * static_cast<float>(behind) / n));
        }
    }
    // Added last so it covers even a full-screen advert. It is drawing only: adPressAt does not
    // know the strip, so a press on it goes to whatever lies beneath.
    if (!notice.empty()) {
        const float h = 36 * u;
        Rect strip{{0, screen.y - h}, {screen.x, h}};
        rect(out, strip, Color::rgba(0.55f, 0.08f, 0.08f, 0.92f));
        label(out, notice, strip, 15 * u, white);
    }
    return out;
}

} // namespace eng
