#pragma once
// A world for the front end: a memory store for saved progress, a simulated advertising SDK of
// its own, fresh game data, and a pixel-for-unit canvas to build screens on.
#include "support/world_fixture.h"

#include "engine/ads/ads_pump.h"
#include "engine/ads/simulated_ads.h"
#include "engine/scene/context.h"
#include "engine/store/kvstore.h"
#include "engine/ui/ui.h"
#include "game/ads/lumox_ads_manager.h"
#include "game/core/global_game_data.h"
#include "game/input/input_manager.h"
#include "game/ui/char_selection.h"

#include <memory>

namespace fltest {

class FrontEndTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        freshStore();
        Fistline::LumoxAdsManager::adNetworkAppKey(w().context()) = "0a1b2c3d";
        Fistline::LumoxAdsManager::secondNetworkAppId(w().context()) =
            "ca-app-pub-0000000000000000~0000000000";
        eng::AdsSimulation sim;
        sim.banner.latency = sim.interstitial.latency = sim.rewarded.latency = 0.1;
        sim.interstitial.duration = sim.rewarded.duration = 1;
        sdk = &w().context().set<eng::AdsSdk>(std::make_unique<eng::SimulatedAdsSdk>(sim));
        w().system<eng::AdsPump>();
        w().system<eng::Screen>().setSize(1280, 720);
    }
    // A store with nothing in it, in place of the session's.
    eng::KeyValueStore& freshStore() {
        return w().context().set<eng::KeyValueStore>(std::make_unique<eng::KeyValueStore>());
    }
    eng::KeyValueStore& store() { return eng::KeyValueStore::of(w()); }
    std::string contentRoot() const override { return fixturesDir() + "/FrontEnd"; }

    // A canvas whose units are screen pixels (1280 x 720 screen).
    eng::SceneObject* canvas(const char* name = "Canvas") {
        auto* o = w().createObject(name);
        auto* c = o->addComponent<eng::Canvas>();
        c->referenceSize = {1280, 720};
        c->match = 0;
        o->addComponent<eng::UIRect>();
        return o;
    }
    // A fixed-size element anchored at the bottom-left corner of its parent, centred on at.
    eng::UIRect* rect(const char* name, eng::SceneObject* parent, eng::Vec2 at = {100, 100},
                      eng::Vec2 size = {100, 50}) {
        auto* o = w().createObject(name, parent);
        auto* r = o->addComponent<eng::UIRect>();
        r->anchorMin = r->anchorMax = {0, 0};
        r->anchoredPosition = at;
        r->sizeDelta = size;
        return r;
    }
    // A click at an element's centre, applied at the next frame.
    void tap(eng::UIRect* r, int pointer = 1) {
        auto& in = w().system<eng::Input>();
        eng::Vec2 at = r->screenRect().center();
        in.pointerDown(pointer, at);
        in.pointerUp(pointer, at);
    }
    void frames(int n) { w().runFrames(n); }
    void seconds(double s) { w().runSeconds(s); }
    const std::string& activeScene() { return eng::SceneManager::of(w()).activeSceneName(); }

    eng::SimulatedAdsSdk* sdk = nullptr;
};

} // namespace fltest
