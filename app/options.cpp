#include "app/options.h"

#include "engine/math/from_chars.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace app {

std::string parseWholeNumber(std::string_view text, unsigned long long max, unsigned long long& out) {
    bool digits = !text.empty();
    for (char c : text)
        digits &= c >= '0' && c <= '9';
    if (!digits) return fmt::format("\"{}\" is not a whole number of 0 or more", text);
    unsigned long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    if (ec == std::errc::result_out_of_range || v > max)
        return fmt::format("{} is too large (at most {})", text, max);
    if (ec != std::errc() || end != text.data() + text.size())
        return fmt::format("\"{}\" is not a whole number of 0 or more", text);
    out = v;
    return {};
}

std::string parseSeconds(std::string_view text, double& out) {
    // Digits with an optional fraction and exponent: no sign, no hex, no inf or nan.
    bool plain = !text.empty() && text.front() >= '0' && text.front() <= '9';
    for (char c : text)
        plain &= (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
    double v = 0;
    auto [end, ec] = eng::fromChars(text.data(), text.data() + text.size(), v);
    if (!plain || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < 0)
        return fmt::format("\"{}\" is not a finite number of seconds, 0 or more", text);
    out = v;
    return {};
}

} // namespace app
