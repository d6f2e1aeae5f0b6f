#pragma once
// Every sound the game's code plays goes by name through the scene's audio player, reached
// through the GlobalAudioPlayer facade. Callers hold names, never clips; a name the player does
// not know is traced and otherwise ignored.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/math/types.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/core/sound_names.h"

#include <memory>
#include <string>
#include <vector>

namespace Fistline {

class AudioItem {
public:
    std::string name;
    float volume = 1;
    float MinTimeBetweenCall = 0; // between two positional plays
    bool loop = false;
    std::vector<std::shared_ptr<eng::AudioClip>> clip; // one is picked at random per play
    float lastTimePlayed = 0;                          // game time of the last positional play

    static void reflect(eng::Reflect<AudioItem>& r);
};

class AudioPlayer : public eng::Component, public SoundList {
public:
    std::vector<AudioItem> AudioList;
    int minRange = 0; // music clip index, inclusive
    int maxRange = 7; // music clip index, exclusive; also where the boss music sits in AudioList

    void awake() override;
    bool hasSound(std::string_view name) const override;

    void playSFX(const std::string& name);
    void playSFXAtPosition(const std::string& name, eng::Vec3 position, eng::SceneObject* parent);
    // Attached to the root of the audio player's own hierarchy.
    void playSFXAtPosition(const std::string& name, eng::Vec3 position);
    void playMusic(const std::string& name);
    void stopMusic();
    void playBossMusic();

    float musicVolume() const { return musicVolume_; }
    float sfxVolume() const { return sfxVolume_; }
    // The music source of the last playMusic, or null.
    eng::AudioSource* musicSource() const { return AS_.get(); }

    static void reflect(eng::Reflect<AudioPlayer>& r);

private:
    const std::shared_ptr<eng::AudioClip>* pickClip(const AudioItem& item);

    eng::Ref<eng::AudioSource> source_;
    float musicVolume_ = 1;
    float sfxVolume_ = 1;
    eng::Ref<eng::AudioSource> AS_;
};

class GlobalAudioPlayer {
public:
    // The world's audio player created last; not cleared when it goes away.
    static eng::Ref<AudioPlayer>& audioPlayer(eng::World& world);

    // Each does nothing for an empty name or when the world has no audio player alive.
    static void PlaySFX(eng::World& world, const std::string& sfxName);
    static void PlaySFXAtPosition(eng::World& world, const std::string& sfxName, eng::Vec3 position);
    static void PlaySFXAtPosition(eng::World& world, const std::string& sfxName, eng::Vec3 position,
                                  eng::SceneObject* parent);
    // No test for the empty name.
    static void PlayMusic(eng::World& world, const std::string& musicName);
};

// Plays its sound where its object is, attached to it, when the object starts.
class PlaySFXOnStart : public eng::Component {
public:
    std::string sfx;
    void start() override;
    static void reflect(eng::Reflect<PlaySFXOnStart>& r);
};

} // namespace Fistline
