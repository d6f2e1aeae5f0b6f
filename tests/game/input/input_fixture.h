#pragma once
// A world with a pixel-for-unit canvas and recorders for the input manager's two events.
#include "support/world_fixture.h"

#include "engine/input/input.h"
#include "engine/scene/template.h"
#include "engine/ui/ui.h"
#include "game/input/input_manager.h"

#include <gtest/gtest.h>

#include <vector>

namespace inputtest {

class InputTest : public fltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Fistline::InputManager::defendKeyDown = false;
        moves = Fistline::InputManager::onInputEvent.subscribe([this](eng::Vec2 d) { moved.push_back(d); });
        actions = Fistline::InputManager::onCombatInputEvent.subscribe(
            [this](Fistline::INPUTACTION a) { acted.push_back(a); });
        w().system<eng::Screen>().setSize(1280, 720);
    }
    void TearDown() override {
        Fistline::InputManager::defendKeyDown = false;
        WorldTest::TearDown();
    }
    eng::Input& in() { return w().system<eng::Input>(); }
    // One frame; the events it raised.
    void frame() {
        moved.clear();
        acted.clear();
        w().step();
    }
    Fistline::InputManager* manager() {
        return w().createObject("InputManager")->addComponent<Fistline::InputManager>();
    }
    // A canvas whose units are screen pixels (1280 x 720 screen).
    eng::SceneObject* canvas() {
        auto* o = w().createObject("Canvas");
        auto* c = o->addComponent<eng::Canvas>();
        c->referenceSize = {1280, 720};
        c->match = 0;
        o->addComponent<eng::UIRect>();
        return o;
    }
    // A fixed-size rectangle anchored at the canvas's bottom-left corner, centred on (x, y).
    eng::UIRect* rect(const char* name, eng::SceneObject* parent, eng::Vec2 at, eng::Vec2 size) {
        auto* o = w().createObject(name, parent);
        auto* r = o->addComponent<eng::UIRect>();
        r->anchorMin = r->anchorMax = {0, 0};
        r->pivot = {0.5f, 0.5f};
        r->anchoredPosition = at;
        r->sizeDelta = size;
        return r;
    }

    std::vector<eng::Vec2> moved;
    std::vector<Fistline::INPUTACTION> acted;
    eng::Subscription moves, actions;
};

inline void expectVec(eng::Vec2 got, eng::Vec2 want, const std::string& what, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
}

// The shipped input manager and on-screen controls, as a fight has them.
class ShippedControlsTest : public InputTest {
protected:
    std::string contentRoot() const override { return FISTLINE_CONTENT_DIR; }
    void SetUp() override {
        InputTest::SetUp();
        auto imt = resources().load<eng::Template>("InputManager");
        auto t = resources().load<eng::Template>("UI/TouchScreenControls");
        ASSERT_TRUE(imt && t) << traces.dump();
        w().instantiate(*imt);
        w().instantiate(*t);
        frame();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
};

} // namespace inputtest
