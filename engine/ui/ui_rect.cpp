/*
 * Computes where UI rectangles lie, by walking up to a root canvas or the screen and composing
 * frames on the way back down. Each frame pairs a rectangle in its parent's coordinates with a map
 * to pixels, and the queries and setters here go through that map. Nothing is cached, so a changed
 * anchor, scale or parent shows in the next call, at the cost of another walk.
 */
#include "engine/ui/ui_rect.h"

#include "engine/content/reflect.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui_system.h"

#include <cmath>

namespace eng {
namespace {

// A canvas that is not a root counts as no canvas here, so layout passes through it.
Canvas* rootCanvasOn(const SceneObject& o) {
    Canvas* c = o.getComponent<Canvas>();
    return c && c->isRoot() ? c : nullptr;
}

UIRect::Frame canvasFrame(const Canvas& c) {
    UIRect::Frame f;
    f.rect = {{0, 0}, c.size()};
    float s = c.scaleFactor();
    f.scale = {s, s};
    return f;
}

// Used when no ancestor supplies a frame: scale 1 and offset 0 make one unit one pixel. Without a
// world the default screen size stands in.
UIRect::Frame screenFrame(const SceneObject& o) {
    UIRect::Frame f;
    Vec2 size(Screen::kDefaultWidth, Screen::kDefaultHeight);
    if (World* w = o.world()) size = w->system<Screen>().size();
    f.rect = {{0, 0}, size};
    return f;
}

Vec2 scale2(const SceneObject& o) {
    Vec3 s = o.transform().localScale();
    return {s.x, s.y};
}

// A negative scale or size swaps corners, so they are sorted to keep the size non-negative for hit
// tests.
Rect normalized(Vec2 a, Vec2 b) {
    Vec2 lo = glm::min(a, b);
    return {lo, glm::max(a, b) - lo};
}

bool invertible(Vec2 s) { return s.x != 0 && s.y != 0; }

} // namespace

void UIRect::awake() {
    if (World* w = world()) w->system<UISystem>();
}

// On one axis, with a parent from 0 to 200, anchors 0.25 and 0.75, sizeDelta 20, pivot 0.5 and
// anchoredPosition 10: the span is 50 to 150, the size 120, the pivot lands at 110 and the
// rectangle covers 50 to 170.
Rect UIRect::layoutRect(const Rect& parent) const {
    Vec2 amin = parent.min + anchorMin * parent.size;
    Vec2 amax = parent.min + anchorMax * parent.size;
    Vec2 size = (amax - amin) + sizeDelta;
    Vec2 pivotAt = amin + (amax - amin) * pivot + anchoredPosition;
    return {pivotAt - pivot * size, size};
}

UIRect::Frame UIRect::parentFrame() const {
    for (SceneObject* o = object().parent(); o; o = o->parent()) {
        // Recurses through frame() up to the root. A canvas with its own UIRect is caught here,
        // and frame() handles it as a canvas.
        if (auto* rt = o->getComponent<UIRect>()) return rt->frame();
        if (Canvas* c = rootCanvasOn(*o)) return canvasFrame(*c);
    }
    return screenFrame(object());
}

UIRect::Frame UIRect::frame() const {
    // A root canvas ignores its own anchors and sizeDelta; its size and scale factor decide.
    if (Canvas* c = rootCanvasOn(object())) return canvasFrame(*c);
    return frameIn(parentFrame());
}

UIRect::Frame UIRect::frameIn(const Frame& parent) const {
    Frame f;
    f.rect = layoutRect(parent.rect);
    Vec2 p = f.rect.min + pivot * f.rect.size;
    Vec2 s = scale2(object());
    f.scale = parent.scale * s;
    // Chosen so that scaling leaves the pivot in place. With parent scale 2, parent offset 0, p at
    // 100 and s of 1.5, the offset is -100 and the scale 3, so p still maps to pixel 200.
    f.offset = parent.offset + parent.scale * (p - s * p);
    return f;
}

Vec2 UIRect::size() const { return frame().rect.size; }

Rect UIRect::localRect() const {
    Vec2 s = size();
    return {-pivot * s, s};
}

Rect UIRect::screenRect() const { return screenRectOf(frame()); }

UIRect::Frame UIRect::canvasFrameOf(const Canvas& rootCanvas) { return canvasFrame(rootCanvas); }

Rect UIRect::screenRectOf(const Frame& f) {
    return normalized(f.toScreen(f.rect.min), f.toScreen(f.rect.max()));
}

std::optional<Vec2> UIRect::screenPointToLocalPoint(Vec2 screenPoint) const {
    Frame f = frame();
    if (!invertible(f.scale)) return std::nullopt;
    Vec2 p = f.rect.min + pivot * f.rect.size;
    return (screenPoint - f.offset) / f.scale - p;
}

Vec2 UIRect::pivotScreenPosition() const {
    Frame f = frame();
    return f.toScreen(f.rect.min + pivot * f.rect.size);
}

void UIRect::setPivotScreenPosition(Vec2 screenPoint) {
    if (rootCanvasOn(object())) return; // a canvas always covers the screen
    Frame parent = parentFrame();
    if (!invertible(parent.scale)) return;
    Rect r = layoutRect(parent.rect);
    Vec2 now = r.min + pivot * r.size;
    // The gap is measured in parent units, where anchoredPosition moves the pivot one for one. The
    // element's own scale plays no part, as it leaves the pivot fixed.
    anchoredPosition += (screenPoint - parent.offset) / parent.scale - now;
}

void UIRect::setParent(SceneObject* parent, bool keepScreenPlacement) {
    // Both placements must be measured before reparenting, since they depend on the old parent's
    // frame.
    Vec2 pivotAt = pivotScreenPosition();
    Vec2 screenSize = screenRect().size;
    // The Transform keeps its local values: its scale is this element's UI scale.
    object().setParent(parent, false);
    if (!keepScreenPlacement || rootCanvasOn(object())) return;
    Frame pf = parentFrame();
    Vec2 s = glm::abs(pf.scale * scale2(object()));
    // Solves the layout's size formula for sizeDelta: 300 pixels at scale 2 is 150 units, and an
    // anchored span of 100 leaves 50. At zero scale no size can match, so sizeDelta stays.
    if (invertible(s)) sizeDelta = screenSize / s - (anchorMax - anchorMin) * pf.rect.size;
    setPivotScreenPosition(pivotAt);
}

UIRect* UIRect::parentRect() const {
    for (SceneObject* o = object().parent(); o; o = o->parent()) {
        if (auto* rt = o->getComponent<UIRect>()) return rt;
        if (rootCanvasOn(*o)) return nullptr;
    }
    return nullptr;
}

Canvas* UIRect::canvas() const {
    Canvas* found = nullptr;
    // Keeps going after a match, so the outermost canvas wins over nested ones.
    for (const SceneObject* o = &object(); o; o = o->parent())
        if (auto* c = o->getComponent<Canvas>()) found = c;
    return found;
}

void UIRect::reflect(Reflect<UIRect>& r) {
    r.field("anchorMin", &UIRect::anchorMin)
        .field("anchorMax", &UIRect::anchorMax)
        .field("pivot", &UIRect::pivot)
        .field("anchoredPosition", &UIRect::anchoredPosition)
        .field("sizeDelta", &UIRect::sizeDelta);
}

static Registration<UIRect> regUIRect("UIRect");

} // namespace eng
