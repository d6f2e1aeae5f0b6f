#pragma once
// Turns the player's devices into a movement vector every frame and discrete combat actions,
// both class-wide events, plus the held defend state. Only the on-screen controls are live:
// keyboard and game pad are switched off when the manager starts.
#include "engine/content/codec_fwd.h"
#include "engine/input/key.h"
#include "engine/math/types.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/handle.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace Fistline {

enum class INPUTACTION : int32_t {
    NONE = 0,
    PUNCH = 1,
    KICK = 2,
    JUMP = 3,
    DEFEND = 4,
    WEAPONATTACK = 5,
};

enum class INPUTTYPE : int32_t {
    KEYBOARD = 0,
    JOYPAD = 5,
    TOUCHSCREEN = 10,
};

using InputEventHandler = std::function<void(eng::Vec2 dir)>;
using CombatInputEventHandler = std::function<void(INPUTACTION action)>;

class InputManager : public eng::Component {
public:
    bool UseKeyboardInput = false;
    bool UseJoypadInput = false;
    bool UseTouchScreenInput = false;

    eng::Key Left = eng::Key::Left;
    eng::Key Right = eng::Key::Right;
    eng::Key Up = eng::Key::Up;
    eng::Key Down = eng::Key::Down;
    eng::Key PunchKey = eng::Key::Z;
    eng::Key KickKey = eng::Key::X;
    eng::Key DefendKey = eng::Key::C;
    eng::Key JumpKey = eng::Key::Space;
    eng::Key JoypadPunch = eng::Key::PadButton2;
    eng::Key JoypadKick = eng::Key::PadButton3;
    eng::Key JoypadDefend = eng::Key::PadButton1;
    eng::Key JoypadJump = eng::Key::PadButton0;

    // Shared by every instance in the world, and there even without one. Subscribers keep the
    // returned eng::Subscription while enabled and drop it when disabled.
    static eng::Event<eng::Vec2>& onInputEvent(eng::World& world);
    static eng::Event<INPUTACTION>& onCombatInputEvent(eng::World& world);

    // The scene's screen manager (reached through ScreenServices).
    eng::Ref<eng::Component> _UIManager;
    // x: -1 left .. +1 right; y: -1 down .. +1 up. The on-screen joystick writes it directly.
    eng::Vec2 dir{0, 0};

    // The held defend state, shared by every instance in the world.
    static bool& defendKeyDown(eng::World& world);

    void start() override;
    void update() override;

    static void InputEvent(eng::World& world, eng::Vec2 dir);
    static void CombatInputEvent(eng::World& world, INPUTACTION action);
    static void OnDefendButtonPress(eng::World& world, bool state);
    static bool isDefendKeyDown(eng::World& world) { return defendKeyDown(world); }
    void EnableDisableTouchScrn(bool state);

    // Unit length, or (0, 0) for anything shorter than 0.00001.
    static eng::Vec2 normalized(eng::Vec2 v);

    static void reflect(eng::Reflect<InputManager>& r);

private:
    void readKeyboard();
    void readJoypad();
    void DefendButtonByNumber(bool state) {
        if (eng::World* w = world()) OnDefendButtonPress(*w, state);
    }

    bool TouchScreenActive = false;
};

} // namespace Fistline

namespace eng {

template <> struct EnumNames<Fistline::INPUTACTION> {
    using A = Fistline::INPUTACTION;
    static constexpr std::pair<A, const char*> values[] = {
        {A::NONE, "NONE"}, {A::PUNCH, "PUNCH"},   {A::KICK, "KICK"},
        {A::JUMP, "JUMP"}, {A::DEFEND, "DEFEND"}, {A::WEAPONATTACK, "WEAPONATTACK"},
    };
};

template <> struct EnumNames<Fistline::INPUTTYPE> {
    using T = Fistline::INPUTTYPE;
    static constexpr std::pair<T, const char*> values[] = {
        {T::KEYBOARD, "KEYBOARD"},
        {T::JOYPAD, "JOYPAD"},
        {T::TOUCHSCREEN, "TOUCHSCREEN"},
    };
};

} // namespace eng
