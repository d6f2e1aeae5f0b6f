#pragma once
// Test receivers: a component answering animation events and a state behaviour, both writing a
// shared timeline of "frame:what" lines.
#include "engine/anim/animator.h"
#include "engine/content/reflect.h"
#include "engine/scene/world.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace animtest {

inline std::vector<std::string>& timeline() {
    static std::vector<std::string> t;
    return t;
}

// w: the world of whoever notes it, for the frame number.
inline void note(const eng::World* w, const std::string& what) {
    timeline().push_back(fmt::format("{}:{}", w ? w->time().frameCount : -1, what));
}

inline std::vector<std::string> matching(const std::string& fragment) {
    std::vector<std::string> out;
    for (auto& l : timeline())
        if (l.find(fragment) != std::string::npos) out.push_back(l);
    return out;
}

// Parses a controller written in the test; fails the test on load errors.
inline std::shared_ptr<eng::AnimController> controllerFrom(const std::string& text) {
    eng::LoadContext c("test");
    auto ctl = eng::AnimController::read(nlohmann::json::parse(text), c);
    c.resolve(nullptr);
    EXPECT_TRUE(c.ok()) << (c.errors().empty() ? "" : c.errors().front().text());
    return c.ok() ? ctl : nullptr;
}

} // namespace animtest
