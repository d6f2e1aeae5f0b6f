// The shipped on-screen controls show what they do as pictures: each button its icon, the
// joystick its round base and knob, all drawn.
#include "input_fixture.h"

#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_system.h"

namespace {

using ControlIcons = inputtest::ShippedControlsTest;

// Builds the draw list straight from the UI system, without rendering, and searches it for each
// wanted picture by element name and owner.
TEST_F(ControlIcons, EveryControlDrawsItsPicture) {
    eng::UiDrawList list;
    w().system<eng::UISystem>().buildDrawList(list);
    struct Want {
        const char* control;
        const char* element; // the control itself or a child of it
        const char* texture;
    };
    for (const Want& c : {Want{"PunchButton", "Icon", "UI/Kit/IconPunchTexture"},
                          Want{"KickButton", "Icon", "UI/Kit/IconKickTexture"},
                          Want{"JumpButton", "Icon", "UI/Kit/IconJumpTexture"},
                          Want{"DefendButton", "Icon", "UI/Kit/IconDefendTexture"},
                          Want{"PunchButton", "PunchButton", "UI/Kit/RoundButtonTexture"},
                          Want{"Joystick", "Joystick", "UI/Kit/StickBaseTexture"},
                          Want{"Joystick", "Handle", "UI/Kit/StickKnobTexture"}}) {
        // Without this flag a picture missing from the list would pass, since the checks below run
        // only on a match.
        bool found = false;
        for (const eng::UiDraw& d : list.items) {
            const eng::SceneObject* o = d.source.get();
            // A draw whose source object is gone has no parent to ask about, so it is passed over
            // together with draws that are not images.
            if (!o || d.kind != eng::UiDraw::Kind::Image || d.name != c.element) continue;
            // Four buttons each have a child named Icon, so the parent's name decides: for
            // PunchButton, the Icon under KickButton is skipped.
            const bool mine = d.name == c.control || (o->parent() && o->parent()->name == c.control);
            if (!mine) continue;
            // The search goes on after a match, so a second image of the same name under the same
            // control has to pass too.
            found = true;
            EXPECT_EQ(d.texture, c.texture) << c.control << "/" << c.element;
            EXPECT_GT(d.rect.size.x, 20) << c.control << "/" << c.element << " is too small to see";
            EXPECT_GT(d.color.a, 0.5f) << c.control << "/" << c.element << " is nearly invisible";
        }
        EXPECT_TRUE(found) << c.control << "/" << c.element << " is not drawn";
    }
}

} // namespace
