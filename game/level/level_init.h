#pragma once
// Start-up of a scene that needs the shared managers (the menu scene, the fight scene): applies
// the game settings, creates from its template each manager the scene lacks and asks for,
// schedules the level music and opens the first screen.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

#include <memory>
#include <string>

namespace Fistline {

class GameSettings;

class LevelInit : public eng::Component {
public:
    std::string LevelMusic = "Music";
    std::string showMenuAtStart; // empty: none
    bool playMusic = true;
    bool createUI = false;
    bool createInputManager = false;
    bool createAudioPlayer = false;
    bool createGameCamera = false;
    std::string currentUI; // the UI is created only when this is "UIDead"

    void awake() override;
    void PlayMusic();
    void ShowMenuAtStart();

    // The audio player this component created, if any.
    eng::SceneObject* createdAudioPlayer() const { return audioplayer_.get(); }

    static void reflect(eng::Reflect<LevelInit>& r);

private:
    void openScreen(const std::string& screen);

    eng::Ref<eng::SceneObject> audioplayer_;
    std::shared_ptr<GameSettings> settings_;
};

} // namespace Fistline
