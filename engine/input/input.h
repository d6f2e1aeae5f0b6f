#pragma once
// The world's input state: keys, named axes and pointers (touches and the mouse).
//
// Devices, tests, replays and the autoplay bot all feed it the same way: inject events at any
// time; they take effect, in the order given, at the input phase of the next frame. Within a
// frame the state then stays fixed, so every reader of a frame sees the same input.
//
// Screen coordinates are pixels with the origin at the bottom-left corner and y pointing up
// (the window backend converts its device coordinates).
#include "engine/input/key.h"
#include "engine/math/types.h"
#include "engine/scene/world.h"

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Axes the game reads; any other name may be set and read too.
inline constexpr std::string_view kAxisPadHorizontal = "Joypad Left-Right";
inline constexpr std::string_view kAxisPadVertical = "Joypad Up-Down";

enum class PointerPhase { Began, Moved, Stationary, Ended };

struct Pointer {
    int id = 0;
    Vec2 position{0, 0};
    Vec2 delta{0, 0};         // movement during this frame
    Vec2 pressPosition{0, 0}; // where it went down
    PointerPhase phase = PointerPhase::Began;
};

// One device event, as injected and as applied.
struct InputEvent {
    enum class Type { KeyDown, KeyUp, Axis, PointerDown, PointerMove, PointerUp };
    Type type = Type::KeyDown;
    Key key = Key::None;
    std::string axis;
    float value = 0;
    int pointerId = 0;
    Vec2 position{0, 0};
};

// A pointer change of this frame, in order; the UI dispatches these.
struct PointerChange {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Down;
    int id = 0;
    Vec2 position{0, 0};
    Vec2 delta{0, 0}; // since the previous change of this pointer
    Vec2 pressPosition{0, 0};
};

class Input : public System {
public:
    explicit Input(World& world) : System(world) {}
    // After scene loads, before the UI's pointer dispatch.
    int priority() const override { return -50; }
    void input() override;

    // Injection; applied at the next input phase, in order.
    void inject(InputEvent event);
    void injectKeyDown(Key key);
    void injectKeyUp(Key key);
    // Clamped to -1..1 (not-a-number reads as 0).
    void setAxis(std::string_view name, float value);
    void pointerDown(int id, Vec2 screen);
    void pointerMove(int id, Vec2 screen);
    void pointerUp(int id, Vec2 screen);
    size_t pendingEvents() const { return pending_.size(); }

    // State of this frame.
    bool held(Key key) const;
    // Went down this frame (also when it went up again in the same frame). A key already held
    // does not go down again: device repeats are not presses.
    bool pressedThisFrame(Key key) const;
    bool releasedThisFrame(Key key) const;
    float axis(std::string_view name) const;

    // Pointers down this frame, in the order they went down. One that went up this frame is
    // still listed, with phase Ended, and is gone the next frame.
    const std::vector<Pointer>& pointers() const { return pointers_; }
    const Pointer* pointer(int id) const;
    const std::vector<PointerChange>& pointerChanges() const { return changes_; }
    // Everything applied at this frame's input phase, in order (what a replay records).
    const std::vector<InputEvent>& appliedEvents() const { return applied_; }

private:
    void apply(const InputEvent& e);
    static size_t index(Key k) { return static_cast<size_t>(k); }

    std::vector<InputEvent> pending_;
    std::vector<InputEvent> applied_;
    std::array<bool, static_cast<size_t>(Key::Count)> held_{};
    std::array<bool, static_cast<size_t>(Key::Count)> pressed_{};
    std::array<bool, static_cast<size_t>(Key::Count)> released_{};
    std::map<std::string, float, std::less<>> axes_;
    std::vector<Pointer> pointers_;
    std::vector<PointerChange> changes_;
};

} // namespace eng
