#pragma once
// A world on the level test content: settings with their own volumes and time scale, and three
// short sounds of different lengths (A 0.5 s, B 0.25 s, C 1 s).
#include "support/world_fixture.h"

#include "engine/audio/audio_clip.h"
#include "engine/content/resources.h"
#include "engine/scene/world.h"
#include "engine/store/kvstore.h"

#include <memory>
#include <string>

namespace leveltest {

inline std::string levelContent() { return fltest::fixturesDir() + "/Level"; }

class LevelTest : public fltest::WorldTest {
protected:
    std::string contentRoot() const override { return levelContent(); }

    std::shared_ptr<eng::AudioClip> sound(const std::string& name) {
        return resources().load<eng::AudioClip>("Sounds/" + name);
    }
    // Frames of 1/60 s of real time.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            w().step();
    }
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    // A new session, for each case of a table.
    void fresh() { newSession(); }
    // The session's saved progress.
    eng::KeyValueStore& kv() { return eng::KeyValueStore::of(w()); }
};

} // namespace leveltest
