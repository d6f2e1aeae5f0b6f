#pragma once
// Sound clips: mono float samples at a sample rate. They come from content definitions
// ({"kind": "sound"}) rendered by a small synthesizer, or from WAV files (libsndfile decodes them).
//
// Effects are layers, each a tone or noise with an envelope, mixed together:
//   {"kind": "sound", "sampleRate": 22050, "volume": 0.9, "layers": [
//     {"wave": "noise", "duration": 0.12, "volume": 0.8, "lowpass": 2500,
//      "envelope": {"attack": 0.002, "decay": 0.05, "sustain": 0.3, "release": 0.05}},
//     {"wave": "sine", "frequency": 180, "sweepTo": 60, "duration": 0.15, "delay": 0.01}]}
// A layer may pass through "formants", band-pass resonances [centre Hz, width Hz, gain] summed
// (a vowel, for voices), and wobble its pitch with "vibrato": {"rate": Hz, "depth": semitones}.
// Waves: sine, square, saw, triangle, noise. "frequency" may also be a note ("note": "A4" or a
// MIDI number); "sweepTo" glides the pitch exponentially over the layer.
//
// Music is note tracks played at a tempo; each note is [pitch, beats], pitch a name such as
// "C4", "F#3", "Bb2", a MIDI number, or "rest":
//   {"kind": "sound", "tempo": 120, "tracks": [
//     {"wave": "square", "volume": 0.3, "envelope": {...}, "notes": [["C4", 1], ["rest", 0.5]]}]}
// The clip lasts the longest track (so a loop keeps its rests at the end).
//
// A WAV file instead: {"kind": "sound", "file": "Audio/Punch"} reads Resources/Audio/Punch.wav.
//
// Everything is deterministic: the same definition gives the same samples on every run. A
// synthesized clip makes its samples the first time they are asked for (a backend playing it, a
// test), so loading a level, and a whole headless run, synthesizes nothing.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class LoadContext;
class Resources;

class AudioClip {
public:
    static constexpr int kMinRate = 8000;
    static constexpr int kMaxRate = 48000;
    static constexpr float kMaxSeconds = 120;

    AudioClip() = default;
    AudioClip(std::string name, int sampleRate, std::vector<float> samples)
        : name(std::move(name)), sampleRate_(sampleRate), samples_(std::move(samples)) {}

    std::string name;

    int sampleRate() const { return sampleRate_; }
    int channels() const { return 1; }
    size_t sampleCount() const { return make_ ? count_ : samples_.size(); }
    // Seconds.
    float length() const { return sampleRate_ > 0 ? static_cast<float>(sampleCount()) / sampleRate_ : 0.f; }
    const std::vector<float>& samples() const; // -1..1
    std::vector<int16_t> samplesInt16() const;

    // A content definition (the whole document, "kind" included or not). Errors go to c.
    static std::shared_ptr<AudioClip> fromDefinition(const nlohmann::json& def, LoadContext& c,
                                                     std::string name = {});
    // WAV bytes: RIFF/WAVE in any sample format libsndfile reads, up to eight channels (mixed
    // down). Nothing, with the reason in *error, when the data is not such a file or is cut short.
    static std::shared_ptr<AudioClip> fromWav(std::span<const uint8_t> bytes, std::string name,
                                              std::string* error = nullptr);
    // Resources/<path>.wav, confined to the content folder like every resource path.
    static std::shared_ptr<AudioClip> readWav(const Resources& resources, std::string_view path,
                                              std::string* error = nullptr);

private:
    int sampleRate_ = 22050;
    mutable std::vector<float> samples_;
    mutable std::function<std::vector<float>()> make_; // the synthesis not yet run
    size_t count_ = 0;                                 // what it will make
};

// MIDI number of a note name ("A4" = 69, "C4" = 60, "F#3", "Bb2"), or nothing.
std::optional<int> noteNumber(std::string_view name);
double noteFrequency(int midi);

} // namespace eng
