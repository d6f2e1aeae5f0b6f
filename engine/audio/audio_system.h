#pragma once
// Per-world sound: voices of the world's audio sources, mixer groups and the listener. Voices
// run on real time (the unscaled clock), so slow motion and a paused game (time scale 0) neither
// slow nor freeze them; they stand still while the application is paused. A non-looping voice
// stops playing once its clip's length has passed.
//
// The backend hears of a voice at the end of the frame in which it was started (in the render
// phase), with the volumes in force then, and is updated every frame after.
#include "engine/audio/audio_backend.h"
#include "engine/scene/handle.h"
#include "engine/scene/world.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioSource;
class AudioListener;

class AudioSystem : public System {
public:
    explicit AudioSystem(World& w);
    static AudioSystem& of(World& w) { return w.system<AudioSystem>(); }
    int priority() const override { return 110; } // after the camera has moved

    // The session's new worlds get a backend from this factory; the null backend when none is set.
    static void setDefaultBackend(Context& session, AudioBackendFactory factory);
    void setBackend(std::shared_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }
    NullAudioBackend* nullBackend() { return dynamic_cast<NullAudioBackend*>(backend_.get()); }

    // Mixer groups by name; an unknown group has volume 1.
    float groupVolume(const std::string& group) const;
    void setGroupVolume(const std::string& group, float volume);
    float masterVolume = 1;

    AudioListener* listener() const;

    // Voices (reached through AudioSource).
    VoiceId startVoice(AudioSource& source, std::shared_ptr<AudioClip> clip, bool oneShot, float volumeScale);
    void stopVoices(const AudioSource& source, bool mainOnly);
    bool isPlaying(const AudioSource& source) const;
    // Voices still playing.
    size_t voiceCount() const;

    // Gain and pan of a voice at a position with the current listener.
    void gainAndPan(const AudioSource& source, float volumeScale, float& gain, float& pan) const;

    void render() override;

    void add(AudioListener* l);
    void remove(AudioListener* l);

private:
    struct Voice {
        VoiceId id = 0;
        Ref<AudioSource> source;
        const AudioSource* sourceRaw = nullptr;
        std::shared_ptr<AudioClip> clip;
        bool oneShot = false;
        bool loop = false;
        float volumeScale = 1;
        double elapsed = 0;
        bool announced = false; // the backend knows of it
        bool ended = false;
    };
    void finish(Voice& v, VoiceEnd why);

    std::shared_ptr<AudioBackend> backend_;
    std::map<std::string, float> groups_;
    std::vector<AudioListener*> listeners_;
    std::vector<Voice> voices_;
    VoiceId nextVoice_ = 1;
};

} // namespace eng
