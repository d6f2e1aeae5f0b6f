#pragma once
// What every run of the game sets up, windowed or headless: content, saved progress, the adverts
// simulation, the world and its first scene.
#include "app/autoplay.h"
#include "app/event_log.h"
#include "app/invariants.h"
#include "app/options.h"
#include "app/replay.h"
#include "app/watch.h"

#include "engine/scene/world.h"
#include "engine/store/kvstore.h"

#include <memory>
#include <string>

namespace app {

class Session {
public:
    // Error text (empty on success) for a one-line report and exit status 2.
    std::string open(const Options& o);
    ~Session();

    eng::World& world() { return *world_; }
    // Everything the session's world uses: resources, layers, store, adverts.
    eng::Context& context() { return context_; }
    eng::KeyValueStore& store() { return eng::KeyValueStore::of(context_); }
    // Steps one frame: simulated clock when realSeconds < 0.
    void frame(double realSeconds = -1);
    // An orderly quit: saves progress.
    void close();
    // The recorded input being fed (--replay), or null.
    Replay* replay() { return replay_.get(); }
    // Why the run cannot go on (a replay click on no button, a level the bot cannot open),
    // empty while it can.
    std::string failure() const {
        std::string why = replay_ ? replay_->error() : std::string();
        return why.empty() && autoplay_ ? autoplay_->error() : why;
    }
    // With --check: the first broken rule, once one broke.
    const std::string& broken() const { return broken_; }
    // Frames stepped since the scene opened; the next frame() is this one.
    long frameIndex() const { return frameIndex_; }

private:
    eng::Context context_; // outlives the world
    std::unique_ptr<eng::World> world_;
    std::unique_ptr<Replay> replay_;
    std::unique_ptr<ReplayRecorder> recorder_;
    std::unique_ptr<Autoplay> autoplay_;
    std::unique_ptr<Invariants> invariants_;
    std::string broken_;
    std::unique_ptr<Watch> watch_;
    std::unique_ptr<EventLog> events_;
    long frameIndex_ = 0;
    std::string replaySource_;
    bool open_ = false;
};

} // namespace app
