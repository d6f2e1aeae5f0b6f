/*
 * Checks how anchors, pivot, anchored position and size delta become a rectangle in screen pixels,
 * and how a screen point turns back into a rectangle's own units. On each axis the size is the
 * size delta plus the parent's span between the two anchors; the canvas's scale factor and the
 * transforms' scale are then applied. The origin is the lower-left corner and y grows upward. The
 * tests change a value or the screen size and read the result at once without stepping a frame, so
 * a layout that waited for the next frame would fail them.
 */
#include "ui_fixture.h"

#include <cmath>

namespace {

using uitest::expectRect;
using uitest::expectVec;
using uitest::RectSpec;
using Layout = uitest::UiTest;
using eng::Vec2;

TEST_F(Layout, CanvasScaleFactor) {
    struct Case {
        eng::CanvasScaling scaling;
        float match;
        int w, h;
        float factor;
    };
    // At 1600x900 against 800x600 the width ratio is 2 and the height ratio 1.5. Match 0 takes the
    // first, 1 the second, and 0.5 gives the square root of their product, about 1.732, not the
    // plain average of 1.75.
    const Case cases[] = {
        {eng::CanvasScaling::ScreenSize, 0, 1600, 900, 2},
        {eng::CanvasScaling::ScreenSize, 1, 1600, 900, 1.5f},
        {eng::CanvasScaling::ScreenSize, 0.5f, 1600, 900, std::sqrt(2.f * 1.5f)}, // geometric blend
        {eng::CanvasScaling::ScreenSize, 0, 400, 300, 0.5f},
        {eng::CanvasScaling::ScreenSize, 3, 1600, 900, 1.5f}, // match past 1 is the height
        {eng::CanvasScaling::Constant, 0, 1600, 900, 2},
    };
    canvas->referenceSize = {800, 600};
    // Only the Constant row uses this; the ScreenSize rows must ignore it.
    canvas->scale = 2;
    for (auto& c : cases) {
        canvas->scaling = c.scaling;
        canvas->match = c.match;
        screen().setSize(c.w, c.h);
        EXPECT_NEAR(canvas->scaleFactor(), c.factor, 1e-4) << c.w << "x" << c.h << " match " << c.match;
        // The canvas always covers the whole screen.
        expectRect(canvasObject->getComponent<eng::UIRect>()->screenRect(), {0, 0}, {float(c.w), float(c.h)},
                   "canvas rect");
    }
    // A size with a zero side is refused whole: the width stays at the last row's 1600 and a trace
    // reports it.
    screen().setSize(0, 10);
    EXPECT_EQ(screen().width(), 1600);
    EXPECT_TRUE(traces.contains("screen size 0x10 refused"));
}

// Reference 1280x720 matched on width: screen A is one unit per pixel; screen B (1024x768) is
// 0.8 pixels per unit and the canvas is 1280x960 units.
TEST_F(Layout, AnchorPivotAndSizeAtTwoScreenSizes) {
    struct Case {
        const char* what;
        RectSpec layout;
        Vec2 minA, sizeA, minB, sizeB;
    };
    // The bottom bar on A is -40 + 1280 = 1240 wide; its pivot is at the middle, 640, so it starts
    // at 20. On B the same units times 0.8 give 16 and 992. The off-centre anchor on B lies at
    // (320, 720) in units; a top-left pivot puts the lower edge at 620, which is 496 pixels.
    const Case cases[] = {
        {"centred, fixed size",
         {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}},
         {590, 335},
         {100, 50},
         {472, 364},
         {80, 40}},
        {"bottom-left corner",
         {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 100}},
         {10, 20},
         {200, 100},
         {8, 16},
         {160, 80}},
        {"top-right corner, inset",
         {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 100}},
         {1170, 610},
         {100, 100},
         {936, 680},
         {80, 80}},
        {"stretched over the parent",
         {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}},
         {0, 0},
         {1280, 720},
         {0, 0},
         {1024, 768}},
        {"bottom bar with margins",
         {{0, 0}, {1, 0}, {.5f, 0}, {0, 10}, {-40, 80}},
         {20, 10},
         {1240, 80},
         {16, 8},
         {992, 64}},
        {"off-centre anchor, top-left pivot",
         {{.25f, .75f}, {.25f, .75f}, {0, 1}, {0, 0}, {100, 100}},
         {320, 440},
         {100, 100},
         {256, 496},
         {80, 80}},
    };
    for (auto& c : cases) {
        auto* r = rect(c.what, nullptr, c.layout);
        for (int screenB = 0; screenB < 2; ++screenB) {
            screen().setSize(screenB ? 1024 : 1280, screenB ? 768 : 720);
            std::string what = std::string(c.what) + (screenB ? " on B" : " on A");
            Vec2 min = screenB ? c.minB : c.minA, size = screenB ? c.sizeB : c.sizeA;
            eng::Rect got = r->screenRect();
            expectRect(got, min, size, what);

            // Screen points map back onto the rectangle in its own units, relative to the pivot.
            eng::Rect local = r->localRect();
            expectVec(*r->screenPointToLocalPoint(got.min), local.min, what + " min corner");
            expectVec(*r->screenPointToLocalPoint(got.max()), local.max(), what + " max corner");
            expectVec(*r->screenPointToLocalPoint(r->pivotScreenPosition()), {0, 0}, what + " pivot");
            EXPECT_TRUE(r->contains(got.min)) << what;
            EXPECT_TRUE(r->contains(got.center())) << what;
            EXPECT_FALSE(r->contains(got.max())) << what; // far edges belong to the neighbour
            EXPECT_FALSE(r->contains(got.min - Vec2(0.01f, 0))) << what;
        }
        screen().setSize(1280, 720);
    }
}

TEST_F(Layout, ScreenPointToLocalPointInUnits) {
    // A joystick base in the bottom-left corner and its knob centred on it.
    auto* base = rect("Base", nullptr, {{0, 0}, {0, 0}, {.5f, .5f}, {150, 150}, {200, 200}});
    auto* knob = rect("Knob", &base->object(), {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {60, 60}});
    struct Case {
        int w, h;
        Vec2 touch, local;
    };
    // At 640 wide the base's pivot is at pixel (75, 75), so a touch at 77.5 is 2.5 pixels to the
    // right, and 2.5 / 0.5 = 5 units.
    const Case cases[] = {
        {1280, 720, {155, 150}, {5, 0}}, // one unit per pixel
        {1280, 720, {150, 250}, {0, 100}},
        {640, 360, {77.5f, 75}, {5, 0}},    // half a pixel per unit
        {640, 360, {25, 25}, {-100, -100}}, // 50 pixels are 100 units
    };
    for (auto& c : cases) {
        screen().setSize(c.w, c.h);
        std::string what =
            std::to_string(c.w) + " touch " + std::to_string(c.touch.x) + "," + std::to_string(c.touch.y);
        expectVec(*base->screenPointToLocalPoint(c.touch), c.local, what);
        // Moving the knob under the touch puts its anchored position there.
        knob->anchoredPosition = {0, 0};
        knob->setPivotScreenPosition(c.touch);
        // The knob's anchor is the base's centre, which is also the base's pivot, so its anchored
        // position must equal the touch in the base's local units.
        expectVec(knob->anchoredPosition, c.local, what + " knob");
        expectVec(knob->pivotScreenPosition(), c.touch, what + " knob on screen");
    }
}

TEST_F(Layout, NestedRectanglesAndScale) {
    auto* panel = rect("Panel", nullptr, {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 200}});
    // Stretched with a size of -20, so it loses 10 units on each side of Panel's 400 by 200.
    auto* fill = rect("Fill", &panel->object(), {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20}});
    auto* corner = rect("Corner", &fill->object(), {{1, 0}, {1, 0}, {1, 0}, {0, 0}, {50, 50}});
    expectRect(fill->screenRect(), {110, 110}, {380, 180}, "inset fill");
    expectRect(corner->screenRect(), {440, 110}, {50, 50}, "corner of the fill");
    EXPECT_EQ(corner->parentRect(), fill);
    EXPECT_EQ(panel->parentRect(), canvasObject->getComponent<eng::UIRect>());
    EXPECT_EQ(corner->canvas(), canvas);

    // Objects without a rectangle in between are skipped.
    auto* group = w().createObject("Group", &panel->object());
    // Its anchor is Panel's upper-right corner at (500, 300), found past Group.
    auto* inGroup = rect("InGroup", group, {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {10, 10}});
    expectRect(inGroup->screenRect(), {490, 290}, {10, 10}, "through a plain object");

    // A pulse of 2 on the panel scales it and everything in it about the panel's pivot.
    panel->object().transform().setLocalScale({2, 2, 1});
    expectRect(panel->screenRect(), {100, 100}, {800, 400}, "scaled panel");
    // The corner began 340 right of and 10 above the panel's pivot at (100, 100). Doubled, that is
    // 680 and 20, which gives (780, 120).
    expectRect(corner->screenRect(), {780, 120}, {100, 100}, "corner of a scaled panel");
    // The corner's pivot is its lower-right point, now at (880, 120). The touch is (-50, 50)
    // pixels from it, halved by the scale of 2.
    expectVec(*corner->screenPointToLocalPoint({830, 170}), {-25, 25}, "point in a scaled child");
    EXPECT_EQ(corner->size(), Vec2(50, 50)); // sizes are before scale

    // A zero scale cannot be undone, so there is no local point to return; callers must check the
    // result before they use it.
    panel->object().transform().setLocalScale({0, 1, 1});
    EXPECT_FALSE(corner->screenPointToLocalPoint({100, 100}));
}

TEST_F(Layout, ReparentingKeepsTheScreenPlacement) {
    // A column 300 wide along the right edge, from x = 980 to 1280 over the full height.
    auto* right = rect("Right", nullptr, {{1, 0}, {1, 1}, {1, .5f}, {0, 0}, {300, 0}});
    auto* item = rect("Item", nullptr, {{0, 0}, {0, 0}, {.5f, .5f}, {200, 100}, {40, 40}});
    eng::Rect before = item->screenRect();
    // By default the screen placement is kept by rewriting the anchored position and size delta
    // against the new parent.
    item->setParent(&right->object());
    EXPECT_EQ(item->parentRect(), right);
    expectRect(item->screenRect(), before.min, before.size, "kept");

    auto* stretched = rect("Stretched", nullptr, {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-100, -100}});
    stretched->setParent(&right->object());
    expectRect(stretched->screenRect(), {50, 50}, {1180, 620}, "stretched, kept");

    expectVec(item->anchoredPosition, {200 - 980, 100}, "offset from the new anchor");
    // The anchors now span 300 by 720 instead of the whole canvas, so keeping 1180 by 620 takes a
    // delta of 880 by -100.
    expectVec(stretched->sizeDelta, {1180 - 300, 620 - 720}, "size kept against the new span");

    // Without keeping, the numbers stay and the placement moves.
    item->setParent(canvasObject, false);
    // The -780 was an offset from the column's left edge; measured from the canvas's corner it
    // lands off the screen.
    expectVec(item->anchoredPosition, {-780, 100}, "numbers kept");
    expectVec(item->pivotScreenPosition(), {-780, 100}, "placement moved");
}

TEST_F(Layout, WithoutACanvasTheScreenIsTheParent) {
    auto* o = w().createObject("Loose");
    auto* r = o->addComponent<eng::UIRect>();
    r->anchorMin = {1, 1};
    r->anchorMax = {1, 1};
    r->pivot = {1, 1};
    r->sizeDelta = {10, 20};
    // With no canvas there is no scale factor, so one unit is one pixel and the upper-right corner
    // is (1280, 720).
    expectRect(r->screenRect(), {1270, 700}, {10, 20}, "top-right of the screen");
    EXPECT_EQ(r->canvas(), nullptr);
}

} // namespace
