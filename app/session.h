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

// Exit status of a run that ended with progress it could not save.
inline constexpr int kUnsavedStatus = 5;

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
    // Why progress written during the run could not be saved, once close() tried a last time;
    // empty when everything was saved.
    const std::string& unsaved() const { return unsaved_; }
    // The recorded input being fed (--replay), or null.
    Replay* replay() { return replay_.get(); }
    // Why the run cannot go on (a replay click on no button, a level the bot cannot open),
    // empty while it can.
    // A recording that cannot be written stops the run too, and close() may find that out last.
    std::string failure() const {
        std::string why = replay_ ? replay_->error() : std::string();
        if (why.empty() && autoplay_) why = autoplay_->error();
        return why.empty() && recorder_ ? recorder_->error() : why;
    }
    // With --check: the first broken rule, once one broke.
    const std::string& broken() const { return broken_; }
    // Frames stepped since the scene opened; the next frame() is this one.
    long frameIndex() const { return frameIndex_; }

private:
    void tellSaveState();

    eng::Context context_; // outlives the world
    std::unique_ptr<eng::World> world_;
    std::shared_ptr<Replay> replay_; // shared with Options::loadedReplay
    std::unique_ptr<ReplayRecorder> recorder_;
    std::unique_ptr<Autoplay> autoplay_;
    std::unique_ptr<Invariants> invariants_;
    std::string broken_;
    std::unique_ptr<Watch> watch_;
    std::unique_ptr<EventLog> events_;
    long frameIndex_ = 0;
    std::string replaySource_;
    // The save failure last told on stderr and on screen; empty while saving works.
    std::string toldSaveError_;
    std::string unsaved_;
    bool open_ = false;
};

} // namespace app
