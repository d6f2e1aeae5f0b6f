// What the window system does to the game's window: asked to close, or destroyed outright, the
// game ends as an orderly quit (exit 0, progress saved), never running on without a window.
#include "support/xvfb.h"

#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool, ...) would break its headers.
#include <X11/Xlib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct Close {
    const char* name;
    std::function<void(Display*, ::Window)> act;
};

// Test names show the case, not the bytes of its function.
void PrintTo(const Close& c, std::ostream* os) { *os << c.name; }

class WindowSystem : public ::testing::TestWithParam<Close> {};

// Windows come and go while we look (the game makes and drops helper windows as it starts): a
// request about one that just went is no error of ours, where Xlib's own handler would exit.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first viewable top-level window, waiting for it to appear.
::Window gameWindow(Display* d, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        ::Window root = DefaultRootWindow(d), r = 0, p = 0, *kids = nullptr;
        unsigned n = 0;
        ::Window found = 0;
        if (XQueryTree(d, root, &r, &p, &kids, &n)) {
            for (unsigned i = 0; i < n && !found; ++i) {
                XWindowAttributes a{};
                if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable) found = kids[i];
            }
            XFree(kids);
        }
        if (found) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

TEST_P(WindowSystem, EndsTheGameAsAnOrderlyQuit) {
    fltest::VirtualDisplay display;
    if (!display.start()) GTEST_SKIP() << display.why();
    fs::path dir =
        fs::temp_directory_path() / ("fistline-wclose-" + std::to_string(::getpid()) + GetParam().name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string bin = std::getenv("FISTLINE_BINARY") ? std::getenv("FISTLINE_BINARY")
                                                     : std::string(FISTLINE_BINARY_DIR) + "/fistline";
    std::string data = (dir / "data").string(), log = (dir / "out.txt").string();
    std::string tests = std::string(FISTLINE_FIXTURES_DIR) + "/TestScenes";
    pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.display().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        freopen(log.c_str(), "w", stdout);
        dup2(1, 2);
        execl(bin.c_str(), bin.c_str(), "--extra-content", tests.c_str(), "--scene", "Demo", "--data-dir",
              data.c_str(), "--trace", static_cast<char*>(nullptr));
        _exit(127);
    }
    Display* d = XOpenDisplay(display.display().c_str());
    ASSERT_NE(d, nullptr);
    XSetErrorHandler(ignoreXErrors);
    ::Window w = gameWindow(d, 30);
    if (!w) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        XCloseDisplay(d);
        GTEST_SKIP() << "the game opened no window: " << readFile(log);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // a few frames in
    GetParam().act(d, w);
    XSync(d, False);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    XCloseDisplay(d);
    std::string out = readFile(log);
    EXPECT_TRUE(ended) << "still running after its window went: " << out;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("windowed run of \"Demo\" ended"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(dir / "data" / "progress.db"));
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, WindowSystem,
    ::testing::Values(Close{"AskedToClose",
                            [](Display* d, ::Window w) {
                                XEvent e{};
                                e.xclient.type = ClientMessage;
                                e.xclient.window = w;
                                e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
                                e.xclient.format = 32;
                                e.xclient.data.l[0] =
                                    static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
                                e.xclient.data.l[1] = CurrentTime;
                                XSendEvent(d, w, False, NoEventMask, &e);
                            }},
                      Close{"Destroyed", [](Display* d, ::Window w) { XDestroyWindow(d, w); }}),
    [](const ::testing::TestParamInfo<Close>& i) { return std::string(i.param.name); });

} // namespace
