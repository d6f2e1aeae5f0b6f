/*
 * Tests how AudioPlayer turns a sound's name into something heard, with GlobalAudioPlayer
 * forwarding calls to the player registered last. Effects go out as one-shots of the player's own
 * source, while positional effects and music get an object and a source of their own. Volumes are
 * the item's times the settings' effects or music volume, 0.8 and 0.5 here. Positional plays are
 * also held back by a minimum time per item, so tests that set one let a second pass first.
 */
#include "level_fixture.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "game/core/game_events.h"
#include "game/level/audio_player.h"
#include "game/level/timed_removal.h"

#include <set>

namespace leveltest {
namespace {

using Fistline::AudioItem;
using Fistline::AudioPlayer;
using Fistline::GlobalAudioPlayer;

// Left at its defaults, an item has full volume, no minimum time between plays and no loop.
AudioItem item(std::string name, std::vector<std::shared_ptr<eng::AudioClip>> clips, float volume = 1,
               float minTime = 0, bool loop = false) {
    AudioItem i;
    i.name = std::move(name);
    i.clip = std::move(clips);
    i.volume = volume;
    i.MinTimeBetweenCall = minTime;
    i.loop = loop;
    return i;
}

class Audio : public LevelTest {
protected:
    AudioPlayer* player(std::vector<AudioItem> items) {
        auto* o = w().createObject("AudioPlayer");
        src = o->addComponent<eng::AudioSource>();
        // Positional effects are expected to take over this mixer group from the player's source.
        src->output = "SFX";
        // Items are authored before the player wakes, as a template copy has them.
        o->setActive(false);
        auto* p = o->addComponent<AudioPlayer>();
        p->AudioList = std::move(items);
        o->setActive(true);
        return p;
    }
    size_t voices() { return eng::AudioSystem::of(w()).voiceCount(); }
    // Walks the whole scene, since positional sounds may hang under any object, and leaves out
    // those already destroyed but still in the tree.
    std::vector<eng::SceneObject*> named(const std::string& name) {
        std::vector<eng::SceneObject*> out;
        for (auto* r : w().roots())
            r->visit([&](eng::SceneObject& o) {
                if (o.name == name && !o.destroyed()) out.push_back(&o);
            });
        return out;
    }
    // Source of the player made last; a second call to player() replaces it.
    eng::AudioSource* src = nullptr;
};

TEST_F(Audio, RegistersAndTakesTheVolumesOfTheSettings) {
    AudioPlayer* p = player({});
    EXPECT_EQ(GlobalAudioPlayer::audioPlayer.get(), p);
    EXPECT_FLOAT_EQ(p->musicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(p->sfxVolume(), 0.8f);

    AudioPlayer* later = player({});
    EXPECT_EQ(GlobalAudioPlayer::audioPlayer.get(), later) << "the last one created";
    // The global reference does not keep its target alive and reads as null once the target is
    // destroyed, so later calls find no player and do nothing.
    w().destroyImmediate(&later->object());
    EXPECT_EQ(GlobalAudioPlayer::audioPlayer.get(), nullptr) << "not cleared, but reads as gone";
    GlobalAudioPlayer::PlaySFX("A"); // nothing, and no crash
}

class AudioWithoutSettings : public Audio {
protected:
    std::string contentRoot() const override { return fltest::fixturesDir(); }
};

// With the test fixtures as content root no settings apply, and both volumes stay at the neutral
// factor of 1.
TEST_F(AudioWithoutSettings, VolumesStayOne) {
    AudioPlayer* p = player({});
    EXPECT_FLOAT_EQ(p->musicVolume(), 1);
    EXPECT_FLOAT_EQ(p->sfxVolume(), 1);
}

// Each matching item writes its volume and loop flag to the shared source in list order, so the
// third item leaves 0.25 x 0.8 = 0.2 behind.
TEST_F(Audio, EffectsPlayEveryItemOfTheNameAsOneShots) {
    player({item("Hit", {sound("A")}, 0.5f), item("Other", {sound("B")}),
            item("Hit", {sound("C")}, 0.25f, 0, true)});
    GlobalAudioPlayer::PlaySFX("Hit");
    EXPECT_EQ(voices(), 2u) << "both items named Hit, beside each other";
    EXPECT_FALSE(src->isPlaying()) << "one-shots are not the source's own voice";
    EXPECT_FLOAT_EQ(src->volume, 0.25f * 0.8f) << "the last item's volume x the effects volume";
    EXPECT_TRUE(src->loop) << "and its loop flag";

    GlobalAudioPlayer::PlaySFX("hit");
    EXPECT_TRUE(traces.contains("no sfx found with name: hit")) << "names are case-sensitive";
    // The trace from "hit" has to go, or the check for silence below would find it.
    traces.clear();
    GlobalAudioPlayer::PlaySFX("");
    GlobalAudioPlayer::PlaySFXAtPosition("", {0, 0, 0});
    EXPECT_FALSE(traces.contains("no sfx found")) << "empty names are ignored";
}

// The clips are told apart by length. With even odds, 60 draws miss a given clip with a chance of
// (2/3)^60, about 3 in 100 billion.
TEST_F(Audio, AClipIsChosenAtRandomAmongTheItems) {
    player({item("Hit", {sound("A"), sound("B"), sound("C")})});
    std::set<float> lengths;
    for (int i = 0; i < 60; ++i) {
        // No time passes in the loop, so earlier sound objects are still there and are read again;
        // the set absorbs the repeats.
        GlobalAudioPlayer::PlaySFXAtPosition("Hit", {0, 0, 0});
        for (auto* o : named("Hit"))
            if (auto* s = o->getComponent<eng::AudioSource>()) lengths.insert(s->clip->length());
    }
    EXPECT_EQ(lengths, (std::set<float>{0.25f, 0.5f, 1.0f}));
}

TEST_F(Audio, PositionalEffectsAreObjectsOfTheirOwn) {
    AudioPlayer* p = player({item("Step", {sound("A")}, 0.5f), item("Burn", {sound("C")}, 1, 0, true)});
    auto* unit = w().createObject("Unit");
    GlobalAudioPlayer::PlaySFXAtPosition("Step", {1, 2, 3}, unit);
    auto steps = named("Step");
    ASSERT_EQ(steps.size(), 1u);
    eng::SceneObject* o = steps[0];
    EXPECT_EQ(o->parent(), unit);
    EXPECT_EQ(o->transform().position(), eng::Vec3(1, 2, 3));
    auto* s = o->getComponent<eng::AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->spatialBlend, 1);
    EXPECT_EQ(s->minDistance, 4);
    EXPECT_FLOAT_EQ(s->volume, 0.5f * 0.8f);
    EXPECT_EQ(s->output, "SFX") << "the player's own mixer group";
    auto* ttl = o->getComponent<Fistline::TimeToLive>();
    ASSERT_NE(ttl, nullptr);
    EXPECT_FLOAT_EQ(ttl->LifeTime, 0.5f);
    // 0.45 s and then 0.1 s more lie on either side of the clip's 0.5 s.
    seconds(0.45);
    EXPECT_EQ(named("Step").size(), 1u);
    seconds(0.1);
    EXPECT_EQ(named("Step").size(), 0u) << "gone once its clip has played";

    GlobalAudioPlayer::PlaySFXAtPosition("Burn", {0, 0, 0});
    auto burns = named("Burn");
    ASSERT_EQ(burns.size(), 1u);
    EXPECT_EQ(burns[0]->parent(), p->object().root()) << "two arguments: under the player's root";
    EXPECT_EQ(burns[0]->getComponent<Fistline::TimeToLive>(), nullptr) << "loops stay";
    // Three times the length of the clip, so a sound removed at its end would be gone by now.
    seconds(3);
    EXPECT_EQ(named("Burn").size(), 1u);
}

// The time since lastTimePlayed is measured against MinTimeBetweenCall: with 0.5 s set, a call
// after 0.3 s is dropped and one after 0.6 s plays. A throttled item ends the whole call, so items
// of the same name behind it are not played either.
TEST_F(Audio, PositionalPlaysOfAnItemAreThrottled) {
    AudioPlayer* p = player(
        {item("Hit", {sound("C")}, 1, 0.5f), item("Hit", {sound("C")}, 1, 0)}); // 1 s clips outlast the test
    auto count = [&] { return named("Hit").size(); };
    GlobalAudioPlayer::PlaySFXAtPosition("Hit", {0, 0, 0});
    EXPECT_EQ(count(), 0u) << "lastTimePlayed starts at 0: suppressed just after launch";
    EXPECT_FALSE(traces.contains("no sfx found")) << "silently";

    seconds(1);
    GlobalAudioPlayer::PlaySFXAtPosition("Hit", {0, 0, 0});
    EXPECT_EQ(count(), 2u) << "both items";
    // The stamp is the world time of the play, from which the next call is measured.
    EXPECT_FLOAT_EQ(p->AudioList[0].lastTimePlayed, static_cast<float>(w().time().time));
    seconds(0.3);
    size_t before = count();
    GlobalAudioPlayer::PlaySFXAtPosition("Hit", {0, 0, 0});
    EXPECT_EQ(count(), before) << "0.3 s later: nothing, not even the unthrottled second item";
    seconds(0.3);
    GlobalAudioPlayer::PlaySFXAtPosition("Hit", {0, 0, 0});
    EXPECT_EQ(count(), before + 2) << "0.6 s after the last play";

    float last = p->AudioList[0].lastTimePlayed;
    seconds(0.1);
    GlobalAudioPlayer::PlaySFX("Hit");
    EXPECT_EQ(p->AudioList[0].lastTimePlayed, last) << "effects ignore and keep the throttle";
}

// The event log tells what was heard: a name the list lacks and a throttled play are not.
TEST_F(Audio, TheEventLogHearsOnlyOfSoundsPlayed) {
    // The minimum of 0.5 s makes the second positional call fail the throttle.
    player({item("Hit", {sound("A")}, 1, 0.5f)});
    std::vector<std::string> heard;
    auto sub = Fistline::GameEvents::log().subscribe(
        [&](const std::string& kind, const Fistline::GameEvents::Fields& f) {
            if (kind == "sfx") heard.push_back(f["name"]);
        });
    // lastTimePlayed starts at 0, so without this wait the first play would be throttled as well.
    seconds(1);
    GlobalAudioPlayer::PlaySFXAtPosition("Hit", {0, 0, 0});
    GlobalAudioPlayer::PlaySFXAtPosition("Hit", {0, 0, 0}); // throttled
    GlobalAudioPlayer::PlaySFX("Missing");
    GlobalAudioPlayer::PlaySFX("Hit");
    // The two entries are the first positional play and the final one-shot, which ignores the
    // throttle.
    EXPECT_EQ(heard, (std::vector<std::string>{"Hit", "Hit"}));
    EXPECT_TRUE(traces.contains("no sfx found with name: Missing"));
}

// A sound played or not leaves the fight's random numbers as they were.
TEST_F(Audio, AOneClipSoundDrawsNoRandomNumber) {
    player({item("Hit", {sound("A")})});
    // A copy of the generator, not a reference: if a play drew a number, the world's next value
    // would no longer match the copy's.
    eng::Random untouched = w().random();
    GlobalAudioPlayer::PlaySFX("Hit");
    GlobalAudioPlayer::PlaySFXAtPosition("Hit", {0, 0, 0});
    EXPECT_EQ(named("Hit").size(), 1u);
    EXPECT_EQ(w().random().next(), untouched.next());
}

TEST_F(Audio, ItemsWithoutClipsAreSkippedWithATrace) {
    // The empty item comes first, to show that it is skipped and does not end the search for
    // others of the name.
    player({item("Hit", {}), item("Hit", {sound("A")})});
    seconds(0.1);
    GlobalAudioPlayer::PlaySFX("Hit");
    EXPECT_EQ(voices(), 1u);
    EXPECT_TRUE(traces.contains("sound \"Hit\" of AudioPlayer has no clips"));
    EXPECT_FALSE(traces.contains("no sfx found"));
    GlobalAudioPlayer::PlaySFXAtPosition("Hit", {0, 0, 0});
    EXPECT_EQ(named("Hit").size(), 1u);
}

// maxRange is 7 and does two jobs: it is the upper limit for the clip index of music and the
// position of the boss item in AudioList. Music at 0 and six fillers at 1 to 6 put Boss at 7.
TEST_F(Audio, MusicPicksAClipBelowMaxRangeAndBossMusicSitsAtMaxRange) {
    std::vector<std::shared_ptr<eng::AudioClip>> seven;
    for (int i = 0; i < 7; ++i)
        seven.push_back(sound(i % 2 ? "A" : "B"));
    std::vector<AudioItem> items{item("Music", seven, 0.6f)};
    for (int i = 1; i < 7; ++i)
        items.push_back(item("Filler", {sound("A")}));
    items.push_back(item("Boss", {sound("C")}));
    AudioPlayer* p = player(items);

    p->playMusic("Music");
    auto musics = named("Music");
    ASSERT_EQ(musics.size(), 1u);
    eng::AudioSource* first = p->musicSource();
    ASSERT_EQ(first, musics[0]->getComponent<eng::AudioSource>());
    EXPECT_TRUE(first->isPlaying());
    EXPECT_TRUE(first->loop);
    EXPECT_FLOAT_EQ(first->volume, 0.6f * 0.5f) << "item volume x the music volume";

    // Every call makes a new object and source, and musicSource() then points to the newer one,
    // out of reach of the first.
    p->playMusic("Music");
    eng::AudioSource* second = p->musicSource();
    EXPECT_EQ(named("Music").size(), 2u);
    EXPECT_TRUE(first->isPlaying()) << "the earlier music is neither stopped nor destroyed";
    p->stopMusic();
    EXPECT_FALSE(second->isPlaying());
    EXPECT_TRUE(first->isPlaying()) << "stopMusic stops only the newer";

    // Boss music reuses the current source and swaps its clip, so the volume stays 0.6 x 0.5 = 0.3
    // and Boss's own volume of 1 is not applied.
    p->playBossMusic();
    EXPECT_EQ(second->clip, sound("C")) << "the first clip of AudioList[maxRange]";
    EXPECT_TRUE(second->isPlaying());
    EXPECT_TRUE(second->loop);
    EXPECT_FLOAT_EQ(second->volume, 0.6f * 0.5f) << "volume as it was";
}

// Eight clips of different names are offered and indices 0 to 6 may come up. In 200 draws at even
// odds, missing one of the seven has a chance of around 3 in 10 trillion.
TEST_F(Audio, MusicClipIndexIsDrawnFromMinToMaxRange) {
    std::vector<std::shared_ptr<eng::AudioClip>> clips;
    for (int i = 0; i < 8; ++i)
        clips.push_back(
            std::make_shared<eng::AudioClip>("clip" + std::to_string(i), 8000, std::vector<float>(80)));
    AudioPlayer* p = player({item("Music", clips)});
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        p->playMusic("Music");
        seen.insert(p->musicSource()->clip->name);
    }
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_FALSE(seen.contains("clip7")) << "maxRange is exclusive";
}

TEST_F(Audio, MusicWithoutWhatItNeedsIsSkippedWithATrace) {
    AudioPlayer* p = player({item("Music", {sound("A")})});
    // No music has been started, so there is no source to stop or to reuse, and each of the two
    // calls leaves its own trace.
    p->stopMusic();
    p->playBossMusic();
    EXPECT_EQ(traces.count("no music"), 2) << traces.dump();

    // The index is now drawn from 0 to 4 but only clip 0 exists, so about four calls in five leave
    // a trace; 20 calls make at least one all but certain.
    p->maxRange = 5; // five clips wanted, one authored
    for (int i = 0; i < 20; ++i)
        p->playMusic("Music");
    EXPECT_GT(traces.count("has no clip"), 0);
    // The list has one item, so position 5 lies past its end and must be reported, not read.
    p->playBossMusic();
    EXPECT_TRUE(traces.contains("no boss music at position 5 (1 items)"));

    p->playMusic("Nothing");
    EXPECT_FALSE(traces.contains("no sfx found")) << "unknown music is silent";
    EXPECT_FALSE(p->musicSource()->isPlaying());
}

TEST_F(Audio, PlaySFXOnStartPlaysAttachedToItsObject) {
    player({item("Burn", {sound("C")}, 1, 0, true)});
    auto* fire = w().createObject("Fire");
    fire->transform().setPosition({4, 0, 1});
    // The name is set before the first frame, as the sound is played when the component starts.
    fire->addComponent<Fistline::PlaySFXOnStart>()->sfx = "Burn";
    frames(1);
    auto burns = named("Burn");
    ASSERT_EQ(burns.size(), 1u);
    // The component's own object is the parent, so the sound sits at the fire's position.
    EXPECT_EQ(burns[0]->parent(), fire);
    EXPECT_EQ(burns[0]->transform().position(), eng::Vec3(4, 0, 1));
}

} // namespace
} // namespace leveltest
