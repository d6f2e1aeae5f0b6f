#pragma once
// Recorded input fed through the on-screen controls, as touches on a phone would be:
//
//   # comment
//   FRAME stick X Y        a pointer held on the joystick at (X, Y) from its anchor (X right, Y up),
//                          in the joystick's own rectangle units; a new line moves it
//   FRAME stick release    that pointer is lifted
//   FRAME press NAME       a pointer goes down on the button for PUNCH, KICK, JUMP or DEFEND
//   FRAME release NAME     and up again
//   FRAME tap X Y          a pointer pressed and released at (X, Y) of the screen, in the UI's
//                          reference pixels (1280 x 720), origin at the bottom left
//   FRAME click NAME       a tap at the centre of the active, visible UI button whose object is
//                          named NAME; no such button stops the run (error())
//
// A recording (--record) adds what it takes to play a window session again exactly:
//
//   session scene NAME     the scene, seed, frame rate and advert overrides of the session
//   session seed S         (before any frame line; the command line may override them)
//   session fps N
//   session ads LIST
//   progress int KEY V     the saved progress the session started from
//   progress text KEY "V"  (a JSON string)
//   FRAME dt SECONDS       that frame's duration, where it is not 1 / fps
//   FRAME screen W H DPI   the screen's size in pixels and density from that frame on
//   FRAME pointer down|move|up ID X Y   a touch or the mouse, in screen pixels (origin bottom left)
//   FRAME key down|up NAME              a key (the on-screen controls turn keys into touches)
//   FRAME end              the session ended before this frame (a headless run stops there)
//
// Frames count from 0, the scene's first frame, and never go backwards from one line to the next.
// A stick offset beyond the joystick's radius is held at the radius. apply() runs before every
// frame and injects that frame's input events; the engine applies them at the frame's input phase.
#include "engine/math/types.h"

#include "engine/input/input.h"

#include <cstdio>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace eng {
class World;
class KeyValueStore;
} // namespace eng

namespace app {

struct ReplayEvent {
    enum class Kind { Stick, StickRelease, Press, Release, Tap, Click, Device, Duration, Screen };
    long frame = 0;
    Kind kind = Kind::Stick;
    eng::Vec2 stick{0, 0}; // also the point of a tap
    std::string button;    // PUNCH, KICK, JUMP or DEFEND; the object name of a click
    eng::InputEvent input; // Device: a pointer or key event as the window gave it
    double seconds = 0;    // Duration
    int width = 0, height = 0;
    float dpi = 0; // Screen
    int line = 0;
};

// What a recording says about the session it came from.
struct ReplaySession {
    std::optional<std::string> scene;
    std::optional<unsigned long long> seed;
    std::optional<int> fps;
    std::optional<std::string> ads;
    // A fight started by level (--level, --tournament, --fighter) rather than by scene.
    std::optional<std::string> level;
    bool tournament = false;
    std::optional<std::string> fighter;
    // Saved progress at the start; empty when the file carries none.
    std::map<std::string, std::variant<int, std::string>, std::less<>> progress;
    bool hasProgress = false;
    // "--replay FILE:LINE" of the level and fighter lines, for errors found when the run starts.
    std::string levelWhere, fighterWhere;
};

class Replay {
public:
    // Generous for hand-written and recorded input; beyond them it is not a replay.
    static constexpr size_t kMaxLineBytes = 4096;
    static constexpr size_t kMaxFileBytes = 16u << 20;

    // A pipe must start to deliver within this (a FIFO nobody writes to would wait for ever).
    static constexpr int kPipeWaitMilliseconds = 3000;

    // Error text naming the line (empty on success). The whole file is checked here; only its
    // text is kept, and each event is read again when its frame comes, so a replay takes about
    // its file's size in memory.
    std::string parse(std::istream& in, const std::string& sourceName);
    std::string parseText(std::string text, const std::string& sourceName);
    // Reads the file once (a regular file, a pipe or a device) and parses it.
    std::string load(const std::string& file);

    const ReplaySession& session() const { return session_; }
    // Injects the events of the given frame (counted from 0) and returns that frame's duration
    // when the file gives one.
    std::optional<double> apply(eng::World& world, long frame);
    bool finished() const { return !pending_; }
    // Injects one event now, whatever its frame (the autoplay bot plays through this too).
    void inject(eng::World& world, const ReplayEvent& e, long frame);
    // Whether the button is held down by this feed.
    bool holding(const std::string& button) const {
        for (auto& b : buttonsDown_)
            if (b.first == button) return true;
        return false;
    }
    bool stickHeld() const { return stickDown_; }
    // The frame a recording ended before, if it says.
    std::optional<long> endFrame() const { return end_; }
    // The first event not yet applied, or null.
    const ReplayEvent* nextEvent() const { return pending_ ? &*pending_ : nullptr; }
    size_t eventsLeft() const;
    // Why the replay cannot go on ("frame N: ..."), empty while it can.
    const std::string& error() const { return error_; }

    // Pointer ids used for the controls, away from the low ids of real touches.
    static constexpr int kStickPointer = 9000;
    static int buttonPointer(const std::string& name);
    static constexpr int kTapPointer = 9200;

private:
    enum class Line { Nothing, Header, End, Event };
    // What one line holds, into e for an event (and its frame for an end); the reason it is
    // wrong, empty when it is not. Header lines fill session_ when headers is true.
    std::string readLine(std::string text, int lineNo, bool headers, Line& kind, ReplayEvent& e);
    std::string parseHeader(const std::vector<std::string>& w, const std::string& text);
    // Moves pending_ to the next event from cursor_ on.
    void advance();
    bool stickScreenPoint(eng::World& world, eng::Vec2 offset, eng::Vec2& out) const;
    bool buttonScreenPoint(eng::World& world, const std::string& name, eng::Vec2& out) const;

    void tap(eng::World& world, eng::Vec2 screenPoint);

    std::string text_;
    std::string source_;
    size_t cursor_ = 0; // the line after pending_'s
    int cursorLine_ = 0;
    std::optional<ReplayEvent> pending_;
    std::string error_;
    ReplaySession session_;
    std::optional<long> end_;
    bool stickDown_ = false;
    eng::Vec2 stickAt_{0, 0};
    std::vector<std::pair<std::string, eng::Vec2>> buttonsDown_;
};

// Writes a window session as a replay: the session's settings and starting progress, then every
// frame's device input and duration.
class ReplayRecorder {
public:
    // Error text (empty on success).
    std::string open(const std::string& file, const ReplaySession& session,
                     const eng::KeyValueStore& progress);
    // After the frame was stepped: what its input phase applied and how long it was.
    void frame(eng::World& world, long frame, double seconds);
    void close();
    // Why the recording could not be written ("--record: ..."), empty while it can. Nothing more
    // is written after the first failure.
    const std::string& error() const { return error_; }

private:
    void put(const std::string& text);
    void failed();

    std::FILE* out_ = nullptr;
    std::string file_;
    std::string error_;
    double step_ = 0;
    int width_ = 0, height_ = 0;
    float dpi_ = 0;
    long frames_ = 0;
};

} // namespace app
