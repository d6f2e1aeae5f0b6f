#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {
class Resources;
}

namespace app {

class Replay;

struct Options {
    bool headless = false;
    std::string scene;
    std::optional<long> frames;
    std::optional<double> seconds;
    unsigned long long seed = 1;
    std::string dataDir;
    std::string contentDir;   // empty: the content the game was built with
    std::string extraContent; // scenes and resources that come before the content's own
    bool trace = false;
    int fps = 60;
    std::string replay;
    // --replay as read (once) by checkRun: a pipe can be read only once.
    std::shared_ptr<Replay> loadedReplay;
    std::string record;
    std::string watch;
    bool events = false;
    bool fixedStep = false; // --fixed-step: a window steps the simulated clock, as a headless run does
    int stepsPerFrame = 1;  // --steps-per-frame: simulated frames a window steps for each one it shows
    bool controls = false;  // --controls: the buttons a finger can press, whenever they change
    int windowWidth = 1280, windowHeight = 720; // --window WxH
    bool autoplay = false;
    double autoplayNoise = 0; // share of frames given random input instead of the bot's
    int autoplayLevel = 0;    // --autoplay-level: the level (stage) the bot taps through to; 0 none
    bool check = false;
    std::string screenshot;
    // --screenshot-at N:FILE, repeatable: one run writes several frames; it ends after the last.
    std::vector<std::pair<long, std::string>> screenshotsAt;
    std::string ads;
    // --level: the fight scene with the game data the selection screens would set.
    std::string level;         // decimal text as those screens store it, empty for none
    bool tournament = false;   // also with --autoplay-level: a tournament stage
    std::string fighter;       // the fighter's template path
    std::string fighterNumber; // as --fighter gave it
};

// The longest run: a day of game time, at the highest frame rate in frames.
inline constexpr double kMaxRunSeconds = 86400;
inline constexpr unsigned long long kMaxRunFrames = 86400ull * 1000;
// --steps-per-frame: beyond this a shown frame would take seconds.
inline constexpr unsigned long long kMaxStepsPerFrame = 100;

// Command-line numbers are plain decimal: digits only for whole numbers (a leading zero is not
// octal, "0x10" and "-1" are not numbers), finite for seconds, and never wrapped or capped into
// range. Each returns the reason text is refused, empty when out holds the value.
std::string parseWholeNumber(std::string_view text, unsigned long long max, unsigned long long& out);
// --window's WIDTHxHEIGHT, each 1 to 16384.
std::string readWindowSize(std::string_view text, Options& o);
std::string parseSeconds(std::string_view text, double& out);

// --level N [--tournament] [--fighter K]: the fight scene, level N and fighter K of the roster
// into o. The reason when N is not a level (1 to 28, or a stage 1 to 10) or K no fighter.
std::string chooseLevel(const eng::Resources& content, std::string_view level, bool tournament,
                        std::string_view fighter, Options& o);

// What the command line gave besides Options, for the checks that need the content.
struct CommandLine {
    std::string level, fighter;       // --level and --fighter as given
    std::vector<std::string> shotsAt; // --screenshot-at, unread
    bool progress = false;            // --progress
    std::vector<std::string> sets;    // --set
    bool sceneGiven = false, levelGiven = false, seedGiven = false, fpsGiven = false, adsGiven = false,
         tournamentGiven = false, fighterGiven = false;
};

// Prints "fistline: message" on stderr after what the run printed; returns status.
int fail(const std::string& message, int status = 2);

// Reads the options into o and c and checks their values. An exit status when the program ends
// here (help, version, or a refused option, already told).
std::optional<int> parseCommandLine(int argc, char** argv, Options& o, CommandLine& c);

// The checks that need the content or a recording: folders, the replay's session, --level, the
// scene, --screenshot-at. The reason the run cannot start, empty when o is ready.
std::string checkRun(Options& o, CommandLine& c);

} // namespace app
