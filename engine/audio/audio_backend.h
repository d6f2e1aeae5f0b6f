#pragma once
// The audio system tells a backend which voices play and how loud; the backend mixes. The null
// backend records every start and stop so tests can see what played, where and how loud.
#include "engine/math/types.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioClip;

using VoiceId = uint64_t;

struct VoiceStart {
    VoiceId id = 0;
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    bool oneShot = false;
    float gain = 1; // everything applied: volumes, group, master, distance
    float pan = 0;  // -1 left .. 1 right
    Vec3 position{0};
    std::string group;
};

enum class VoiceEnd { Stopped, Finished };

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void start(const VoiceStart& v) = 0;
    // Every frame for every voice still playing.
    virtual void update(VoiceId id, float gain, float pan) = 0;
    // Stopped by the game, or finished by the clock (a backend may have ended it already).
    virtual void end(VoiceId id, VoiceEnd why) = 0;
};

struct AudioEvent {
    enum class Kind { Start, Stop, Finish };
    Kind kind = Kind::Start;
    VoiceId voice = 0;
    std::string clip;
    Vec3 position{0};
    float volume = 0; // gain at the time of the event
    float pan = 0;
    bool loop = false;
    bool oneShot = false;
    std::string group;
};

class NullAudioBackend : public AudioBackend {
public:
    struct Voice {
        VoiceStart start;
        float gain = 0;
        float pan = 0;
    };
    std::vector<AudioEvent> events;
    std::map<VoiceId, Voice> playing;

    void start(const VoiceStart& v) override;
    void update(VoiceId id, float gain, float pan) override;
    void end(VoiceId id, VoiceEnd why) override;

    // Helpers for tests.
    std::vector<AudioEvent> starts() const;
    int startCount(const std::string& clip) const;
    const Voice* playingClip(const std::string& clip) const;
    void clear() { events.clear(); }
};

using AudioBackendFactory = std::function<std::shared_ptr<AudioBackend>()>;

} // namespace eng
