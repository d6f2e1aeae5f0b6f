/*
 * Queues device events and turns them once per frame into key, axis and pointer state. The
 * injecting methods build an event and append it to pending_. input() then wipes what belonged to
 * the previous frame, moves the queue into applied_ and runs apply() on it in order. The query
 * methods read the resulting arrays and lists and change nothing.
 */
#include "engine/input/input.h"

#include "engine/scene/trace.h"

#include <algorithm>
#include <cmath>

namespace eng {

void Input::inject(InputEvent event) { pending_.push_back(std::move(event)); }

void Input::injectKeyDown(Key key) {
    InputEvent e;
    e.type = InputEvent::Type::KeyDown;
    e.key = key;
    inject(std::move(e));
}

void Input::injectKeyUp(Key key) {
    InputEvent e;
    e.type = InputEvent::Type::KeyUp;
    e.key = key;
    inject(std::move(e));
}

void Input::setAxis(std::string_view name, float value) {
    InputEvent e;
    e.type = InputEvent::Type::Axis;
    e.axis = std::string(name);
    e.value = value;
    inject(std::move(e));
}

namespace {
InputEvent pointerEvent(InputEvent::Type type, int id, Vec2 screen) {
    InputEvent e;
    e.type = type;
    e.pointerId = id;
    e.position = screen;
    return e;
}
} // namespace

void Input::pointerDown(int id, Vec2 screen) {
    inject(pointerEvent(InputEvent::Type::PointerDown, id, screen));
}
void Input::pointerMove(int id, Vec2 screen) {
    inject(pointerEvent(InputEvent::Type::PointerMove, id, screen));
}
void Input::pointerUp(int id, Vec2 screen) { inject(pointerEvent(InputEvent::Type::PointerUp, id, screen)); }

void Input::input() {
    pressed_.fill(false);
    released_.fill(false);
    changes_.clear();
    // A lifted pointer stays listed through the frame in which it ended, so it is dropped here,
    // before the remaining ones are reset to Stationary.
    std::erase_if(pointers_, [](const Pointer& p) { return p.phase == PointerPhase::Ended; });
    for (auto& p : pointers_) {
        p.phase = PointerPhase::Stationary;
        p.delta = {0, 0};
    }
    // Events injected while applying (a handler reacting) wait for the next frame.
    applied_ = std::move(pending_);
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    pending_.clear();
    for (auto& e : applied_)
        apply(e);
}

void Input::apply(const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
    case T::KeyDown:
    case T::KeyUp: {
        size_t k = index(e.key);
        if (e.key == Key::None || k >= held_.size()) return;
        bool down = e.type == T::KeyDown;
        if (held_[k] == down) return; // device repeats and stray releases change nothing
        // A press and a release in one frame set both pressed_ and released_, while held_ ends up
        // false.
        held_[k] = down;
        (down ? pressed_ : released_)[k] = true;
        return;
    }
    case T::Axis: {
        // A NaN fails both comparisons of a clamp and would pass through, so it becomes 0 first.
        float v = std::isnan(e.value) ? 0.f : std::clamp(e.value, -1.f, 1.f);
        axes_[e.axis] = v;
        return;
    }
    case T::PointerDown: {
        auto same = std::find_if(pointers_.begin(), pointers_.end(),
                                 [&](const Pointer& q) { return q.id == e.pointerId; });
        if (same != pointers_.end()) {
            if (same->phase != PointerPhase::Ended) {
                trace("pointer {} went down twice; the second is ignored", e.pointerId);
                return;
            }
            // Up and down again within one frame: the old touch is finished, a new one begins.
            pointers_.erase(same);
        }
        Pointer p;
        p.id = e.pointerId;
        p.position = e.position;
        p.pressPosition = e.position;
        p.phase = PointerPhase::Began;
        pointers_.push_back(p);
        changes_.push_back({PointerChange::Kind::Down, p.id, p.position, {0, 0}, p.pressPosition});
        return;
    }
    case T::PointerMove:
    case T::PointerUp: {
        Pointer* p = nullptr;
        for (auto& q : pointers_)
            if (q.id == e.pointerId && q.phase != PointerPhase::Ended) p = &q;
        if (!p) return; // not down: nothing to move or lift
        // The change record gets this step, the pointer the sum for the frame: x going from 10 to
        // 14 to 20 gives steps of 4 and 6 and a delta of 10.
        Vec2 step = e.position - p->position;
        p->delta += step;
        p->position = e.position;
        // A pointer that went down this frame keeps Began even if it also moved, so readers of the
        // phase still see the press. A lift overrides it, but the Down record stays in changes_.
        bool up = e.type == T::PointerUp;
        if (up)
            p->phase = PointerPhase::Ended;
        else if (p->phase != PointerPhase::Began)
            p->phase = PointerPhase::Moved;
        changes_.push_back({up ? PointerChange::Kind::Up : PointerChange::Kind::Move, p->id, p->position,
                            step, p->pressPosition});
        return;
    }
    }
}

bool Input::held(Key key) const {
    size_t k = index(key);
    return k < held_.size() && held_[k];
}

bool Input::pressedThisFrame(Key key) const {
    size_t k = index(key);
    return k < pressed_.size() && pressed_[k];
}

bool Input::releasedThisFrame(Key key) const {
    size_t k = index(key);
    return k < released_.size() && released_[k];
}

float Input::axis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.f : it->second;
}

// The result points into pointers_, so use it within the frame: the next input phase may erase or
// move elements.
const Pointer* Input::pointer(int id) const {
    for (auto& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

} // namespace eng
