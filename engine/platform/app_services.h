#pragma once
// Services of the application around the game: quitting, opening an address in the browser or
// the app store, the native busy indicator and the target frame rate. Headless, everything is
// recorded; the window backend installs the real address opener and reads the rest.
#include "engine/content/codec_fwd.h"
#include "engine/scene/world.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class BusyIndicatorStyle { None, Small, Large };
template <> struct EnumNames<BusyIndicatorStyle> {
    static constexpr std::pair<BusyIndicatorStyle, const char*> values[] = {
        {BusyIndicatorStyle::None, "none"},
        {BusyIndicatorStyle::Small, "small"},
        {BusyIndicatorStyle::Large, "large"},
    };
};

class AppServices : public System {
public:
    explicit AppServices(World& world) : System(world) {}
    // No per-frame work; last, so creating it in the middle of a frame shifts no other system.
    int priority() const override { return 1000; }

    // The application loop stops after the frame in which this was asked.
    void requestQuit();
    bool quitRequested() const { return quit_; }

    // Opens an http, https or app-store ("market://") address. Anything else, or an address
    // with blanks or control characters, is refused and traced. True when it was handed on.
    bool openAddress(std::string_view address);
    static bool isOpenableAddress(std::string_view address);
    // Every address handed on, in order.
    const std::vector<std::string>& openedAddresses() const { return opened_; }
    // The platform's opener; without one the address is only recorded.
    void setOpener(std::function<void(const std::string&)> opener) { opener_ = std::move(opener); }

    void setBusyIndicatorStyle(BusyIndicatorStyle style) { busyStyle_ = style; }
    BusyIndicatorStyle busyIndicatorStyle() const { return busyStyle_; }

    // A short line the window shows over the game until it is cleared (progress that could not
    // be saved); empty for none.
    void setNotice(std::string text) { notice_ = std::move(text); }
    const std::string& notice() const { return notice_; }

    // Frames per second the window loop aims for (the world's Time::targetFrameRate).
    void setTargetFrameRate(int fps);
    int targetFrameRate() const;

private:
    bool quit_ = false;
    std::vector<std::string> opened_;
    std::function<void(const std::string&)> opener_;
    BusyIndicatorStyle busyStyle_ = BusyIndicatorStyle::None;
    std::string notice_;
};

} // namespace eng
