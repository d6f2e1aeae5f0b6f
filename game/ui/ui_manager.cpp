#include "game/ui/ui_manager.h"

#include "engine/content/reflect.h"
#include "engine/scene/context.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/enemies/enemy_manager.h"
#include "game/ui/ui_fader.h"

namespace Fistline {

eng::Ref<UIManager> UIManager::instance;
static eng::SessionReset resetUIManager([] { UIManager::instance.reset(); });

void UI_Screen::reflect(eng::Reflect<UI_Screen>& r) {
    r.field("UI_Name", &UI_Screen::UI_Name).field("UI_Gameobject", &UI_Screen::UI_Gameobject);
}

void UIManager::awake() {
    instance = this;
    DisableAllScreens();
    // One UI serves the menu scene and the fight scene in turn.
    if (eng::World* w = world()) w->dontDestroyOnLoad(object().root());
}

void UIManager::ShowMenu(const std::string& name, bool disableAllScreens) {
    if (disableAllScreens) DisableAllScreens();
    eng::SceneObject* target = nullptr;
    bool found = false;
    for (auto& s : UIMenus)
        if (s.UI_Name == name) {
            target = s.UI_Gameobject.get(); // the last match wins
            found = true;
        }
    if (!found) {
        eng::trace("no menu found with name: {}", name);
        return;
    }
    if (target) target->setActive(true);
}

void UIManager::CloseMenu(const std::string& name) {
    for (auto& s : UIMenus)
        if (s.UI_Name == name)
            if (eng::SceneObject* o = s.UI_Gameobject.get()) o->setActive(false);
}

void UIManager::DisableAllScreens() {
    for (auto& s : UIMenus) {
        eng::SceneObject* o = s.UI_Gameobject.get();
        if (!o) {
            eng::trace("Null ref found in UI with name: {}", s.UI_Name);
            continue;
        }
        o->setActive(false);
    }
}

void UIManager::restartGameplay() {
    eng::trace("restarting gameplay");
    DisableAllScreens();
    for (auto& s : UIMenus) {
        eng::SceneObject* o = s.UI_Gameobject.get();
        if (!o || (s.UI_Name != "HUD" && s.UI_Name != "TouchScreenControls")) continue;
        eng::trace("showing {}", s.UI_Name);
        o->setActive(true);
    }
    EnemyManager::PlayerHasResurrect();
}

void UIManager::reflect(eng::Reflect<UIManager>& r) {
    r.field("UIMenus", &UIManager::UIMenus)
        .field("UI_fader", &UIManager::UI_fader)
        .method("ShowMenu", static_cast<void (UIManager::*)(const std::string&)>(&UIManager::ShowMenu))
        .method("CloseMenu", &UIManager::CloseMenu)
        .method("DisableAllScreens", &UIManager::DisableAllScreens)
        .method("restartGameplay", &UIManager::restartGameplay);
}

static eng::Registration<UIManager> reg("UIManager");

} // namespace Fistline
