/*
 * Runs child processes with fork and exec, and waits for them by polling against a deadline. The
 * display object owns its server process: start() returns once the server has reported its number,
 * display() then gives the name, and stop() or the destructor ends the process. Nothing here sets
 * DISPLAY, so a caller passes display() on itself, for example among the environment entries of
 * runProgram().
 */
#pragma once
// A virtual X display (Xvfb) for window checks and benchmarks, and running a program with its
// output captured. POSIX only; header-only so benchmarks can use it without the test library.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fltest {

// Tries the PATH folders in order and returns the first executable match, or an empty string;
// empty PATH entries are skipped.
inline std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string d; std::getline(dirs, d, ':');) {
        std::filesystem::path p = std::filesystem::path(d) / name;
        if (!d.empty() && access(p.c_str(), X_OK) == 0) return p.string();
    }
    return {};
}

class VirtualDisplay {
public:
    VirtualDisplay() = default;
    // The object owns a process id, so a copy's destructor would stop the original's server.
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay() { stop(); }

    // Starts Xvfb on a display nobody uses; false with the reason in why() when it cannot.
    bool start(int width = 1280, int height = 720) {
        std::string xvfb = findProgram("Xvfb");
        if (xvfb.empty()) return failed("Xvfb is not installed (scripts/setup installs it)");
        int fds[2];
        if (pipe(fds) != 0) return failed("no pipe for Xvfb");
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::string fd = std::to_string(fds[1]);
        pid_ = fork();
        if (pid_ < 0) return failed("cannot start Xvfb");
        if (pid_ == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            // -displayfd: the server picks a free display and writes its number to the pipe.
            execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
                  "tcp", "-noreset", static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit skips the exit handlers copied from the parent
            // and closes the pipe, so the parent stops waiting at once.
            _exit(127);
        }
        // With the parent's write end closed, read() returns 0 once the server is gone, which ends
        // the wait before the 15 seconds are up.
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < until) {
            if (poll(&p, 1, 100) > 0) {
                char buf[32];
                ssize_t n = read(fds[0], buf, sizeof buf);
                if (n <= 0) break;
                // The number may arrive in pieces; the newline marks its end, so "99\n" becomes
                // ":99" below.
                number.append(buf, static_cast<size_t>(n));
                if (number.find('\n') != std::string::npos) break;
            }
        }
        close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
            number.pop_back();
        if (number.empty()) {
            stop();
            return failed("Xvfb did not start");
        }
        display_ = ":" + number;
        return true;
    }

    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        // Up to 50 checks 20 ms apart give the server about a second to end. If one of them reaps
        // it, the waitpid below returns -1, not 0, so SIGKILL goes only to a server still running.
        for (int i = 0; i < 50 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

    const std::string& display() const { return display_; }
    const std::string& why() const { return why_; }

private:
    bool failed(std::string why) {
        why_ = std::move(why);
        return false;
    }
    pid_t pid_ = -1;
    std::string display_;
    std::string why_;
};

struct ProgramRun {
    int status = -1;    // exit status; -1 when it did not exit by itself
    std::string output; // standard output and error together
};

// Runs a program to its end (killed after the timeout), with extra environment entries.
inline ProgramRun runProgram(const std::vector<std::string>& args,
                             const std::vector<std::pair<std::string, std::string>>& env,
                             int timeoutSeconds = 120) {
    ProgramRun r;
    char name[] = "/tmp/fistline-run-XXXXXX";
    int out = mkstemp(name);
    if (out < 0 || args.empty()) return r;
    pid_t pid = fork();
    if (pid == 0) {
        for (auto& [k, v] : env)
            setenv(k.c_str(), v.c_str(), 1);
        // Both streams share one open file and its offset, so their output lands in the order
        // written. Unlike a full pipe, the file does not block the program while the parent only
        // waits.
        dup2(out, 1);
        dup2(out, 2);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // execv does not search PATH, so args[0] must be a path, such as one from findProgram().
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out);
    int status = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool done = false;
    while (pid > 0 && std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            done = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (pid > 0 && !done) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // Exit code 3 gives 3 and a failed execv gives 127; a timeout, a signal or a failed fork
    // leaves -1.
    if (done && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    r.output = s.str();
    std::filesystem::remove(name);
    return r;
}

} // namespace fltest
