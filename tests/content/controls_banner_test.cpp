// The fight shows a full-width banner along the bottom of the screen; a press on it is the
// advert's. Everything a finger presses in the fight's UI (the stick, the fight buttons, and the
// buttons of the pause, game-over and level-complete screens) sits wholly above it on every screen
// shape a phone or tablet held sideways has, so no part of them is hidden or lost to the advert.
#include "engine/platform/ad_overlay.h"
#include "engine/render/render_system.h"
#include "engine/scene/template.h"
#include "engine/ui/button.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui_rect.h"
#include "game/input/ui_button.h"
#include "game/input/ui_joystick.h"
#include "support/param_names.h"
#include "support/world_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace contenttest {
namespace {

struct Shape {
    std::string name;
    int width, height;
};

class ControlsAboveTheBanner : public fltest::WorldTest, public ::testing::WithParamInterface<Shape> {
protected:
    std::string contentRoot() const override { return FISTLINE_CONTENT_DIR; }
};

// Every object under o a finger presses, but for the selection screens: the menus hide the banner.
void pressables(eng::SceneObject& o, std::vector<eng::SceneObject*>& out) {
    for (const char* menu : {"CharacterSelection", "LevelSelection", "TournamentSelection"})
        if (o.name == menu) return;
    if (o.getComponent<eng::Button>() || o.getComponent<Fistline::UIButton>() ||
        o.getComponent<Fistline::UIJoystick>())
        out.push_back(&o);
    for (const auto& child : o.children())
        pressables(*child, out);
}

TEST_P(ControlsAboveTheBanner, NothingPressedMeetsIt) {
    const Shape& shape = GetParam();
    const eng::Vec2 screen(static_cast<float>(shape.width), static_cast<float>(shape.height));
    eng::RenderSystem::of(w()).nullBackend()->size = {shape.width, shape.height};
    w().system<eng::Screen>().setSize(shape.width, shape.height);
    auto t = resources().load<eng::Template>("UIDead");
    ASSERT_TRUE(t);
    eng::SceneObject* ui = w().instantiate(*t, eng::Vec3(0), eng::kIdentity);
    for (int i = 0; i < 3; ++i)
        w().step();

    eng::AdScreenView view;
    view.bannerVisible = true;
    view.bannerPosition = eng::BannerPosition::Bottom;
    view.bannerSize = eng::BannerSize::Smart;
    const eng::Rect banner = eng::layoutAdOverlay(view, screen).bannerRect;
    ASSERT_GT(banner.size.y, 0);

    std::vector<eng::SceneObject*> found;
    pressables(*ui, found);
    int controls = 0;
    for (eng::SceneObject* o : found) {
        controls += o->getComponent<Fistline::UIButton>() || o->getComponent<Fistline::UIJoystick>();
        const eng::Rect r = o->getComponent<eng::UIRect>()->screenRect();
        EXPECT_GE(r.min.y, banner.max().y)
            << o->name << " (under " << o->parent()->name << ") spans y " << r.min.y << ".." << r.max().y
            << " px; the banner reaches " << banner.max().y;
        EXPECT_LE(r.max().y, screen.y) << o->name << " is off the top";
    }
    EXPECT_EQ(controls, 5) << "the stick and four buttons";
    EXPECT_GE(found.size(), 10u) << "and the screens' buttons";
}

INSTANTIATE_TEST_SUITE_P(Screens, ControlsAboveTheBanner,
                         ::testing::Values(Shape{"Wide16x9", 1280, 720}, Shape{"Tablet4x3", 1024, 768},
                                           Shape{"PhonePage", 844, 390}, Shape{"Phone20x9", 2400, 1080},
                                           Shape{"SmallPhone", 640, 320}),
                         fltest::NameBy<&Shape::name>());

} // namespace
} // namespace contenttest
