#include "game/ui/ui_manager.h"

#include "engine/content/reflect.h"
#include "engine/content/scene_manager.h"
#include "engine/scene/context.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/core/game_events.h"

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
    GameEvents::raise("screen", {{"name", name}});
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

void UIManager::reflect(eng::Reflect<UIManager>& r) {
    r.field("UIMenus", &UIManager::UIMenus)
        .method("ShowMenu", static_cast<void (UIManager::*)(const std::string&)>(&UIManager::ShowMenu))
        .method("CloseMenu", &UIManager::CloseMenu)
        .method("DisableAllScreens", &UIManager::DisableAllScreens);
}

static eng::Registration<UIManager> reg("UIManager");

namespace {
// The UI outlives scene loads: a screen left open (a menu, the pause panel) would take the next
// scene's touches, so every screen is hidden before the next scene comes.
const eng::Subscription hideOnSceneLoad =
    eng::SceneManager::sceneReplacing().subscribe([](eng::World& w, const std::string&) {
        for (UIManager* ui : w.findObjectsOfType<UIManager>())
            ui->DisableAllScreens();
    });
} // namespace

} // namespace Fistline
