#pragma once
// What the level, the input and the fighter ask of the screens: whether the scene has a screen
// manager, a screen opened or closed, every screen hidden, the screen faded out, play resumed,
// the hand pointer on or off. game/ui implements it and each session installs it
// (installGameServices); until then every call finds no screens. They call it here, so only the
// screens include game/ui.
#include <string>

namespace eng {
class Component;
class Context;
class World;
} // namespace eng

namespace Fistline {

class ScreenServices {
public:
    virtual ~ScreenServices() = default;

    virtual bool HasScreens(eng::World& world) = 0;
    // False when the scene has no screen manager to open it.
    virtual bool ShowMenu(eng::World& world, const std::string& screen) = 0;
    virtual void ShowOnlyScreen(eng::World& world, const std::string& screen) = 0;
    // Fades the screen out over duration; false when the scene has no screen manager to do it.
    virtual bool FadeOutScreen(eng::World& world, float duration) = 0;
    // The scene's hand pointer, if it has one: on (after its start delay) or off.
    virtual void SetHandPointer(eng::World& world, bool active) = 0;

    // The scene's screen manager, or null; the calls below act on the one given.
    virtual eng::Component* ScreenManager(eng::World& world) = 0;
    virtual void ShowMenu(eng::Component& manager, const std::string& screen, bool disableAllScreens) = 0;
    virtual void CloseMenu(eng::Component& manager, const std::string& screen) = 0;
    virtual void DisableAllScreens(eng::Component& manager) = 0;
    virtual void FadeOut(eng::Component& manager, float duration) = 0;
    // Play goes on after a continue: the fade's picture off, the play screens back.
    virtual void RestartGameplay(eng::Component& manager) = 0;

    // The services of the world's session: none until some are installed.
    static ScreenServices& of(const eng::World& world);
    // Keeps a pointer (null: none again); the implementation outlives the session.
    static void install(eng::Context& session, ScreenServices* services);
};

} // namespace Fistline
