#pragma once
// std::from_chars for a double, also where the standard library has only the integer overloads
// (libc++ 13, the browser build's). The fallback, fromCharsByStrtod, reads the same text the same
// way: no leading space or '+', no hexadecimal ("0x10" stops after the 0), out of range reported
// as such.
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace eng {

inline std::from_chars_result fromCharsByStrtod(const char* first, const char* last, double& value) {
    if (first == last || *first == '+' || *first == ' ' || (*first >= '\t' && *first <= '\r'))
        return {first, std::errc::invalid_argument};
    std::string text(first, last);
    // strtod reads hexadecimal after "0x"; from_chars stops at the x.
    if (auto x = text.find_first_of("xX"); x != std::string::npos) text.resize(x);
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = v;
    return {stop, std::errc()};
}

inline std::from_chars_result fromChars(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    return fromCharsByStrtod(first, last, value);
#endif
}

} // namespace eng
