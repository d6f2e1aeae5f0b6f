/*
 * Turns the frame's pointer changes into handler calls on scene objects, and turns the scene's UI
 * elements into a flat list of draws. Both halves start from rootCanvases() and walk depth first,
 * so what is drawn last is what a pointer hits first. On the input side, dispatch() finds a
 * receiver with receiverAt() and keeps its state per pointer in pointers_, which heldByPointer()
 * reads back so that a held button is drawn pressed. On the drawing side, render() only notes the
 * frame until lastDrawList() has been called once; after that it rebuilds the cached list each
 * time.
 */
#include "engine/ui/ui_system.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui_rect.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// An inactive or destroyed object cuts off its whole subtree. One without a UIRect adds nothing
// itself, but its children are still visited.
void collect(SceneObject& o, std::vector<UIRect*>& out) {
    if (!o.activeInHierarchy() || o.destroyed()) return;
    if (auto* rt = o.getComponent<UIRect>()) out.push_back(rt);
    for (size_t i = 0; i < o.childCount(); ++i)
        collect(*o.child(i), out);
}

bool enabledHandlerOn(const SceneObject& o) {
    for (auto& c : o.components())
        if (!c->destroyed() && c->enabled() && dynamic_cast<PointerHandler*>(c.get())) return true;
    return false;
}

} // namespace

bool takesPointers(const SceneObject& o) {
    for (auto& c : o.components()) {
        if (c->destroyed() || !c->enabled()) continue;
        // A raycast graphic is enough even without a handler: it stops the pointer here, and
        // receiverAt() then looks for a handler among its parents.
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget) return true;
        if (dynamic_cast<PointerHandler*>(c.get())) return true;
    }
    return false;
}

void sendPointerEvent(SceneObject* receiver, void (PointerHandler::*fn)(const PointerEvent&),
                      const PointerEvent& e) {
    if (!receiver) return;
    // Handlers may add or destroy components: walk handles, not the live vector.
    std::vector<Ref<Component>> targets;
    // Disabled handlers are collected too, because the enabled check waits until each one's turn.
    for (auto& c : receiver->components())
        if (dynamic_cast<PointerHandler*>(c.get())) targets.emplace_back(c.get());
    for (auto& r : targets) {
        Component* c = r.get();
        // Checked right before each call, since an earlier handler in this loop may have destroyed
        // or disabled this one. A handler added during the loop is not in targets and misses this
        // event.
        if (!c || c->destroyed() || !c->isActiveAndEnabled()) continue;
        (dynamic_cast<PointerHandler*>(c)->*fn)(e);
    }
}

UISystem::UISystem(World& world) : System(world) {
    // Created first, so it runs before us in the input phase; the screen now rather than from
    // inside a later phase.
    world.system<Input>();
    world.system<Screen>();
}

std::vector<Canvas*> UISystem::rootCanvases() const {
    std::vector<Canvas*> roots;
    for (Canvas* c : world().findObjectsOfType<Canvas>())
        if (c->isRoot()) roots.push_back(c);
    // findObjectsOfType lists in creation order; a stable sort keeps it among equals.
    std::stable_sort(roots.begin(), roots.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return roots;
}

std::vector<UIRect*> UISystem::drawOrder() const {
    std::vector<UIRect*> out;
    for (Canvas* c : rootCanvases())
        collect(c->object(), out);
    return out;
}

// Walks the draw order backwards, so the first match is the topmost. If A is drawn before B and
// both contain the point, A is returned only when B takes no pointers.
UIRect* UISystem::hitTest(Vec2 screenPoint) const {
    auto order = drawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        UIRect* rt = *it;
        if (takesPointers(rt->object()) && rt->contains(screenPoint)) return rt;
    }
    return nullptr;
}

SceneObject* UISystem::receiverAt(Vec2 screenPoint) const {
    UIRect* hit = hitTest(screenPoint);
    if (!hit) return nullptr;
    for (SceneObject* o = &hit->object(); o; o = o->parent()) {
        if (enabledHandlerOn(*o)) return o;
        // Tested after the handler check, so a handler on the root canvas itself still counts but
        // nothing above it does.
        if (auto* c = o->getComponent<Canvas>(); c && c->isRoot()) break;
    }
    return nullptr;
}

// nullptr covers both an id with no entry, such as a pointer already lifted, and a tracked pointer
// that went down on nothing.
SceneObject* UISystem::pressedBy(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.pressed.get();
}

SceneObject* UISystem::hoveredBy(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.hovered.get();
}

void UISystem::input() {
    Input* in = world().findSystem<Input>();
    if (!in) return;
    // A copy: handlers may inject input, which waits for the next frame anyway.
    auto changes = in->pointerChanges();
    for (auto& c : changes)
        dispatch(c);
}

// The new receiver is stored before any handler runs, so hoveredBy() already names it during the
// exit call. Either side may be null, which sendPointerEvent() ignores.
void UISystem::hover(Tracked& t, SceneObject* now, const PointerEvent& e) {
    SceneObject* before = t.hovered.get();
    if (before == now) return;
    t.hovered = now;
    sendPointerEvent(before, &PointerHandler::onPointerExit, e);
    sendPointerEvent(now, &PointerHandler::onPointerEnter, e);
}

void UISystem::dispatch(const PointerChange& c) {
    PointerEvent e{c.id, c.position, c.delta, c.pressPosition};
    // Creates an empty entry for a new id, so a move without a down before it changes hover but
    // drags nothing.
    Tracked& t = pointers_[c.id];
    SceneObject* under = receiverAt(c.position);
    switch (c.kind) {
    case PointerChange::Kind::Down:
        hover(t, under, e);
        t.pressed = under;
        sendPointerEvent(under, &PointerHandler::onPointerDown, e);
        break;
    case PointerChange::Kind::Move:
        hover(t, under, e);
        // Goes to the object that got the down even after the pointer has left it, so a drag can
        // continue outside its rectangle.
        sendPointerEvent(t.pressed.get(), &PointerHandler::onDrag, e);
        break;
    // Press on A, slide to B and lift: A gets the up but no click, and B gets neither, only an
    // exit.
    case PointerChange::Kind::Up: {
        SceneObject* pressed = t.pressed.get();
        sendPointerEvent(pressed, &PointerHandler::onPointerUp, e);
        // The up handler may have moved things: look again.
        if (pressed && receiverAt(c.position) == pressed)
            sendPointerEvent(pressed, &PointerHandler::onPointerClick, e);
        // A lifted touch is over nothing.
        Tracked& after = pointers_[c.id];
        hover(after, nullptr, e);
        // Erased last, so pressedBy() still names the pressed object during the up, click and exit
        // handlers.
        pointers_.erase(c.id);
        break;
    }
    }
}

const char* tintName(UiTint t) {
    switch (t) {
    case UiTint::Normal:
        return "normal";
    case UiTint::Pressed:
        return "pressed";
    case UiTint::Dimmed:
        return "dimmed";
    case UiTint::Locked:
        return "locked";
    }
    return "normal";
}

Color tintColor(UiTint t) {
    switch (t) {
    case UiTint::Pressed:
        return Color::rgba(0.72f, 0.72f, 0.72f, 1);
    case UiTint::Dimmed:
        return Color::rgba(0.55f, 0.55f, 0.55f, 0.6f);
    case UiTint::Normal:
    case UiTint::Locked:
        break;
    }
    return Color::rgba(1, 1, 1, 1);
}

// Returns the first match in list order, so of two elements sharing a name the lower one is found.
const UiDraw* UiDrawList::find(std::string_view name, UiDraw::Kind kind) const {
    for (auto& d : items)
        if (d.name == name && d.kind == kind) return &d;
    return nullptr;
}

namespace {
Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Usable does not mean interactable: callers test that themselves. A disabled button counts as no
// button, so it neither dims nor locks.
const Button* usableButton(const SceneObject& o) {
    auto* b = o.getComponent<Button>();
    return b && !b->destroyed() && b->enabled() ? b : nullptr;
}
} // namespace

bool UISystem::heldByPointer(const SceneObject& o, const UIRect& rt) const {
    auto* in = world().findSystem<Input>();
    if (!in) return false;
    // The pointer must have gone down on this object and be inside it now. Sliding off shows the
    // button released, and sliding back while still down shows it pressed again.
    for (const Pointer& p : in->pointers())
        if (p.phase != PointerPhase::Ended && pressedBy(p.id) == &o && rt.contains(p.position)) return true;
    return false;
}

// A usable button shows its own state and ignores lockedAbove; only elements without one can look
// locked.
UiTint UISystem::tintIn(const UIRect& rt, bool lockedAbove) const {
    const SceneObject& o = rt.object();
    if (const Button* b = usableButton(o)) {
        if (!b->interactable) return UiTint::Dimmed;
        if (heldByPointer(o, rt)) return UiTint::Pressed;
        return UiTint::Normal;
    }
    return lockedAbove ? UiTint::Locked : UiTint::Normal;
}

// Must agree with the flag drawTree() hands down: it starts at the parent, because a button does
// not lock itself, and includes the root canvas before stopping.
UiTint UISystem::tintOf(const UIRect& rt) const {
    bool locked = false;
    for (const SceneObject* up = rt.object().parent(); up && !locked; up = up->parent()) {
        if (const Button* b = usableButton(*up); b && !b->interactable) locked = true;
        if (auto* c = up->getComponent<Canvas>(); c && c->isRoot()) break;
    }
    return tintIn(rt, locked);
}

namespace {

// A held button shrinks a little about its centre, with everything on it, so a press is seen
// under the finger.
UIRect::Frame pressedFrame(UIRect::Frame f) {
    constexpr float k = 0.93f;
    const Vec2 c = UIRect::screenRectOf(f).center();
    // Moves the offset towards the centre by the same share as the scale shrinks, which keeps the
    // centre in place. With centre 200 and offset 100: 200 * 0.07 + 100 * 0.93 = 107.
    f.offset = c * (1 - k) + f.offset * k;
    f.scale *= k;
    return f;
}

// A dark copy of a text around it, a pixel or two out each way, so light letters stay readable
// over whatever lies behind them. Nameless and without a source: it is no element of its own.
void addShadow(const UiDraw& text, UiDrawList& out) {
    // At least one pixel: a 28 px font gives 2, while 6 px would round to 0 and is raised to 1.
    const float o = std::max(1.f, std::round(text.fontPx / 14));
    for (Vec2 by : {Vec2(o, -o), Vec2(-o, -o), Vec2(o, o), Vec2(-o, o)}) {
        UiDraw s = text;
        s.name.clear();
        s.source = {};
        s.rect.min += by;
        // Follows the text's alpha, so a fading text takes its shadow along: 0.5 gives 0.4.
        s.color = Color::rgba(0, 0, 0, 0.8f * text.color.a);
        out.items.push_back(std::move(s));
    }
}

} // namespace

// Adds one draw for each enabled Image or non-empty Text, in component order, all sharing the
// object's rectangle and tint.
void UISystem::addDraws(const UIRect& rt, const UIRect::Frame& f, UiTint tint, UiDrawList& out) const {
    SceneObject& o = rt.object();
    Rect r = UIRect::screenRectOf(f);
    Color tc = tintColor(tint);
    for (auto& c : o.components()) {
        if (c->destroyed() || !c->enabled()) continue;
        UiDraw d;
        d.rect = r;
        d.tint = tint;
        d.name = o.name;
        d.source = &o;
        if (auto* img = dynamic_cast<Image*>(c.get())) {
            d.kind = UiDraw::Kind::Image;
            Color own = img->color;
            if (const Sprite* s = img->shownSprite()) {
                own = times(own, s->color);
                d.texture = s->texture;
                if (s->border > 0 && s->borderSize > 0 && !s->texture.empty()) {
                    d.sliceUv = s->border;
                    // The border scales with the element but is capped at half of either side, so
                    // opposite borders never overlap: a borderSize of 20 at scale 2 wants 40, but
                    // a box 60 high allows 30.
                    d.slicePx = std::min({s->borderSize * std::abs(f.scale.x), r.size.x / 2, r.size.y / 2});
                }
            }
            d.color = times(own, tc);
        } else if (auto* t = dynamic_cast<Text*>(c.get())) {
            if (t->text.empty()) continue;
            d.kind = UiDraw::Kind::Text;
            d.color = times(t->color, tc);
            d.text = t->text;
            d.fontPx = static_cast<float>(t->fontSize) * std::abs(f.scale.y);
            d.alignment = t->alignment;
            d.font = t->font;
            // Pushed before the text so the copies lie beneath it, and before d is moved from
            // below.
            if (t->shadow) addShadow(d, out);
        } else {
            continue;
        }
        out.items.push_back(std::move(d));
    }
}

void UISystem::drawTree(SceneObject& o, const UIRect::Frame& parent, bool lockedAbove,
                        UiDrawList& out) const {
    if (!o.activeInHierarchy() || o.destroyed()) return;
    // Frames and the locked look are worked out once on the way down, in the order drawOrder()
    // lists the elements, instead of each element climbing to its canvas again.
    UIRect::Frame here = parent;
    if (auto* rt = o.getComponent<UIRect>()) {
        here = rt->frameIn(parent);
        UiTint tint = tintIn(*rt, lockedAbove);
        if (tint == UiTint::Pressed) here = pressedFrame(here);
        addDraws(*rt, here, tint, out);
    }
    // Set after the element's own draws, so the button itself looks dimmed and only its
    // descendants look locked. The flag is passed by value, so siblings are unaffected.
    if (const Button* b = usableButton(o); b && !b->interactable) lockedAbove = true;
    for (size_t i = 0; i < o.childCount(); ++i)
        drawTree(*o.child(i), here, lockedAbove, out);
}

void UISystem::buildDrawList(UiDrawList& out) const {
    out.clear();
    for (Canvas* c : rootCanvases()) {
        SceneObject& o = c->object();
        if (!o.activeInHierarchy() || o.destroyed()) continue;
        // The root canvas covers the screen, whatever its own rectangle says.
        UIRect::Frame here = UIRect::canvasFrameOf(*c);
        bool locked = false;
        // The root is drawn here because drawTree() would replace the canvas frame with one worked
        // out from the root's own UIRect.
        if (auto* rt = o.getComponent<UIRect>()) addDraws(*rt, here, tintOf(*rt), out);
        if (const Button* b = usableButton(o); b && !b->interactable) locked = true;
        for (size_t i = 0; i < o.childCount(); ++i)
            drawTree(*o.child(i), here, locked, out);
    }
}

// Both frame marks start at -1, so before the first render() the list is returned without being
// built. A list built here shows the scene as it is at the call. The next build replaces the
// contents behind the returned reference.
const UiDrawList& UISystem::lastDrawList() const {
    looked_ = true;
    if (builtAt_ != renderedAt_) {
        buildDrawList(drawList_);
        builtAt_ = renderedAt_;
    }
    return drawList_;
}

void UISystem::render() {
    // Noted even when nobody looks, so that lastDrawList() can tell its list is out of date.
    renderedAt_ = world().time().frameCount;
    if (!looked_) return;
    buildDrawList(drawList_);
    builtAt_ = renderedAt_;
}

} // namespace eng
