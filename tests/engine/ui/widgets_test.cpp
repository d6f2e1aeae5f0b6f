/*
 * Checks the widgets, mostly on a menu loaded from content: buttons calling methods by name with
 * arguments, image, text and slider fields, and the errors for wrong wiring. Registered components
 * write each call to a shared log, so a test can click and then compare which methods ran, in what
 * order and with which values. Wiring read from content is checked when it loads, wiring added in
 * code only when the button is clicked.
 */
#include "ui_fixture.h"

#include "engine/scene/template.h"

namespace {

std::vector<std::string> calls;

// Has one method for each kind of argument (int, string, float and none), so the log shows that a
// value arrived with the right type.
struct Target : eng::Component {
    void Choose(int i) { calls.push_back("Choose " + std::to_string(i)); }
    void Say(std::string s) { calls.push_back("Say " + s); }
    // std::to_string prints six decimals, so 0.5 is logged as "Scale 0.500000".
    void Scale(float f) { calls.push_back("Scale " + std::to_string(f)); }
    void Ping() { calls.push_back("Ping"); }
    static void reflect(eng::Reflect<Target>& r) {
        r.method("Choose", &Target::Choose)
            .method("Say", &Target::Say)
            .method("Scale", &Target::Scale)
            .method("Ping", &Target::Ping);
    }
};
eng::Registration<Target> targetReg("UiTestTarget");

// Shares the method name Choose with Target but logs a different word, which shows which of the
// two components a call reached.
struct Other : eng::Component {
    void Choose(int i) { calls.push_back("Other " + std::to_string(i)); }
    static void reflect(eng::Reflect<Other>& r) { r.method("Choose", &Other::Choose); }
};
eng::Registration<Other> otherReg("UiTestOther");

class Widgets : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        calls.clear();
    }
    // Makes a fresh copy of the menu on each call. Returns null if the template does not load, so
    // callers assert on the result before using it.
    eng::SceneObject* menu() {
        auto t = resources().load<eng::Template>("UI/Menu");
        EXPECT_TRUE(t) << traces.dump();
        return t ? w().instantiate(*t) : nullptr;
    }
};

TEST_F(Widgets, ButtonWiredInContentCallsMethodsWithArguments) {
    eng::SceneObject* m = menu();
    ASSERT_TRUE(m);
    eng::SceneObject* popup = m->find("Popup");
    // The popup has to start open, or finding it closed after the click would prove nothing.
    ASSERT_TRUE(popup->activeSelf());
    // The menu's canvas (order 2) is over the fixture's own canvas; the label lets pointers through.
    EXPECT_EQ(ui().receiverAt({150, 150}), m->find("Level3"));

    in().pointerDown(4, {150, 150});
    // Released 10 units from the press but still over the button, so it counts as a click.
    in().pointerUp(4, {160, 150});
    w().step();
    EXPECT_EQ(calls, (std::vector<std::string>{"Choose 3", "Other 3", "Say hi", "Scale 0.500000", "Ping",
                                               "Other 9"}));
    EXPECT_FALSE(popup->activeSelf());
    // Wiring made in code is not checked at load: a miss is traced when clicked.
    auto* level3 = m->find("Level3")->getComponent<eng::Button>();
    level3->onClick.push_back({popup, "", "Missing", {}});
    level3->click();
    EXPECT_TRUE(traces.contains("button Level3: no method \"Missing\" on Popup"));
    // Removes the broken entry again, leaving the first menu's button as the content wired it.
    level3->onClick.pop_back();

    // The copy's wiring points into the copy, not at the template.
    eng::SceneObject* second = menu();
    // Drops the calls of the first menu, so the count below is that of the copy's click alone.
    calls.clear();
    second->find("Level3")->getComponent<eng::Button>()->click();
    EXPECT_FALSE(second->find("Popup")->activeSelf());
    EXPECT_EQ(calls.size(), 6u);
}

TEST_F(Widgets, ContentFieldsOfImagesTextsAndSliders) {
    eng::SceneObject* m = menu();
    ASSERT_TRUE(m);
    auto* image = m->find("Level3")->getComponent<eng::Image>();
    // The alpha is a byte in the content: 128 / 255 is about 0.502, hence the tolerance.
    EXPECT_NEAR(image->color.a, 128 / 255.f, 1e-3);
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite->texture, "UI/Portraits/Hero");
    EXPECT_EQ(image->shownSprite(), image->sprite.get());
    auto portrait = std::make_shared<eng::Sprite>();
    // An override wins over the sprite from the content for as long as it is set.
    image->overrideSprite = portrait;
    EXPECT_EQ(image->shownSprite(), portrait.get());

    auto* label = m->find("Level3/Label")->getComponent<eng::Text>();
    EXPECT_EQ(label->text, "Level 3");
    EXPECT_EQ(label->fontSize, 24);
    EXPECT_EQ(label->alignment, eng::TextAlignment::Center);

    auto* slider = m->find("Loading")->getComponent<eng::Slider>();
    auto* fill = m->find("Loading/Fill")->getComponent<eng::UIRect>();
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    // The fill grows through its right anchor: a quarter gives 320 units, so the full bar is 1280
    // wide.
    uitest::expectRect(fill->screenRect(), {0, 0}, {320, 20}, "a quarter");
    // Pairs of value set and value kept: anything outside 0 to 1 is clamped, and NaN becomes 0
    // instead of reaching the fill's anchor.
    const std::pair<float, float> values[] = {{0.85f, 0.85f}, {2.f, 1.f}, {-1.f, 0.f}, {NAN, 0.f}};
    for (auto [set, got] : values) {
        slider->setValue(set);
        EXPECT_FLOAT_EQ(slider->value(), got) << set;
        EXPECT_FLOAT_EQ(fill->anchorMax.x, got) << set;
    }
}

TEST_F(Widgets, BadWiringIsALoadError) {
    EXPECT_FALSE(resources().load<eng::Template>("UI/bad/BadArgument"));
    EXPECT_TRUE(traces.contains("argument")) << traces.dump();
    EXPECT_FALSE(resources().load<eng::Template>("UI/bad/BadEnum"));
    EXPECT_TRUE(traces.contains("unknown value \"colour\"")) << traces.dump();
}

TEST_F(Widgets, ButtonWithAMissingTargetIsTraced) {
    auto* o = w().createObject("Lonely", canvasObject);
    o->addComponent<eng::UIRect>();
    auto* b = o->addComponent<eng::Button>();
    auto* gone = w().createObject("Gone");
    b->onClick.push_back({gone, "", "Ping", {}});
    w().destroyImmediate(gone);
    // True means that the button accepted the click, not that its calls found their targets.
    EXPECT_TRUE(b->click());
    EXPECT_TRUE(traces.contains("button Lonely: the target of \"Ping\" is missing"));
}

TEST_F(Widgets, ButtonDestroyedByItsOwnCallStops) {
    struct Destroyer : eng::Component {
        void Go() { world()->destroyImmediate(&object()); }
        static void reflect(eng::Reflect<Destroyer>& r) { r.method("Go", &Destroyer::Go); }
    };
    // Static, so the registration stays in place after the test body, where the type is local, has
    // finished.
    static eng::Registration<Destroyer> regDestroyer("UiTestDestroyer");
    auto* o = w().createObject("SelfDestruct", canvasObject);
    o->addComponent<Destroyer>();
    auto* b = o->addComponent<eng::Button>();
    // A separate object that outlives the button, so a missing "Ping" can only mean that the
    // remaining calls were dropped. After the click, o and b point to destroyed objects.
    auto* t = w().createObject("T");
    t->addComponent<Target>();
    b->onClick.push_back({o, "", "Go", {}});
    b->onClick.push_back({t, "", "Ping", {}});
    b->click();
    EXPECT_TRUE(calls.empty());
}

} // namespace
