// fistline: plays in a window, or runs a scene headless with the simulated clock.
#include "app/options.h"
#include "app/progress_command.h"
#include "app/session.h"
#include "app/window_app.h"

#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/platform/app_services.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/core/progress.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The whole game, from its boot scene.
constexpr const char* kDefaultScene = "Boot";
constexpr double kDemoSeconds = 5;

// Exit status of a run whose --check found a broken rule.
constexpr int kCheckFailed = 4;

int fail(const std::string& message, int status = 2) {
    std::fflush(stdout); // what the run printed comes first, whole lines
    std::fprintf(stderr, "fistline: %s\n", message.c_str());
    return status;
}

int runHeadless(const app::Options& o) {
    app::Session session;
    if (auto err = session.open(o); !err.empty()) return fail(err);
    eng::World& world = session.world();
    const auto wallStart = std::chrono::steady_clock::now();
    auto& app = world.system<eng::AppServices>();
    // A replay that cannot go on, or a quit from the game (its exit button, Ctrl+Q), ends the run.
    auto step = [&] {
        session.frame();
        return session.failure().empty() && session.broken().empty() && !app.quitRequested();
    };
    if (o.frames) {
        for (long i = 0; i < *o.frames && step(); ++i) {
        }
    } else {
        double until = world.time().time + o.seconds.value_or(10.0) - 1e-9;
        while (world.time().time < until && step()) {
        }
    }
    if (!session.broken().empty()) {
        std::string why = session.broken();
        long at = session.frameIndex() - 1;
        session.close(); // a recording ends here, so it plays up to the failure
        return fail(fmt::format("check failed at frame {}: {}", at, why), kCheckFailed);
    }
    if (!session.failure().empty()) return fail(session.failure());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::fflush(stdout);
    std::fprintf(stderr, "fistline: %lld frames, %.3f s of game time, %.3f s of wall time\n",
                 static_cast<long long>(world.time().frameCount), world.time().time, wall);
    eng::trace("headless run of \"{}\" ended after {} frames, {:.3f} s of game time", o.scene,
               world.time().frameCount, world.time().time);
    session.close();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Watch and event lines share the output with traces on stderr: whole lines, in order.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Only --long options: a one-dash word would otherwise be read as -h and some letters.
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a.size() > 1 && a[0] == '-' && a[1] != '-' && a != "-h" && !(a[1] >= '0' && a[1] <= '9'))
            return fail(fmt::format("unknown option \"{}\" (options start with --; see --help)", a));
    }
    app::Options o;
    CLI::App cli{"Fistline: a side-view brawler"};
    cli.set_version_flag("--version", std::string("fistline ") + FISTLINE_VERSION);
    cli.add_flag("--headless", o.headless, "run without a window, on the simulated clock");
    // Numbers are read as text and parsed strictly below.
    std::string frames, seconds, seed, fps;
    std::vector<std::pair<CLI::Option*, std::string*>> texts;
    auto text = [&](const char* name, std::string& into, const char* help) {
        CLI::Option* opt = cli.add_option(name, into, help);
        texts.emplace_back(opt, &into);
        return opt;
    };
    text("--scene", o.scene, "scene to run");
    auto* framesOpt = text("--frames", frames, "frames to run");
    auto* secondsOpt = text("--seconds", seconds, "seconds of game time to run");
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
    cli.add_flag("--controls", o.controls,
                 "in a window: print where the buttons a finger can press are (see README)");
    std::string level, fighter;
    auto* levelOpt = text("--level", level, "play level N (1 to 28; stage 1 to 10 with --tournament)");
    auto* tournamentOpt =
        cli.add_flag("--tournament", o.tournament, "with --level or --autoplay-level: a tournament stage");
    auto* fighterOpt = text("--fighter", fighter, "with --level: fighter K of the roster (default 1)");
    text("--screenshot", o.screenshot,
         "write frame --frames (default 1) as a PNG, with notes beside it, and exit");
    std::vector<std::string> shotsAt;
    cli.add_option("--screenshot-at", shotsAt,
                   "N:FILE: write frame N as a PNG too (repeatable); exit after the last")
        ->allow_extra_args(false);
    bool progress = false;
    std::vector<std::string> sets;
    auto* progressFlag =
        cli.add_flag("--progress", progress, "print the saved progress, one key=value per line, and exit");
    cli.add_option("--set", sets, "with --progress: store KEY=VALUE first (repeatable)")
        ->needs(progressFlag)
        ->allow_extra_args(false);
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
    for (auto& [opt, value] : texts)
        if (opt->count() > 0 && value->empty()) return fail(opt->get_name() + ": the value is empty");
    unsigned long long n = 0;
    std::string why;
    if (framesOpt->count() > 0) {
        if (why = app::parseWholeNumber(frames, std::numeric_limits<long>::max(), n); !why.empty())
            return fail("--frames: " + why);
        o.frames = static_cast<long>(n);
    }
    if (secondsOpt->count() > 0) {
        double s = 0;
        if (why = app::parseSeconds(seconds, s); !why.empty()) return fail("--seconds: " + why);
        o.seconds = s;
    }
    if (seedOpt->count() > 0) {
        if (why = app::parseWholeNumber(seed, std::numeric_limits<unsigned long long>::max(), o.seed);
            !why.empty())
            return fail("--seed: " + why);
    }
    if (fpsOpt->count() > 0) {
        if (why = app::parseWholeNumber(fps, 1000, n); !why.empty() || n < 1)
            return fail("--fps: " + (why.empty() ? fps + " is not from 1 to 1000" : why));
        o.fps = static_cast<int>(n);
    }
    if (noiseOpt->count() > 0) {
        double p = 0;
        if (why = app::parseSeconds(noise, p); !why.empty() || p > 1)
            return fail("--autoplay-noise: " + (why.empty() ? noise + " is not from 0 to 1" : why));
        o.autoplayNoise = p;
    }
    if (autoplayLevelOpt->count() > 0) {
        if (!o.autoplay) return fail("--autoplay-level goes with --autoplay");
        if (levelOpt->count() > 0)
            return fail("--autoplay-level taps through the menus to its level; drop --level");
        const int last = o.tournament ? Fistline::Progress::kTournamentStages : Fistline::Progress::kLevels;
        if (why = app::parseWholeNumber(autoplayLevel, static_cast<unsigned long long>(last), n);
            !why.empty() || n < 1)
            return fail(fmt::format("--autoplay-level: {} is not a {} from 1 to {}", autoplayLevel,
                                    o.tournament ? "stage" : "level", last));
        o.autoplayLevel = static_cast<int>(n);
    }
    if (o.trace) eng::Trace::printToStdout();
    if (progress) return app::runProgressCommand(o.dataDir, sets, stdout, stderr);
    for (auto [name, dir] :
         {std::pair{"--content-dir", &o.contentDir}, {"--extra-content", &o.extraContent}}) {
        std::error_code ec;
        if (!dir->empty() && !std::filesystem::is_directory(*dir, ec))
            return fail(std::string(name) + ": \"" + *dir + "\" is not a folder");
    }
    bool levelFromReplay = false, fighterGiven = fighterOpt->count() > 0;
    if (!o.replay.empty()) {
        // A recording names the session it came from; the command line may override it.
        app::Replay recorded;
        if (auto err = recorded.load(o.replay); !err.empty()) return fail(err);
        const app::ReplaySession& rs = recorded.session();
        // A fight recorded by level plays that level; --level or --scene on the command line wins.
        const bool chosen = cli.count("--scene") || levelOpt->count();
        if (rs.level && !chosen) {
            level = *rs.level;
            if (rs.tournament) o.tournament = true;
            if (rs.fighter && !fighterGiven) fighter = *rs.fighter, fighterGiven = true;
            levelFromReplay = true;
        } else if (rs.scene && !chosen) {
            o.scene = *rs.scene;
        }
        if (rs.seed && !cli.count("--seed")) o.seed = *rs.seed;
        if (rs.fps && !cli.count("--fps")) o.fps = *rs.fps;
        if (rs.ads && !cli.count("--ads")) o.ads = *rs.ads;
        if (recorded.endFrame() && !o.frames && !o.seconds) o.frames = *recorded.endFrame();
    }
    eng::Context content; // only to look the scene up; the run opens its own session
    auto& lookup = eng::Resources::of(content);
    if (!o.contentDir.empty()) lookup.setContentRoot(o.contentDir);
    if (!o.extraContent.empty()) lookup.setOverlayRoot(o.extraContent);
    if (levelOpt->count() == 0 && !levelFromReplay) {
        if (tournamentOpt->count() > 0 && o.autoplayLevel == 0)
            return fail("--tournament goes with --level or --autoplay-level");
        if (fighterOpt->count() > 0) return fail("--fighter goes with --level");
    } else {
        if (!o.scene.empty()) return fail("--level starts the fight scene; drop --scene");
        if (why = app::chooseLevel(lookup, level, o.tournament, fighterGiven ? fighter : "1", o);
            !why.empty())
            return fail(why);
    }
    if (o.scene.empty()) o.scene = kDefaultScene;
    if (!eng::SceneManager::sceneExists(lookup, o.scene)) {
        std::string known;
        for (auto& s : eng::SceneManager::sceneNames(lookup))
            known += (known.empty() ? "" : ", ") + s;
        return fail(
            fmt::format("unknown scene \"{}\" (scenes: {})", o.scene, known.empty() ? "none" : known));
    }
    for (const std::string& at : shotsAt) {
        auto colon = at.find(':');
        if (colon == std::string::npos || colon + 1 == at.size())
            return fail("--screenshot-at: \"" + at + "\" is not FRAME:FILE");
        if (why = app::parseWholeNumber(at.substr(0, colon), std::numeric_limits<long>::max(), n);
            !why.empty() || n < 1)
            return fail("--screenshot-at: " + (why.empty() ? "the frame must be 1 or more" : why));
        o.screenshotsAt.emplace_back(static_cast<long>(n), at.substr(colon + 1));
    }
    if (o.headless && (!o.screenshot.empty() || !o.screenshotsAt.empty()))
        return fail("--screenshot needs the window; drop --headless");
    if (!o.headless) {
        std::string why;
        if (app::windowAvailable(&why)) return app::runWindowed(o);
        if (!o.screenshot.empty() || !o.screenshotsAt.empty())
            return fail("no display for --screenshot (" + why + ")");
        std::fprintf(stderr, "fistline: no display (%s); running \"%s\" headless instead\n", why.c_str(),
                     o.scene.c_str());
        o.headless = true;
        if (!o.frames && !o.seconds) o.seconds = kDemoSeconds;
    }
    return runHeadless(o);
}
