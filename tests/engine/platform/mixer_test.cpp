// Sound through SDL2_mixer on SDL's silent "dummy" device, and the fallback without a device.
#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"
#include "engine/scene/trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// The tests drive the mixer backend through short generated clips and judge it mainly by how many
// voices it says are playing. SDL picks its audio driver from an environment variable, so each
// setup sets that variable before it opens a backend and clears it afterwards. With an unknown
// driver the factory must fall back to the null backend; on the dummy device, voices are started,
// paused and ended by ids that belong to one backend.
std::shared_ptr<eng::AudioClip> tone(float seconds, std::string name = "tone") {
    std::vector<float> s(static_cast<size_t>(22050 * seconds));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.5f * std::sin(static_cast<float>(i) * 0.1f);
    return std::make_shared<eng::AudioClip>(std::move(name), 22050, std::move(s));
}

// The caller picks the id, and the tests later update or end the voice by it. Gain and pan are
// fixed because no test here looks at them.
eng::VoiceStart voice(eng::VoiceId id, std::shared_ptr<eng::AudioClip> clip, bool loop) {
    eng::VoiceStart v;
    v.id = id;
    v.clip = std::move(clip);
    v.loop = loop;
    v.gain = 0.5f;
    v.pan = -0.5f;
    return v;
}

// Runs first: the refusal is traced once per process.
TEST(Mixer, WithoutAnAudioDeviceWorldsGetTheNullBackend) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // In place before the first attempt to open the device, so that attempt's trace is captured.
    eng::Trace::Capture traces;
    auto backend = eng::MixerAudioBackend::factory()();
    EXPECT_NE(dynamic_cast<eng::NullAudioBackend*>(backend.get()), nullptr);
    EXPECT_EQ(eng::MixerAudioBackend::open(), nullptr);
    EXPECT_EQ(traces.count("no sound"), 1) << traces.dump(); // said once, not per world
    unsetenv("SDL_AUDIODRIVER");
}

class MixerOnDummyDevice : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        mixer = eng::MixerAudioBackend::open();
        // Skipping here leaves out the test body, but TearDown still runs, with a null mixer,
        // which reset accepts.
        if (!mixer) GTEST_SKIP() << "SDL has no dummy audio device here";
    }
    void TearDown() override {
        mixer.reset();
        unsetenv("SDL_AUDIODRIVER");
    }
    std::shared_ptr<eng::MixerAudioBackend> mixer;
};

TEST_F(MixerOnDummyDevice, VoicesPlayUntilStoppedAndHoldWhilePaused) {
    // Two seconds is long enough that the voice that does not loop should still be playing when it
    // is counted. Both voices share the one clip.
    auto clip = tone(2);
    mixer->start(voice(1, clip, false));
    mixer->start(voice(2, clip, true));
    EXPECT_EQ(mixer->playingVoices(), 2u);
    mixer->update(1, 0.2f, 0.8f);
    mixer->setPaused(true);
    EXPECT_TRUE(mixer->paused());
    EXPECT_EQ(mixer->playingVoices(), 2u); // held, not ended
    mixer->setPaused(false);
    mixer->end(1, eng::VoiceEnd::Stopped);
    EXPECT_EQ(mixer->playingVoices(), 1u);
    mixer->end(1, eng::VoiceEnd::Stopped); // twice changes nothing
    // No voice 99 was ever started; ending an unknown id must leave the count alone.
    mixer->end(99, eng::VoiceEnd::Stopped);
    mixer->end(2, eng::VoiceEnd::Stopped);
    EXPECT_EQ(mixer->playingVoices(), 0u);
}

TEST_F(MixerOnDummyDevice, BackendsOfTwoWorldsKeepTheirOwnVoices) {
    auto other = eng::MixerAudioBackend::open();
    ASSERT_TRUE(other);
    auto clip = tone(1);
    mixer->start(voice(1, clip, true));
    other->start(voice(1, clip, true)); // the same id in another world
    // Voices are looked up per backend, so this must not end the first backend's voice 1.
    other->end(1, eng::VoiceEnd::Stopped);
    EXPECT_EQ(mixer->playingVoices(), 1u);
    EXPECT_EQ(other->playingVoices(), 0u);
    // Going away stops only its own voices, and the device stays open for the other.
    other->start(voice(2, clip, true));
    other.reset();
    EXPECT_EQ(mixer->playingVoices(), 1u);
}

TEST_F(MixerOnDummyDevice, ManyVoicesAtOnceAndEmptyClips) {
    auto clip = tone(1);
    // All the voices loop, so none can run out while the rest are being started and the count is
    // exact.
    for (eng::VoiceId id = 1; id <= 40; ++id)
        mixer->start(voice(id, clip, true)); // more than the first channels
    EXPECT_EQ(mixer->playingVoices(), 40u);
    mixer->start(voice(41, std::make_shared<eng::AudioClip>("empty", 22050, std::vector<float>{}), false));
    // Neither a clip without samples nor a null clip may take up a voice, so the count stays at
    // 40.
    mixer->start(voice(42, nullptr, false));
    EXPECT_EQ(mixer->playingVoices(), 40u);
}

} // namespace
