#pragma once
// What the level asks of the screens: whether the scene has a screen manager, a screen opened,
// every screen hidden but one, the screen faded out, the hand pointer on or off. game/ui implements it and
// installs the implementation once, at static initialisation; until then every call finds no screens. The
// level and the wave driver call it here, so the screens may include the level but not back.
#include <string>

namespace eng {
class World;
}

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

    static ScreenServices& get();
    // Keeps a reference; the implementation lives as long as the process.
    static void install(ScreenServices& services);
};

} // namespace Fistline
