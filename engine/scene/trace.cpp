/*
 * Hands a trace line to the live captures and then to the printer, if one is set. Both are kept in
 * function-local statics, built at first use, so a line logged while other globals are still being
 * constructed finds them ready. A capture joins the list in its constructor and leaves it in its
 * destructor; the list holds its address, which is why it cannot be copied.
 */
#include "engine/scene/trace.h"

#include <algorithm>
#include <cstdio>

namespace eng {
namespace {
std::function<void(const TraceLine&)>& printer() {
    static std::function<void(const TraceLine&)> p;
    return p;
}
std::vector<Trace::Capture*>& captures() {
    static std::vector<Trace::Capture*> c;
    return c;
}
const char* levelName(TraceLevel l) {
    switch (l) {
    case TraceLevel::Debug:
        return "debug";
    case TraceLevel::Info:
        return "info";
    case TraceLevel::Warning:
        return "warning";
    case TraceLevel::Error:
        return "error";
    }
    return "?";
}
} // namespace

void Trace::log(TraceLevel level, std::string text) {
    // A trace is one line.
    std::replace(text.begin(), text.end(), '\n', ' ');
    TraceLine line{level, std::move(text)};
    for (Capture* c : captures())
        c->lines_.push_back(line);
    if (printer()) printer()(line);
}

void Trace::setPrinter(std::function<void(const TraceLine&)> p) { printer() = std::move(p); }

void Trace::printToStdout() {
    setPrinter([](const TraceLine& l) {
        std::fprintf(stdout, "[%s] %s\n", levelName(l.level), l.text.c_str());
        std::fflush(stdout);
    });
}

Trace::Capture::Capture() { captures().push_back(this); }
Trace::Capture::~Capture() { std::erase(captures(), this); }

int Trace::Capture::count(std::string_view fragment) const {
    // Counts lines, not hits: a line that holds the fragment twice adds one.
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const TraceLine& l) {
        return l.text.find(fragment) != std::string::npos;
    }));
}

std::string Trace::Capture::dump() const {
    std::string out;
    for (const auto& l : lines_)
        out += fmt::format("[{}] {}\n", levelName(l.level), l.text);
    return out;
}

} // namespace eng
