#include "app/session.h"

#include "engine/ads/ads_config.h"
#include "engine/ads/ads_pump.h"
#include "engine/ads/simulated_ads.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/scene/trace.h"
#include "game/ads/lumox_ads_manager.h"
#include "game/core/global_game_data.h"
#include "game/core/store_settings.h"

namespace app {
namespace {

std::string loadGameLink() {
    auto settings = Fistline::StoreSettings::load();
    return settings ? settings->gameLink : std::string();
}

} // namespace

std::string Session::open(const Options& o) {
    // A broken replay stops the run before anything starts.
    if (!o.replay.empty()) {
        replay_ = std::make_unique<Replay>();
        if (std::string err = replay_->load(o.replay); !err.empty()) return err;
    }
    if (!o.watch.empty()) watch_ = std::make_unique<Watch>(o.watch);
    std::filesystem::path dir =
        o.dataDir.empty() ? eng::KeyValueStore::defaultDataDir() : std::filesystem::path(o.dataDir);
    store_.open(dir);
    eng::KeyValueStore::setInstance(&store_);

    auto adsFile = eng::Resources::resolve("Settings/Ads", ".json");
    auto config = adsFile ? eng::loadAdsConfig(*adsFile) : eng::AdsConfig{};
    if (!o.ads.empty()) {
        std::string err = eng::applyAdsOverrides(config.simulation, o.ads);
        if (!err.empty()) return "--ads: " + err;
    }
    // The build's advertising ids and store page come from settings, never from code.
    Fistline::LumoxAdsManager::adNetworkAppKey = config.appKey;
    Fistline::LumoxAdsManager::secondNetworkAppId = config.secondNetworkAppId;
    Fistline::GlobalGameData::gameLink = loadGameLink();
    eng::SimulatedAdsSdk::shared().configure(config.simulation);
    eng::SimulatedAdsSdk::shared().setSeed(o.seed);

    world_ = std::make_unique<eng::World>(eng::WorldOptions{o.seed, o.fps});
    world_->system<eng::AdsPump>();
    if (o.events) {
        events_ = std::make_unique<EventLog>();
        events_->setWorld(world_.get());
    }
    auto& scenes = eng::SceneManager::of(*world_);
    if (!scenes.loadSceneNow(o.scene)) return "cannot load scene \"" + o.scene + "\"";
    open_ = true;
    return {};
}

void Session::frame(double realSeconds) {
    if (replay_) replay_->apply(*world_, frameIndex_);
    if (events_) events_->setFrame(frameIndex_);
    if (realSeconds < 0)
        world_->step();
    else
        world_->step(realSeconds);
    if (watch_) watch_->write(*world_, frameIndex_);
    ++frameIndex_;
}

void Session::close() {
    if (!open_) return;
    open_ = false;
    // The teardown removes every unit: that is not part of the game.
    if (events_) events_->stop();
    if (watch_ || events_) std::fflush(stdout);
    world_.reset(); // components may write progress as they go
    store_.close();
    eng::KeyValueStore::setInstance(nullptr);
}

Session::~Session() { close(); }

} // namespace app
