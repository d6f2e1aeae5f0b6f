#pragma once
// Pointer events as UI elements receive them. A component takes them by deriving from both
// Component and PointerHandler and overriding what it needs:
//
//   class Knob : public eng::Component, public eng::PointerHandler {
//       void onPointerDown(const eng::PointerEvent& e) override;
//   };
#include "engine/math/types.h"

namespace eng {

struct PointerEvent {
    int pointerId = 0;
    Vec2 position{0, 0};      // screen pixels, origin bottom-left
    Vec2 delta{0, 0};         // since this pointer's previous event
    Vec2 pressPosition{0, 0}; // where the pointer went down
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void onPointerDown(const PointerEvent&) {}
    // Every move of a pointer that went down on this element, wherever it now is.
    virtual void onDrag(const PointerEvent&) {}
    // The pointer that went down on this element went up, wherever it now is.
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onPointerEnter(const PointerEvent&) {}
    virtual void onPointerExit(const PointerEvent&) {}
    // Went down and up on this element.
    virtual void onPointerClick(const PointerEvent&) {}
};

} // namespace eng
