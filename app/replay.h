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
// Frames count from 0, the scene's first frame, and never go backwards from one line to the next.
// A stick offset beyond the joystick's radius is held at the radius. apply() runs before every
// frame and injects that frame's pointer events; the engine applies them at the frame's input phase.
#include "engine/math/types.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace app {

struct ReplayEvent {
    enum class Kind { Stick, StickRelease, Press, Release, Tap, Click };
    long frame = 0;
    Kind kind = Kind::Stick;
    eng::Vec2 stick{0, 0}; // also the point of a tap
    std::string button;    // PUNCH, KICK, JUMP or DEFEND; the object name of a click
    int line = 0;
};

class Replay {
public:
    // Generous for hand-written and recorded input; beyond them it is not a replay.
    static constexpr size_t kMaxLineBytes = 4096;
    static constexpr size_t kMaxFileBytes = 16u << 20;

    // Error text naming the line (empty on success).
    std::string parse(std::istream& in, const std::string& sourceName);
    std::string load(const std::string& file);

    const std::vector<ReplayEvent>& events() const { return events_; }
    // Injects the events of the given frame (counted from 0).
    void apply(eng::World& world, long frame);
    bool finished() const { return next_ >= events_.size(); }
    // The first event not yet applied, or null.
    const ReplayEvent* nextEvent() const { return finished() ? nullptr : &events_[next_]; }
    size_t eventsLeft() const { return events_.size() - next_; }
    // Why the replay cannot go on ("frame N: ..."), empty while it can.
    const std::string& error() const { return error_; }

    // Pointer ids used for the controls, away from the low ids of real touches.
    static constexpr int kStickPointer = 9000;
    static int buttonPointer(const std::string& name);
    static constexpr int kTapPointer = 9200;

private:
    bool stickScreenPoint(eng::World& world, eng::Vec2 offset, eng::Vec2& out) const;
    bool buttonScreenPoint(eng::World& world, const std::string& name, eng::Vec2& out) const;

    void tap(eng::World& world, eng::Vec2 screenPoint);

    std::vector<ReplayEvent> events_;
    std::string error_;
    size_t next_ = 0;
    bool stickDown_ = false;
    eng::Vec2 stickAt_{0, 0};
    std::vector<std::pair<std::string, eng::Vec2>> buttonsDown_;
};

} // namespace app
