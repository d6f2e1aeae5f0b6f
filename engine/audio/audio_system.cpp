/*
 * Turns the voices that sources ask for into calls on an audio backend, frame by frame. startVoice
 * only appends a record; render does the rest, advancing clocks, ending voices that have run out
 * or lost their source, and telling the backend start for a new voice and update for a known one.
 * The announced flag records whether the backend has been told of a voice, and so whether an end
 * call is due. finish only flags a voice as ended, and render erases flagged voices after its
 * loop, so voices_ keeps its layout while it is walked.
 */
#include "engine/audio/audio_system.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/scene_object.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
struct DefaultAudioBackend {
    AudioBackendFactory make;
};

// The clip's name is copied as text, so an event stays readable after its clip is gone. A voice
// with no clip gives an empty name.
AudioEvent eventOf(AudioEvent::Kind kind, const VoiceStart& v, float gain, float pan) {
    AudioEvent e;
    e.kind = kind;
    e.voice = v.id;
    e.clip = v.clip ? v.clip->name : std::string();
    e.position = v.position;
    e.volume = gain;
    e.pan = pan;
    e.loop = v.loop;
    e.oneShot = v.oneShot;
    e.group = v.group;
    return e;
}
} // namespace

// ---- null backend ----

void NullAudioBackend::start(const VoiceStart& v) {
    playing[v.id] = Voice{v, v.gain, v.pan};
    events.push_back(eventOf(AudioEvent::Kind::Start, v, v.gain, v.pan));
}

// Adds no event of its own; the values kept here reappear in the event that end logs. An unknown
// id is ignored.
void NullAudioBackend::update(VoiceId id, float gain, float pan) {
    if (auto it = playing.find(id); it != playing.end()) {
        it->second.gain = gain;
        it->second.pan = pan;
    }
}

// The event carries the latest gain and pan but the position of the start. It is built before the
// erase because it reads from the entry, and a second end for the same id does nothing.
void NullAudioBackend::end(VoiceId id, VoiceEnd why) {
    auto it = playing.find(id);
    if (it == playing.end()) return;
    events.push_back(eventOf(why == VoiceEnd::Stopped ? AudioEvent::Kind::Stop : AudioEvent::Kind::Finish,
                             it->second.start, it->second.gain, it->second.pan));
    playing.erase(it);
}

std::vector<AudioEvent> NullAudioBackend::starts() const {
    std::vector<AudioEvent> out;
    for (auto& e : events)
        if (e.kind == AudioEvent::Kind::Start) out.push_back(e);
    return out;
}

int NullAudioBackend::startCount(const std::string& clip) const {
    int n = 0;
    for (auto& e : events)
        n += e.kind == AudioEvent::Kind::Start && e.clip == clip;
    return n;
}

// The pointer leads into playing, so it must not be kept past the end of that voice.
const NullAudioBackend::Voice* NullAudioBackend::playingClip(const std::string& clip) const {
    for (auto& [id, v] : playing)
        if (v.start.clip && v.start.clip->name == clip) return &v;
    return nullptr;
}

// ---- system ----

AudioSystem::AudioSystem(World& w) : System(w) {
    if (auto* d = w.context().find<DefaultAudioBackend>(); d && d->make) backend_ = d->make();
    // Covers both no factory and a factory that returned null. With the same fallback in
    // setBackend it keeps backend_ non-null, which finish and render rely on.
    if (!backend_) backend_ = std::make_shared<NullAudioBackend>();
}

void AudioSystem::setDefaultBackend(Context& session, AudioBackendFactory factory) {
    session.get<DefaultAudioBackend>().make = std::move(factory);
}

void AudioSystem::setBackend(std::shared_ptr<AudioBackend> backend) {
    // Voices the old backend knew of are told again to the new one at the next frame.
    for (auto& v : voices_)
        v.announced = false;
    backend_ = backend ? std::move(backend) : std::make_shared<NullAudioBackend>();
}

float AudioSystem::groupVolume(const std::string& group) const {
    auto it = groups_.find(group);
    return it == groups_.end() ? 1.f : it->second;
}

void AudioSystem::setGroupVolume(const std::string& group, float volume) {
    groups_[group] = std::max(0.f, volume);
}

void AudioSystem::add(AudioListener* l) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}
void AudioSystem::remove(AudioListener* l) { std::erase(listeners_, l); }

// The listener added first is in force; when it is removed, the next in order of adding takes
// over.
AudioListener* AudioSystem::listener() const { return listeners_.empty() ? nullptr : listeners_.front(); }

VoiceId AudioSystem::startVoice(AudioSource& source, std::shared_ptr<AudioClip> clip, bool oneShot,
                                float volumeScale) {
    Voice v;
    v.id = nextVoice_++;
    v.source = Ref<AudioSource>(&source);
    v.sourceRaw = &source;
    v.clip = std::move(clip);
    v.oneShot = oneShot;
    v.volumeScale = volumeScale;
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

// A voice stopped before its first render was never announced, so the backend hears neither its
// start nor its end.
void AudioSystem::finish(Voice& v, VoiceEnd why) {
    if (v.ended) return;
    v.ended = true;
    if (v.announced) backend_->end(v.id, why);
}

void AudioSystem::stopVoices(const AudioSource& source, bool mainOnly) {
    for (auto& v : voices_)
        if (v.sourceRaw == &source && (!mainOnly || !v.oneShot)) finish(v, VoiceEnd::Stopped);
}

size_t AudioSystem::voiceCount() const {
    return static_cast<size_t>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.ended; }));
}

bool AudioSystem::isPlaying(const AudioSource& source) const {
    for (auto& v : voices_)
        if (v.sourceRaw == &source && !v.oneShot && !v.ended) return true;
    return false;
}

// With volume 0.8, scale 0.5 and both other volumes at 1, base is 0.4. At distance 8 with
// minDistance 2 and maxDistance 50, fade is 2/8 = 0.25, and a blend of 0.5 gives 0.4 * (0.5 +
// 0.125) = 0.25. Past maxDistance the fade stays at lo/hi instead of reaching zero.
void AudioSystem::gainAndPan(const AudioSource& s, float volumeScale, float& gain, float& pan) const {
    float base = std::max(0.f, s.volume) * std::max(0.f, volumeScale) * groupVolume(s.output) *
                 std::max(0.f, masterVolume);
    float blend = std::clamp(s.spatialBlend, 0.f, 1.f);
    gain = base;
    pan = 0;
    AudioListener* l = listener();
    if (blend <= 0 || !l) return;
    Vec3 delta = s.transform().position() - l->transform().position();
    float d = glm::length(delta);
    // These floors keep lo above zero and hi no smaller than lo, as the clamp and the division
    // below need.
    float lo = std::max(s.minDistance, 1e-3f), hi = std::max(s.maxDistance, lo);
    float fade = lo / std::clamp(d, lo, hi);
    gain = base * ((1 - blend) + blend * fade);
    // With the source almost on the listener there is no usable direction, so pan stays centred.
    if (d > 1e-4f) pan = blend * std::clamp(glm::dot(delta / d, l->transform().right()), -1.f, 1.f);
}

void AudioSystem::render() {
    const double dt = world().applicationPaused() ? 0.0 : world().time().unscaledDeltaTime;
    for (size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        if (v.ended) continue;
        AudioSource* s = v.source.get();
        if (!s) {
            finish(v, VoiceEnd::Stopped);
            continue;
        }
        bool loop = !v.oneShot && s->loop;
        double length = v.clip ? v.clip->length() : 0;
        // The clock first advances in the frame after the announcement, so even a voice of length
        // zero gets a start before its finish.
        if (v.announced) {
            v.elapsed += dt;
            if (!loop || length <= 0) {
                if (v.elapsed >= length) {
                    finish(v, VoiceEnd::Finished);
                    continue;
                }
            } else {
                // The remainder is kept rather than reset: with length 2, an elapsed time of 2.2
                // becomes 0.2.
                v.elapsed = std::fmod(v.elapsed, length);
            }
        }
        float gain, pan;
        gainAndPan(*s, v.volumeScale, gain, pan);
        if (!v.announced) {
            VoiceStart start;
            start.id = v.id;
            start.clip = v.clip;
            start.loop = loop;
            start.oneShot = v.oneShot;
            start.gain = gain;
            start.pan = pan;
            start.position = s->transform().position();
            start.group = s->output;
            v.announced = true;
            backend_->start(start);
        } else {
            backend_->update(v.id, gain, pan);
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return v.ended; });
}

} // namespace eng
