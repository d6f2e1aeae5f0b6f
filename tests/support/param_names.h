#pragma once
// Readable names for the cases of a parameterised test: "Suite/Test/2_NoSuchScene" instead of an
// index or the bytes of the case's record. The index keeps names unique; the text says which.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <string_view>

namespace fltest {

inline std::string caseName(size_t index, std::string_view text) {
    std::string out = std::to_string(index);
    bool gap = true;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            if (gap) out += '_';
            out += c;
            gap = false;
        } else {
            gap = true;
        }
        if (out.size() >= 60) break;
    }
    return out;
}

// Named by one text field of the case record.
template <auto Field> struct NameBy {
    template <class T> std::string operator()(const testing::TestParamInfo<T>& info) const {
        return caseName(info.index, std::string_view(info.param.*Field));
    }
};

// Named by the value itself (numbers, true or false).
struct NameByValue {
    template <class T> std::string operator()(const testing::TestParamInfo<T>& info) const {
        std::ostringstream s;
        s << std::boolalpha << info.param;
        return caseName(info.index, s.str());
    }
};

} // namespace fltest
