/*
 * Base for the UI tests: a world whose screen is 1280x720, with one width-matched canvas of the
 * same reference size, so that one unit is one pixel until a test changes something. rect() and
 * image() create elements under that canvas from a RectSpec, and expectRect() and expectVec()
 * compare the results.
 */
#pragma once
// A world with a screen-space canvas and helpers to lay rectangles out under it.
#include "support/world_fixture.h"

#include "engine/content/reflect.h"
#include "engine/ui/ui.h"

#include <gtest/gtest.h>

namespace uitest {

// The defaults describe a 100x100 rectangle centred on its parent; an empty {} asks for just that.
struct RectSpec {
    eng::Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f}, pos{0, 0}, size{100, 100};
};

class UiTest : public fltest::WorldTest {
protected:
    void SetUp() override {
        fltest::WorldTest::SetUp();
        screen().setSize(1280, 720);
        canvasObject = w().createObject("Canvas");
        canvas = canvasObject->addComponent<eng::Canvas>();
        canvas->referenceSize = {1280, 720};
        canvas->match = 0;
        // Makes the canvas object itself the root rectangle that its children are laid out
        // against.
        canvasObject->addComponent<eng::UIRect>();
    }
    eng::Screen& screen() { return w().system<eng::Screen>(); }
    eng::UISystem& ui() { return w().system<eng::UISystem>(); }
    eng::Input& in() { return w().system<eng::Input>(); }

    // A null parent means the fixture's canvas, not the root of the scene.
    eng::UIRect* rect(const char* name, eng::SceneObject* parent, const RectSpec& s) {
        auto* o = w().createObject(name, parent ? parent : canvasObject);
        auto* r = o->addComponent<eng::UIRect>();
        r->anchorMin = s.anchorMin;
        r->anchorMax = s.anchorMax;
        r->pivot = s.pivot;
        r->anchoredPosition = s.pos;
        r->sizeDelta = s.size;
        return r;
    }
    // A rectangle with an image that takes pointers.
    eng::UIRect* image(const char* name, eng::SceneObject* parent, const RectSpec& s) {
        auto* r = rect(name, parent, s);
        r->object().addComponent<eng::Image>();
        return r;
    }

    eng::SceneObject* canvasObject = nullptr;
    eng::Canvas* canvas = nullptr;
};

// Differences up to 0.001 pass as rounding; the last argument names the case in the failure
// message.
inline void expectRect(const eng::Rect& got, eng::Vec2 min, eng::Vec2 size, const std::string& what) {
    EXPECT_NEAR(got.min.x, min.x, 1e-3) << what;
    EXPECT_NEAR(got.min.y, min.y, 1e-3) << what;
    EXPECT_NEAR(got.size.x, size.x, 1e-3) << what;
    EXPECT_NEAR(got.size.y, size.y, 1e-3) << what;
}

inline void expectVec(eng::Vec2 got, eng::Vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

} // namespace uitest
