#include "app/session.h"

#include "app/progress_command.h"

#include "engine/ads/ads_config.h"
#include "engine/ads/ads_pump.h"
#include "engine/ads/simulated_ads.h"
#include "engine/content/load_context.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/platform/app_services.h"
#include "engine/scene/template.h"
#include "engine/scene/trace.h"
#include "game/ads/lumox_ads_manager.h"
#include "game/core/global_game_data.h"
#include "game/core/store_settings.h"
#include "game/ui/game_services.h"
#include "game/ui/menu_keys.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

namespace app {
namespace {

// Failures the person running the game must see, whatever --trace says.
void warn(const std::string& text) { std::fprintf(stderr, "fistline: warning: %s\n", text.c_str()); }
} // namespace

std::string Session::open(const Options& o) {
    // Every content error reaches standard error, once; those of a scene that cannot open at all
    // are in the error that says so.
    eng::LoadContext::setReporter([this](const std::string& text) {
        if (quietContent_ || !toldContent_.insert(text).second) return;
        if (open_)
            warn(text);
        else
            contentErrors_.push_back(text);
    });
    // A broken replay stops the run before anything starts.
    if (o.loadedReplay) {
        replay_ = o.loadedReplay;
        replaySource_ = o.replay;
    } else if (!o.replay.empty()) {
        replay_ = std::make_shared<Replay>();
        if (std::string err = replay_->load(o.replay); !err.empty()) return err;
        replaySource_ = o.replay;
    }
    if (!o.watch.empty()) watch_ = std::make_unique<Watch>(o.watch);
    if (o.autoplay) {
        autoplay_ = std::make_unique<Autoplay>(o.seed, o.autoplayNoise);
        if (o.autoplayLevel > 0) autoplay_->playLevel(o.autoplayLevel, o.tournament);
    }
    if (o.check) invariants_ = std::make_unique<Invariants>();
    if (!o.contentDir.empty()) eng::Resources::of(context_).setContentRoot(o.contentDir);
    if (!o.extraContent.empty()) eng::Resources::of(context_).setOverlayRoot(o.extraContent);
    auto& store = context_.set<eng::KeyValueStore>(std::make_unique<eng::KeyValueStore>());
    if (replay_ && replay_->session().hasProgress) {
        // A recording plays from the progress it started with, in memory: watching a bug report
        // never changes the player's own progress.
        for (auto& [key, value] : replay_->session().progress) {
            if (const int* i = std::get_if<int>(&value))
                store.setInt(key, *i);
            else
                store.setString(key, std::get<std::string>(value));
        }
    } else {
        std::filesystem::path dir =
            o.dataDir.empty() ? eng::KeyValueStore::defaultDataDir() : std::filesystem::path(o.dataDir);
        // Progress that cannot be saved is an error, not a run that quietly saves nothing.
        if (!store.open(dir)) return "saved progress: " + store.unavailableReason();
        if (std::string w = setAsideWarning(store); !w.empty()) warn(w);
    }
    if (!o.record.empty()) {
        recorder_ = std::make_unique<ReplayRecorder>();
        ReplaySession s;
        s.scene = o.scene;
        s.seed = o.seed;
        s.fps = o.fps;
        s.ads = o.ads;
        if (!o.level.empty()) {
            s.level = o.level;
            s.tournament = o.tournament;
            s.fighter = o.fighterNumber;
        }
        if (std::string err = recorder_->open(o.record, s, store); !err.empty()) return err;
    }

    auto adsFile = eng::Resources::of(context_).resolve("Settings/Ads", ".json");
    std::string adsProblem;
    quietContent_ = true; // told below, with what the game does instead
    auto config = adsFile ? eng::loadAdsConfig(*adsFile, &adsProblem) : eng::AdsConfig{};
    quietContent_ = false;
    if (!adsProblem.empty()) warn(fmt::format("{}; using the default advert settings", adsProblem));
    if (!o.ads.empty()) {
        std::string err = eng::applyAdsOverrides(config.simulation, o.ads);
        if (!err.empty()) return "--ads: " + err;
    }
    // The build's advertising ids and store page come from settings, never from code.
    Fistline::LumoxAdsManager::adNetworkAppKey(context_) = config.appKey;
    Fistline::LumoxAdsManager::secondNetworkAppId(context_) = config.secondNetworkAppId;
    auto& ads = context_.set<eng::AdsSdk>(std::make_unique<eng::SimulatedAdsSdk>(config.simulation));
    ads.setSeed(o.seed);

    Fistline::installGameServices(context_);
    world_ = std::make_unique<eng::World>(context_, eng::WorldOptions{o.seed, o.fps});
    world_->system<eng::AdsPump>();
    // Esc and Ctrl+Q in every scene, the practice stages (which have no screens) among them.
    world_->system<Fistline::MenuKeys>();
    auto storeSettings = Fistline::StoreSettings::load(*world_);
    Fistline::GlobalGameData::of(*world_).gameLink = storeSettings ? storeSettings->gameLink : std::string();
    if (o.events) {
        events_ = std::make_unique<EventLog>(*world_);
    }
    if (!o.level.empty()) {
        // As the level and fighter selection screens leave the game data.
        Fistline::GlobalGameData::of(*world_).CurrentLevel = o.level;
        Fistline::GlobalGameData::of(*world_).Tournament = o.tournament;
        Fistline::GlobalGameData::of(*world_).Player1Prefab =
            eng::Resources::of(*world_).load<eng::Template>(o.fighter);
        Fistline::GlobalGameData::of(*world_).gamestarted = true;
    }
    auto& scenes = eng::SceneManager::of(*world_);
    eng::Trace::Capture loadTraces;
    if (!scenes.loadSceneNow(o.scene)) {
        std::string err = "cannot load scene \"" + o.scene + "\"";
        for (auto& l : loadTraces.lines())
            if (l.level == eng::TraceLevel::Error) err += "\n  " + l.text;
        return err;
    }
    open_ = true;
    for (const std::string& text : contentErrors_)
        warn(text);
    contentErrors_.clear();
    return {};
}

void Session::frame(double realSeconds) {
    if (replay_) {
        // A recorded frame keeps its recorded duration; a recording's frame without one lasted
        // one step, whatever the window's clock says now.
        if (auto recorded = replay_->apply(*world_, frameIndex_))
            realSeconds = *recorded;
        else if (replay_->session().fps)
            realSeconds = -1;
    }
    if (autoplay_) autoplay_->apply(*world_, frameIndex_);
    if (events_) events_->setFrame(frameIndex_);
    double seconds = realSeconds < 0 ? 1.0 / std::max(1, world_->options().fps) : realSeconds;
    world_->step(seconds);
    steppedSeconds_ += seconds;
    if (recorder_) recorder_->frame(*world_, frameIndex_, seconds);
    if (watch_) watch_->write(*world_, frameIndex_);
    if (invariants_ && broken_.empty()) broken_ = invariants_->check(*world_, store());
    tellSaveState();
    ++frameIndex_;
}

void Session::tellSaveState() {
    const std::string& error = store().saveError();
    if (error == toldSaveError_) return;
    auto& app = world_->system<eng::AppServices>();
    if (error.empty()) {
        eng::trace("progress saved again");
        app.setNotice({});
    } else {
        // Once per cause: the saver tries again at every frame end and at the end of the run.
        warn(fmt::format("progress could not be saved to {}: {}; it is kept and saving is tried again",
                         store().filePath().string(), error));
        app.setNotice("Progress could not be saved: " + error);
    }
    toldSaveError_ = error;
}

void Session::close() {
    if (!open_) return;
    open_ = false;
    if (const ReplayEvent* e = replay_ ? replay_->nextEvent() : nullptr)
        warn(fmt::format("--replay {}:{}: {} line(s) from here on are past the end of the run (frame {}), "
                         "the last frame run was {}",
                         replaySource_, e->line, replay_->eventsLeft(), e->frame, frameIndex_ - 1));
    // The teardown removes every unit: that is not part of the game.
    if (events_) events_->stop();
    if (recorder_) recorder_->close();
    if (watch_ || events_) std::fflush(stdout);
    world_.reset(); // components may write progress as they go
    eng::LoadContext::setReporter(nullptr);
    if (!store().close())
        unsaved_ = fmt::format("{}: {}", store().filePath().string(),
                               store().saveError().empty() ? "not saved" : store().saveError());
}

Session::~Session() {
    close();
    eng::LoadContext::setReporter(nullptr);
}

} // namespace app
