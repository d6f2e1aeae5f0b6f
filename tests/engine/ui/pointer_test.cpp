/*
 * Checks how the UI routes pointers: which rectangle lies on top at a point, which object receives
 * the event, and what down, drag, up, enter, exit and click do for one or more pointers. Most
 * tests put recording components on images, feed pointer input, step the world and compare the log
 * lines gathered since the last step. Hit tests and receiver queries are asked directly and need
 * no step. The last test follows a tap through to a method called by a button.
 */
#include "ui_fixture.h"

#include <fmt/format.h>

namespace {

using eng::Vec2;
using uitest::RectSpec;

// Shared by the recorders in a test, so the order of entries across different objects can be
// compared as well.
std::vector<std::string> events;

// Logs every pointer event it gets as "<object> <event> <pointer>".
struct Recorder : eng::Component, eng::PointerHandler {
    void log(const char* what, const eng::PointerEvent& e) {
        events.push_back(fmt::format("{} {} {}", object().name, what, e.pointerId));
        // Keeps a whole copy, because the log line holds only the name, event and pointer id;
        // tests read position, delta and press position from here.
        last = e;
    }
    void onPointerDown(const eng::PointerEvent& e) override { log("down", e); }
    void onDrag(const eng::PointerEvent& e) override { log("drag", e); }
    void onPointerUp(const eng::PointerEvent& e) override { log("up", e); }
    void onPointerEnter(const eng::PointerEvent& e) override { log("enter", e); }
    void onPointerExit(const eng::PointerEvent& e) override { log("exit", e); }
    void onPointerClick(const eng::PointerEvent& e) override { log("click", e); }
    eng::PointerEvent last;
};

class Pointers : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The log is a global and would otherwise carry entries over from the previous test.
        events.clear();
    }
    Recorder* receiving(eng::UIRect* r) { return r->object().addComponent<Recorder>(); }
    // Steps the world once and hands over the log, leaving it empty, so each expectation covers
    // only what happened since the previous call. A call whose result is ignored just discards
    // events.
    std::vector<std::string> frame() {
        w().step();
        auto out = events;
        events.clear();
        return out;
    }
    using Log = std::vector<std::string>;
};

// Zero anchors and pivot make x and y the corner and w and h the size, in the same coordinates as
// the pointer: at(200, 200, 400, 400) spans 200 to 600 on both axes.
RectSpec at(float x, float y, float w, float h) { return {{0, 0}, {0, 0}, {0, 0}, {x, y}, {w, h}}; }

TEST_F(Pointers, TopmostElementTakesThePointer) {
    auto* a = image("A", nullptr, at(0, 0, 400, 400));
    auto* c = image("C", &a->object(), at(300, 300, 200, 200)); // child of A, reaching into B
    auto* b = image("B", nullptr, at(200, 200, 400, 400));      // A's later sibling
    struct Case {
        const char* what;
        Vec2 point;
        eng::UIRect* hit;
    };
    // A spans 0 to 400, C 300 to 500 and B 200 to 600 on both axes. So {310, 310} is inside all
    // three and {450, 450} inside C and B only; B wins both, since a later sibling lies over an
    // earlier one's whole subtree.
    const Case cases[] = {
        {"A alone", {50, 50}, a},
        {"later sibling over earlier", {250, 250}, b},
        {"child over its parent", {310, 310}, b}, // ...but under its parent's later sibling
        {"child outside its parent", {450, 450}, b},
        {"B alone", {590, 590}, b},
        {"nothing", {900, 100}, nullptr},
    };
    for (auto& cs : cases)
        EXPECT_EQ(ui().hitTest(cs.point), cs.hit) << cs.what;
    // Added after the table because its corner is {50, 50}, the point where the first case expects
    // A alone.
    auto* c2 = image("C2", &a->object(), at(50, 50, 20, 20));
    EXPECT_EQ(ui().hitTest({55, 55}), c2) << "child over its parent";

    // Canvases: higher sort order on top, whenever created; equal order, the later one.
    auto* other = w().createObject("Overlay");
    auto* overlay = other->addComponent<eng::Canvas>();
    overlay->referenceSize = {1280, 720};
    // Spans 240 to 260, so {250, 250} is inside A, B and D, and only the canvas order decides
    // between B and D.
    auto* d = image("D", other, at(240, 240, 20, 20));
    EXPECT_EQ(ui().hitTest({250, 250}), d) << "equal order, created later";
    overlay->sortOrder = -1;
    EXPECT_EQ(ui().hitTest({250, 250}), b) << "lower order below";
    // With the overlay at -1 and this canvas at -2, D is on top again although neither value is
    // positive: only the comparison counts.
    canvas->sortOrder = -2;
    EXPECT_EQ(ui().hitTest({250, 250}), d) << "higher order above";
    // Puts the overlay (-1) back underneath, which both the pass-through checks and the draw order
    // below rely on.
    canvas->sortOrder = 0;

    // Things that take no pointers let them through.
    b->object().getComponent<eng::Image>()->raycastTarget = false;
    // C starts at 300 and D is on the lower canvas, so A is the next one down at this point.
    EXPECT_EQ(ui().hitTest({250, 250}), a) << "not a raycast target";
    c->object().getComponent<eng::Image>()->setEnabled(false);
    EXPECT_EQ(ui().hitTest({310, 310}), a) << "disabled image";
    // Takes C and C2 out along with A. B still accepts no pointers, so nothing is left at either
    // point.
    a->object().setActive(false);
    EXPECT_EQ(ui().hitTest({310, 310}), nullptr) << "inactive subtree";
    EXPECT_EQ(ui().hitTest({50, 50}), nullptr);

    // The order the drawing backend uses is the same: the overlay (order -1) first, then this
    // canvas; objects without a rectangle and inactive ones are left out.
    auto order = ui().drawOrder();
    // B is still drawn: raycastTarget affects hit tests, not drawing. The size is asserted first
    // because the lines below index into the list.
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], d);
    EXPECT_EQ(order[1], canvasObject->getComponent<eng::UIRect>());
    EXPECT_EQ(order[2], b);
}

TEST_F(Pointers, EventsBubbleToTheNearestHandlerAndTopElementsBlock) {
    auto* button = image("Button", nullptr, at(100, 100, 200, 100));
    receiving(button);
    auto* label = rect("Label", &button->object(), {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}});
    label->object().addComponent<eng::Text>()->text = "Go";
    // The label stretches over the whole button and is what gets hit, but it has no handler, so
    // the receiver is found by going up to its parent.
    EXPECT_EQ(ui().hitTest({150, 150}), label);
    EXPECT_EQ(ui().receiverAt({150, 150}), &button->object());

    in().pointerDown(1, {150, 150});
    EXPECT_EQ(frame(), (Log{"Button enter 1", "Button down 1"}));

    // A full-screen cover (a fader) on top blocks everything below it.
    in().pointerUp(1, {150, 150});
    // Throws away the events of the release so that the next log shows only what pointer 2 causes.
    frame();
    auto* cover = image("Cover", nullptr, {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}});
    // The cover is hit and neither it nor its parents handle pointers. The search goes up from the
    // hit element and does not fall through to the button, which is only a sibling.
    EXPECT_EQ(ui().receiverAt({150, 150}), nullptr);
    in().pointerDown(2, {150, 150});
    in().pointerUp(2, {150, 150});
    EXPECT_EQ(frame(), Log{});
    cover->object().getComponent<eng::Image>()->setEnabled(false);
    EXPECT_EQ(ui().receiverAt({150, 150}), &button->object());
}

TEST_F(Pointers, DownDragUpAndClick) {
    auto* a = image("A", nullptr, at(0, 0, 100, 100));
    auto* b = image("B", nullptr, at(200, 0, 100, 100));
    receiving(a);
    Recorder* rb = receiving(b);

    in().pointerDown(1, {50, 50});
    EXPECT_EQ(frame(), (Log{"A enter 1", "A down 1"}));
    in().pointerMove(1, {60, 50});
    // Still inside A, so there is no second enter.
    EXPECT_EQ(frame(), (Log{"A drag 1"}));
    // Dragged off A and over B: B is entered, but the drag stays with A.
    in().pointerMove(1, {250, 50});
    EXPECT_EQ(frame(), (Log{"A exit 1", "B enter 1", "A drag 1"}));
    // Released over B: A gets the up, nobody a click.
    in().pointerUp(1, {250, 50});
    // The up follows the press to A, while the exit goes to B, which the pointer was over when it
    // was lifted.
    EXPECT_EQ(frame(), (Log{"A up 1", "B exit 1"}));

    // Back over the element it went down on: a click.
    in().pointerDown(1, {250, 50});
    in().pointerMove(1, {400, 50});
    // The press, both moves and the release are queued before a single step, yet each move gives
    // its own drag. B spans 200 to 300, so x = 400 leaves it and x = 260 enters it again.
    in().pointerMove(1, {260, 40});
    in().pointerUp(1, {260, 40});
    EXPECT_EQ(frame(), (Log{"B enter 1", "B down 1", "B exit 1", "B drag 1", "B enter 1", "B drag 1",
                            "B up 1", "B click 1", "B exit 1"}));
    // The last event recorded is the exit after the click; it still carries the release position
    // and the point of the press.
    EXPECT_EQ(rb->last.position, Vec2(260, 40));
    EXPECT_EQ(rb->last.pressPosition, Vec2(250, 50));
    EXPECT_EQ(ui().pressedBy(1), nullptr);
}

TEST_F(Pointers, DragCarriesDeltaAndPressPosition) {
    auto* a = image("A", nullptr, at(0, 0, 100, 100));
    Recorder* r = receiving(a);
    in().pointerDown(3, {10, 10});
    in().pointerMove(3, {30, 15});
    frame();
    // The move from {10, 10} to {30, 15} gives {20, 5}. The drag is the last event of the frame,
    // so it is the one kept.
    EXPECT_EQ(r->last.delta, Vec2(20, 5));
    EXPECT_EQ(r->last.pressPosition, Vec2(10, 10));
    EXPECT_EQ(ui().pressedBy(3), &a->object());
    EXPECT_EQ(ui().hoveredBy(3), &a->object());
}

TEST_F(Pointers, SeveralPointersAreTrackedApart) {
    auto* stick = image("Stick", nullptr, at(0, 0, 300, 300));
    auto* punch = image("Punch", nullptr, at(1000, 0, 100, 100));
    receiving(stick);
    receiving(punch);

    in().pointerDown(1, {150, 150});
    in().pointerDown(2, {1050, 50});
    EXPECT_EQ(frame(), (Log{"Stick enter 1", "Stick down 1", "Punch enter 2", "Punch down 2"}));
    // Each drag goes to the element its own pointer pressed.
    in().pointerMove(2, {1060, 50});
    in().pointerMove(1, {200, 150});
    // Events of different pointers come out in the order of the input, not sorted by id.
    EXPECT_EQ(frame(), (Log{"Punch drag 2", "Stick drag 1"}));
    in().pointerUp(2, {1060, 50});
    in().pointerMove(1, {210, 150});
    // Lifting pointer 2 ends only its own press; pointer 1 goes on dragging the stick.
    EXPECT_EQ(frame(), (Log{"Punch up 2", "Punch click 2", "Punch exit 2", "Stick drag 1"}));
    EXPECT_EQ(ui().pressedBy(1), &stick->object());
    EXPECT_EQ(ui().pressedBy(2), nullptr);
    // The same pointer id, reused for a new touch, starts afresh.
    in().pointerDown(2, {1050, 50});
    in().pointerUp(1, {210, 150});
    EXPECT_EQ(frame(), (Log{"Punch enter 2", "Punch down 2", "Stick up 1", "Stick click 1", "Stick exit 1"}));
}

TEST_F(Pointers, HandlersThatGoAwayGetNothing) {
    auto* a = image("A", nullptr, at(0, 0, 100, 100));
    Recorder* r = receiving(a);
    in().pointerDown(1, {50, 50});
    frame();
    r->setEnabled(false);
    in().pointerMove(1, {55, 50});
    // The pressed component is disabled, so the drag is dropped although the pointer is still down
    // over A.
    EXPECT_EQ(frame(), Log{});
    r->setEnabled(true);
    // Destroys the pressed object while the pointer is down; the release must cope with a press
    // whose target is gone. The recorder goes with it, so r must not be used from here on.
    w().destroyImmediate(&a->object());
    in().pointerUp(1, {55, 50});
    EXPECT_EQ(frame(), Log{});
}

struct Counter : eng::Component {
    int clicks = 0;
    void Clicked() { ++clicks; }
    // The name given here is the one a button's onClick entry uses to find the method.
    static void reflect(eng::Reflect<Counter>& r) { r.method("Clicked", &Counter::Clicked); }
};
eng::Registration<Counter> counterReg("UiTestCounter");

TEST_F(Pointers, OnlyInteractableEnabledButtonsClick) {
    // Same rectangle as the button but created earlier, so it lies below; any entry in its name
    // would mean a tap got through.
    auto* under = image("Under", nullptr, at(0, 0, 100, 100));
    receiving(under);
    auto* r = image("Play", nullptr, at(0, 0, 100, 100));
    auto* counter = r->object().addComponent<Counter>();
    auto* button = r->object().addComponent<eng::Button>();
    button->onClick.push_back({&r->object(), "", "Clicked", {}});
    // Steps the world directly instead of through frame(), so the events of all taps stay in the
    // log for the loop at the end.
    auto tap = [&] {
        in().pointerDown(1, {50, 50});
        in().pointerUp(1, {50, 50});
        w().step();
    };
    tap();
    EXPECT_EQ(counter->clicks, 1);
    button->interactable = false;
    tap();
    EXPECT_EQ(counter->clicks, 1);
    // A direct click obeys the same switch as a tap and reports the refusal by returning false.
    EXPECT_FALSE(button->click());
    // ...and still covers what is below it.
    EXPECT_EQ(ui().receiverAt({50, 50}), &r->object());
    button->interactable = true;
    button->setEnabled(false);
    tap();
    EXPECT_EQ(counter->clicks, 1);
    button->setEnabled(true);
    EXPECT_TRUE(button->click());
    EXPECT_EQ(counter->clicks, 2);
    // rfind with position 0 matches only at the start of the entry, where the object's name
    // stands.
    for (auto& e : events)
        EXPECT_EQ(e.rfind("Under", 0), std::string::npos) << e;
}

} // namespace
