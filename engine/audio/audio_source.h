#pragma once
// Sound emitters and the ear.
//   {"type": "AudioSource", "clip": {"asset": "Sounds/Punch"}, "volume": 1, "loop": false,
//    "spatialBlend": 0, "minDistance": 1, "maxDistance": 500, "output": "SFX", "playOnAwake": true}
//
// play() starts the source's clip from the beginning (restarting it if it plays); stop() ends
// it; isPlaying() reports that voice only. playOneShot() adds a voice that runs to its end beside
// the others and is not reported by isPlaying(). Every voice of a source ends when the source is
// disabled or its object deactivated or destroyed.
//
// Loudness is worked out each frame: volume (x the one-shot's scale) x the output group's
// volume x the master volume, x the distance fade for the spatial part (spatialBlend 0 is flat,
// 1 fully positional): nothing is lost within minDistance, beyond it the gain falls as
// minDistance / distance until maxDistance, where it stays.
#include "engine/audio/audio_clip.h"
#include "engine/content/codec_fwd.h"
#include "engine/scene/component.h"

#include <memory>
#include <string>

namespace eng {

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    bool loop = false;
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;
    std::string output; // mixer group name; empty plays straight to the master
    bool playOnAwake = true;

    void play();
    void stop();
    bool isPlaying() const;
    void playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);

    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflect<AudioSource>& r);
};

// Where the game is heard from; put it on the main camera. Pan follows its right axis.
class AudioListener : public Component {
public:
    void onEnable() override;
    void onDisable() override;
    static void reflect(Reflect<AudioListener>& r) {}
};

} // namespace eng
