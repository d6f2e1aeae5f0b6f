/*
 * Plays recorded input back into the game and writes such recordings. Replay keeps the whole text,
 * checks each line once in parseText, then reads it again one event at a time: pending_ holds the
 * next one, and apply injects those that are due. ReplayRecorder writes the same line format, so a
 * change to what frame() or open() writes needs a matching change in readLine or parseHeader. A
 * replay must be loaded before apply is called with rising frame numbers; a recorder goes through
 * open, then frame for each frame, then close.
 */
#include "app/replay.h"

#include "game/core/progress.h"
#include "game/input/input_manager.h"
#include "game/input/ui_button.h"
#include "game/input/ui_joystick.h"

#include "engine/input/input.h"
#include "engine/input/key.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "engine/store/kvstore.h"
#include "engine/store/utf8.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/key_touch.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace app {
namespace {

// The position matters as well as the name: buttonPointer derives each button's pointer id from
// its index here.
constexpr std::array<const char*, 4> kButtons = {"PUNCH", "KICK", "JUMP", "DEFEND"};

// Splits at runs of white space and knows nothing of quotes, so a quoted text with spaces falls
// apart. Such values are taken with restAfterWords instead.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream s(line);
    for (std::string w; s >> w;)
        out.push_back(w);
    return out;
}

// The whole word must be a number, so "12a" is refused. out may already hold a value then, so it
// counts only when the result is true.
bool parseFrame(const std::string& w, long& out) {
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return ec == std::errc() && end == w.data() + w.size() && out >= 0;
}

// Plain decimal: an optional minus sign, digits, a fraction and an exponent; no hex, no inf.
bool plainDecimal(const std::string& w) {
    // Shuts out what strtod would otherwise accept: leading spaces, a leading plus, hex, "inf" and
    // "nan". It looks at characters only, so "1-2" passes and is caught by parseDouble.
    if (w.empty() || !(std::isdigit(static_cast<unsigned char>(w[0])) || w[0] == '-' || w[0] == '.'))
        return false;
    for (char c : w)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != 'e' && c != 'E' && c != '+' &&
            c != '-')
            return false;
    return true;
}

bool parseDouble(const std::string& w, double& out) {
    if (!plainDecimal(w)) return false;
    // from_chars for floats is not in every standard library we build with.
    errno = 0;
    // end must reach the end of the word: for "1-2" strtod stops at the minus, and the word is
    // refused. errno was cleared just before because strtod sets it on a range error but does not
    // reset it on success.
    char* end = nullptr;
    double v = std::strtod(w.c_str(), &end);
    // ERANGE catches numbers too large for a double, such as 1e400.
    if (w.empty() || end != w.c_str() + w.size() || errno == ERANGE || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// The range is tested while the value is still a double, because converting one beyond the float
// range is undefined. 1e39 is refused, as a float ends near 3.4e38.
bool parseNumber(const std::string& w, float& out) {
    double v = 0;
    if (!parseDouble(w, v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(v);
    return true;
}

// from_chars skips no spaces and takes no plus sign, and for an unsigned type no minus either.
// "12a" returns false but may leave 12 in out, so callers must go by the result.
template <class Int> bool parseInt(const std::string& w, Int& out) {
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return ec == std::errc() && end == w.data() + w.size();
}

// A '#' starts a comment, except inside a quoted text.
void stripComment(std::string& text) {
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Steps over the character after a backslash, so an escaped quote does not end the text.
        // In "a\"#b" the # is kept, since the quotes are still open there.
        if (quoted && c == '\\') {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == '#' && !quoted) {
            text.erase(i);
            return;
        }
    }
}

// The rest of the line after the first n words.
std::string restAfterWords(const std::string& text, size_t n) {
    // Skips n words with the same idea of white space as words(), then returns the rest with its
    // inner spacing intact. For a line progress text KEY "a  b" and n = 3 it gives "a  b" in its
    // quotes, both spaces kept.
    size_t i = 0;
    for (size_t k = 0; k < n; ++k) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
    }
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    size_t end = text.size();
    // Trims the end as well, which also removes the carriage return of a file with Windows line
    // ends.
    while (end > i && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(i, end - i);
}

bool knownButton(const std::string& name) {
    return std::find(kButtons.begin(), kButtons.end(), name) != kButtons.end();
}

// A name that is none of the first three maps to DEFEND, so names have to be checked before they
// get here. readLine does that with knownButton for press and release.
Fistline::INPUTACTION actionOf(const std::string& name) {
    if (name == "PUNCH") return Fistline::INPUTACTION::PUNCH;
    if (name == "KICK") return Fistline::INPUTACTION::KICK;
    if (name == "JUMP") return Fistline::INPUTACTION::JUMP;
    return Fistline::INPUTACTION::DEFEND;
}

} // namespace

namespace {

// Reads everything next() gives (a count, 0 at the end, below 0 on an error) within the limits.
template <class Next>
std::string readAll(Next next, const std::string& name, size_t maxLine, size_t maxFile, std::string& out) {
    // Shared by files and streams, which differ only in next. The limits are checked before each
    // block is kept, so even an endless device or pipe cannot fill the memory.
    out.clear();
    char buf[65536];
    size_t line = 0;
    int lineNo = 1;
    for (;;) {
        const long n = next(buf, sizeof buf);
        if (n == 0) return {};
        if (n < 0) return fmt::format("--replay {}: read error: {}", name, std::strerror(errno));
        for (long i = 0; i < n; ++i) {
            // out.size() + i is the position of this byte in the file. A file of exactly maxFile
            // bytes passes, and the byte after that is refused.
            if (out.size() + static_cast<size_t>(i) >= maxFile)
                return fmt::format("--replay {}:{}: the file is larger than {} bytes", name, lineNo, maxFile);
            // The newline is not counted, so a line of exactly maxLine bytes passes. lineNo is
            // kept here just for the messages.
            if (buf[i] == '\n') {
                line = 0;
                ++lineNo;
            } else if (++line > maxLine) {
                return fmt::format("--replay {}:{}: the line is longer than {} bytes", name, lineNo, maxLine);
            }
        }
        out.append(buf, static_cast<size_t>(n));
    }
}

// One line of text from cursor on (without its newline), false at the end.
bool lineAt(const std::string& text, size_t& cursor, std::string& out) {
    // An empty line is returned as an empty string, so callers can count lines, while a newline at
    // the very end adds no further line: "a\n\nb\n" gives "a", "" and "b".
    if (cursor >= text.size()) return false;
    size_t end = text.find('\n', cursor);
    if (end == std::string::npos) end = text.size();
    out.assign(text, cursor, end - cursor);
    // After a last line without a newline the cursor stands one past the size, which is why the
    // test above uses >=.
    cursor = end + 1;
    return true;
}

} // namespace

std::string Replay::load(const std::string& file) {
    // Not blocking at first: a FIFO nobody writes to must not hold the run for ever.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fmt::format("--replay: cannot read \"{}\": {}", file, std::strerror(errno));
    // Closes the descriptor on each way out of the function, the early returns included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks the open descriptor, not the path, so the answer is about what will actually be read.
    if (::fstat(fd, &st) != 0)
        return fmt::format("--replay: cannot read \"{}\": {}", file, std::strerror(errno));
    // A folder can be opened for reading without an error, so it has to be recognised here to get
    // a clear message.
    if (S_ISDIR(st.st_mode)) return fmt::format("--replay: \"{}\" is a folder, not a replay", file);
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode))
        return fmt::format("--replay: \"{}\" is not a file, a pipe or a device", file);
    if (S_ISFIFO(st.st_mode)) {
        // A result of 0 means the time ran out. Data or a writer that hung up goes on to the read,
        // where a hang-up without data simply gives an empty text.
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kPipeWaitMilliseconds) == 0)
            return fmt::format("--replay: nothing came through the pipe \"{}\" within {} s", file,
                               kPipeWaitMilliseconds / 1000);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The descriptor blocks again from here on. Otherwise a writer that pauses between blocks
    // would look like a read error (EAGAIN) instead of being waited for.
    std::string text;
    std::string err = readAll(
        [fd](char* buf, size_t n) {
            // A signal can interrupt a blocking read before it gets data. That is no failure, so
            // the read is tried again.
            for (;;) {
                const long got = static_cast<long>(::read(fd, buf, n));
                if (got >= 0 || errno != EINTR) return got;
            }
        },
        file, kMaxLineBytes, kMaxFileBytes, text);
    if (!err.empty()) return err;
    return parseText(std::move(text), file);
}

// Same checks and limits as load, for text that is already a stream. It reads from the stream's
// buffer directly; a stream without one counts as empty.
std::string Replay::parse(std::istream& in, const std::string& sourceName) {
    std::string text;
    std::streambuf* buf = in.rdbuf();
    std::string err = readAll(
        [buf](char* out, size_t n) {
            return buf ? static_cast<long>(buf->sgetn(out, static_cast<std::streamsize>(n))) : 0L;
        },
        sourceName, kMaxLineBytes, kMaxFileBytes, text);
    if (!err.empty()) return err;
    return parseText(std::move(text), sourceName);
}

// Understands one line for three callers: parseText, which reports the reason, and advance and
// eventsLeft, which skip lines that are not events. kind says what was found, and e is meaningful
// only for an event or an end line.
std::string Replay::readLine(std::string text, int lineNo, bool headers, Line& kind, ReplayEvent& e) {
    kind = Line::Nothing;
    stripComment(text);
    auto w = words(text);
    if (w.empty()) return {};
    if (w[0] == "session" || w[0] == "progress") {
        kind = Line::Header;
        // With headers false the line is recognised but not stored, so session_ is filled during
        // the first pass only.
        return headers ? parseHeader(w, text) : std::string();
    }
    // Callers reuse one event for many lines; without the reset, fields of an earlier event would
    // carry over.
    e = ReplayEvent{};
    e.line = lineNo;
    if (!parseFrame(w[0], e.frame)) return fmt::format("\"{}\" is not a frame number", w[0]);
    kind = Line::Event;
    if (w.size() < 2) return "a frame needs an event: stick, press, release, tap or click";
    const std::string& verb = w[1];
    // An end line is no event to inject. Its frame is in e.frame, from which parseText sets end_.
    if (verb == "end") {
        if (w.size() != 2) return "end wants nothing after it";
        kind = Line::End;
        return {};
    }
    if (verb == "dt") {
        e.kind = ReplayEvent::Kind::Duration;
        // The value is parsed before its range is tested, so the comparisons see a number that was
        // really read.
        if (w.size() != 3 || !parseDouble(w[2], e.seconds) || e.seconds < 0 || e.seconds > 3600)
            return "dt wants the frame's duration in seconds (0 to 3600)";
    } else if (verb == "screen") {
        e.kind = ReplayEvent::Kind::Screen;
        // Five words, as in "0 screen 1280 720 96". The tests run from left to right, so the range
        // checks are reached only after all three numbers were read.
        if (w.size() != 5 || !parseInt(w[2], e.width) || !parseInt(w[3], e.height) ||
            !parseNumber(w[4], e.dpi) || e.width < 1 || e.height < 1 || e.width > 100000 ||
            e.height > 100000 || e.dpi <= 0)
            return "screen wants a width and height in pixels (1 to 100000) and a density above 0";
    } else if (verb == "pointer") {
        e.kind = ReplayEvent::Kind::Device;
        using T = eng::InputEvent::Type;
        const char* usage = "pointer wants down, move or up, an id and a screen point X Y";
        // Six words, as the recorder writes them: "12 pointer down 0 640 360" is frame 12, pointer
        // id 0 and the point 640, 360 in screen pixels.
        if (w.size() != 6) return usage;
        if (w[2] == "down")
            e.input.type = T::PointerDown;
        else if (w[2] == "move")
            e.input.type = T::PointerMove;
        else if (w[2] == "up")
            e.input.type = T::PointerUp;
        else
            return usage;
        if (!parseInt(w[3], e.input.pointerId) || !parseNumber(w[4], e.input.position.x) ||
            !parseNumber(w[5], e.input.position.y))
            return usage;
    } else if (verb == "key") {
        e.kind = ReplayEvent::Kind::Device;
        if (w.size() != 4 || (w[2] != "down" && w[2] != "up")) return "key wants down or up and a key name";
        auto key = eng::keyByName(w[3]);
        if (!key || *key == eng::Key::None) return fmt::format("unknown key \"{}\"", w[3]);
        e.input.type = w[2] == "down" ? eng::InputEvent::Type::KeyDown : eng::InputEvent::Type::KeyUp;
        e.input.key = *key;
    } else if (verb == "stick") {
        // The word count tells the two forms apart: "30 stick release" has three words, "30 stick
        // 40 0" has four.
        if (w.size() == 3 && w[2] == "release") {
            e.kind = ReplayEvent::Kind::StickRelease;
        } else if (w.size() == 4) {
            e.kind = ReplayEvent::Kind::Stick;
            if (!parseNumber(w[2], e.stick.x) || !parseNumber(w[3], e.stick.y))
                return "stick wants two numbers X Y, or \"release\"";
        } else {
            return "stick wants two numbers X Y, or \"release\"";
        }
    } else if (verb == "press" || verb == "release") {
        if (w.size() != 3) return fmt::format("{} wants one button: PUNCH, KICK, JUMP or DEFEND", verb);
        if (!knownButton(w[2]))
            return fmt::format("unknown button \"{}\" (PUNCH, KICK, JUMP or DEFEND)", w[2]);
        e.kind = verb == "press" ? ReplayEvent::Kind::Press : ReplayEvent::Kind::Release;
        e.button = w[2];
    } else if (verb == "tap") {
        e.kind = ReplayEvent::Kind::Tap;
        // The point is kept in the stick field; inject tells a tap from a stick by kind. A click
        // likewise keeps its object name in button.
        if (w.size() != 4 || !parseNumber(w[2], e.stick.x) || !parseNumber(w[3], e.stick.y))
            return "tap wants two numbers X Y (reference pixels from the bottom left)";
    } else if (verb == "click") {
        if (w.size() != 3) return "click wants one object name";
        e.kind = ReplayEvent::Kind::Click;
        e.button = w[2];
    } else {
        return fmt::format(
            "unknown event \"{}\" (stick, press, release, tap, click, pointer, key, dt or screen)", verb);
    }
    return {};
}

// Checks the whole text before a frame is played, so a mistake in the last line stops the run at
// the start and not midway. Playback then reads the same text again from the top, which spares a
// list of all events.
std::string Replay::parseText(std::string text, const std::string& sourceName) {
    text_ = std::move(text);
    source_ = sourceName;
    session_ = {};
    end_.reset();
    pending_.reset();
    error_.clear();
    int lineNo = 0;
    bool framesBegun = false;
    long lastFrame = 0;
    std::string line;
    ReplayEvent e;
    for (size_t cursor = 0; lineAt(text_, cursor, line);) {
        ++lineNo;
        Line kind;
        std::string why = readLine(line, lineNo, true, kind, e);
        // Settings and saved progress have to be known before the first frame, so a header after
        // an event or an end line is refused.
        if (kind == Line::Header && framesBegun && why.empty())
            why = fmt::format("\"{}\" lines come before the frames", words(line)[0]);
        if (why.empty() && (kind == Line::Event || kind == Line::End)) {
            framesBegun = true;
            // Equal frames are fine, since one frame can have several events; 5, 5, 4 fails at the
            // 4. End lines take part too: after "120 end" an event at 100 is refused.
            if (e.frame < lastFrame)
                why = fmt::format("frame {} comes after frame {}: frames never go backwards", e.frame,
                                  lastFrame);
            lastFrame = e.frame;
            // With several end lines the earliest counts.
            if (kind == Line::End) end_ = end_ ? std::min(*end_, e.frame) : e.frame;
        }
        if (kind == Line::Header && why.empty()) {
            const std::string where = fmt::format("--replay {}:{}", sourceName, lineNo);
            // parseHeader has accepted the line, so it has at least three words and w[1] exists.
            // The place is kept because the level and fighter are judged later, in checkRun, which
            // reports a bad one at this line.
            auto w = words(line);
            if (w[1] == "level" || w[1] == "stage") session_.levelWhere = where;
            if (w[1] == "fighter") session_.fighterWhere = where;
        }
        if (!why.empty()) {
            text_.clear();
            return fmt::format("--replay {}:{}: {}", sourceName, lineNo, why);
        }
    }
    // Back to the top for playback. The first event is fetched at once, because apply and
    // eventsLeft look at pending_.
    cursor_ = 0;
    cursorLine_ = 0;
    advance();
    return {};
}

// Moves to the next event, passing over blank, header and end lines. At the end of the text
// pending_ stays empty, which is how apply knows there is nothing more.
void Replay::advance() {
    pending_.reset();
    std::string line;
    ReplayEvent e;
    while (lineAt(text_, cursor_, line)) {
        // Counts each line, skipped ones too, so that e.line matches the file in messages during
        // play.
        ++cursorLine_;
        Line kind;
        // Checked when the file was read: only events matter now.
        if (readLine(line, cursorLine_, false, kind, e).empty() && kind == Line::Event) {
            pending_ = std::move(e);
            return;
        }
    }
}

// Counts the pending event plus those after the cursor by parsing the rest again with copies of
// the position, so playback is not disturbed. The cost grows with the text that is left.
size_t Replay::eventsLeft() const {
    if (!pending_) return 0;
    size_t n = 1, cursor = cursor_;
    int lineNo = cursorLine_;
    std::string line;
    ReplayEvent e;
    while (lineAt(text_, cursor, line)) {
        Line kind;
        // The const_cast holds because readLine changes the object only through parseHeader, which
        // it does not call when headers is false.
        if (const_cast<Replay*>(this)->readLine(line, ++lineNo, false, kind, e).empty() &&
            kind == Line::Event)
            ++n;
    }
    return n;
}

// w holds the words of the line and text the same line without its comment, needed for quoted
// values. A setting given twice keeps its later value.
std::string Replay::parseHeader(const std::vector<std::string>& w, const std::string& text) {
    if (w[0] == "session") {
        if (w.size() < 3)
            return "session wants a setting (scene, level, stage, fighter, seed, fps or ads) and its value";
        const std::string& what = w[1];
        if (what == "scene" && w.size() == 3) {
            session_.scene = w[2];
        } else if (what == "seed" && w.size() == 3) {
            unsigned long long seed = 0;
            // Read as unsigned, so "-1" is refused and not wrapped to a huge seed.
            if (!parseInt(w[2], seed)) return "session seed wants a whole number, 0 or more";
            session_.seed = seed;
        } else if (what == "fps" && w.size() == 3) {
            int fps = 0;
            if (!parseInt(w[2], fps) || fps < 1 || fps > 1000) return "session fps wants 1 to 1000";
            session_.fps = fps;
        } else if (what == "ads" && w.size() == 3) {
            session_.ads = w[2];
        } else if ((what == "level" || what == "stage") && w.size() == 3) {
            // Checked as --level is, when the session starts.
            session_.level = w[2];
            // Set for both words, so a level line after a stage line turns the tournament off
            // again.
            session_.tournament = what == "stage";
        } else if (what == "fighter" && w.size() == 3) {
            session_.fighter = w[2];
        } else {
            return fmt::format(
                "unknown session setting \"{}\" (scene, level, stage, fighter, seed, fps or ads, one value)",
                what);
        }
        return {};
    }
    // progress int KEY V | progress text KEY "V"
    session_.hasProgress = true;
    // The key is checked before the value, so a misspelt key is named as such even when its value
    // is wrong too.
    if (w.size() >= 3 && (w[1] == "int" || w[1] == "text")) {
        const Fistline::Progress::Key* k = Fistline::Progress::find(w[2]);
        if (!k) return fmt::format("unknown progress key \"{}\"", w[2]);
        // The two comparisons must agree: an Integer key needs "int", and a key of another type
        // needs "text".
        if ((k->type == Fistline::Progress::Type::Integer) != (w[1] == "int"))
            return fmt::format("progress key \"{}\" holds {}", w[2],
                               k->type == Fistline::Progress::Type::Integer ? "an int" : "a text");
    }
    if (w.size() >= 4 && w[1] == "int") {
        int v = 0;
        if (w.size() != 4 || !parseInt(w[3], v)) return "progress int wants a key and a 32-bit whole number";
        session_.progress[w[2]] = v;
        return {};
    }
    if (w.size() >= 4 && w[1] == "text") {
        // Parsing with exceptions off gives a discarded value for broken JSON, which is not a
        // string, so the test below refuses both bad JSON and JSON of another type.
        auto j = nlohmann::json::parse(restAfterWords(text, 3), nullptr, false);
        if (!j.is_string()) return "progress text wants a key and a JSON string";
        session_.progress[w[2]] = j.get<std::string>();
        return {};
    }
    return "progress wants int or text, a key and a value";
}

// PUNCH gets kStickPointer + 1 and DEFEND kStickPointer + 4. Separate ids let the stick and
// several buttons be held together, and the release finds the same id again by name.
int Replay::buttonPointer(const std::string& name) {
    for (size_t i = 0; i < kButtons.size(); ++i)
        if (name == kButtons[i]) return kStickPointer + 1 + static_cast<int>(i);
    return kStickPointer + 99;
}

// Works out where on the screen the knob would be if moved by offset from its rest. False when the
// scene has no joystick or the joystick has no handle.
bool Replay::stickScreenPoint(eng::World& world, eng::Vec2 offset, eng::Vec2& out) const {
    auto* stick = world.findObjectOfType<Fistline::UIJoystick>();
    if (!stick || !stick->handle) return false;
    eng::UIRect* knob = stick->handle.get();
    // The knob's anchor inside the base is where its anchored position is zero.
    eng::UIRect::Frame f = knob->parentFrame();
    // With a base from (0, 0) of size 200 by 200 and both anchors at 0.5, amin and amax are both
    // (100, 100), and so is the anchor. An offset of (30, 0) then gives (130, 100) before
    // toScreen. The pivot matters only when the two anchors differ.
    eng::Vec2 amin = f.rect.min + knob->anchorMin * f.rect.size;
    eng::Vec2 amax = f.rect.min + knob->anchorMax * f.rect.size;
    eng::Vec2 anchor = amin + (amax - amin) * knob->pivot;
    out = f.toScreen(anchor + offset);
    return true;
}

bool Replay::buttonScreenPoint(eng::World& world, const std::string& name, eng::Vec2& out) const {
    auto action = actionOf(name);
    Fistline::UIButton* found = nullptr;
    for (auto* b : world.findObjectsOfType<Fistline::UIButton>()) {
        // A button matches by the action of its press or of its release. The first match is taken.
        if (b->actionDown == action || b->actionUp == action) {
            found = b;
            break;
        }
    }
    // The defend button is the one that drives the held defend state.
    if (!found && action == Fistline::INPUTACTION::DEFEND)
        for (auto* b : world.findObjectsOfType<Fistline::UIButton>())
            if (b->updateEveryFrame) {
                found = b;
                break;
            }
    if (!found) return false;
    auto* rt = found->object().getComponent<eng::UIRect>();
    if (!rt) return false;
    // The centre is used, in screen pixels, as the pointer events need it.
    out = rt->screenRect().center();
    return true;
}

namespace {

// Screen pixels per reference pixel: the scale of the topmost canvas, 1 without any.
float referenceScale(eng::World& world) {
    // On equal sort orders the later canvas wins, because of the >=. With a scale of 1.5 a tap at
    // 100, 50 lands on the pixel 150, 75.
    eng::Canvas* top = nullptr;
    for (auto* c : world.findObjectsOfType<eng::Canvas>())
        if (c->isRoot() && (!top || c->sortOrder >= top->sortOrder)) top = c;
    return top ? top->scaleFactor() : 1.f;
}

// The topmost active, visible button of that object name.
eng::UIRect* clickable(eng::World& world, const std::string& name) {
    // Goes through the whole draw order and keeps the last match, since what is drawn later lies
    // on top. Buttons that are disabled or have no area are passed over.
    eng::UIRect* found = nullptr;
    for (eng::UIRect* rt : world.system<eng::UISystem>().drawOrder()) {
        if (rt->object().name != name) continue;
        auto* b = rt->object().getComponent<eng::Button>();
        eng::Rect r = rt->screenRect();
        if (b && b->isActiveAndEnabled() && r.size.x > 0 && r.size.y > 0) found = rt;
    }
    return found;
}

} // namespace

// Down and up are sent together at one point, so a tap leaves nothing held and needs no release
// line.
void Replay::tap(eng::World& world, eng::Vec2 screenPoint) {
    auto& input = world.system<eng::Input>();
    input.pointerDown(kTapPointer, screenPoint);
    input.pointerUp(kTapPointer, screenPoint);
}

// Injects the events up to this frame and returns the frame's recorded duration, or nothing when
// it has none. It stops at the first error, leaving the later events in place.
std::optional<double> Replay::apply(eng::World& world, long frame) {
    std::optional<double> seconds;
    // <= rather than ==, so events of a frame that was skipped are still injected, late, and do
    // not block the ones behind them.
    while (error_.empty() && pending_ && pending_->frame <= frame) {
        // Taken out before advance, which overwrites pending_ with the next event.
        const ReplayEvent e = std::move(*pending_);
        advance();
        if (e.kind == ReplayEvent::Kind::Duration) {
            // A duration belongs to its own frame, so a late one is dropped. Of several for one
            // frame the last counts.
            if (e.frame == frame) seconds = e.seconds;
        } else {
            inject(world, e, frame);
        }
    }
    return seconds;
}

void Replay::inject(eng::World& world, const ReplayEvent& e, long frame) {
    auto& input = world.system<eng::Input>();
    {
        switch (e.kind) {
        case ReplayEvent::Kind::Tap:
            tap(world, e.stick * referenceScale(world));
            break;
        case ReplayEvent::Kind::Click: {
            eng::UIRect* rt = clickable(world, e.button);
            if (!rt) {
                // A missing button ends the replay through error_, because the rest of the
                // recording would act on the wrong screen. A missing joystick or fight button
                // gives just a warning.
                error_ = fmt::format("--replay line {}: frame {}: no active, visible button \"{}\"", e.line,
                                     frame, e.button);
                break;
            }
            tap(world, rt->screenRect().center());
            break;
        }
        // apply has already dealt with durations; none arrives here.
        case ReplayEvent::Kind::Duration:
            break;
        case ReplayEvent::Kind::Screen:
            world.system<eng::Screen>().setSize(e.width, e.height);
            world.system<eng::Screen>().setDpi(e.dpi);
            break;
        case ReplayEvent::Kind::Device:
            input.inject(e.input);
            break;
        case ReplayEvent::Kind::Stick: {
            eng::Vec2 anchor, at, offset = e.stick;
            // Held at the joystick's reach: far beyond it the screen maths would lose the point.
            if (auto* stick = world.findObjectOfType<Fistline::UIJoystick>(); stick && stick->radius > 0) {
                // Scaled down first: squaring a huge offset would overflow.
                float big = std::max(std::fabs(offset.x), std::fabs(offset.y));
                if (big > stick->radius) {
                    eng::Vec2 unit = offset / big;
                    offset = unit / glm::length(unit) * stick->radius;
                }
            }
            // Both points are worked out before a pointer event is sent, so a missing joystick
            // does not leave a finger half down.
            if (!stickScreenPoint(world, {0, 0}, anchor) || !stickScreenPoint(world, offset, at)) {
                eng::traceWarning("replay line {}: no on-screen joystick at frame {}", e.line, frame);
                break;
            }
            // Down on the anchor, then over to the point, so a deflection beyond the base's
            // rectangle still reaches the joystick as a drag.
            if (!stickDown_) {
                input.pointerDown(kStickPointer, anchor);
                stickDown_ = true;
            }
            input.pointerMove(kStickPointer, at);
            // Kept for the release, whose line carries no point and which may come when the
            // joystick is gone.
            stickAt_ = at;
            break;
        }
        case ReplayEvent::Kind::StickRelease:
            // Lifts where the finger last was. Without a stick held down the line does nothing.
            if (stickDown_) input.pointerUp(kStickPointer, stickAt_);
            stickDown_ = false;
            break;
        case ReplayEvent::Kind::Press: {
            auto held = std::find_if(buttonsDown_.begin(), buttonsDown_.end(),
                                     [&](auto& b) { return b.first == e.button; });
            if (held != buttonsDown_.end()) break; // already held down
            eng::Vec2 at;
            if (!buttonScreenPoint(world, e.button, at)) {
                eng::traceWarning("replay line {}: no on-screen button for {} at frame {}", e.line, e.button,
                                  frame);
                break;
            }
            input.pointerDown(buttonPointer(e.button), at);
            // The point is stored with the name, so the release lifts at the same place even if
            // the button has since moved or vanished.
            buttonsDown_.emplace_back(e.button, at);
            break;
        }
        case ReplayEvent::Kind::Release: {
            auto held = std::find_if(buttonsDown_.begin(), buttonsDown_.end(),
                                     [&](auto& b) { return b.first == e.button; });
            // A release without a press is ignored, for instance when the press found no button on
            // the screen.
            if (held == buttonsDown_.end()) break;
            input.pointerUp(buttonPointer(e.button), held->second);
            buttonsDown_.erase(held);
            break;
        }
        }
    }
}

// Creates the file and writes everything playback needs before its first frame: the session's
// settings and the whole saved progress. Returns the reason when that fails.
std::string ReplayRecorder::open(const std::string& file, const ReplaySession& s,
                                 const eng::KeyValueStore& progress) {
    file_ = file;
    // Asked before opening, so that an existing pipe or device is not opened for writing at all. A
    // file that does not exist yet makes stat fail, which is fine here.
    if (struct stat st{}; ::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return fmt::format("--record: \"{}\" is not a regular file", file);
    // Not blocking: a FIFO with no reader would wait for ever; it is refused below anyway.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return fmt::format("--record: cannot write \"{}\": {}", file, std::strerror(errno));
    struct stat st {};
    // Asked again on the descriptor, because the path may have come to mean something else between
    // the two calls.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fmt::format("--record: \"{}\" is not a regular file", file);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From here the stream owns the descriptor and close() ends both. Until then it has to be
    // closed by hand, as on the failing paths.
    out_ = ::fdopen(fd, "w");
    if (!out_) {
        ::close(fd);
        return fmt::format("--record: cannot write \"{}\": {}", file, std::strerror(errno));
    }
    const int fps = s.fps.value_or(60);
    // The duration playback assumes for a frame without a dt line. max() keeps a frame rate of 0
    // or less from dividing badly.
    step_ = 1.0 / std::max(1, fps);
    put("# fistline recording: fistline --headless --replay FILE plays it again\n");
    // A level's fight scene is the same for every level: the level itself is what plays it again.
    if (s.level)
        put(fmt::format("session {} {}\n", s.tournament ? "stage" : "level", *s.level));
    else
        put(fmt::format("session scene {}\n", s.scene.value_or("")));
    if (s.fighter) put(fmt::format("session fighter {}\n", *s.fighter));
    // The frame rate is written even when it is the default, since step_ and the missing dt lines
    // depend on it.
    put(fmt::format("session seed {}\nsession fps {}\n", s.seed.value_or(0), fps));
    if (s.ads && !s.ads->empty()) put(fmt::format("session ads {}\n", *s.ads));
    for (auto& [key, value] : progress.entries()) {
        if (const int* i = std::get_if<int>(&value)) {
            put(fmt::format("progress int {} {}\n", key, *i));
        } else {
            // A text stored before texts had to be UTF-8 is written with its bad bytes replaced.
            const std::string& t = std::get<std::string>(value);
            if (!eng::isUtf8(t))
                eng::traceWarning("--record: {} is not UTF-8 text; bad bytes are replaced", key);
            // Written as JSON on one line: a newline or a quote inside the text is escaped, and a
            // # stands between quotes, where stripComment leaves it alone.
            put(fmt::format(
                "progress text {} {}\n", key,
                nlohmann::json(t).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
        }
    }
    // Flushed at once, so a full disk is reported before the game starts.
    if (error_.empty() && std::fflush(out_) != 0) failed();
    return error_;
}

// After the first error nothing more is written, so callers can put line after line and look at
// the error once. Writes are buffered, so a failure may show only at a flush.
void ReplayRecorder::put(const std::string& text) {
    if (!out_ || !error_.empty()) return;
    if (std::fwrite(text.data(), 1, text.size(), out_) != text.size()) failed();
}

// Keeps the first reason, and reads errno at once, before another call can change it.
void ReplayRecorder::failed() {
    if (error_.empty())
        error_ = fmt::format("--record: cannot write \"{}\": {}", file_, std::strerror(errno));
}

void ReplayRecorder::frame(eng::World& world, long frame, double seconds) {
    if (!out_ || !error_.empty()) return;
    // A count, not an index: after frames 0 to 99 it is 100, close() writes "100 end", and
    // playback runs 100 frames.
    frames_ = frame + 1;
    auto& screen = world.system<eng::Screen>();
    // Written only when something differs from the last line written, so a window that keeps its
    // size adds no lines.
    if (screen.width() != width_ || screen.height() != height_ || screen.dpi() != dpi_) {
        width_ = screen.width();
        height_ = screen.height();
        dpi_ = screen.dpi();
        put(fmt::format("{} screen {} {} {}\n", frame, width_, height_, dpi_));
    }
    // Compared exactly on purpose: a frame that differs even slightly from the nominal step gets
    // its own line. fmt prints the shortest text that reads back as the same double, so playback
    // gets the very same time.
    if (seconds != step_) put(fmt::format("{} dt {}\n", frame, seconds));
    using T = eng::InputEvent::Type;
    for (const eng::InputEvent& e : world.system<eng::Input>().appliedEvents()) {
        switch (e.type) {
        case T::KeyDown:
        case T::KeyUp:
            put(fmt::format("{} key {} {}\n", frame, e.type == T::KeyDown ? "down" : "up",
                            eng::keyName(e.key)));
            break;
        case T::PointerDown:
        case T::PointerMove:
        case T::PointerUp:
            // Keys make their own touches again when played back.
            if (eng::isKeyPointerId(e.pointerId)) break;
            put(fmt::format("{} pointer {} {} {} {}\n", frame,
                            e.type == T::PointerDown   ? "down"
                            : e.type == T::PointerMove ? "move"
                                                       : "up",
                            e.pointerId, e.position.x, e.position.y));
            break;
        case T::Axis:
            break; // the game reads no device axis: the input manager switches the pads off
        }
    }
    // Written out every frame: a browser tab closed mid-session keeps what was played.
    if (std::fflush(out_) != 0) failed();
}

void ReplayRecorder::close() {
    if (!out_) return;
    // put() does nothing after an error, so a recording that failed partway has no end line.
    put(fmt::format("{} end\n", frames_));
    // What is still buffered is written here: a full disk shows at the last moment.
    if (std::fflush(out_) != 0) failed();
    // Closing can report an error of its own. The pointer is dropped either way, so a second
    // close() returns at once and frame() writes nothing more.
    if (std::fclose(out_) != 0) failed();
    out_ = nullptr;
}

} // namespace app
