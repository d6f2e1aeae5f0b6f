// Pointer events go no higher than the root canvas; a held key's press ends when the key is let go.
#include "ui_fixture.h"

#include "engine/ui/key_touch.h"

#include <fmt/format.h>

namespace {

using eng::Key;
using eng::Vec2;
using uitest::RectSpec;

// Shared by each Holder and outlives a single test, so SetUp empties it and frames() drains it.
std::vector<std::string> gEvents;

// Logs "<object> <event>" and whether a pointer is held on it, as a hold-to-defend button does.
struct Holder : eng::Component, eng::PointerHandler {
    bool held = false;
    void onPointerDown(const eng::PointerEvent&) override {
        held = true;
        gEvents.push_back(object().name + " down");
    }
    void onPointerUp(const eng::PointerEvent&) override {
        held = false;
        gEvents.push_back(object().name + " up");
    }
    void onPointerClick(const eng::PointerEvent&) override { gEvents.push_back(object().name + " click"); }
};

class CanvasAndKeys : public uitest::UiTest {
public:
    using UiTest::image;
    void SetUp() override {
        UiTest::SetUp();
        gEvents.clear();
    }
    // Steps the world n times, then returns what was logged since the last drain and leaves the
    // log empty. A caller that ignores the result throws those events away, which keeps earlier
    // events out of a later comparison.
    std::vector<std::string> frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            w().step();
        return std::exchange(gEvents, {});
    }
};

using Log = std::vector<std::string>;

// Anchors and pivot sit at the parent's lower-left corner, so x and y place the element's own
// lower-left corner. at(800, 100, 100, 100) covers 800 to 900 by 100 to 200, which holds the point
// {850, 150}.
RectSpec at(float x, float y, float w, float h) { return {{0, 0}, {0, 0}, {0, 0}, {x, y}, {w, h}}; }
// The anchors span the parent and the size adds nothing to that span, so the element is as large
// as its parent.
RectSpec fill() { return {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}}; }

TEST_F(CanvasAndKeys, PointerEventsBubbleThroughNestedCanvasesAndStopAtTheRootOne) {
    // A scene object above the root canvas, listening too.
    eng::SceneObject* hud = w().createObject("Hud");
    hud->addComponent<Holder>();
    // Hud carries no Canvas, so the canvas stays a root one beneath it; Hud's Holder would log any
    // event that climbed too far.
    canvasObject->setParent(hud, false);
    auto* panel = rect("Panel", nullptr, at(100, 100, 400, 400));
    auto* inner = rect("Inner", &panel->object(), fill());
    inner->object().addComponent<eng::Canvas>();
    // Inner fills Panel, whose corner is at {100, 100}, so the icon covers 110 to 160 on both axes
    // and lies under {115, 115}.
    auto* icon = image("Icon", &inner->object(), {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {50, 50}});
    auto* loose = image("Loose", nullptr, at(800, 100, 100, 100));
    ASSERT_TRUE(canvas->isRoot());

    // Nothing on the way up from the loose image listens before the root canvas: nobody gets it.
    EXPECT_EQ(ui().receiverAt({850, 150}), nullptr);
    in().pointerDown(1, {850, 150});
    in().pointerUp(1, {850, 150});
    // Down and up were both queued before this one step, so a single frame is enough for down, up
    // and click.
    EXPECT_EQ(frames(), Log{});

    // The icon's press climbs past its own canvas to the panel that listens.
    panel->object().addComponent<Holder>();
    EXPECT_EQ(ui().receiverAt({115, 115}), &panel->object());
    in().pointerDown(2, {115, 115});
    in().pointerUp(2, {115, 115});
    EXPECT_EQ(frames(), (Log{"Panel down", "Panel up", "Panel click"}));

    // The root canvas itself is the last that may take it.
    canvasObject->addComponent<Holder>();
    EXPECT_EQ(ui().receiverAt({850, 150}), canvasObject);
    in().pointerDown(3, {850, 150});
    in().pointerUp(3, {850, 150});
    EXPECT_EQ(frames(), (Log{"Canvas down", "Canvas up", "Canvas click"}));
    (void)icon;
    (void)loose;
}

// ---- letting go of a held key ----

struct ReleaseCase {
    // Becomes the test's suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    // Whatever this leaves undrained in the log or queued in the input falls into the frames that
    // are compared.
    std::function<void(CanvasAndKeys&, eng::Input&, eng::UIRect&)> between; // while the key is held
    Log expect;
};

void PrintTo(const ReleaseCase& k, std::ostream* os) { *os << k.name; }

class KeyRelease : public CanvasAndKeys, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(KeyRelease, EndsTheHeldPress) {
    auto* defend = image("Defend", nullptr, at(1000, 200, 120, 120));
    auto* holder = defend->object().addComponent<Holder>();
    defend->object().addComponent<eng::KeyToTouchButton>()->key = Key::C;
    in().injectKeyDown(Key::C);
    frames(2); // the key, then its pointer
    ASSERT_TRUE(holder->held);
    gEvents.clear();
    GetParam().between(*this, in(), *defend);
    in().injectKeyUp(Key::C);
    // The release takes two steps, as the press did; the third lets a stray later event show up in
    // the comparison.
    Log got = frames(3);
    EXPECT_FALSE(holder->held);
    EXPECT_FALSE(in().held(Key::C));
    for (auto& p : in().pointers())
        EXPECT_EQ(p.phase, eng::PointerPhase::Ended) << p.id;
    EXPECT_EQ(got, GetParam().expect);
}

INSTANTIATE_TEST_SUITE_P(Ways, KeyRelease,
                         ::testing::Values(ReleaseCase{"AfterAWhile",
                                                       [](CanvasAndKeys& t, eng::Input&, eng::UIRect&) {
                                                           t.frames(10);
                                                       },
                                                       {"Defend up", "Defend click"}},
                                           ReleaseCase{"WithOtherKeysGoingDownAndUp",
                                                       [](CanvasAndKeys& t, eng::Input& in, eng::UIRect&) {
                                                           in.injectKeyDown(Key::X);
                                                           t.frames(1);
                                                           // Not stepped here, so X and C go up in the same
                                                           // frame.
                                                           in.injectKeyUp(Key::X);
                                                       },
                                                       {"Defend up", "Defend click"}},
                                           ReleaseCase{"AfterDeviceRepeats",
                                                       [](CanvasAndKeys& t, eng::Input& in, eng::UIRect&) {
                                                           // C gets three downs in all against a single up, and
                                                           // that one up must still end the press.
                                                           in.injectKeyDown(Key::C);
                                                           t.frames(1);
                                                           in.injectKeyDown(Key::C);
                                                           t.frames(1);
                                                       },
                                                       {"Defend up", "Defend click"}},
                                           ReleaseCase{"AfterTheButtonMovedAway",
                                                       [](CanvasAndKeys& t, eng::Input&, eng::UIRect& r) {
                                                           // The button's centre was {1060, 260}; now it covers
                                                           // 200 to 320 by 500 to 620. The old centre lies
                                                           // outside it, and still the release has to count as
                                                           // a click.
                                                           r.anchoredPosition = {200, 500};
                                                           t.frames(1);
                                                       },
                                                       {"Defend up", "Defend click"}},
                                           ReleaseCase{"WhileSomethingCoversTheButton",
                                                       [](CanvasAndKeys& t, eng::Input&, eng::UIRect&) {
                                                           // The cover is created after the button and fills
                                                           // the canvas, so it lies on top. The up still goes
                                                           // to the element that took the down, but the release
                                                           // no longer lands on it, so there is no click.
                                                           t.image("Cover", nullptr, fill());
                                                           t.frames(1);
                                                       },
                                                       {"Defend up"}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
