#pragma once
// The UI's screen manager: a named list of screens shown by activating their objects and
// hidden by deactivating them.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

#include <string>
#include <vector>

namespace Fistline {

class UIFader;

class UI_Screen {
public:
    std::string UI_Name;
    eng::Ref<eng::SceneObject> UI_Gameobject;
    static void reflect(eng::Reflect<UI_Screen>& r);
};

class UIManager : public eng::Component {
public:
    // The most recently created manager.
    static eng::Ref<UIManager> instance;

    std::vector<UI_Screen> UIMenus;
    eng::Ref<UIFader> UI_fader;

    void awake() override;

    void ShowMenu(const std::string& name, bool disableAllScreens);
    void ShowMenu(const std::string& name) { ShowMenu(name, true); }
    void CloseMenu(const std::string& name);
    void DisableAllScreens();
    // Back into the fight after a continue: the in-fight screens, and the enemies after the
    // new fighter.
    void restartGameplay();

    static void reflect(eng::Reflect<UIManager>& r);
};

} // namespace Fistline
