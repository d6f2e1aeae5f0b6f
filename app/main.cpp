// fistline: plays in a window, or runs a scene headless with the simulated clock.
#include "app/options.h"
#include "app/progress_command.h"
#include "app/session.h"
#include "app/window_app.h"

#include "engine/platform/app_services.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"

#include <chrono>
#include <fmt/format.h>

#include <cstdio>

namespace {

// Game time played when no display is found and neither --frames nor --seconds was given.
constexpr double kDemoSeconds = 5;

// Exit status of a run whose --check found a broken rule.
constexpr int kCheckFailed = 4;

int runHeadless(const app::Options& o) {
    app::Session session;
    if (auto err = session.open(o); !err.empty()) return app::fail(err);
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
    const std::string broken = session.broken();
    const long brokenAt = session.frameIndex() - 1;
    if (broken.empty() && session.failure().empty()) {
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        std::fflush(stdout);
        std::fprintf(stderr, "fistline: %lld frames, %.3f s of game time, %.3f s of wall time\n",
                     static_cast<long long>(world.time().frameCount), world.time().time, wall);
        eng::trace("headless run of \"{}\" ended after {} frames, {:.3f} s of game time", o.scene,
                   world.time().frameCount, world.time().time);
    }
    session.close(); // a recording ends here, so it plays up to a failure; progress is saved a last time
    int status = 0;
    if (!broken.empty())
        status = app::fail(fmt::format("check failed at frame {}: {}", brokenAt, broken), kCheckFailed);
    else if (!session.failure().empty())
        status = app::fail(session.failure());
    if (!session.unsaved().empty()) {
        const int unsaved =
            app::fail("the run ended with progress unsaved: " + session.unsaved(), app::kUnsavedStatus);
        if (status == 0) status = unsaved;
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // Watch and event lines share the output with traces on stderr: whole lines, in order.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    app::Options o;
    app::CommandLine c;
    if (auto status = app::parseCommandLine(argc, argv, o, c)) return *status;
    if (o.trace) eng::Trace::printToStdout();
    if (c.progress) return app::runProgressCommand(o.dataDir, c.sets, stdout, stderr);
    if (auto why = app::checkRun(o, c); !why.empty()) return app::fail(why);
    if (!o.headless) {
        std::string why;
        const app::WindowEntry* window = app::windowEntry(&why);
        if (window && window->available(&why)) return window->run(o);
        if (!o.screenshot.empty() || !o.screenshotsAt.empty())
            return app::fail("no display for --screenshot (" + why + ")");
        std::fprintf(stderr, "fistline: no display (%s); running \"%s\" headless instead\n", why.c_str(),
                     o.scene.c_str());
        o.headless = true;
        if (!o.frames && !o.seconds) o.seconds = kDemoSeconds;
    }
    return runHeadless(o);
}
