#pragma once
// Stand-ins for what game code asks of the level and of the ads manager. RecordingLevelServices
// installs itself while it lives and keeps every sound, camera shake and slow motion asked for;
// FakeAds answers the advertising SDK's readiness as told and counts what it was asked to show.
#include "engine/scene/context.h"
#include "engine/scene/world.h"
#include "game/core/ads_link.h"
#include "game/core/level_services.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace fltest {

class RecordingLevelServices final : public Fistline::LevelServices {
public:
    struct Sound {
        std::string name;
        bool positional = false;
        eng::Vec3 at{0};
    };
    std::vector<Sound> sounds;
    std::vector<float> shakes;      // intensities, in order
    std::vector<float> slowMotions; // durations, in order
    bool cameraHasSlowMotion = true;

    RecordingLevelServices() : previous_(&Fistline::LevelServices::get()) {
        Fistline::LevelServices::install(*this);
    }
    ~RecordingLevelServices() override { Fistline::LevelServices::install(*previous_); }
    RecordingLevelServices(const RecordingLevelServices&) = delete;
    RecordingLevelServices& operator=(const RecordingLevelServices&) = delete;

    // As the real services: an empty name plays nothing.
    void PlaySFX(const std::string& n) override {
        if (!n.empty()) sounds.push_back({n, false, eng::Vec3(0)});
    }
    void PlaySFXAtPosition(const std::string& n, eng::Vec3 at) override {
        if (!n.empty()) sounds.push_back({n, true, at});
    }
    void ShakeCamera(eng::World&, float intensity) override { shakes.push_back(intensity); }
    bool StartSlowMotion(eng::World&, float duration) override {
        if (cameraHasSlowMotion) slowMotions.push_back(duration);
        return cameraHasSlowMotion;
    }
    void StopMusic() override {}
    void PlayBossMusic() override {}
    void SetCameraArea(eng::World&, eng::BoxCollider*) override {}

    int count(const std::string& n) const {
        return static_cast<int>(
            std::count_if(sounds.begin(), sounds.end(), [&](const Sound& s) { return s.name == n; }));
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& s : sounds)
            out.push_back(s.name);
        return out;
    }
    void clear() {
        sounds.clear();
        shakes.clear();
        slowMotions.clear();
    }

private:
    Fistline::LevelServices* previous_;
};

class FakeAds : public Fistline::AdsLink {
public:
    bool rewarded = false;
    bool interstitial = false;
    int bannersShown = 0;
    int interstitialsShown = 0;
    bool isRewardedVideoAvailable() override { return rewarded; }
    bool isInterstitialReady() override { return interstitial; }
    void showBannerAdLumox() override { ++bannersShown; }
    std::function<void()> onInterstitial; // runs as one is shown, when set
    void showInterstitialAdLumox() override {
        ++interstitialsShown;
        if (onInterstitial) onInterstitial();
    }
    // Until the session ends (or another is installed).
    void installIn(eng::World& w) { Fistline::AdsLink::install(w.context(), this); }
};

} // namespace fltest
