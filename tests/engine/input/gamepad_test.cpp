// A game pad becomes the desktop keys: the stick and d-pad the arrows, the face buttons the
// controls' keys, start and back Esc; a key stays held while any source holds it.
#include "engine/input/gamepad.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using eng::GamepadKeys;
using eng::Key;
using eng::PadAxis;
using eng::PadButton;

// The callback captures this, so a Recorder must stay where it was made: a copy's pad would still
// write to the first one's list. seen is declared before pad so that it exists before the pad can
// report and outlives it.
struct Recorder {
    std::vector<std::string> seen;
    GamepadKeys pad{
        [this](Key k, bool down) { seen.push_back(std::string(down ? "+" : "-") + eng::keyName(k)); }};
};

struct ButtonCase {
    PadButton button;
    const char* key;
};
// Found by GoogleTest through the argument's namespace; without it a failing case would be printed
// as raw bytes.
void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << "button " << static_cast<int>(c.button) << " -> " << c.key;
}

class PadButtons : public testing::TestWithParam<ButtonCase> {};

// The list is compared whole, so a repeated or extra key event fails as surely as a wrong key.
TEST_P(PadButtons, PressAndReleaseTheirKey) {
    Recorder r;
    r.pad.button(GetParam().button, true);
    r.pad.button(GetParam().button, false);
    const std::string k = GetParam().key;
    EXPECT_EQ(r.seen, (std::vector<std::string>{"+" + k, "-" + k}));
}

INSTANTIATE_TEST_SUITE_P(
    Gamepad, PadButtons,
    testing::Values(ButtonCase{PadButton::West, "Z"}, ButtonCase{PadButton::North, "X"},
                    ButtonCase{PadButton::South, "Space"}, ButtonCase{PadButton::East, "C"},
                    ButtonCase{PadButton::Start, "Escape"}, ButtonCase{PadButton::Back, "Escape"},
                    ButtonCase{PadButton::DpadUp, "Up"}, ButtonCase{PadButton::DpadDown, "Down"},
                    ButtonCase{PadButton::DpadLeft, "Left"}, ButtonCase{PadButton::DpadRight, "Right"}),
    [](const testing::TestParamInfo<ButtonCase>& i) {
        // The index keeps the names unique, which GoogleTest requires: Start and Back both give
        // "Escape", so they become Escape4 and Escape5.
        return std::string(i.param.key) + std::to_string(i.index);
    });

TEST(Gamepad, TheStickPressesPastThePressPointAndLetsGoUnderTheReleasePoint) {
    Recorder r;
    r.pad.axis(PadAxis::LeftX, -0.4f); // not yet
    EXPECT_TRUE(r.seen.empty());
    r.pad.axis(PadAxis::LeftX, -0.6f);
    // -0.4 pressed nothing on the way out and releases nothing on the way back, so a stick
    // trembling near one threshold does not make the key flicker.
    r.pad.axis(PadAxis::LeftX, -0.4f); // between the points: still held
    EXPECT_EQ(r.seen, (std::vector<std::string>{"+Left"}));
    r.pad.axis(PadAxis::LeftX, -0.2f);
    r.pad.axis(PadAxis::LeftY, 0.9f);  // down is positive, as pads report it
    r.pad.axis(PadAxis::LeftY, -0.9f); // straight across: down let go, up pressed
    EXPECT_EQ(r.seen, (std::vector<std::string>{"+Left", "-Left", "+Down", "-Down", "+Up"}));
}

TEST(Gamepad, AKeyHeldByTheStickAndTheDpadIsLetGoOnlyWhenBothLetGo) {
    Recorder r;
    r.pad.axis(PadAxis::LeftX, 1.0f);
    r.pad.button(PadButton::DpadRight, true);
    // Centring the stick reports nothing, because the d-pad still holds Right.
    r.pad.axis(PadAxis::LeftX, 0.0f);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"+Right"}));
    r.pad.button(PadButton::DpadRight, false);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"+Right", "-Right"}));
}

TEST(Gamepad, StartAndBackShareEscWithoutReleasingEachOther) {
    Recorder r;
    r.pad.button(PadButton::Start, true);
    r.pad.button(PadButton::Back, true);
    r.pad.button(PadButton::Start, false);
    // Back still holds Escape, so neither its own press nor Start's release is reported.
    EXPECT_EQ(r.seen, (std::vector<std::string>{"+Escape"}));
}

TEST(Gamepad, APadThatGoesAwayLetsGoOfEverythingItHeld) {
    Recorder r;
    r.pad.button(PadButton::West, true);
    r.pad.axis(PadAxis::LeftY, -1.0f);
    r.pad.releaseAll();
    // Two presses and two releases. This has to be an ASSERT, since the next lines index the list;
    // which key is let go first is left open.
    ASSERT_EQ(r.seen.size(), 4u);
    EXPECT_EQ(r.seen[2].front(), '-');
    EXPECT_EQ(r.seen[3].front(), '-');
    // And the stick starts again from rest.
    r.pad.axis(PadAxis::LeftY, -1.0f);
    EXPECT_EQ(r.seen.back(), "+Up");
}

} // namespace
