/*
 * Reads the command line in two stages and reports why a run is refused. parseCommandLine needs no
 * content: it lets CLI11 collect the texts, reads the numbers strictly and notes in CommandLine
 * which options were given. checkRun comes second, since it needs those notes to decide whether a
 * recording's session or the command line wins, and then looks up folders, fighter and scene in
 * the content. The readers return a reason, empty on success, while fail prints one and hands back
 * an exit status.
 */
#include "app/options.h"

#include "app/replay.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/math/from_chars.h"
#include "engine/scene/context.h"
#include "game/core/progress.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace app {

namespace {
// The whole game, from its boot scene.
constexpr const char* kDefaultScene = "Boot";
} // namespace

// Checks the characters before converting, so a sign, a space or "1e3" is refused as no number,
// while "007" gives 7. Empty text is refused too. out is written only on success, so a caller's
// default survives a refusal.
std::string parseWholeNumber(std::string_view text, unsigned long long max, unsigned long long& out) {
    bool digits = !text.empty();
    for (char c : text)
        digits &= c >= '0' && c <= '9';
    if (!digits) return fmt::format("\"{}\" is not a whole number of 0 or more", text);
    unsigned long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    // Two cases share this message: a value that does not fit 64 bits, where v stays 0, and one
    // that fits but is above max.
    if (ec == std::errc::result_out_of_range || v > max)
        return fmt::format("{} is too large (at most {})", text, max);
    if (ec != std::errc() || end != text.data() + text.size())
        return fmt::format("\"{}\" is not a whole number of 0 or more", text);
    out = v;
    return {};
}

// Takes forms such as "2", "0.5" and "1e3" (1000), but not ".5", because the first character must
// be a digit. As with whole numbers, out keeps its old value on a refusal.
std::string parseSeconds(std::string_view text, double& out) {
    // Digits with an optional fraction and exponent: no sign, no hex, no inf or nan.
    bool plain = !text.empty() && text.front() >= '0' && text.front() <= '9';
    // This pass only limits the alphabet. Signs are let in for exponents such as 1e-3, so "1-2"
    // gets through here and is refused below, where the number must end at the end of the text.
    for (char c : text)
        plain &= (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
    double v = 0;
    auto [end, ec] = eng::fromChars(text.data(), text.data() + text.size(), v);
    if (!plain || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < 0)
        return fmt::format("\"{}\" is not a finite number of seconds, 0 or more", text);
    out = v;
    return {};
}

// Hands status back so that a caller can report and leave in one return statement.
int fail(const std::string& message, int status) {
    std::fflush(stdout); // what the run printed comes first, whole lines
    std::fprintf(stderr, "fistline: %s\n", message.c_str());
    return status;
}

namespace {

// The numeric options as given (nothing for one not given), read strictly.
struct NumberTexts {
    // parseCommandLine fills these by position and they share one type, so a field added or moved
    // here must be moved there as well; the compiler would not notice a swap.
    std::optional<std::string> frames, seconds, seed, fps, noise, autoplayLevel, stepsPerFrame;
};

// Into o; the reason one is refused, empty when all are read.
std::string readNumbers(const NumberTexts& t, bool levelGiven, Options& o) {
    // Scratch for the whole numbers, reused by each option below. It is copied into o only after
    // that option's checks have passed.
    unsigned long long n = 0;
    std::string why;
    if (t.frames) {
        // 0 is accepted, and a headless run then steps no frame. The upper limit of 86,400,000
        // fits a 32-bit long, so the cast below loses nothing.
        if (why = parseWholeNumber(*t.frames, kMaxRunFrames, n); !why.empty()) return "--frames: " + why;
        o.frames = static_cast<long>(n);
    }
    if (t.seconds) {
        double s = 0;
        if (why = parseSeconds(*t.seconds, s); !why.empty()) return "--seconds: " + why;
        // Exactly 86400 still passes. A larger value is refused, not cut down to the limit.
        if (s > kMaxRunSeconds)
            return fmt::format("--seconds: {} is more than a run may last ({} s, a day)", *t.seconds,
                               kMaxRunSeconds);
        o.seconds = s;
    }
    if (t.seed) {
        // The seed may use the full range of its type, so it is read straight into o. A refusal
        // leaves the default there, as the reader writes only on success.
        if (why = parseWholeNumber(*t.seed, std::numeric_limits<unsigned long long>::max(), o.seed);
            !why.empty())
            return "--seed: " + why;
    }
    if (t.fps) {
        // 0 gets past the reader, whose only bound is the maximum, so it is refused here. why is
        // empty in that case, and the message is built from the given text instead.
        if (why = parseWholeNumber(*t.fps, 1000, n); !why.empty() || n < 1)
            return "--fps: " + (why.empty() ? *t.fps + " is not from 1 to 1000" : why);
        o.fps = static_cast<int>(n);
    }
    if (t.stepsPerFrame) {
        // Same pattern as --fps: an empty why with n below 1 means the text was a 0. A value of 1
        // is valid and leaves fixedStep as --fixed-step set it.
        if (why = parseWholeNumber(*t.stepsPerFrame, kMaxStepsPerFrame, n); !why.empty() || n < 1)
            return fmt::format("--steps-per-frame: {}", why.empty()
                                                            ? *t.stepsPerFrame + " is not from 1 to " +
                                                                  std::to_string(kMaxStepsPerFrame)
                                                            : why);
        o.stepsPerFrame = static_cast<int>(n);
        // Faster than real time is on the simulated clock.
        if (n > 1) o.fixedStep = true;
    }
    if (t.noise) {
        // CLI11 has finished parsing by now, so --autoplay may stand before or after this option
        // on the command line.
        if (!o.autoplay) return "--autoplay-noise goes with --autoplay";
        double p = 0;
        // The seconds reader serves here because a share is also a decimal without a sign. The
        // ceiling of 1 is added here: 0.25 passes, 1.5 does not.
        if (why = parseSeconds(*t.noise, p); !why.empty() || p > 1)
            return "--autoplay-noise: " + (why.empty() ? *t.noise + " is not from 0 to 1" : why);
        o.autoplayNoise = p;
    }
    if (t.autoplayLevel) {
        if (!o.autoplay) return "--autoplay-level goes with --autoplay";
        // --level would start the fight scene directly, while this option reaches its level
        // through the menus, so the two cannot be combined.
        if (levelGiven) return "--autoplay-level taps through the menus to its level; drop --level";
        // The range depends on --tournament, which is already set in o: with it 10 is the last
        // stage, without it 28 is the last level.
        const int last = o.tournament ? Fistline::Progress::kTournamentStages : Fistline::Progress::kLevels;
        if (why = parseWholeNumber(*t.autoplayLevel, static_cast<unsigned long long>(last), n);
            !why.empty() || n < 1)
            return fmt::format("--autoplay-level: {} is not a {} from 1 to {}", *t.autoplayLevel,
                               o.tournament ? "stage" : "level", last);
        // Stays 0 when the option is not given. checkRun reads that 0 as "no level to tap to" when
        // it judges a --tournament without --level.
        o.autoplayLevel = static_cast<int>(n);
    }
    return {};
}

} // namespace

// Runs in a fixed order: a scan of the raw arguments, the option table, the parse, the refusal of
// empty values, the strict numbers, and last the notes for checkRun. An empty result means the
// program goes on; a status means it ends, whether after help or after an error.
std::optional<int> parseCommandLine(int argc, char** argv, Options& o, CommandLine& c) {
    // Only --long options: a one-dash word would otherwise be read as -h and some letters.
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // The scan sees values as well as options, so a folder called -x must be written ./-x. A
        // dash followed by a digit passes, which leaves "-5" after --seed to the number reader and
        // its clearer message.
        if (a.size() > 1 && a[0] == '-' && a[1] != '-' && a != "-h" && !(a[1] >= '0' && a[1] <= '9'))
            return fail(fmt::format("unknown option \"{}\" (options start with --; see --help)", a));
        // A switch takes no value: "--check=2" would pass for --check.
        for (std::string_view flag :
             {"--headless", "--trace", "--autoplay", "--check", "--events", "--tournament", "--progress"})
            if (a.size() > flag.size() && a.substr(0, flag.size()) == flag && a[flag.size()] == '=')
                return fail(fmt::format("{} is a switch and takes no value (\"{}\")", flag, a));
    }
    CLI::App cli{"Fistline: a side-view brawler"};
    cli.set_version_flag("--version", std::string("fistline ") + FISTLINE_VERSION);
    cli.add_flag("--headless", o.headless, "run without a window, on the simulated clock");
    // Numbers are read as text and parsed strictly below.
    std::string frames, seconds, seed, fps, stepsPerFrame;
    // Each option made by text() with the string it fills, for the check on empty values after the
    // parse. The pointers hold because those strings are locals of this function or members of o
    // and c.
    std::vector<std::pair<CLI::Option*, std::string*>> texts;
    auto text = [&](const char* name, std::string& into, const char* help) {
        CLI::Option* opt = cli.add_option(name, into, help);
        texts.emplace_back(opt, &into);
        return opt;
    };
    text("--scene", o.scene, "scene to run");
    auto* framesOpt = text("--frames", frames, "frames to run");
    auto* secondsOpt = text("--seconds", seconds, "seconds of game time to run");
    // A run has one length, so CLI11 refuses --frames together with --seconds; that arrives below
    // as a ParseError.
    framesOpt->excludes(secondsOpt);
    auto* seedOpt = text("--seed", seed, "random seed, 0 or more");
    text("--data-dir", o.dataDir, "where saved progress lives");
    text("--content-dir", o.contentDir, "play the content in this folder (Scenes/, Resources/)");
    text("--extra-content", o.extraContent,
         "a folder of scenes and resources (Scenes/, Resources/) that come before the content's own");
    cli.add_flag("--trace", o.trace, "print every debug trace");
    auto* fpsOpt = text("--fps", fps, "simulated frame rate, 1 to 1000");
    text("--ads", o.ads, "advert simulation overrides, e.g. fill=never,rewarded.outcome=closedEarly");
    text("--replay", o.replay, "feed recorded input through the on-screen controls (see README)");
    text("--record", o.record,
         "write the session's input and frame times as a replay that plays it again (see README)");
    text("--watch", o.watch, "print one JSON line per frame about every active object with this tag");
    cli.add_flag("--autoplay", o.autoplay, "a bot plays, through the on-screen controls (see README)");
    std::string noise;
    auto* noiseOpt =
        text("--autoplay-noise", noise, "share of frames (0 to 1) the bot gives random input instead");
    std::string autoplayLevel;
    auto* autoplayLevelOpt = text("--autoplay-level", autoplayLevel,
                                  "with --autoplay: the bot taps through the menus to level N (stage N with "
                                  "--tournament) with the first fighter");
    cli.add_flag("--check", o.check,
                 "check the game's invariants after every frame; exit status 4 when one breaks");
    cli.add_flag("--events", o.events, "print the game's event log, one JSON line per event (see README)");
    cli.add_flag(
        "--fixed-step", o.fixedStep,
        "in a window: step the simulated clock (1/fps a frame) as a headless run does, not real time");
    auto* stepsOpt = text("--steps-per-frame", stepsPerFrame,
                          "in a window: N frames of the simulated clock for each frame shown, the others "
                          "not drawn (faster than real time; implies --fixed-step)");
    cli.add_flag("--controls", o.controls,
                 "in a window: print where the buttons a finger can press are (see README)");
    std::string windowSize;
    auto* windowOpt = text("--window", windowSize, "in a window: its size in pixels, WxH (default 1280x720)");
    auto* levelOpt = text("--level", c.level, "play level N (1 to 28; stage 1 to 10 with --tournament)");
    auto* tournamentOpt =
        cli.add_flag("--tournament", o.tournament, "with --level or --autoplay-level: a tournament stage");
    auto* fighterOpt = text("--fighter", c.fighter, "with --level: fighter K of the roster (default 1)");
    text("--screenshot", o.screenshot,
         "write frame --frames (default 1) as a PNG, with notes beside it, and exit");
    // Collected into a list and split later by checkRun. Without allow_extra_args(false) a list
    // option would also swallow the words that follow its value.
    cli.add_option("--screenshot-at", c.shotsAt,
                   "N:FILE: write frame N as a PNG too (repeatable); exit after the last")
        ->allow_extra_args(false);
    auto* progressFlag =
        cli.add_flag("--progress", c.progress, "print the saved progress, one key=value per line, and exit");
    // needs() makes CLI11 refuse --set without --progress, so the assignments are not silently
    // dropped when the game is played.
    cli.add_option("--set", c.sets, "with --progress: store KEY=VALUE first (repeatable)")
        ->needs(progressFlag)
        ->allow_extra_args(false);
    // The order of the handlers matters: help and version requests derive from ParseError in
    // CLI11, so the general handler must come last or --help would end as an error.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        return fail(what.empty() ? "bad arguments" : what);
    }
    // An empty string in Options stands for "not given", so --data-dir "" would quietly use the
    // default folder. The count tells the two apart.
    for (auto& [opt, value] : texts)
        if (opt->count() > 0 && value->empty()) return fail(opt->get_name() + ": the value is empty");
    // Goes by the option's count, not by its text, so an absent number stays empty and readNumbers
    // leaves the default in place.
    auto given = [](CLI::Option* opt, const std::string& text) {
        return opt->count() > 0 ? std::optional<std::string>(text) : std::nullopt;
    };
    NumberTexts numbers{given(framesOpt, frames),      given(secondsOpt, seconds),
                        given(seedOpt, seed),          given(fpsOpt, fps),
                        given(noiseOpt, noise),        given(autoplayLevelOpt, autoplayLevel),
                        given(stepsOpt, stepsPerFrame)};
    if (auto why = readNumbers(numbers, levelOpt->count() > 0, o); !why.empty()) return fail(why);
    if (windowOpt->count() > 0)
        if (auto why = readWindowSize(windowSize, o); !why.empty()) return fail("--window: " + why);
    // These options are about playing, which --progress does not do. They are refused by name so
    // that the user learns which one to drop.
    if (c.progress)
        for (const char* play : {"--scene", "--level", "--replay", "--record", "--autoplay", "--headless"})
            if (cli.count(play) > 0)
                return fail(
                    fmt::format("--progress shows the saved progress without playing; drop {}", play));
    // Whether an option was typed cannot be seen from its value: --seed 1 equals the default, yet
    // must win over the seed in a recording.
    c.sceneGiven = cli.count("--scene") > 0;
    c.levelGiven = levelOpt->count() > 0;
    c.seedGiven = cli.count("--seed") > 0;
    c.fpsGiven = cli.count("--fps") > 0;
    c.adsGiven = cli.count("--ads") > 0;
    c.tournamentGiven = tournamentOpt->count() > 0;
    c.fighterGiven = fighterOpt->count() > 0;
    return std::nullopt;
}

// Splits at the first x: "1280x720" gives 1280 and 720, while "1x2x3" leaves "2x3" as the height,
// which is refused. "1280x" leaves an empty height, refused as well. o changes only when both
// halves are good.
std::string readWindowSize(std::string_view text, Options& o) {
    constexpr unsigned long long kMost = 16384;
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return "\"" + std::string(text) + "\" is not WIDTHxHEIGHT";
    unsigned long long w = 0, h = 0;
    std::string why = parseWholeNumber(text.substr(0, x), kMost, w);
    if (why.empty()) why = parseWholeNumber(text.substr(x + 1), kMost, h);
    if (!why.empty()) return why;
    if (w < 1 || h < 1) return "a window is at least 1x1";
    o.windowWidth = static_cast<int>(w);
    o.windowHeight = static_cast<int>(h);
    return {};
}

// The order counts: the folders are checked first, then the recording fills what the command line
// left open, then the level is chosen, and only then is the scene looked up. Both o and c may be
// changed on the way, even if a later check fails.
std::string checkRun(Options& o, CommandLine& c) {
    unsigned long long n = 0;
    std::string why;
    for (auto [name, dir] :
         {std::pair{"--content-dir", &o.contentDir}, {"--extra-content", &o.extraContent}}) {
        std::error_code ec;
        // The error_code overload makes a path that cannot be examined count as "not a folder"
        // instead of throwing.
        if (!dir->empty() && !std::filesystem::is_directory(*dir, ec))
            return std::string(std::string(name) + ": \"" + *dir + "\" is not a folder");
    }
    // Remember whether the level and the fighter came from the recording, so that a bad one is
    // reported at its line there.
    bool levelFromReplay = false, fighterFromReplay = false, fighterGiven = c.fighterGiven;
    ReplaySession rs;
    if (!o.replay.empty()) {
        // A recording names the session it came from; the command line may override it.
        o.loadedReplay = std::make_shared<Replay>();
        Replay& recorded = *o.loadedReplay;
        if (auto err = recorded.load(o.replay); !err.empty()) return std::string(err);
        rs = recorded.session();
        // A fight recorded by level plays that level; --level or --scene on the command line wins.
        const bool chosen = c.sceneGiven || c.levelGiven;
        // With --level 5 and a recording of level 3, the recording's level, stage and fighter are
        // all left out, but its seed, frame rate and adverts still apply unless given as options.
        if (rs.level && !chosen) {
            c.level = *rs.level;
            if (rs.tournament) o.tournament = true;
            // Sets the local fighterGiven, not the one in c, which goes on meaning "typed on the
            // command line". A typed --fighter wins even when the level comes from the recording.
            if (rs.fighter && !fighterGiven) c.fighter = *rs.fighter, fighterGiven = fighterFromReplay = true;
            levelFromReplay = true;
        } else if (rs.scene && !chosen) {
            o.scene = *rs.scene;
        }
        if (rs.seed && !c.seedGiven) o.seed = *rs.seed;
        if (rs.fps && !c.fpsGiven) o.fps = *rs.fps;
        if (rs.ads && !c.adsGiven) o.ads = *rs.ads;
        // The recorder ends a file with its count of frames, so that number can serve as --frames.
        // An explicit --frames or --seconds wins.
        if (recorded.endFrame() && !o.frames && !o.seconds) o.frames = *recorded.endFrame();
    }
    eng::Context content; // only to look the scene up; the run opens its own session
    auto& lookup = eng::Resources::of(content);
    if (!o.contentDir.empty()) lookup.setContentRoot(o.contentDir);
    if (!o.extraContent.empty()) lookup.setOverlayRoot(o.extraContent);
    // Without a level there is no fight to set up, so options that only shape a fight are refused
    // here. --tournament is still of use to --autoplay-level.
    if (!c.levelGiven && !levelFromReplay) {
        if (c.tournamentGiven && o.autoplayLevel == 0)
            return std::string("--tournament goes with --level or --autoplay-level");
        if (c.fighterGiven) return std::string("--fighter goes with --level");
    } else {
        // Must come before chooseLevel, which fills in the scene itself. A recording's scene is
        // not copied when a level is in play, so a scene found here was typed.
        if (!o.scene.empty()) return std::string("--level starts the fight scene; drop --scene");
        if (why = chooseLevel(lookup, c.level, o.tournament, fighterGiven ? c.fighter : "1", o);
            !why.empty()) {
            // A level or fighter the recording names is wrong at its line, not in an option.
            if (levelFromReplay && why.rfind("--level: ", 0) == 0)
                return rs.levelWhere + ": " + why.substr(9);
            // 11 is the length of "--fighter: ", as 9 is that of "--level: " above. The
            // recording's file and line take the place of the option's name.
            if (fighterFromReplay && why.rfind("--fighter: ", 0) == 0)
                return rs.fighterWhere + ": " + why.substr(11);
            return why;
        }
    }
    if (o.scene.empty()) o.scene = kDefaultScene;
    // Covers the scene from each source: --scene, a recording, the fight scene set by chooseLevel,
    // and the default.
    if (!eng::SceneManager::sceneExists(lookup, o.scene)) {
        std::string known;
        for (auto& s : eng::SceneManager::sceneNames(lookup))
            known += (known.empty() ? "" : ", ") + s;
        return std::string(
            fmt::format("unknown scene \"{}\" (scenes: {})", o.scene, known.empty() ? "none" : known));
    }
    for (const std::string& at : c.shotsAt) {
        // The first colon splits, so "120:out/a:b.png" means frame 120 and file "out/a:b.png".
        // Nothing after the colon is refused here; nothing before it fails as a number below.
        auto colon = at.find(':');
        if (colon == std::string::npos || colon + 1 == at.size())
            return std::string("--screenshot-at: \"" + at + "\" is not FRAME:FILE");
        if (why = parseWholeNumber(at.substr(0, colon), std::numeric_limits<long>::max(), n);
            !why.empty() || n < 1)
            return std::string("--screenshot-at: " + (why.empty() ? "the frame must be 1 or more" : why));
        o.screenshotsAt.emplace_back(static_cast<long>(n), at.substr(colon + 1));
    }
    // Checked after the list is read, so a malformed --screenshot-at is reported before the clash
    // with --headless.
    if (o.headless && (!o.screenshot.empty() || !o.screenshotsAt.empty()))
        return std::string("--screenshot needs the window; drop --headless");
    return {};
}

} // namespace app
