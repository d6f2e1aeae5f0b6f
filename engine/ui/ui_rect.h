#pragma once
// Placement of a UI element: a rectangle laid out inside its parent's rectangle.
//
// The parent is the nearest ancestor with a UIRect, or the canvas (the whole screen in
// canvas units). Anchors are fractions of the parent rectangle: with anchorMin == anchorMax the
// element is a fixed size (sizeDelta) placed at that point; with them apart it stretches, and
// sizeDelta is added to the anchored span. anchoredPosition moves the pivot away from the
// anchor point; pivot is a fraction of the element's own rectangle.
//
// Units are canvas units; the canvas turns them into screen pixels (origin bottom-left, y up).
// The object's Transform local scale (x, y) scales the element and its children about its
// pivot, as a tween pulse does; its Transform position is not used.
#include "engine/math/types.h"
#include "engine/scene/component.h"

#include <optional>

namespace eng {

class Canvas;

struct Rect {
    Vec2 min{0, 0};
    Vec2 size{0, 0};
    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    float width() const { return size.x; }
    float height() const { return size.y; }
    // Minimum edges inside, maximum edges outside, so neighbours never share a point.
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y;
    }
    bool operator==(const Rect&) const = default;
};

class UIRect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    void awake() override;

    // Size in canvas units (before scale).
    Vec2 size() const;
    // The rectangle relative to the pivot, in this element's own units.
    Rect localRect() const;
    // The rectangle on screen, in pixels, with every scale applied.
    Rect screenRect() const;
    bool contains(Vec2 screenPoint) const { return screenRect().contains(screenPoint); }
    // A screen point as a point of this rectangle, relative to its pivot, in its own units.
    // Nothing when the element is scaled to zero.
    std::optional<Vec2> screenPointToLocalPoint(Vec2 screenPoint) const;
    // Where the pivot is on screen; moving it there changes anchoredPosition only.
    Vec2 pivotScreenPosition() const;
    void setPivotScreenPosition(Vec2 screenPoint);

    // Reparents the object; with keepScreenPlacement its pivot and size stay where they are on
    // screen (anchoredPosition and sizeDelta are adjusted).
    void setParent(SceneObject* parent, bool keepScreenPlacement = true);

    // The rectangle this one is laid out in (the canvas's own, when it has one); nullptr when
    // there is none (a canvas without a UIRect, or the screen).
    UIRect* parentRect() const;
    // The root canvas above (or on) this object; nullptr outside any canvas (then one canvas
    // unit is one pixel and the parent is the whole screen).
    Canvas* canvas() const;

    static void reflect(Reflect<UIRect>& r);

    // Layout frame: a rectangle in some coordinates and the map from them to screen pixels
    // (screen = offset + scale * point).
    struct Frame {
        Rect rect;
        Vec2 offset{0, 0};
        Vec2 scale{1, 1};
        Vec2 toScreen(Vec2 p) const { return offset + scale * p; }
    };
    // The frame children are laid out in: this rectangle, in its parent's coordinates, and the
    // map that includes this element's scale.
    Frame frame() const;
    // The same, given the frame this rectangle is laid out in: what a walk down the tree uses,
    // which knows the parent's frame already. Not for a root canvas's own rectangle.
    Frame frameIn(const Frame& parent) const;
    // The frame this rectangle is laid out in.
    Frame parentFrame() const;
    // The screen rectangle of a frame's rectangle.
    static Rect screenRectOf(const Frame& f);
    // The frame a root canvas lays its children out in.
    static Frame canvasFrameOf(const Canvas& rootCanvas);
    // The rectangle in the parent frame's coordinates, before this element's scale.
    Rect layoutRect(const Rect& parent) const;
};

} // namespace eng
