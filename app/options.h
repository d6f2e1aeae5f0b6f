#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace app {

struct Options {
    bool headless = false;
    std::string scene;
    std::optional<long> frames;
    std::optional<double> seconds;
    unsigned long long seed = 1;
    std::string dataDir;
    std::string contentDir; // empty: the content the game was built with
    bool trace = false;
    int fps = 60;
    std::string replay;
    std::string record;
    std::string watch;
    bool events = false;
    bool autoplay = false;
    double autoplayNoise = 0; // share of frames given random input instead of the bot's
    bool check = false;
    std::string screenshot;
    std::string ads;
};

// Command-line numbers are plain decimal: digits only for whole numbers (a leading zero is not
// octal, "0x10" and "-1" are not numbers), finite for seconds, and never wrapped or capped into
// range. Each returns the reason text is refused, empty when out holds the value.
std::string parseWholeNumber(std::string_view text, unsigned long long max, unsigned long long& out);
std::string parseSeconds(std::string_view text, double& out);

} // namespace app
