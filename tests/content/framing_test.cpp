// The fight's camera and on-screen controls leave the fighting band clear: a unit standing at
// either side of the view, at any depth a level lets it walk, is drawn wholly outside the stick
// and the buttons, on a wide screen and on a 4:3 one; the camera's stop at a wave's area still
// shows the whole street up to it; the HUD's pause button clears the health bars.
#include "engine/content/layers.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/scene/template.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui_rect.h"
#include "game/input/ui_button.h"
#include "game/input/ui_joystick.h"
#include "game/level/camera_follow.h"
#include "game/level/level_content.h"
#include "support/world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

namespace contenttest {
namespace {

using Fistline::LevelContent;

struct Depth {
    float back, front;
};

// A unit's body as its capsule bounds it: radius and height.
struct Body {
    const char* name;
    float radius, height;
};
constexpr Body kBodies[] = {{"fighter", 0.35f, 1.9f}, {"boss", 0.5f, 2.6f}};

class Framing : public fltest::WorldTest {
protected:
    std::string contentRoot() const override { return FISTLINE_CONTENT_DIR; }

    eng::SceneObject* instantiate(const std::string& path) {
        auto t = resources().load<eng::Template>(path);
        EXPECT_TRUE(t) << path;
        return t ? w().instantiate(*t, eng::Vec3(0), eng::kIdentity) : nullptr;
    }

    // The depth between what stands on the floor at the street's back and front in a collision
    // set, found by moving the widest body out from the middle of the street.
    Depth walkingDepth(const std::string& colliders) {
        newSession();
        instantiate(colliders);
        w().step();
        auto& physics = eng::PhysicsWorld::of(w());
        const uint32_t env = eng::LayerMask::of(layers().byName("Environment")).bits;
        const float r = 0.5f;
        auto clear = [&](float z) {
            // Above the floor's top, below any unit's head.
            return physics.overlapBox({-10, 1.1f, z}, {r, 0.9f, r}, env).empty();
        };
        Depth d{0, 0};
        while (d.back > -20 && clear(d.back - 0.05f))
            d.back -= 0.05f;
        while (d.front < 20 && clear(d.front + 0.05f))
            d.front += 0.05f;
        return {d.back - r, d.front + r};
    }

    // The widest walking depth of any level or stage.
    Depth widestStreet() {
        std::set<std::string> sets;
        for (auto [last, tournament] : {std::pair{28, false}, std::pair{10, true}})
            for (int n = 1; n <= last; ++n)
                sets.insert(LevelContent::forLevel(std::to_string(n), tournament).colliders);
        Depth band{0, 0};
        for (const std::string& s : sets) {
            Depth d = walkingDepth(s);
            band = {std::min(band.back, d.back), std::max(band.front, d.front)};
        }
        return band;
    }

    // The fight's camera on a screen of that size, following a fighter at x.
    eng::Camera* fightCamera(int width, int height, float x) {
        newSession();
        eng::RenderSystem::of(w()).nullBackend()->size = {width, height};
        w().system<eng::Screen>().setSize(width, height);
        eng::SceneObject* player = w().createObject("Fighter");
        player->tag = "Player";
        player->transform().setPosition({x, 0, 0});
        EXPECT_TRUE(instantiate("GameCamera"));
        return eng::Camera::main(w());
    }
};

// The box a body's corners make on screen, in pixels from the bottom left.
eng::Rect screenBox(const eng::Camera& cam, eng::Vec3 feet, const Body& b, eng::Vec2 screen) {
    eng::Vec2 lo(1e9f), hi(-1e9f);
    for (int i = 0; i < 8; ++i) {
        eng::Vec3 corner = feet + eng::Vec3(i & 1 ? b.radius : -b.radius, i & 2 ? b.height : 0,
                                            i & 4 ? b.radius : -b.radius);
        eng::Vec3 v = cam.worldToViewportPoint(corner);
        eng::Vec2 p(v.x * screen.x, v.y * screen.y);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo, hi - lo};
}

bool meets(const eng::Rect& a, const eng::Rect& b) {
    return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

// The x at which a body at depth z stands as far toward one side of the view as it can while
// wholly on screen (side +1: the screen's left, world +x).
float atTheSide(const eng::Camera& cam, float z, const Body& b, float side, eng::Vec2 screen) {
    auto whole = [&](float x) {
        eng::Rect r = screenBox(cam, {x, 0, z}, b, screen);
        return r.min.x >= 0 && r.max().x <= screen.x;
    };
    float in = cam.transform().position().x, out = in + side * 60;
    for (int i = 0; i < 40; ++i) {
        float mid = (in + out) / 2;
        (whole(mid) ? in : out) = mid;
    }
    return in;
}

TEST_F(Framing, UnitsAtTheViewsSidesStandClearOfTheControls) {
    const Depth band = widestStreet();
    ASSERT_LT(band.back, -2) << "every street is a few metres deep";
    ASSERT_GT(band.front, 2);

    struct Shape {
        const char* name;
        int width, height;
    } shapes[] = {{"16:9", 1280, 720}, {"4:3", 1024, 768}, {"phone page", 844, 390}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const eng::Vec2 screen(static_cast<float>(shape.width), static_cast<float>(shape.height));
        eng::Camera* cam = fightCamera(shape.width, shape.height, -10);
        ASSERT_TRUE(cam);
        eng::SceneObject* controls = instantiate("UI/TouchScreenControls");
        ASSERT_TRUE(controls);
        for (int i = 0; i < 5; ++i)
            w().step();

        std::vector<std::pair<std::string, eng::Rect>> buttons;
        for (const auto& child : controls->children())
            if (eng::SceneObject* o = child.get();
                o->getComponent<Fistline::UIButton>() || o->getComponent<Fistline::UIJoystick>())
                buttons.emplace_back(o->name, o->getComponent<eng::UIRect>()->screenRect());
        ASSERT_EQ(buttons.size(), 5u) << "the stick and four buttons";

        for (const Body& body : kBodies)
            for (float z = band.back + body.radius; z <= band.front - body.radius + 1e-3f; z += 0.25f)
                for (float side : {1.f, -1.f}) {
                    float x = atTheSide(*cam, z, body, side, screen);
                    eng::Rect r = screenBox(*cam, {x, 0, z}, body, screen);
                    for (const auto& [name, rect] : buttons)
                        EXPECT_FALSE(meets(r, rect))
                            << body.name << " at z " << z << " on the " << (side > 0 ? "left" : "right")
                            << " spans y " << r.min.y << ".." << r.max().y << " px, meeting " << name
                            << " (y " << rect.min.y << ".." << rect.max().y << ")";
                }
    }
}

// The pause button sits between the two health bars, clear of both, on every screen shape.
TEST_F(Framing, ThePauseButtonClearsTheHealthBars) {
    for (auto [width, height] : {std::pair{1280, 720}, std::pair{1024, 768}, std::pair{844, 390}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        newSession();
        w().system<eng::Screen>().setSize(width, height);
        eng::SceneObject* ui = instantiate("UIDead");
        ASSERT_TRUE(ui);
        eng::SceneObject* pause = ui->find("HUD/PauseButton");
        ASSERT_TRUE(pause);
        const eng::Rect button = pause->getComponent<eng::UIRect>()->screenRect();
        for (const char* bar : {"HUD/PlayerHealthBar", "HUD/EnemyHealthBar"}) {
            eng::SceneObject* o = ui->find(bar);
            ASSERT_TRUE(o) << bar;
            EXPECT_FALSE(meets(button, o->getComponent<eng::UIRect>()->screenRect())) << bar;
        }
    }
}

// While a wave is fought the camera stops short of its area; a unit standing at the area's edge is
// still wholly in the picture at every depth of the street, the near side too, where the view is
// narrowest: an enemy the fighter fights is never out of sight beyond the edge, and the fighter
// going after it is not pinned there half off-screen.
TEST_F(Framing, AtAWavesLimitTheWholeStreetIsInViewUpToItsArea) {
    const Depth band = widestStreet();
    constexpr float kArea = -30;
    for (auto [width, height] : {std::pair{1280, 720}, std::pair{1024, 768}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        eng::Camera* cam = fightCamera(width, height, -60);
        ASSERT_TRUE(cam);
        eng::SceneObject* area = w().createObject("Area");
        area->transform().setPosition({kArea, 2, 0});
        auto* box = area->addComponent<eng::BoxCollider>();
        box->setTrigger(true);
        auto* follow = w().findObjectOfType<Fistline::CameraFollow>();
        ASSERT_TRUE(follow);
        follow->CurrentAreaCollider = box;
        for (int i = 0; i < 600; ++i)
            w().step();
        ASSERT_GT(cam->transform().position().x, kArea) << "held back by the area";
        const eng::Vec2 screen(static_cast<float>(width), static_cast<float>(height));
        for (const Body& body : kBodies)
            for (float z = band.back + body.radius; z <= band.front - body.radius + 1e-3f; z += 0.25f) {
                eng::Rect r = screenBox(*cam, {kArea + body.radius, 0, z}, body, screen);
                EXPECT_LE(r.max().x, screen.x) << body.name << " at the area's edge, z " << z;
            }
    }
}

} // namespace
} // namespace contenttest
