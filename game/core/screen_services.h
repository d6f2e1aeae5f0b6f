#pragma once
// What the level asks of the screens: whether the scene has a screen manager, a screen opened,
// every screen hidden but one, the screen faded out. game/ui implements it and each session
// installs it (installGameServices); until then every call finds no screens. The level and the
// wave driver call it here, so the screens may include the level but not back.
#include <string>

namespace eng {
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

    // The services of the world's session: none until some are installed.
    static ScreenServices& of(const eng::World& world);
    // Keeps a pointer (null: none again); the implementation outlives the session.
    static void install(eng::Context& session, ScreenServices* services);
};

} // namespace Fistline
