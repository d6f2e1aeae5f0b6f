// The browser build reads numbers with fromCharsByStrtod (its library lacks a floating-point
// std::from_chars): it must read every text as std::from_chars does.
#include "engine/math/from_chars.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FromCharsByStrtod, ReadsAsTheStandardLibraryDoes) {
    for (const std::string text :
         {"1.5", "-2",    "0",      "-0",     "3e2", "2.5E-3",    ".5",  "5.", "7abc", "1e",
          "1e+", "12 ",   "0x10",   "0X1p4",  "+1",  " 1",        "\t2", "",   "-",    ".",
          "abc", "1e400", "-1e400", "1e-400", "inf", "-infinity", "nan", "1,5"}) {
        double want = -99, got = -99;
        const auto a = std::from_chars(text.data(), text.data() + text.size(), want);
        const auto b = eng::fromCharsByStrtod(text.data(), text.data() + text.size(), got);
        EXPECT_EQ(b.ec, a.ec) << '"' << text << '"';
        EXPECT_EQ(b.ptr - text.data(), a.ptr - text.data()) << '"' << text << '"';
        if (a.ec == std::errc() && want == want) {
            EXPECT_EQ(got, want) << '"' << text << '"';
        }
    }
}

} // namespace
