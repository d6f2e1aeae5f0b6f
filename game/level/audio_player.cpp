/*
 * Plays sound effects and music by name from a player's list of items. The static calls reach the
 * player through a reference kept per world, which awake fills in, so they do nothing before that.
 * An effect goes through the player's own source or gets an object of its own at a position. Music
 * gets a new object, whose source is remembered for stopMusic and playBossMusic. Effects and
 * playMusic multiply the item's volume by a volume read from the game settings in awake.
 */
#include "game/level/audio_player.h"

#include "engine/audio/audio_source.h"
#include "engine/content/reflect.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/sound_names.h"
#include "game/level/timed_removal.h"

namespace Fistline {

namespace {
// Kept as a system of the world instead of a global variable, so that each world has its own
// player.
struct WorldAudio : eng::System {
    using eng::System::System;
    eng::Ref<AudioPlayer> audioPlayer;
};
} // namespace

eng::Ref<AudioPlayer>& GlobalAudioPlayer::audioPlayer(eng::World& world) {
    return world.system<WorldAudio>().audioPlayer;
}

namespace {
// The event log hears of a sound the player plays: not of a name it lacks nor of a throttled play.
void played(eng::World* world, const std::string& name, bool found) {
    if (found)
        GameEvents::raise(world, "sfx", {{"name", name}});
    else
        eng::Trace::log(eng::TraceLevel::Debug, "no sfx found with name: " + name);
}
} // namespace

void AudioItem::reflect(eng::Reflect<AudioItem>& r) {
    r.field("name", &AudioItem::name)
        .field("volume", &AudioItem::volume)
        .field("MinTimeBetweenCall", &AudioItem::MinTimeBetweenCall)
        .field("loop", &AudioItem::loop)
        .field("clip", &AudioItem::clip);
}

bool AudioPlayer::hasSound(std::string_view name) const {
    for (auto& item : AudioList)
        if (item.name == name) return true;
    return false;
}

void AudioPlayer::awake() {
    GlobalAudioPlayer::audioPlayer(*world()) = this;
    source_ = object().getComponent<eng::AudioSource>();
    // Read once here: a later change of the settings does not reach these copies. Without settings
    // both stay at 1.
    if (auto settings = GameSettings::load(*world())) {
        musicVolume_ = settings->MusicVolume;
        sfxVolume_ = settings->SFXVolume;
    }
}

// Returns a pointer into the item's own clip list, good only while that list is unchanged, or null
// when the list is empty.
const std::shared_ptr<eng::AudioClip>* AudioPlayer::pickClip(const AudioItem& item) {
    if (item.clip.empty()) {
        eng::traceWarning("sound \"{}\" of {} has no clips", item.name, name());
        return nullptr;
    }
    // One clip needs no draw: a sound played or not must not move the fight's random numbers.
    if (item.clip.size() == 1) return &item.clip.front();
    // The upper end is exclusive: three clips give 0, 1 or 2.
    int i = world()->random().range(0, static_cast<int>(item.clip.size()));
    return &item.clip[static_cast<size_t>(i)];
}

void AudioPlayer::playSFX(const std::string& sfxName) {
    bool found = false;
    // The search goes on after a match, so items that share a name are all played.
    for (auto& item : AudioList) {
        if (item.name != sfxName) continue;
        found = true;
        const auto* clip = pickClip(item);
        if (!clip) continue;
        eng::AudioSource* s = source_.get();
        if (!s) {
            eng::traceWarning("AudioPlayer {} has no audio source; \"{}\" not played", name(), sfxName);
            continue;
        }
        s->playOneShot(*clip);
        s->volume = item.volume * sfxVolume_;
        s->loop = item.loop;
    }
    played(world(), sfxName, found);
}

void AudioPlayer::playSFXAtPosition(const std::string& sfxName, eng::Vec3 position,
                                    eng::SceneObject* parent) {
    bool found = false;
    double now = world()->time().time;
    for (auto& item : AudioList) {
        if (item.name != sfxName) continue;
        // Too soon after the last one: the whole call ends here, later items included.
        if (now - item.lastTimePlayed < item.MinTimeBetweenCall) return;
        found = true;
        // Stamped before a clip is picked, so an item without clips starts its interval too. With
        // a minimum of 0.1, a play at 2.0 s blocks one at 2.05 and lets one at 2.15 through.
        item.lastTimePlayed = static_cast<float>(now);
        const auto* clip = pickClip(item);
        if (!clip) continue;
        eng::SceneObject* o = world()->createObject(sfxName, parent);
        // Set after the object has its parent and as a world position, so the parent's own
        // placement does not shift the sound.
        o->transform().setPosition(position);
        auto* src = o->addComponent<eng::AudioSource>();
        // The sound is to begin at play() below, once clip, volume and output are set.
        src->playOnAwake = false;
        src->clip = *clip;
        src->spatialBlend = 1;
        src->minDistance = 4;
        src->volume = item.volume * sfxVolume_;
        // Sends the sound to the same output as the player's own source, if there is one.
        if (eng::AudioSource* s = source_.get()) src->output = s->output;
        src->loop = item.loop;
        src->play();
        // The object lives as long as its clip: 1.5 s of sound give a LifeTime of 1.5. A looping
        // item has no end to time, so whoever started it must see to its removal.
        if (!item.loop && *clip) o->addComponent<TimeToLive>()->LifeTime = (*clip)->length();
    }
    played(world(), sfxName, found);
}

void AudioPlayer::playSFXAtPosition(const std::string& sfxName, eng::Vec3 position) {
    playSFXAtPosition(sfxName, position, object().root());
}

void AudioPlayer::playMusic(const std::string& musicName) {
    // Each call makes another music object and leaves the earlier one alone. Call stopMusic before
    // this to end the old music, since afterwards it reaches only the new source.
    eng::SceneObject* o = world()->createObject("Music");
    auto* as = o->addComponent<eng::AudioSource>();
    as->playOnAwake = false;
    // Remembered before the name is looked up, so even an unknown name leaves a silent source that
    // playBossMusic can use.
    AS_ = as;
    for (auto& item : AudioList) {
        if (item.name != musicName) continue;
        // The index is drawn from the player's range, not from the item's clip count, hence the
        // check below. With the range 0 to 7 it is 0 to 6; an item with three clips plays for 0 to
        // 2 and only warns for 3 to 6.
        int i = world()->random().range(minRange, maxRange);
        if (i < 0 || static_cast<size_t>(i) >= item.clip.size()) {
            eng::traceWarning("music \"{}\" of {} has no clip {} ({} clips)", musicName, name(), i,
                              item.clip.size());
            continue;
        }
        as->clip = item.clip[static_cast<size_t>(i)];
        as->loop = true;
        as->volume = item.volume * musicVolume_;
        as->play();
        GameEvents::raise(world(), "music", {{"name", musicName}, {"clip", i}});
    }
}

void AudioPlayer::stopMusic() {
    if (eng::AudioSource* as = AS_.get())
        as->stop();
    else
        eng::traceWarning("AudioPlayer {}: no music to stop", name());
}

void AudioPlayer::playBossMusic() {
    // The boss music takes over the source of the last playMusic, so that call has to come first.
    eng::AudioSource* as = AS_.get();
    if (!as) {
        eng::traceWarning("AudioPlayer {}: no music source for the boss music", name());
        return;
    }
    // Here maxRange is a position in AudioList: with 7, the boss music is the eighth item and a
    // shorter list ends in the warning.
    if (maxRange < 0 || static_cast<size_t>(maxRange) >= AudioList.size() ||
        AudioList[maxRange].clip.empty()) {
        eng::traceWarning("AudioPlayer {}: no boss music at position {} ({} items)", name(), maxRange,
                          AudioList.size());
        return;
    }
    const AudioItem& item = AudioList[static_cast<size_t>(maxRange)];
    // Only the clip changes; loop and volume stay as they were on this source.
    as->clip = item.clip[0];
    as->play();
    GameEvents::raise(world(), "music", {{"name", item.name}, {"clip", 0}});
}

void AudioPlayer::reflect(eng::Reflect<AudioPlayer>& r) {
    r.field("AudioList", &AudioPlayer::AudioList)
        .field("minRange", &AudioPlayer::minRange)
        .field("maxRange", &AudioPlayer::maxRange)
        .method("playSFX", &AudioPlayer::playSFX)
        .method("playMusic", &AudioPlayer::playMusic)
        .method("stopMusic", &AudioPlayer::stopMusic)
        .method("playBossMusic", &AudioPlayer::playBossMusic);
}

static eng::Registration<AudioPlayer> regAudioPlayer("AudioPlayer");

namespace {
AudioPlayer* playerFor(eng::World& world, const std::string& sfxName) {
    // An empty name ends here, before the player searches its list and traces a name it lacks.
    if (sfxName.empty()) return nullptr;
    return GlobalAudioPlayer::audioPlayer(world).get();
}
} // namespace

void GlobalAudioPlayer::PlaySFX(eng::World& world, const std::string& sfxName) {
    if (AudioPlayer* p = playerFor(world, sfxName)) p->playSFX(sfxName);
}

void GlobalAudioPlayer::PlaySFXAtPosition(eng::World& world, const std::string& sfxName, eng::Vec3 position) {
    if (AudioPlayer* p = playerFor(world, sfxName)) p->playSFXAtPosition(sfxName, position);
}

void GlobalAudioPlayer::PlaySFXAtPosition(eng::World& world, const std::string& sfxName, eng::Vec3 position,
                                          eng::SceneObject* parent) {
    if (AudioPlayer* p = playerFor(world, sfxName)) p->playSFXAtPosition(sfxName, position, parent);
}

void GlobalAudioPlayer::PlayMusic(eng::World& world, const std::string& musicName) {
    // Goes around playerFor, so an empty name still reaches playMusic and replaces the remembered
    // music source.
    if (AudioPlayer* p = audioPlayer(world).get()) p->playMusic(musicName);
}

void PlaySFXOnStart::start() {
    GlobalAudioPlayer::PlaySFXAtPosition(*world(), sfx, transform().position(), &object());
}

void PlaySFXOnStart::reflect(eng::Reflect<PlaySFXOnStart>& r) {
    r.field("sfx", &PlaySFXOnStart::sfx, unknownSound);
}

static eng::Registration<PlaySFXOnStart> regOnStart("PlaySFXOnStart");

} // namespace Fistline
