/*
 * Holds the application's requests for the window loop and filters the addresses the game wants
 * opened. openAddress checks an address with isOpenableAddress, then records it and passes it to
 * the opener if one is set; a refused one is only traced, in printable form. The frame rate is not
 * stored here but read from and written to the world's time.
 */
#include "engine/platform/app_services.h"

#include "engine/scene/trace.h"

#include <array>
#include <cctype>

namespace eng {
namespace {

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    // Only s is folded to lower case, so the prefix must already be lower case. The cast matters
    // because tolower is undefined for negative char values.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// Printable form for the trace: a refused address may hold anything.
std::string printable(std::string_view s) {
    std::string out;
    for (unsigned char ch : s.substr(0, 200)) {
        if (ch < 0x20 || ch == 0x7f)
            out += fmt::format("\\x{:02x}", ch);
        else
            out += static_cast<char>(ch);
    }
    if (s.size() > 200) out += "...";
    return out;
}

} // namespace

void AppServices::requestQuit() {
    if (!quit_) trace("quit requested");
    quit_ = true;
}

bool AppServices::isOpenableAddress(std::string_view address) {
    static constexpr std::array<std::string_view, 3> schemes = {"http://", "https://", "market://"};
    std::string_view rest;
    bool known = false;
    for (auto s : schemes)
        if (startsWithNoCase(address, s)) {
            rest = address.substr(s.size());
            known = true;
            break;
        }
    if (!known || rest.empty()) return false;
    // Blanks and control characters have no place in an address, and some openers split on them.
    for (unsigned char ch : address)
        if (ch <= 0x20 || ch == 0x7f) return false;
    return true;
}

bool AppServices::openAddress(std::string_view address) {
    if (!isOpenableAddress(address)) {
        traceWarning("refused to open the address \"{}\"", printable(address));
        return false;
    }
    std::string a(address);
    trace("opening the address \"{}\"", a);
    opened_.push_back(a);
    if (opener_) opener_(a);
    return true;
}

void AppServices::setTargetFrameRate(int fps) { world().time().targetFrameRate = fps; }

int AppServices::targetFrameRate() const { return world().time().targetFrameRate; }

} // namespace eng
