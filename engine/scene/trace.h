#pragma once
// Debug traces: single lines with a level, printed with --trace and captured by tests.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class TraceLevel { Debug, Info, Warning, Error };

struct TraceLine {
    TraceLevel level;
    std::string text;
};

class Trace {
public:
    static void log(TraceLevel level, std::string text);
    // Where lines go besides captures; nullptr drops them (the default).
    static void setPrinter(std::function<void(const TraceLine&)> printer);
    static void printToStdout();

    // Collects every line raised while it lives (nested captures all see them).
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        const std::vector<TraceLine>& lines() const { return lines_; }
        // Number of lines containing the fragment.
        int count(std::string_view fragment) const;
        bool contains(std::string_view fragment) const { return count(fragment) > 0; }
        void clear() { lines_.clear(); }
        std::string dump() const;

    private:
        friend class Trace;
        std::vector<TraceLine> lines_;
    };
};

// Debug lines are built by the caller; most are plain concatenations.
inline void debugTrace(std::string text) { Trace::log(TraceLevel::Debug, std::move(text)); }

template <class... A> void trace(fmt::format_string<A...> f, A&&... a) {
    Trace::log(TraceLevel::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A> void traceWarning(fmt::format_string<A...> f, A&&... a) {
    Trace::log(TraceLevel::Warning, fmt::format(f, std::forward<A>(a)...));
}
template <class... A> void traceError(fmt::format_string<A...> f, A&&... a) {
    Trace::log(TraceLevel::Error, fmt::format(f, std::forward<A>(a)...));
}

} // namespace eng
