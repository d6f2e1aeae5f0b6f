// What the UI system lists for a frame: the order, the final colours and how each button's state
// shows, as the backend receives it.
#include "ui_fixture.h"

#include "engine/render/render_system.h"

#include <algorithm>
#include <set>

namespace {

using eng::UiDraw;
using eng::UiTint;

class DrawListTest : public uitest::UiTest {
protected:
    // A panel with three buttons side by side: one usable, one not, one that a finger holds.
    void SetUp() override {
        UiTest::SetUp();
        w().system<eng::RenderSystem>();
        ui();
        auto* panel = image("Panel", nullptr, {.size = {600, 200}});
        panel->object().getComponent<eng::Image>()->color = eng::Color::rgba(0.2f, 0.2f, 0.2f, 1);
        button("Play", -200, true);
        button("Locked", 0, false);
        button("Held", 200, true);
        auto* label = rect("Label", &lockedObject(), {.size = {80, 30}});
        auto* t = label->object().addComponent<eng::Text>();
        t->text = "LOCKED";
        t->fontSize = 20;
        t->color = eng::Color::rgba(1, 1, 0, 1);
        in().pointerDown(1, {840, 360}); // over Held
        w().step();
    }
    void button(const char* name, float x, bool usable) {
        auto* r = image(name, nullptr, {.pos = {x, 0}, .size = {100, 60}});
        r->object().getComponent<eng::Image>()->color = eng::Color::rgba(0.5f, 1, 0.25f, 1);
        r->object().addComponent<eng::Button>()->interactable = usable;
    }
    eng::SceneObject& lockedObject() { return *canvasObject->find("Locked"); }
    const eng::UiDrawList& drawn() { return w().system<eng::RenderSystem>().nullBackend()->lastUi; }
};

TEST_F(DrawListTest, ButtonStatesShowAsTints) {
    const auto& list = drawn();
    std::vector<std::string> order;
    for (auto& d : list.items)
        order.push_back(d.name);
    EXPECT_EQ(order, (std::vector<std::string>{"Panel", "Play", "Locked", "Label", "Held"}));

    struct Case {
        const char* name;
        UiDraw::Kind kind;
        UiTint tint;
        eng::Color color;
    };
    const Case cases[] = {
        {"Panel", UiDraw::Kind::Image, UiTint::Normal, eng::Color::rgba(0.2f, 0.2f, 0.2f, 1)},
        {"Play", UiDraw::Kind::Image, UiTint::Normal, eng::Color::rgba(0.5f, 1, 0.25f, 1)},
        {"Locked", UiDraw::Kind::Image, UiTint::Dimmed, eng::Color::rgba(0.275f, 0.55f, 0.1375f, 0.6f)},
        // The label of a button that cannot be used keeps its own colour.
        {"Label", UiDraw::Kind::Text, UiTint::Locked, eng::Color::rgba(1, 1, 0, 1)},
        {"Held", UiDraw::Kind::Image, UiTint::Pressed, eng::Color::rgba(0.36f, 0.72f, 0.18f, 1)},
    };
    for (auto& c : cases) {
        const UiDraw* d = list.find(c.name, c.kind);
        ASSERT_TRUE(d) << c.name;
        EXPECT_EQ(d->tint, c.tint) << c.name << " is " << eng::tintName(d->tint);
        EXPECT_NEAR(d->color.r, c.color.r, 1e-5) << c.name;
        EXPECT_NEAR(d->color.g, c.color.g, 1e-5) << c.name;
        EXPECT_NEAR(d->color.b, c.color.b, 1e-5) << c.name;
        EXPECT_NEAR(d->color.a, c.color.a, 1e-5) << c.name;
        eng::SceneObject* o = canvasObject->find(c.name);
        EXPECT_EQ(d->source.get(), o ? o : lockedObject().find(c.name)) << c.name;
    }
    const UiDraw* label = list.find("Label", UiDraw::Kind::Text);
    EXPECT_EQ(label->text, "LOCKED");
    EXPECT_FLOAT_EQ(label->fontPx, 20);
    // Held down, the button sinks: 93 % of its size about its own centre (840, 360).
    uitest::expectRect(list.find("Held", UiDraw::Kind::Image)->rect, {793.5f, 332.1f}, {93, 55.8f}, "Held");
}

TEST_F(DrawListTest, StatesFollowThePointerAndTheButton) {
    // The finger slides off the held button: no longer shown pressed, though it still owns it.
    in().pointerMove(1, {1000, 600});
    w().step();
    EXPECT_EQ(drawn().find("Held", UiDraw::Kind::Image)->tint, UiTint::Normal);
    // Usable again, the locked button and its label look as authored.
    lockedObject().getComponent<eng::Button>()->interactable = true;
    w().step();
    EXPECT_EQ(drawn().find("Locked", UiDraw::Kind::Image)->tint, UiTint::Normal);
    EXPECT_EQ(drawn().find("Label", UiDraw::Kind::Text)->tint, UiTint::Normal);
    // Hidden elements are not drawn; a text with nothing to say neither.
    lockedObject().setActive(false);
    canvasObject->find("Play")->getComponent<eng::Image>()->setEnabled(false);
    w().step();
    EXPECT_FALSE(drawn().find("Locked", UiDraw::Kind::Image));
    EXPECT_FALSE(drawn().find("Label", UiDraw::Kind::Text));
    EXPECT_FALSE(drawn().find("Play", UiDraw::Kind::Image));
}

TEST_F(DrawListTest, AShadowedTextHasADarkCopyAroundItDrawnFirst) {
    auto* t = lockedObject().find("Label")->getComponent<eng::Text>();
    t->shadow = true;
    t->fontSize = 28;
    w().step();
    const auto& items = drawn().items;
    auto label = std::find_if(items.begin(), items.end(), [](const UiDraw& d) { return d.name == "Label"; });
    ASSERT_NE(label, items.end());
    ASSERT_GE(label - items.begin(), 4);
    std::set<std::pair<float, float>> offsets;
    for (auto s = label - 4; s != label; ++s) {
        EXPECT_EQ(s->kind, UiDraw::Kind::Text);
        EXPECT_EQ(s->text, "LOCKED");
        EXPECT_FLOAT_EQ(s->fontPx, 28);
        EXPECT_TRUE(s->name.empty() && !s->source) << "no element of its own";
        EXPECT_NEAR(s->color.r + s->color.g + s->color.b, 0, 1e-6);
        EXPECT_GT(s->color.a, 0.5f);
        offsets.insert({s->rect.min.x - label->rect.min.x, s->rect.min.y - label->rect.min.y});
        EXPECT_EQ(s->rect.size, label->rect.size);
    }
    EXPECT_EQ(offsets, (std::set<std::pair<float, float>>{{-2, -2}, {-2, 2}, {2, -2}, {2, 2}}));
    // Without one, the text alone.
    t->shadow = false;
    w().step();
    EXPECT_EQ(std::count_if(drawn().items.begin(), drawn().items.end(),
                            [](const UiDraw& d) { return d.kind == UiDraw::Kind::Text; }),
              1);
}

// Each element is listed where its own rectangle says and with the look its own state gives,
// however deep it sits: under scaled parents, stretched anchors, objects with no rectangle of
// their own, a locked button and a nested canvas, on a canvas that scales to the screen.
TEST_F(DrawListTest, DeepElementsAreListedWhereAndHowTheirOwnRectanglesSay) {
    screen().setSize(1920, 1080); // the canvas scales by 1.5
    auto* panel = image(
        "Deep", nullptr,
        {.anchorMin = {0, 0}, .anchorMax = {0, 0}, .pivot = {0, 0}, .pos = {40, 30}, .size = {400, 300}});
    panel->object().transform().setLocalScale({2, 2, 1});
    panel->object().addComponent<eng::Button>()->interactable = false;
    auto* plain = w().createObject("Plain", &panel->object());
    auto* stretched = image("Stretched", plain,
                            {.anchorMin = {0.1f, 0.2f},
                             .anchorMax = {0.9f, 0.8f},
                             .pivot = {0.25f, 0.75f},
                             .pos = {5, -7},
                             .size = {-10, 4}});
    auto* nested = w().createObject("Nested", &stretched->object());
    nested->addComponent<eng::Canvas>();
    auto* inner =
        rect("Inner", nested,
             {.anchorMin = {1, 1}, .anchorMax = {1, 1}, .pivot = {1, 1}, .pos = {-3, -2}, .size = {50, 20}});
    inner->object().transform().setLocalScale({0.5f, -0.5f, 1});
    auto* t = inner->object().addComponent<eng::Text>();
    t->text = "deep";
    t->fontSize = 16;
    w().step();

    int checked = 0;
    for (const UiDraw& d : drawn().items) {
        eng::SceneObject* o = d.source.get();
        ASSERT_TRUE(o) << d.name;
        auto* rt = o->getComponent<eng::UIRect>();
        ASSERT_TRUE(rt) << d.name;
        uitest::expectRect(d.rect, rt->screenRect().min, rt->screenRect().size, d.name);
        EXPECT_EQ(d.tint, ui().tintOf(*rt)) << d.name;
        if (auto* text = o->getComponent<eng::Text>(); text && d.kind == UiDraw::Kind::Text) {
            EXPECT_FLOAT_EQ(d.fontPx, text->fontSize * std::abs(rt->frame().scale.y)) << d.name;
        }
        ++checked;
    }
    EXPECT_EQ(checked, 8) << "the panel, its three buttons and label, and the deep ones";
    const UiDraw* deep = drawn().find("Inner", UiDraw::Kind::Text);
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->tint, UiTint::Locked);
    EXPECT_FLOAT_EQ(deep->fontPx, 16 * 1.5f * 2 * 0.5f);
}

} // namespace

namespace {

// A sprite with a border is listed whole, with its corners' size on screen for the backend to
// draw in nine parts: the canvas's scale applies, and no corner is more than half the element.
TEST_F(DrawListTest, BorderedSpritesCarryTheirCornersSize) {
    struct Case {
        const char* name;
        float border, borderSize;
        eng::Vec2 size;
        float slicePx;
    };
    const Case cases[] = {{"Wide", 0.3f, 20, {300, 100}, 20},
                          {"Flat", 0.3f, 20, {300, 16}, 8}, // half its height
                          {"Unbordered", 0, 20, {300, 100}, 0}};
    for (const Case& c : cases) {
        auto* r = image(c.name, nullptr, {.pos = {0, -250}, .size = c.size});
        auto sprite = std::make_shared<eng::Sprite>();
        sprite->texture = "Some/Texture";
        sprite->border = c.border;
        sprite->borderSize = c.borderSize;
        r->object().getComponent<eng::Image>()->sprite = sprite;
    }
    screen().setSize(2560, 1440); // the canvas at twice its reference size
    w().step();
    for (const Case& c : cases) {
        const UiDraw* d = drawn().find(c.name, UiDraw::Kind::Image);
        ASSERT_TRUE(d) << c.name;
        EXPECT_FLOAT_EQ(d->slicePx, c.slicePx * 2) << c.name;
        EXPECT_FLOAT_EQ(d->sliceUv, c.slicePx > 0 ? c.border : 0) << c.name;
        EXPECT_FLOAT_EQ(d->rect.size.x, c.size.x * 2) << c.name << ": listed whole";
    }
}

} // namespace
