#pragma once
// The way into the game: the boot scene's step to the main menu, the main menu's loader with
// its loading screen (level or tournament mode), and the main menu's music, play and exit.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

#include <memory>
#include <string>

namespace eng {
class SceneLoad;
class Slider;
class Text;
} // namespace eng

namespace Fistline {

class BootUploading : public eng::Component {
public:
    // How long the boot scene shows before the main menu loads.
    static constexpr float kSplashSeconds = 1.5f;

    void awake() override;
    void start() override;
    void LoadLevel();
    static void reflect(eng::Reflect<BootUploading>& r);
};

class LevelLoader : public eng::Component {
public:
    eng::Ref<eng::SceneObject> loadingScreenObj;
    eng::Ref<eng::Slider> slider;
    eng::Ref<eng::SceneObject> LoadingIndicator;
    eng::Ref<eng::Text> loadingText;
    float fixedvalue = 0;

    void start() override;
    void onDestroy() override;
    void LoadNextScene();
    void LoadNextSceneTournament();

    // One frame of the loading routine's progress display, for a load at this progress.
    void showProgress(float progress);
    bool loadingDone() const { return isLoadingdone; }

    static void reflect(eng::Reflect<LevelLoader>& r);

private:
    void begin(bool tournament);
    eng::Routine AsynchronousLoad();

    std::shared_ptr<eng::SceneLoad> async;
    bool isLoadingdone = false;
};

class Manager : public eng::Component {
public:
    std::string ContinueButtonSFXOnClick;
    std::string Music;

    void awake() override;
    void start() override;
    void OnPlayButton();
    void OnExitButton();
    void OnRateus() {}
    void OnMoreGames() {}

    static void reflect(eng::Reflect<Manager>& r);

private:
    eng::Routine PlayWait();
};

} // namespace Fistline
