#pragma once
// Sound through the audio device (SDL2_mixer): each voice on a mixer channel with its gain and
// pan, looping or playing once. Machines without an audio device (CI, a virtual display) get the
// null backend instead, with a trace; nothing fails.
#include "engine/audio/audio_backend.h"

#include <memory>

namespace eng {

class MixerAudioBackend : public AudioBackend {
public:
    // A backend on the shared device, opening it on first use; nullptr (traced once) when the
    // device cannot be had.
    static std::shared_ptr<MixerAudioBackend> open();
    ~MixerAudioBackend() override;

    void start(const VoiceStart& v) override;
    void update(VoiceId id, float gain, float pan) override;
    void end(VoiceId id, VoiceEnd why) override;

    // Holds every voice where it is (the application lost focus) or lets them go on.
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    // Voices of this backend the device is still playing.
    size_t playingVoices() const;

    // A factory for new worlds: the device's backend, else the null one.
    static AudioBackendFactory factory();
    // Every open backend's voices held or released together (the window's focus).
    static void setAllPaused(bool paused);

private:
    MixerAudioBackend() = default;
    bool paused_ = false;
};

} // namespace eng
