#pragma once
// Where the advert showing sits over the game, shared by the drawing and the pointer routing so
// a press lands on what is drawn. A banner is a labelled strip at the top or bottom; a
// full-screen advert covers everything, with a close button in its top-right corner and, for the
// rewarded video, a countdown.
#include "engine/ads/ads_sdk.h"
#include "engine/math/types.h"
#include "engine/platform/app_services.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_rect.h"

#include <set>
#include <string>

namespace eng {

struct AdOverlayLayout {
    float unit = 1; // pixels per density-independent unit on this screen

    bool banner = false;
    Rect bannerRect;
    std::string bannerLabel;

    bool fullScreen = false;
    Rect panel;
    Rect closeButton;
    std::string title;
    std::string subtitle;  // the rewarded video's placement
    std::string countdown; // "" when nothing is left to count
};

// Screen pixels, origin bottom-left.
AdOverlayLayout layoutAdOverlay(const AdScreenView& view, Vec2 screenSize);

// What the window draws over the game, bottom first: the advert showing, then the native busy
// indicator (dots round a ring, the brightest going round with real time), then the application's
// notice (a strip along the top) when there is one.
UiDrawList overlayDrawList(const AdScreenView& view, BusyIndicatorStyle busy, double realTime,
                           Vec2 screenSize, const std::string& notice = {});

enum class AdPress { None, Close, Advert, Banner };
AdPress adPressAt(const AdOverlayLayout& layout, Vec2 point);

// Sorts the window's pointers between the adverts and the game. A press on the advert is the
// SDK's (close, click) and never reaches the game, nor do that pointer's later moves; a pointer
// that went down on the game stays the game's until it goes up, even if an advert opens meanwhile.
class AdPointerRouter {
public:
    // True when the game gets the press.
    bool down(int id, Vec2 point, AdsSdk& sdk, Vec2 screenSize);
    // True when the game gets the move or the lift.
    bool move(int id) const { return game_.count(id) > 0; }
    bool up(int id);
    // Whether keys reach the game: not while a full-screen advert covers it.
    static bool gameTakesKeys(const AdsSdk& sdk);

private:
    std::set<int> game_;
};

} // namespace eng
