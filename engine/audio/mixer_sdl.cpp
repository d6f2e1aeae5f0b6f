/*
 * Plays voices on SDL2_mixer channels, with one process-wide Device shared by the backends of all
 * worlds. Device counts its users: the first acquire opens the audio device and the last release
 * frees the chunks and closes it. The owners table runs parallel to the mixer's channels and tells
 * which backend and voice each one serves, so a backend touches only its own. start converts the
 * clip or finds it in the cache, claims a channel and plays; update and end look the channel up
 * again by backend and voice id, and do nothing when the voice has none.
 */
#include "engine/audio/mixer.h"

#include "engine/audio/audio_clip.h"
#include "engine/scene/trace.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <unordered_map>
#include <vector>

namespace eng {
namespace {

constexpr int kFirstChannels = 32;
constexpr int kMaxChannels = 256;

struct Owner {
    const MixerAudioBackend* backend = nullptr;
    VoiceId voice = 0;
    // Both lie outside the range of real values, so the first apply on a fresh owner sends volume
    // and panning to the device.
    float gain = -1, pan = 2; // as last given to the device
};

struct CachedChunk {
    // Held weakly, so the cache does not keep a clip alive.
    std::weak_ptr<const AudioClip> clip;
    Mix_Chunk* chunk = nullptr;
};

// The one audio device of the process, shared by every world's backend.
struct Device {
    bool open = false;
    bool refusedTraced = false;
    int users = 0;
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    std::vector<Owner> owners; // per mixer channel
    std::unordered_map<const AudioClip*, CachedChunk> chunks;
    std::set<MixerAudioBackend*> backends;

    // Each success adds one user and must be matched by one release. On failure nothing is
    // counted, and the audio subsystem is shut again if it had been started, since SDL counts its
    // initialisations.
    bool acquire() {
        if (open) {
            ++users;
            return true;
        }
        std::string why;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
        } else if (SDL_GetNumAudioDevices(0) == 0) {
            // Opening would only fail, after the audio library has complained at length.
            why = "no audio output device";
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        } else if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            why = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        if (!why.empty()) {
            // Said once; later worlds try again quietly (a device may have appeared).
            if (!refusedTraced) trace("no sound: {}; playing silently", why);
            refusedTraced = true;
            return false;
        }
        // The device may have been opened with other values than those asked for, and chunkFor
        // converts to what is reported here.
        Mix_QuerySpec(&frequency, &format, &channels);
        owners.assign(static_cast<size_t>(Mix_AllocateChannels(kFirstChannels)), Owner{});
        open = true;
        users = 1;
        trace("sound on \"{}\" at {} Hz, {} channels", SDL_GetCurrentAudioDriver(), frequency, channels);
        return true;
    }

    // Playback is halted before the chunks are freed, as the mixer reads their samples while
    // playing. The chunks go too because they are in this device's format, which may differ at the
    // next opening.
    void release() {
        if (!open || --users > 0) return;
        Mix_HaltChannel(-1);
        for (auto& [k, c] : chunks)
            Mix_FreeChunk(c.chunk);
        chunks.clear();
        owners.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        open = false;
    }

    // The clip in the device's format, made once per clip.
    Mix_Chunk* chunkFor(const std::shared_ptr<const AudioClip>& clip) {
        auto it = chunks.find(clip.get());
        // The map is keyed by address, and a new clip may be allocated where a dead one was.
        // Comparing the locked pointer tells the two apart; a stale entry is dropped and the clip
        // converted afresh.
        if (it != chunks.end() && it->second.clip.lock() == clip) return it->second.chunk;
        if (it != chunks.end()) {
            forget(it->second.chunk);
            chunks.erase(it);
        }
        sweep();
        std::vector<int16_t> s16 = clip->samplesInt16();
        if (s16.empty()) return nullptr;
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip->sampleRate(), format, static_cast<Uint8>(channels),
                              frequency) < 0) {
            traceWarning("sound \"{}\" cannot be converted: {}", clip->name, SDL_GetError());
            return nullptr;
        }
        cvt.len = static_cast<int>(s16.size() * sizeof(int16_t));
        // The conversion works in place, so the buffer must have room for the grown result. 1000
        // mono samples are 2000 bytes, and become 4000 for a 16-bit stereo device at the same
        // rate. SDL_malloc is needed here and for the chunk, as Mix_FreeChunk releases both with
        // SDL's own free.
        auto* buf = static_cast<Uint8*>(SDL_malloc(static_cast<size_t>(cvt.len) * std::max(1, cvt.len_mult)));
        if (!buf) return nullptr;
        std::memcpy(buf, s16.data(), static_cast<size_t>(cvt.len));
        cvt.buf = buf;
        Uint32 bytes = static_cast<Uint32>(cvt.len);
        if (cvt.needed) {
            if (SDL_ConvertAudio(&cvt) != 0) {
                SDL_free(buf);
                return nullptr;
            }
            bytes = static_cast<Uint32>(cvt.len_cvt);
        }
        auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
        if (!chunk) {
            SDL_free(buf);
            return nullptr;
        }
        chunk->allocated = 1; // Mix_FreeChunk frees the samples too
        chunk->abuf = buf;
        chunk->alen = bytes;
        chunk->volume = MIX_MAX_VOLUME;
        chunks[clip.get()] = {clip, chunk};
        return chunk;
    }

    // Stops whatever still plays a chunk about to be freed.
    void forget(Mix_Chunk* chunk) {
        for (int ch = 0; ch < static_cast<int>(owners.size()); ++ch)
            if (Mix_GetChunk(ch) == chunk) {
                Mix_HaltChannel(ch);
                owners[ch] = {};
            }
        Mix_FreeChunk(chunk);
    }

    // Chunks of clips nobody holds any more.
    void sweep() {
        for (auto it = chunks.begin(); it != chunks.end();) {
            if (it->second.clip.expired()) {
                forget(it->second.chunk);
                it = chunks.erase(it);
            } else {
                ++it;
            }
        }
    }

    // A paused channel still counts as playing, so a held voice does not lose its place. When all
    // are busy the count doubles, from 32 to 64 and on to 256, and the first new channel is
    // returned: 32 after the first growth. Returns -1 at the limit.
    int freeChannel() {
        for (int ch = 0; ch < static_cast<int>(owners.size()); ++ch)
            if (!Mix_Playing(ch)) return ch;
        if (owners.size() >= kMaxChannels) return -1;
        int before = static_cast<int>(owners.size());
        int now = Mix_AllocateChannels(std::min(kMaxChannels, before * 2));
        owners.resize(static_cast<size_t>(now));
        return now > before ? before : -1;
    }

    // The id alone is not enough, because each world's AudioSystem numbers its voices from 1.
    int channelOf(const MixerAudioBackend* b, VoiceId id) const {
        for (int ch = 0; ch < static_cast<int>(owners.size()); ++ch)
            if (owners[ch].backend == b && owners[ch].voice == id) return ch;
        return -1;
    }

    // Compares with what the device was last given, not with the previous frame, so a slow drift
    // still gets through once it adds up. A gain of 0.5 becomes volume 64 of 128.
    void apply(int ch, float gain, float pan) {
        Owner& o = owners[ch];
        if (std::abs(o.gain - gain) > 0.002f) {
            Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME)));
            o.gain = gain;
        }
        if (std::abs(o.pan - pan) > 0.004f) {
            // Equal power across the stereo field; centred keeps both sides at full level.
            float a = (std::clamp(pan, -1.f, 1.f) + 1) * 0.785398f;
            // Pan 0 gives cos and sin of 45 degrees, about 0.707, times 1.41421 = 1 on both sides.
            // Pan 0.5 gives about 0.54 on the left (138 of 255), while the right would be 1.31 and
            // is capped at 1.
            float l = std::min(1.f, std::cos(a) * 1.41421f), r = std::min(1.f, std::sin(a) * 1.41421f);
            Mix_SetPanning(ch, static_cast<Uint8>(std::lround(l * 255)),
                           static_cast<Uint8>(std::lround(r * 255)));
            o.pan = pan;
        }
    }
};

Device& device() {
    static Device d;
    return d;
}

} // namespace

std::shared_ptr<MixerAudioBackend> MixerAudioBackend::open() {
    if (!device().acquire()) return nullptr;
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<MixerAudioBackend> b(new MixerAudioBackend());
    device().backends.insert(b.get());
    return b;
}

// Own channels are silenced first, because release keeps the device open while other backends use
// it.
MixerAudioBackend::~MixerAudioBackend() {
    Device& d = device();
    if (d.open)
        for (int ch = 0; ch < static_cast<int>(d.owners.size()); ++ch)
            if (d.owners[ch].backend == this) {
                Mix_HaltChannel(ch);
                d.owners[ch] = {};
            }
    d.backends.erase(this);
    d.release();
}

void MixerAudioBackend::start(const VoiceStart& v) {
    Device& d = device();
    if (!d.open || !v.clip) return;
    Mix_Chunk* chunk = d.chunkFor(v.clip);
    if (!chunk) return;
    int ch = d.freeChannel();
    if (ch < 0) {
        trace("sound \"{}\" dropped: every channel is busy", v.clip->name);
        return;
    }
    // Must come before apply, which compares with this entry: a fresh owner makes it send both
    // values, whatever the channel's last voice had. Volume and pan are then in place before the
    // first sample plays.
    d.owners[ch] = {this, v.id};
    Mix_Resume(ch); // a channel left paused would hold the new voice too
    d.apply(ch, v.gain, v.pan);
    if (Mix_PlayChannel(ch, chunk, v.loop ? -1 : 0) < 0) {
        d.owners[ch] = {};
        return;
    }
    if (paused_) Mix_Pause(ch);
}

void MixerAudioBackend::update(VoiceId id, float gain, float pan) {
    Device& d = device();
    if (!d.open) return;
    int ch = d.channelOf(this, id);
    if (ch >= 0) d.apply(ch, gain, pan);
}

void MixerAudioBackend::end(VoiceId id, VoiceEnd why) {
    Device& d = device();
    if (!d.open) return;
    int ch = d.channelOf(this, id);
    if (ch < 0) return;
    // A voice the clock calls finished may have a few milliseconds left on the device: let them
    // play out rather than click.
    if (why == VoiceEnd::Stopped) Mix_HaltChannel(ch);
    // From here on the channel belongs to no voice. A tail still playing keeps it from being
    // reused until it falls silent.
    d.owners[ch] = {};
}

void MixerAudioBackend::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    Device& d = device();
    if (!d.open) return;
    for (int ch = 0; ch < static_cast<int>(d.owners.size()); ++ch)
        if (d.owners[ch].backend == this) paused ? Mix_Pause(ch) : Mix_Resume(ch);
}

// An owner entry outlasts its sound until end is called, so the mixer is asked as well.
size_t MixerAudioBackend::playingVoices() const {
    Device& d = device();
    size_t n = 0;
    if (!d.open) return 0;
    for (int ch = 0; ch < static_cast<int>(d.owners.size()); ++ch)
        if (d.owners[ch].backend == this && Mix_Playing(ch)) ++n;
    return n;
}

AudioBackendFactory MixerAudioBackend::factory() {
    // Each call tries the device anew, so a world made later can have sound where an earlier one
    // got the null backend.
    return []() -> std::shared_ptr<AudioBackend> {
        if (auto m = open()) return m;
        return std::make_shared<NullAudioBackend>();
    };
}

void MixerAudioBackend::setAllPaused(bool paused) {
    for (MixerAudioBackend* b : device().backends)
        b->setPaused(paused);
}

} // namespace eng
