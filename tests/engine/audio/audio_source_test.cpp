/*
 * Turns play, stop and one-shot calls on audio sources into events, voices, gains and pans, and
 * checks them. A test makes a source through the fixture, steps the world and reads what the null
 * backend recorded. Requests reach the backend at the end of a frame while isPlaying answers at
 * once, so a check on backend events needs a step before it. Time passes in frames of about 1/60
 * s, and the clip lengths of 0.25 s and 1 s decide when a finish is due.
 */
#include "support/world_fixture.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/math/placement.h"
#include "engine/scene/template.h"

using namespace eng;

namespace {

class AudioSourceTest : public fltest::WorldTest {
protected:
    // The base set-up comes first because w() is used right after it. The ear stays at the origin,
    // so a source's position is also its offset from the listener.
    void SetUp() override {
        WorldTest::SetUp();
        ear = w().createObject("Ear");
        ear->addComponent<AudioListener>();
        beep = clip("Beep", 0.25f);
        longClip = clip("Long", 1.f);
    }
    // The samples are all zero, since only events and levels are checked here. Their count sets
    // the length: 0.25 s is 2000 samples.
    static std::shared_ptr<AudioClip> clip(std::string name, float seconds) {
        return std::make_shared<AudioClip>(std::move(name), 8000,
                                           std::vector<float>(static_cast<size_t>(seconds * 8000), 0.f));
    }
    AudioSource* source(Vec3 at = {0, 0, 0}) {
        auto* o = w().createObject("Source");
        o->transform().setPosition(at);
        return o->addComponent<AudioSource>();
    }
    NullAudioBackend& backend() { return *AudioSystem::of(w()).nullBackend(); }
    std::vector<AudioEvent::Kind> kinds() {
        std::vector<AudioEvent::Kind> k;
        for (auto& e : backend().events)
            k.push_back(e.kind);
        return k;
    }
    SceneObject* ear = nullptr;
    std::shared_ptr<AudioClip> beep, longClip;
};

using K = AudioEvent::Kind;

TEST_F(AudioSourceTest, OneShotsAreRecordedWithTheirLoudnessAndGroup) {
    AudioSystem::of(w()).setGroupVolume("SFX", 0.5f);
    auto* s = source();
    s->output = "SFX";
    s->playOneShot(beep, 0.8f);
    // As the game's audio player does: the source's volume is set after the one-shot starts,
    // and the one-shot is heard at that volume.
    s->volume = 0.5f;
    EXPECT_TRUE(backend().events.empty()) << "the backend hears of it at the end of the frame";
    EXPECT_FALSE(s->isPlaying()) << "one-shots are not the source's own clip";
    w().step();
    ASSERT_EQ(backend().events.size(), 1u);
    const AudioEvent& e = backend().events[0];
    EXPECT_EQ(e.kind, K::Start);
    EXPECT_EQ(e.clip, "Beep");
    EXPECT_TRUE(e.oneShot);
    EXPECT_FALSE(e.loop);
    EXPECT_EQ(e.group, "SFX");
    // The one-shot's 0.8, the source's 0.5 and the group's 0.5 multiply to 0.2.
    EXPECT_NEAR(e.volume, 0.8f * 0.5f * 0.5f, 1e-6);

    // A second one-shot overlaps the first instead of cutting it.
    w().runFrames(5);
    s->playOneShot(beep);
    w().step();
    EXPECT_EQ(backend().startCount("Beep"), 2);
    EXPECT_EQ(backend().playing.size(), 2u);
    // Each ends once the clip's length has passed.
    w().runSeconds(0.2);
    // The first voice has run about 19 frames, or 0.32 s, and is over. The second has run 13,
    // about 0.22 s, and has a little of its 0.25 s left.
    EXPECT_EQ(kinds(), (std::vector<K>{K::Start, K::Start, K::Finish}));
    w().runSeconds(0.1);
    EXPECT_EQ(kinds(), (std::vector<K>{K::Start, K::Start, K::Finish, K::Finish}));
    EXPECT_TRUE(backend().playing.empty());
}

TEST_F(AudioSourceTest, PlayStopAndIsPlaying) {
    auto* s = source();
    s->clip = longClip;
    s->play();
    EXPECT_TRUE(s->isPlaying()) << "at once, before the backend knows";
    w().step();
    s->play(); // restarts from the beginning
    w().step();
    EXPECT_EQ(kinds(), (std::vector<K>{K::Start, K::Stop, K::Start}));
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    w().step();
    EXPECT_EQ(kinds(), (std::vector<K>{K::Start, K::Stop, K::Start, K::Stop}));

    // Started and stopped within one frame: nothing reaches the speakers.
    backend().clear();
    s->play();
    s->stop();
    w().step();
    EXPECT_TRUE(backend().events.empty());

    // No clip, nothing to play.
    s->clip = nullptr;
    s->play();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, SoundsRunOnRealTime) {
    auto* once = source();
    once->clip = beep;
    auto* looped = source();
    looped->clip = beep;
    looped->loop = true;
    w().time().timeScale = 0.25f; // slow motion does not stretch sounds
    once->play();
    looped->play();
    // On the scaled clock 16 frames would count as only 0.07 s and the clip would still be playing
    // below. On real time it runs after 14 frames and is over after 16, about 0.27 s.
    w().runFrames(14); // about 0.23 s
    EXPECT_TRUE(once->isPlaying());
    w().runFrames(2);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_EQ(backend().events.back().kind, K::Finish);
    w().time().timeScale = 0; // nor does a paused game freeze them
    w().runFrames(120);
    EXPECT_TRUE(looped->isPlaying());
    // Two starts and one finish: the looped clip wraps several times in these two seconds without
    // a new event.
    EXPECT_EQ(backend().events.size(), 3u);

    // While the application is away, voices stand still.
    once->play();
    w().step();
    w().setApplicationPaused(true);
    // A full second, four times the clip's length, yet the voice has to survive it. The 16 frames
    // after the pause then finish it, although timeScale is still 0.
    w().runFrames(60);
    EXPECT_TRUE(once->isPlaying());
    w().setApplicationPaused(false);
    w().runFrames(16);
    EXPECT_FALSE(once->isPlaying());
}

TEST_F(AudioSourceTest, PositionalSoundsFadeWithDistanceAndPanBySide) {
    auto* s = source();
    s->clip = longClip;
    s->loop = true;
    s->spatialBlend = 1;
    s->minDistance = 4;
    s->maxDistance = 100;
    s->play();
    w().step();
    // Past the minimum distance the gain is minDistance / distance, and the distance stops
    // counting at maxDistance: at 1000 the gain is 4 / 100 = 0.04, not 0. Pan is the sideways
    // share of the direction: at (8, 0, 8) the distance is 11.31, so the pan is 8 / 11.31 = 0.707
    // and the gain 4 / 11.31 = 0.354.
    struct Case {
        const char* what;
        Vec3 at;
        float gain, pan;
    } cases[] = {
        {"within the minimum distance", {0, 0, 2}, 1, 0},
        {"at the minimum distance", {0, 0, 4}, 1, 0},
        {"twice as far", {0, 0, 8}, 0.5f, 0},
        {"four times as far, to the right", {16, 0, 0}, 0.25f, 1},
        {"to the left", {-8, 0, 0}, 0.5f, -1},
        {"ahead and to the right", {8, 0, 8}, 4 / std::sqrt(128.f), std::sqrt(0.5f)},
        {"beyond the maximum distance", {0, 0, 1000}, 0.04f, 0},
    };
    for (auto& k : cases) {
        s->transform().setPosition(k.at);
        w().step();
        auto* v = backend().playingClip("Long");
        ASSERT_NE(v, nullptr);
        EXPECT_NEAR(v->gain, k.gain, 1e-4) << k.what;
        EXPECT_NEAR(v->pan, k.pan, 1e-4) << k.what;
    }

    // Half positional: half of the sound fades, the pan is halved.
    s->spatialBlend = 0.5f;
    s->transform().setPosition({8, 0, 0});
    w().step();
    // At distance 8 the full fade gives 0.5. Blended half and half with the unfaded 1, that is
    // 0.75.
    EXPECT_NEAR(backend().playingClip("Long")->gain, 0.75f, 1e-4);
    EXPECT_NEAR(backend().playingClip("Long")->pan, 0.5f, 1e-4);

    // The listener's own right decides the side: the fight camera's right is world -x.
    s->spatialBlend = 1;
    // With a zero w this is a half turn about an axis in the y-z plane, so the ear's right goes
    // from +x exactly to -x whatever the tilt.
    ear->transform().setRotation(quatFromComponents(0, 180, 10, 0));
    s->transform().setPosition({-8, 0, 0});
    w().step();
    EXPECT_NEAR(backend().playingClip("Long")->pan, 1, 1e-4);
}

TEST_F(AudioSourceTest, TheStartRecordsWhereTheSoundPlayed) {
    auto* s = source({3, 0, 4});
    s->spatialBlend = 1;
    s->minDistance = 1;
    s->playOneShot(beep);
    w().step();
    ASSERT_EQ(backend().starts().size(), 1u);
    EXPECT_EQ(backend().starts()[0].position, Vec3(3, 0, 4));
    // The distance is 5, so the volume is 1 / 5 = 0.2 and the pan 3 / 5 = 0.6.
    EXPECT_NEAR(backend().starts()[0].volume, 0.2f, 1e-5);
    EXPECT_NEAR(backend().starts()[0].pan, 0.6f, 1e-5);

    // Without a listener, nothing is placed: full volume, centred.
    w().destroyImmediate(ear);
    // The source is still fully positional and in the same place, so the missing listener alone
    // changes the result. From here on ear points to no live object.
    s->playOneShot(beep);
    w().step();
    ASSERT_EQ(backend().starts().size(), 2u);
    EXPECT_NEAR(backend().starts()[1].volume, 1, 1e-5);
    EXPECT_NEAR(backend().starts()[1].pan, 0, 1e-5);
}

TEST_F(AudioSourceTest, GroupAndMasterVolumesApplyWhilePlaying) {
    auto tmpl = resources().load<Template>("Audio/Jukebox");
    ASSERT_TRUE(tmpl) << traces.dump();
    auto* box = w().instantiate(*tmpl);
    auto* s = box->getComponent<AudioSource>();
    EXPECT_TRUE(s->isPlaying()) << "plays when enabled";
    w().step();
    auto& start = backend().events.at(0);
    EXPECT_EQ(start.group, "Music");
    EXPECT_TRUE(start.loop);
    EXPECT_NEAR(start.volume, 0.5f, 1e-6);
    auto& sys = AudioSystem::of(w());
    sys.setGroupVolume("Music", 0.4f);
    sys.masterVolume = 0.5f;
    w().step();
    EXPECT_NEAR(backend().playingClip("Beep")->gain, 0.5f * 0.4f * 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(sys.groupVolume("SFX"), 1.f);

    // Deactivating the object ends its sound; enabling it plays it again.
    box->setActive(false);
    EXPECT_FALSE(s->isPlaying());
    w().step();
    EXPECT_EQ(backend().events.back().kind, K::Stop);
    box->setActive(true);
    EXPECT_TRUE(s->isPlaying());

    // Destroying it does too.
    s->playOneShot(longClip);
    w().step();
    // The source's own looping clip and the one-shot are two voices, and both have to go with the
    // object.
    EXPECT_EQ(backend().playing.size(), 2u);
    w().destroy(box);
    w().step();
    EXPECT_TRUE(backend().playing.empty());
    EXPECT_EQ(sys.voiceCount(), 0u);
}

// Neither call may queue anything for the next step, and the refusal has to show in the traces.
TEST_F(AudioSourceTest, ADisabledSourceDoesNotPlay) {
    auto* s = source();
    s->clip = beep;
    s->setEnabled(false);
    s->play();
    s->playOneShot(beep);
    EXPECT_FALSE(s->isPlaying());
    w().step();
    EXPECT_TRUE(backend().events.empty());
    EXPECT_TRUE(traces.contains("cannot play while disabled"));
}

} // namespace
