#pragma once
// The world's UI service: the order in which elements are drawn, hit-testing, and dispatch of
// the frame's pointer changes (from Input) to the elements under them.
//
// Order: root canvases by sortOrder (equal: the one created later on top); inside a canvas,
// depth first, a parent before its children and earlier siblings before later ones. Later is
// on top.
//
// Hit-testing: the topmost element whose screen rectangle contains the point and that takes
// pointers (an enabled graphic with raycastTarget, or an enabled PointerHandler component). It
// blocks everything below. Its receiver is the nearest object, from it up to its canvas, that
// has an enabled PointerHandler component; all enabled handlers there get the event.
//
// Each pointer is tracked on its own: enter and exit follow the receiver under it as it moves
// (recomputed on its own events only); drag and up go to the receiver that got its down;
// click goes there too when the pointer also goes up over it.
//
// Drawing: in the render phase it lists what the UI shows (ui_draw_list.h); the render system
// hands that list to the backend after the meshes.
#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_rect.h"

#include <map>
#include <vector>

namespace eng {

class Canvas;

class UISystem : public System {
public:
    explicit UISystem(World& world);
    // Right after Input has applied the frame's device events.
    int priority() const override { return -40; }
    void input() override;
    void render() override;

    // What the UI showed in the last drawing phase, bottom first. The list is built only for
    // someone who looks: once asked for, it is built in every drawing phase from then on; the
    // first time, it is built on the spot.
    const UiDrawList& lastDrawList() const;
    // Lists what the UI shows now.
    void buildDrawList(UiDrawList& out) const;
    // How the element's button state shows.
    UiTint tintOf(const UIRect& element) const;

    // Active elements in draw order (bottom first).
    std::vector<UIRect*> drawOrder() const;
    // Root canvases in draw order (bottom first), active or not.
    std::vector<Canvas*> rootCanvases() const;
    // The topmost element under the point that takes pointers, or nullptr.
    UIRect* hitTest(Vec2 screenPoint) const;
    // The object whose handlers get events for a point, or nullptr.
    SceneObject* receiverAt(Vec2 screenPoint) const;

    // The receiver a pointer went down on, and the one it is over (nullptr when none).
    SceneObject* pressedBy(int pointerId) const;
    SceneObject* hoveredBy(int pointerId) const;

private:
    // The look of an element whose ancestors up to its canvas include (lockedAbove) a usable
    // button that cannot be pressed, or do not.
    UiTint tintIn(const UIRect& element, bool lockedAbove) const;
    void addDraws(const UIRect& element, const UIRect::Frame& frame, UiTint tint, UiDrawList& out) const;
    void drawTree(SceneObject& o, const UIRect::Frame& parent, bool lockedAbove, UiDrawList& out) const;

    struct Tracked {
        Ref<SceneObject> pressed;
        Ref<SceneObject> hovered;
    };
    void dispatch(const PointerChange& c);
    void hover(Tracked& t, SceneObject* now, const PointerEvent& e);

    bool heldByPointer(const SceneObject& o, const UIRect& rt) const;

    std::map<int, Tracked> pointers_;
    mutable UiDrawList drawList_;
    mutable bool looked_ = false;  // someone reads the list: build it every drawing phase
    mutable int64_t builtAt_ = -1; // the drawing phase (frame) the list shows
    int64_t renderedAt_ = -1;      // the last drawing phase
};

// Sends an event to every enabled PointerHandler component of an object.
void sendPointerEvent(SceneObject* receiver, void (PointerHandler::*fn)(const PointerEvent&),
                      const PointerEvent& e);
// Whether the object takes pointers itself (before looking at its parents).
bool takesPointers(const SceneObject& o);

} // namespace eng
