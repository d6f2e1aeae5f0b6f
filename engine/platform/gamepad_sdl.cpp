/*
 * Opens game controllers as SDL announces them and feeds their buttons and left stick into one
 * GamepadKeys, which was given the sink at construction. SDL events come in through handle(),
 * which keeps the open controllers in a map by joystick instance id and drops input from ids not
 * in it. So a pad's "added" event has to be handled before its buttons count. Its "removed" event
 * closes it and lets its keys go.
 */
#include "engine/platform/gamepad_sdl.h"

#include "engine/scene/trace.h"

#include <SDL.h>

#include <map>

namespace eng {
namespace {

// Buttons without a case, such as the shoulders, become PadButton::Count, which handle() still
// passes on to GamepadKeys::button().
PadButton padButton(Uint8 b) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
        return PadButton::South;
    case SDL_CONTROLLER_BUTTON_B:
        return PadButton::East;
    case SDL_CONTROLLER_BUTTON_X:
        return PadButton::West;
    case SDL_CONTROLLER_BUTTON_Y:
        return PadButton::North;
    case SDL_CONTROLLER_BUTTON_START:
        return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK:
        return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return PadButton::DpadRight;
    default:
        return PadButton::Count;
    }
}

} // namespace

struct SdlGamepads::Impl {
    explicit Impl(GamepadKeys::KeySink sink) : keys(std::move(sink)) {}
    // One key state for all pads: handle() passes no pad id along, so two controllers drive the
    // same keys.
    GamepadKeys keys;
    // Owns one open handle per pad. The key is the instance id because button, axis and removal
    // events carry that id.
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    bool initialised = false;
};

SdlGamepads::SdlGamepads(GamepadKeys::KeySink sink) : impl_(std::make_unique<Impl>(std::move(sink))) {
    // Pads already plugged in arrive as "added" events, like those plugged in later.
    impl_->initialised = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!impl_->initialised) trace("no game pads: {}", SDL_GetError());
}

// Controllers are closed while the subsystem is still up, and it is quit only if this object's own
// init succeeded, which keeps SDL's count balanced.
SdlGamepads::~SdlGamepads() {
    for (auto& [id, pad] : impl_->pads)
        SDL_GameControllerClose(pad);
    if (impl_->initialised) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int SdlGamepads::connected() const { return static_cast<int>(impl_->pads.size()); }

bool SdlGamepads::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        // In an added event "which" is a device index, not an instance id, so the id has to be
        // asked for after opening.
        SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
        if (!pad) {
            trace("game pad {} could not be opened: {}", e.cdevice.which, SDL_GetError());
            return true;
        }
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (impl_->pads.count(id)) {
            SDL_GameControllerClose(pad); // opened twice: SDL counts, we keep one
            return true;
        }
        impl_->pads[id] = pad;
        trace("game pad connected: {}", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?");
        return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = impl_->pads.find(e.cdevice.which);
        if (it == impl_->pads.end()) return true;
        SDL_GameControllerClose(it->second);
        impl_->pads.erase(it);
        // Nothing the pad held stays held.
        impl_->keys.releaseAll();
        trace("game pad disconnected");
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (!impl_->pads.count(e.cbutton.which)) return true;
        impl_->keys.button(padButton(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
    case SDL_CONTROLLERAXISMOTION: {
        if (!impl_->pads.count(e.caxis.which)) return true;
        // SDL axis values run from -32768 to 32767: full right gives exactly 1.0, full left about
        // -1.00003.
        const float v = static_cast<float>(e.caxis.value) / 32767.0f;
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) impl_->keys.axis(PadAxis::LeftX, v);
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) impl_->keys.axis(PadAxis::LeftY, v);
        return true;
    }
    default:
        return false;
    }
}

} // namespace eng
