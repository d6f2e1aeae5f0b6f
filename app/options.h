#pragma once
#include <optional>
#include <string>

namespace app {

struct Options {
    bool headless = false;
    std::string scene;
    std::optional<long> frames;
    std::optional<double> seconds;
    unsigned long long seed = 1;
    std::string dataDir;
    bool trace = false;
    int fps = 60;
    std::string replay;
    std::string record;
    std::string watch;
    bool events = false;
    std::string screenshot;
    std::string ads;
};

} // namespace app
