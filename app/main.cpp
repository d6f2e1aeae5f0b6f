// fistline: plays in a window, or runs a scene headless with the simulated clock.
#include "app/options.h"
#include "app/session.h"
#include "app/window_app.h"

#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kDefaultScene = "Sandbox";
constexpr double kDemoSeconds = 5;

int fail(const std::string& message) {
    std::fprintf(stderr, "fistline: %s\n", message.c_str());
    return 2;
}

int runHeadless(const app::Options& o) {
    app::Session session;
    if (auto err = session.open(o); !err.empty()) return fail(err);
    eng::World& world = session.world();
    if (o.frames) {
        for (long i = 0; i < *o.frames; ++i)
            session.frame();
    } else {
        double until = world.time().time + o.seconds.value_or(10.0) - 1e-9;
        while (world.time().time < until)
            session.frame();
    }
    eng::trace("headless run of \"{}\" ended after {} frames, {:.3f} s of game time", o.scene,
               world.time().frameCount, world.time().time);
    session.close();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    app::Options o;
    CLI::App cli{"Fistline: a side-view brawler"};
    cli.add_flag("--headless", o.headless, "run without a window, on the simulated clock");
    cli.add_option("--scene", o.scene, "scene to run");
    CLI::Validator notNegative(
        [](std::string& v) {
            try {
                size_t used = 0;
                double d = std::stod(v, &used);
                if (used == v.size() && d >= 0) return std::string();
            } catch (...) {
            }
            return std::string("must be a number, 0 or more");
        },
        "NUMBER>=0");
    auto* framesOpt = cli.add_option("--frames", o.frames, "frames to run")->check(notNegative);
    auto* secondsOpt =
        cli.add_option("--seconds", o.seconds, "seconds of game time to run")->check(notNegative);
    framesOpt->excludes(secondsOpt);
    cli.add_option("--seed", o.seed, "random seed");
    cli.add_option("--data-dir", o.dataDir, "where saved progress lives");
    cli.add_flag("--trace", o.trace, "print every debug trace");
    cli.add_option("--fps", o.fps, "simulated frame rate")->check(CLI::Range(1, 1000));
    cli.add_option("--ads", o.ads,
                   "advert simulation overrides, e.g. fill=never,rewarded.outcome=closedEarly");
    cli.add_option("--replay", o.replay, "feed recorded input through the on-screen controls (see README)");
    cli.add_option("--record", o.record,
                   "write the session's input and frame times as a replay that plays it again (see README)");
    cli.add_option("--watch", o.watch,
                   "print one JSON line per frame about every active object with this tag");
    cli.add_flag("--events", o.events, "print the game's event log, one JSON line per event (see README)");
    cli.add_option("--screenshot", o.screenshot,
                   "write frame --frames (default 1) as a PNG, with notes beside it, and exit");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        return fail(what.empty() ? "bad arguments" : what);
    }
    if (o.trace) eng::Trace::printToStdout();
    if (!o.replay.empty()) {
        // A recording names the session it came from; the command line may override it.
        app::Replay recorded;
        if (auto err = recorded.load(o.replay); !err.empty()) return fail(err);
        const app::ReplaySession& rs = recorded.session();
        if (rs.scene && !cli.count("--scene")) o.scene = *rs.scene;
        if (rs.seed && !cli.count("--seed")) o.seed = *rs.seed;
        if (rs.fps && !cli.count("--fps")) o.fps = *rs.fps;
        if (rs.ads && !cli.count("--ads")) o.ads = *rs.ads;
        if (recorded.endFrame() && !o.frames && !o.seconds) o.frames = *recorded.endFrame();
    }
    if (o.scene.empty()) o.scene = kDefaultScene;
    if (!eng::SceneManager::sceneExists(o.scene)) return fail("unknown scene \"" + o.scene + "\"");
    if (o.headless && !o.screenshot.empty()) return fail("--screenshot needs the window; drop --headless");
    if (!o.headless) {
        std::string why;
        if (app::windowAvailable(&why)) return app::runWindowed(o);
        if (!o.screenshot.empty()) return fail("no display for --screenshot (" + why + ")");
        std::fprintf(stdout, "fistline: no display (%s); running \"%s\" headless instead\n", why.c_str(),
                     o.scene.c_str());
        std::fflush(stdout);
        o.headless = true;
        if (!o.frames && !o.seconds) o.seconds = kDemoSeconds;
    }
    return runHeadless(o);
}
