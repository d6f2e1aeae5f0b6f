/*
 * Connects the audio components to their world's AudioSystem, which holds the voices. A source
 * keeps just its settings and passes itself along with requests to start, stop or query voices,
 * while a listener adds and removes itself as it is enabled and disabled. Starting a sound
 * requires a world and an active, enabled source; otherwise the request is traced and dropped.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_system.h"
#include "engine/content/reflect.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"

namespace eng {

void AudioSource::reflect(Reflect<AudioSource>& r) {
    r.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("loop", &AudioSource::loop)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .field("output", &AudioSource::output)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .method("Play", &AudioSource::play)
        .method("Stop", &AudioSource::stop);
}
static Registration<AudioSource> sourceReg("AudioSource");
static Registration<AudioListener> listenerReg("AudioListener");

void AudioSource::play() {
    World* w = world();
    if (!w || !isActiveAndEnabled()) {
        trace("audio source on {} cannot play while disabled",
              objectPtr() ? object().name : std::string("nothing"));
        return;
    }
    auto& sys = AudioSystem::of(*w);
    // Runs before the clip test, so playing with no clip set still ends the current voice. The
    // true flag spares one-shots, which onDisable() ends by passing false.
    sys.stopVoices(*this, true);
    if (clip) sys.startVoice(*this, clip, false, 1);
}

void AudioSource::stop() {
    if (World* w = world())
        if (auto* sys = w->findSystem<AudioSystem>()) sys->stopVoices(*this, true);
}

bool AudioSource::isPlaying() const {
    World* w = world();
    auto* sys = w ? w->findSystem<AudioSystem>() : nullptr;
    return sys && sys->isPlaying(*this);
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
    World* w = world();
    // Tested first, so a missing clip is what gets traced even on a disabled source.
    if (!c) {
        trace("audio source on {}: one-shot without a clip",
              objectPtr() ? object().name : std::string("nothing"));
        return;
    }
    if (!w || !isActiveAndEnabled()) {
        trace("audio source on {} cannot play while disabled",
              objectPtr() ? object().name : std::string("nothing"));
        return;
    }
    AudioSystem::of(*w).startVoice(*this, std::move(c), true, volumeScale);
}

void AudioSource::onEnable() {
    // Runs on each enabling, so a source switched off and on again starts its clip from the
    // beginning.
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
    if (auto* sys = world()->findSystem<AudioSystem>()) sys->stopVoices(*this, false);
}

void AudioListener::onEnable() { AudioSystem::of(*world()).add(this); }
void AudioListener::onDisable() {
    if (auto* sys = world()->findSystem<AudioSystem>()) sys->remove(this);
}

} // namespace eng
