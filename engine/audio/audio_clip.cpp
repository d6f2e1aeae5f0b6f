/*
 * Builds mono clips by two routes. A synthesized definition is parsed into a flat list of Voice
 * records, from layers directly and from track notes by accumulated time, and those records are
 * kept in a closure that renders them on the first request for samples. A WAV is decoded at once
 * through callbacks over a byte buffer and averaged to one channel. Parsing collects errors in the
 * LoadContext and mostly carries on with defaults, so one load can report several mistakes;
 * fromDefinition then returns null if anything was recorded.
 */
#include "engine/audio/audio_clip.h"

#include "engine/content/codec.h"
#include "engine/content/resources.h"
#include "engine/scene/trace.h"

#include <nlohmann/json.hpp>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace eng {

const std::vector<float>& AudioClip::samples() const {
    // make_ is dropped once it has run, which frees the captured voices and switches sampleCount()
    // from the predicted count_ to the real vector size. Later calls return the stored samples.
    if (make_) {
        samples_ = make_();
        make_ = nullptr;
    }
    return samples_;
}

std::vector<int16_t> AudioClip::samplesInt16() const {
    const std::vector<float>& in = samples();
    std::vector<int16_t> out(in.size());
    // Clamping comes before scaling so the result stays within -32767 to 32767 and the cast cannot
    // overflow: 0.5 gives 16384, and 1.7 gives 32767.
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(in[i], -1.f, 1.f) * 32767.f));
    return out;
}

// Parses a letter, then accidentals, then an octave of one or two digits with an optional minus.
// "Bb2" is 11 - 1 = 10 semitones in octave 2, so (2 + 1) * 12 + 10 = 46. Results outside 0 to 127
// give nothing.
std::optional<int> noteNumber(std::string_view s) {
    if (s.empty()) return std::nullopt;
    static constexpr int kSemis[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    char letter = s[0];
    if (letter >= 'a' && letter <= 'g') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int semi = kSemis[letter - 'A'];
    size_t i = 1;
    // Accidentals add up and may leave the octave: "Cb4" is -1 + 60 = 59, the B below. The first
    // letter is already consumed, so in "bb2" the second b is read as a flat.
    while (i < s.size() && (s[i] == '#' || s[i] == 'b'))
        semi += s[i++] == '#' ? 1 : -1;
    bool negative = i < s.size() && s[i] == '-';
    if (negative) ++i;
    // Rejects a name without an octave, and the limit of two digits keeps the sum below small.
    if (i >= s.size() || s.size() - i > 2) return std::nullopt;
    int octave = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        octave = octave * 10 + (s[i] - '0');
    }
    if (negative) octave = -octave;
    int midi = (octave + 1) * 12 + semi;
    if (midi < 0 || midi > 127) return std::nullopt;
    return midi;
}

// Equal temperament around A4: 12 numbers up doubles the frequency, so 69 gives 440, 81 gives 880
// and 60 gives about 261.6.
double noteFrequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// ---- synthesizer ----

namespace {
std::shared_ptr<AudioClip> readWavFile(const Resources& res, std::string_view path, std::string& why);

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// Times are in seconds and sustain is a level from 0 to 1. The defaults apply a short fade at both
// ends, which softens clicks where a sound starts and stops.
struct Envelope {
    double attack = 0.005, decay = 0, sustain = 1, release = 0.01;

    // Level at time t of a sound lasting dur (the release ends at dur).
    double at(double t, double dur) const {
        // A zero attack or decay makes its branch unreachable for t >= 0, so neither division sees
        // zero. With attack 0.1, decay 0.1 and sustain 0.5, t = 0.15 gives 1 - 0.5 * 0.05 / 0.1 =
        // 0.75.
        double level;
        if (t < attack)
            level = t / attack;
        else if (t < attack + decay)
            level = 1 - (1 - sustain) * (t - attack) / decay;
        else
            level = sustain;
        // The release scales whatever level was reached, so a sound too short for its attack and
        // decay still fades to zero. With a release of 0.01, the last 0.005 s starts at half that
        // level.
        if (release > 0 && t > dur - release) level *= std::max(0.0, (dur - t) / release);
        return std::clamp(level, 0.0, 1.0);
    }
};

// One sound to mix: a layer or a single track note. It holds plain values with no link to the
// JSON, so it can outlive parsing inside the clip's closure. Times are in seconds from the start
// of the clip.
struct Voice {
    Wave wave = Wave::Sine;
    double frequency = 440;
    double sweepTo = 0; // 0: no sweep
    double duration = 0;
    double delay = 0;
    double volume = 1;
    double lowpass = 0; // Hz, 0: off
    uint32_t seed = 1;
    Envelope env;
    // A voice's vowel: band-pass resonances (centre, width in Hz, gain) the wave passes through,
    // summed; none leaves the wave as it is.
    struct Formant {
        double frequency, bandwidth, gain;
    };
    std::vector<Formant> formants;
    double vibratoRate = 0;  // Hz
    double vibratoDepth = 0; // semitones either way
};

// A two-pole band-pass at unit peak gain (the audio cookbook's constant-peak form).
struct Resonator {
    double b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0, gain = 1;
    // The centre is held below half the sample rate, beyond which the filter has no meaning. The
    // width sets the sharpness: 800 Hz with a width of 100 gives q = 8. Coefficients are divided
    // by a0 here so the per-sample step needs no division.
    Resonator(const Voice::Formant& f, int rate) : gain(f.gain) {
        const double w = 2 * std::numbers::pi * std::min(f.frequency, 0.45 * rate) / rate;
        const double q = std::max(0.1, f.frequency / std::max(1.0, f.bandwidth));
        const double alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    double operator()(double x) {
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value must be moved before the newer one is overwritten. The history carries
        // from sample to sample, so an instance belongs to one voice's render and has to be fed
        // its samples in order.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y * gain;
    }
};

// Small reader over one JSON object that records errors with their place.
class Fields {
public:
    // Flags misspelt keys against the known list. Both references are borrowed, so the JSON and
    // the context must outlive this reader. For a non-object, has() answers false and number()
    // falls back to its defaults, so callers may keep reading after the error.
    Fields(const json& j, LoadContext& c, std::initializer_list<std::string_view> known) : j_(j), c_(c) {
        if (!j.is_object()) {
            c.error(fmt::format("expected an object, found {}", jsonTypeName(j)));
            return;
        }
        for (auto& [k, _] : j.items())
            if (std::find(known.begin(), known.end(), k) == known.end()) {
                auto s = c.at(k);
                c.error(fmt::format("unknown field \"{}\"", k));
            }
    }
    bool has(const char* key) const { return j_.is_object() && j_.contains(key); }
    double number(const char* key, double def, double lo, double hi) {
        if (!has(key)) return def;
        auto s = c_.at(key);
        const json& v = j_[key];
        if (!v.is_number()) {
            c_.error(fmt::format("expected a number, found {}", jsonTypeName(v)));
            return def;
        }
        double d = v.get<double>();
        // Written as a negated test so that NaN, which fails both comparisons, is refused too. The
        // default is returned after recording the error, leaving the caller to find the failure
        // through the context.
        if (!(d >= lo && d <= hi)) {
            c_.error(fmt::format("{} is out of range ({} to {})", d, lo, hi));
            return def;
        }
        return d;
    }
    // Call has() first: indexing a const json object with a missing key is undefined.
    const json& operator[](const char* key) const { return j_[key]; }
    LoadContext& ctx() { return c_; }

private:
    const json& j_;
    LoadContext& c_;
};

Wave readWave(Fields& f) {
    if (!f.has("wave")) return Wave::Sine;
    auto s = f.ctx().at("wave");
    const json& v = f["wave"];
    static constexpr std::pair<const char*, Wave> names[] = {{"sine", Wave::Sine},
                                                             {"square", Wave::Square},
                                                             {"saw", Wave::Saw},
                                                             {"triangle", Wave::Triangle},
                                                             {"noise", Wave::Noise}};
    if (v.is_string())
        for (auto& [n, w] : names)
            if (v.get<std::string>() == n) return w;
    f.ctx().error("expected one of sine, square, saw, triangle, noise");
    return Wave::Sine;
}

Envelope readEnvelope(Fields& f) {
    Envelope e;
    if (!f.has("envelope")) return e;
    auto s = f.ctx().at("envelope");
    Fields ef(f["envelope"], f.ctx(), {"attack", "decay", "sustain", "release"});
    e.attack = ef.number("attack", e.attack, 0, 60);
    e.decay = ef.number("decay", e.decay, 0, 60);
    e.sustain = ef.number("sustain", e.sustain, 0, 1);
    e.release = ef.number("release", e.release, 0, 60);
    return e;
}

// A pitch: a frequency in Hz under freqKey, or a note (name or MIDI number) under noteKey.
double readPitch(Fields& f, const char* freqKey, const char* noteKey, double def) {
    // The note key wins when both keys are present, and the frequency key is then not read. A bad
    // note does not fall back to it either.
    if (f.has(noteKey)) {
        auto s = f.ctx().at(noteKey);
        const json& v = f[noteKey];
        // The range is tested on 64 bits before narrowing to int; otherwise 4294967356 could wrap
        // round to 60 and pass as middle C.
        if (v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= 127)
            return noteFrequency(v.get<int>());
        if (v.is_string())
            if (auto n = noteNumber(v.get<std::string>())) return noteFrequency(*n);
        f.ctx().error("expected a note name such as \"C4\" or a MIDI number 0 to 127");
        return def;
    }
    return f.number(freqKey, def, 1, 20000);
}

// Pitch of a note entry: a name, a MIDI number, or "rest" (0).
std::optional<double> readNotePitch(const json& v, LoadContext& c) {
    // Zero is free to mean a rest because noteFrequency() gives a positive result, while an empty
    // optional means an error was recorded. readTrack() relies on telling the two apart.
    if (v.is_string() && (v.get<std::string>() == "rest" || v.get<std::string>() == "r")) return 0.0;
    if (v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= 127)
        return noteFrequency(v.get<int>());
    if (v.is_string())
        if (auto n = noteNumber(v.get<std::string>())) return noteFrequency(*n);
    c.error("expected a note name such as \"C4\", a MIDI number 0 to 127 or \"rest\"");
    return std::nullopt;
}

// Adds one voice into out, so voices mix by being rendered in turn into the same buffer. Phase is
// counted in cycles and accumulated, which keeps the wave continuous while a sweep or vibrato
// changes the frequency.
void render(const Voice& v, int rate, std::vector<float>& out) {
    size_t start = static_cast<size_t>(std::llround(v.delay * rate));
    size_t n = static_cast<size_t>(std::llround(v.duration * rate));
    // Start and length are rounded separately, so together they can pass the size computed from
    // the total: 10.5 and 10.5 samples give 11 + 11 = 22, while 21 rounds to 21. Growing the
    // buffer keeps the writes inside it.
    if (out.size() < start + n) out.resize(start + n, 0.f);
    double phase = 0, before = 0, held = 0, filtered = 0;
    // Unsigned arithmetic wraps by definition, so a seed yields the same noise sequence on each
    // run.
    uint32_t rng = v.seed * 2654435761u + 12345u;
    // Smoothing factor of a one-pole low-pass. At 22050 Hz a cutoff of 2500 gives about 0.51, so
    // the output moves about half way to the input per sample; 1 lets the wave through unfiltered.
    double alpha = v.lowpass > 0 ? 1 - std::exp(-2 * std::numbers::pi * v.lowpass / rate) : 1;
    bool sweep = v.sweepTo > 0 && v.sweepTo != v.frequency;
    std::vector<Resonator> vowel;
    for (const Voice::Formant& fm : v.formants)
        vowel.emplace_back(fm, rate);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / rate;
        // The glide is by equal ratios in equal times: from 180 to 60 Hz, the midpoint is 180 *
        // sqrt(1/3), about 104 Hz, rather than 120.
        double f = sweep ? v.frequency * std::pow(v.sweepTo / v.frequency, t / v.duration) : v.frequency;
        // Depth is in semitones, hence the division by 12 to get octaves. A depth of 0.5 moves the
        // pitch by about 2.9 percent at its peaks.
        if (v.vibratoRate > 0)
            f *= std::pow(2.0, v.vibratoDepth / 12 * std::sin(2 * std::numbers::pi * v.vibratoRate * t));
        double frac = phase - std::floor(phase);
        double s = 0;
        switch (v.wave) {
        case Wave::Sine:
            s = std::sin(2 * std::numbers::pi * phase);
            break;
        case Wave::Square:
            s = frac < 0.5 ? 1 : -1;
            break;
        case Wave::Saw:
            s = 2 * frac - 1;
            break;
        case Wave::Triangle:
            // Runs from 1 at the start of a cycle through 0 at a quarter to -1 at the half, then
            // back up.
            s = 4 * std::abs(frac - 0.5) - 1;
            break;
        case Wave::Noise:
            // A fresh value at twice the frequency: low frequencies rumble, high ones hiss.
            if (i == 0 || std::floor(phase * 2) != std::floor(before * 2)) {
                rng = rng * 1664525u + 1013904223u;
                // The shift leaves 24 bits, so the quotient lies from 0 to just under 2 and the
                // held value from -1 to just under 1.
                held = static_cast<double>(rng >> 8) / static_cast<double>(1u << 23) - 1;
            }
            s = held;
            break;
        }
        // Must be saved before the phase advances: the noise case compares the two to see whether
        // a half-cycle boundary was crossed since the last sample.
        before = phase;
        phase += f / rate;
        filtered += alpha * (s - filtered);
        double shaped = filtered;
        // The resonators run side by side on the same low-passed input and replace it with their
        // sum, so a formant list with zero gains silences the voice.
        if (!vowel.empty()) {
            shaped = 0;
            for (Resonator& r : vowel)
                shaped += r(filtered);
        }
        // The sum is not limited here. Clamping waits until the voices are mixed, since a loud
        // passage in one may be cancelled by another.
        out[start + i] += static_cast<float>(shaped * v.volume * v.env.at(t, v.duration));
    }
}

bool readLayer(const json& j, LoadContext& c, Voice& v) {
    Fields f(j, c,
             {"wave", "frequency", "note", "sweepTo", "sweepToNote", "duration", "delay", "volume", "lowpass",
              "seed", "envelope", "formants", "vibrato"});
    // The wave comes first because the default frequency depends on it.
    v.wave = readWave(f);
    // Noise changes value at twice its "frequency"; the default is every sample at common rates.
    v.frequency = readPitch(f, "frequency", "note", v.wave == Wave::Noise ? 20000 : 440);
    if (f.has("sweepTo") || f.has("sweepToNote"))
        v.sweepTo = readPitch(f, "sweepTo", "sweepToNote", v.frequency);
    // Parsing goes on with the 0.1 default so that mistakes in the remaining fields are reported
    // as well.
    if (!f.has("duration")) c.error("a layer needs a \"duration\"");
    v.duration = f.number("duration", 0.1, 1e-3, AudioClip::kMaxSeconds);
    v.delay = f.number("delay", 0, 0, AudioClip::kMaxSeconds);
    v.volume = f.number("volume", 1, 0, 4);
    v.lowpass = f.number("lowpass", 0, 0, 20000);
    // A double holds each 32-bit integer exactly, and the range check keeps the cast defined. A
    // fraction is cut off.
    v.seed = static_cast<uint32_t>(f.number("seed", 1, 0, 4294967295.0));
    v.env = readEnvelope(f);
    if (f.has("formants")) {
        auto s = c.at("formants");
        const json& list = j["formants"];
        if (!list.is_array() || list.size() > 8)
            c.error("expected a list of at most 8 [frequency, bandwidth, gain]");
        for (size_t i = 0; list.is_array() && i < list.size() && i < 8; ++i) {
            auto at = c.at(i);
            const json& e = list[i];
            // The shape tests come first, so e[k] is indexed only on a three-element array.
            auto num = [&](size_t k, double lo, double hi) {
                return e.is_array() && e.size() == 3 && e[k].is_number() && e[k].get<double>() >= lo &&
                       e[k].get<double>() <= hi;
            };
            if (!num(0, 20, 20000) || !num(1, 1, 10000) || !num(2, 0, 16)) {
                c.error("expected [frequency 20 to 20000, bandwidth 1 to 10000, gain 0 to 16]");
                continue;
            }
            v.formants.push_back({e[0].get<double>(), e[1].get<double>(), e[2].get<double>()});
        }
    }
    if (f.has("vibrato")) {
        auto s = c.at("vibrato");
        Fields vf(j["vibrato"], c, {"rate", "depth"});
        v.vibratoRate = vf.number("rate", 0, 0, 40);
        v.vibratoDepth = vf.number("depth", 0, 0, 12);
    }
    // ok() also reflects errors recorded before this layer, so a valid layer after a broken one is
    // dropped too. That costs nothing, as fromDefinition() then rejects the whole sound.
    return c.ok();
}

// Places notes one after another, each as its own Voice copied from the track's shared settings.
// On failure, voices already appended stay in out; the recorded error makes the caller discard
// them.
bool readTrack(const json& j, LoadContext& c, double tempo, std::vector<Voice>& out) {
    Fields f(j, c, {"wave", "volume", "envelope", "notes", "gate", "transpose", "lowpass", "seed"});
    Voice base;
    base.wave = readWave(f);
    base.volume = f.number("volume", 1, 0, 4);
    base.env = readEnvelope(f);
    base.lowpass = f.number("lowpass", 0, 0, 20000);
    base.seed = static_cast<uint32_t>(f.number("seed", 1, 0, 4294967295.0));
    double gate = f.number("gate", 0.9, 0.01, 1);
    double transpose = std::pow(2.0, f.number("transpose", 0, -48, 48) / 12.0);
    if (!f.has("notes") || !j["notes"].is_array()) {
        auto s = c.at("notes");
        c.error("a track needs an array of notes");
        return false;
    }
    auto s = c.at("notes");
    // At tempo 120 a beat is 0.5 s. A one-beat note with the default gate of 0.9 sounds for 0.45
    // s, and the next still starts at 0.5 s.
    double beat = 60.0 / tempo, t = 0;
    const json& notes = j["notes"];
    for (size_t i = 0; i < notes.size(); ++i) {
        auto si = c.at(i);
        const json& n = notes[i];
        if (!n.is_array() || n.size() != 2 || !n[1].is_number()) {
            c.error("a note is [pitch, beats]");
            return false;
        }
        auto pitch = readNotePitch(n[0], c);
        double beats = n[1].get<double>();
        if (!pitch) return false;
        if (!(beats > 0 && beats <= 64)) {
            c.error("a note lasts more than 0 and at most 64 beats");
            return false;
        }
        if (*pitch > 0) {
            Voice v = base;
            v.frequency = *pitch * transpose;
            v.delay = t;
            v.duration = beats * beat * gate;
            // Gives successive noise notes different sequences, while the result still depends
            // only on the definition.
            v.seed = base.seed + static_cast<uint32_t>(i);
            out.push_back(v);
        }
        // Advances by the ungated length, and for rests as well, so the gate shortens the sound
        // without shifting the rhythm.
        t += beats * beat;
        if (t > AudioClip::kMaxSeconds) {
            c.error(fmt::format("the track is longer than {} seconds", AudioClip::kMaxSeconds));
            return false;
        }
    }
    // The track's full length, rests included, through a silent voice.
    Voice end;
    // With no duration it renders nothing, but its delay counts towards the clip length. One beat
    // of C4 and one beat of rest at tempo 120 thus last 1 s, not 0.45 s.
    end.delay = t;
    end.duration = 0;
    out.push_back(end);
    return true;
}

} // namespace

std::shared_ptr<AudioClip> AudioClip::fromDefinition(const json& def, LoadContext& c, std::string name) {
    Fields f(def, c, {"kind", "sampleRate", "volume", "layers", "tracks", "tempo", "file"});
    // The Fields constructor has already recorded the error for a non-object.
    if (!def.is_object()) return nullptr;
    double volume = f.number("volume", 1, 0, 4);
    if (f.has("file")) {
        auto s = c.at("file");
        if (f.has("layers") || f.has("tracks")) c.error("a sound is a file or a synthesis, not both");
        if (!def["file"].is_string()) {
            c.error("expected the resource path of a WAV file");
            return nullptr;
        }
        if (!c.resources()) {
            c.error("a WAV file needs a session's content");
            return nullptr;
        }
        std::string why;
        auto clip = readWavFile(*c.resources(), def["file"].get<std::string>(), why);
        if (!clip) {
            c.error(why);
            return nullptr;
        }
        // Catches errors that did not return at once, such as a bad volume or layers given beside
        // the file.
        if (!c.ok()) return nullptr;
        if (!name.empty()) clip->name = name;
        // The samples can be scaled in place because fromWav() stores them directly, with no
        // synthesis pending that would overwrite them.
        if (volume != 1)
            for (auto& x : clip->samples_)
                x = std::clamp(static_cast<float>(x * volume), -1.f, 1.f);
        return clip;
    }
    int rate = static_cast<int>(f.number("sampleRate", 22050, kMinRate, kMaxRate));
    double tempo = f.number("tempo", 120, 20, 400);
    std::vector<Voice> voices;
    if (f.has("layers")) {
        auto s = c.at("layers");
        const json& layers = def["layers"];
        if (!layers.is_array())
            c.error("expected an array of layers");
        else
            for (size_t i = 0; i < layers.size(); ++i) {
                auto si = c.at(i);
                Voice v;
                if (readLayer(layers[i], c, v)) voices.push_back(v);
            }
    }
    if (f.has("tracks")) {
        auto s = c.at("tracks");
        const json& tracks = def["tracks"];
        if (!tracks.is_array())
            c.error("expected an array of tracks");
        else
            for (size_t i = 0; i < tracks.size(); ++i) {
                auto si = c.at(i);
                // The result can be ignored: a failed track has recorded an error, and the ok()
                // check below rejects the sound.
                readTrack(tracks[i], c, tempo, voices);
            }
    }
    if (!f.has("layers") && !f.has("tracks")) c.error("a sound needs \"layers\", \"tracks\" or a \"file\"");
    if (!c.ok()) return nullptr;
    double length = 0;
    for (auto& v : voices)
        length = std::max(length, v.delay + v.duration);
    // Needed although delay and duration are limited singly: a layer with 100 s of each would pass
    // those checks and last 200 s.
    if (length > kMaxSeconds) {
        c.error(fmt::format("the sound is longer than {} seconds", kMaxSeconds));
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>(std::move(name), rate, std::vector<float>{});
    // Computed up front so that sampleCount() and length() can answer without running the
    // synthesis.
    clip->count_ = static_cast<size_t>(std::llround(length * rate));
    // The closure owns the voices and copies the count instead of holding the clip, so there is no
    // ownership cycle and nothing it uses can expire before it runs.
    clip->make_ = [voices = std::move(voices), rate, volume, count = clip->count_] {
        std::vector<float> samples(count, 0.f);
        for (auto& v : voices)
            render(v, rate, samples);
        for (auto& x : samples)
            x = std::clamp(static_cast<float>(x * volume), -1.f, 1.f);
        return samples;
    };
    return clip;
}

// ---- WAV ----
// Decoded by libsndfile from memory: any PCM or float WAV it reads, mixed down to mono.

namespace {
constexpr size_t kMaxWavBytes = 64u << 20;
constexpr double kMaxWavSeconds = 600;
constexpr int kMaxWavChannels = 8;

// A read position over borrowed bytes, which must outlive the decoder. The seek and read callbacks
// keep pos between 0 and the size.
struct MemoryFile {
    std::span<const uint8_t> bytes;
    sf_count_t pos = 0;
};

sf_count_t memLength(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}
sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
    auto& m = *static_cast<MemoryFile*>(user);
    sf_count_t size = static_cast<sf_count_t>(m.bytes.size());
    // Seeking from the end adds a usually negative offset: -4 in 100 bytes lands on 96. Targets
    // outside the buffer are pulled back to its nearest end.
    sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m.pos + offset : size + offset;
    m.pos = std::clamp<sf_count_t>(to, 0, size);
    return m.pos;
}
sf_count_t memRead(void* out, sf_count_t count, void* user) {
    auto& m = *static_cast<MemoryFile*>(user);
    // Near the end this returns fewer bytes than asked, and 0 at the end itself, as a file read
    // would.
    sf_count_t n = std::clamp<sf_count_t>(static_cast<sf_count_t>(m.bytes.size()) - m.pos, 0, count);
    std::memcpy(out, m.bytes.data() + m.pos, static_cast<size_t>(n));
    m.pos += n;
    return n;
}
sf_count_t memWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t memTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }
} // namespace

// Validates the container by hand, then lets libsndfile decode it, checking channels, rate and
// length before allocating the sample buffers. The reason for a failure goes to error when one is
// given.
std::shared_ptr<AudioClip> AudioClip::fromWav(std::span<const uint8_t> b, std::string name,
                                              std::string* error) {
    auto fail = [&](std::string why) -> std::shared_ptr<AudioClip> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (b.size() > kMaxWavBytes) return fail("the WAV file is too large");
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");
    // libsndfile plays what there is of a cut file; a cut asset is broken, so it is refused here.
    for (size_t pos = 12; pos + 8 <= b.size();) {
        uint32_t size =
            b[pos + 4] | (b[pos + 5] << 8) | (b[pos + 6] << 16) | (static_cast<uint32_t>(b[pos + 7]) << 24);
        // Subtracting from the size avoids an overflowing sum, and the loop condition guarantees
        // that the subtraction does not go below zero.
        if (size > b.size() - pos - 8)
            return fail(fmt::format("chunk \"{}\" runs past the end of the file",
                                    std::string(reinterpret_cast<const char*>(b.data() + pos), 4)));
        // RIFF pads odd chunks to an even length, so a 5-byte chunk advances 8 + 5 + 1 = 14 bytes.
        pos += 8 + size + (size & 1);
    }
    MemoryFile mem{b};
    SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
    SF_INFO info{};
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &mem);
    if (!sf) return fail(fmt::format("not a readable WAV file ({})", sf_strerror(nullptr)));
    // Closes the decoder on each return below. It is declared after mem, so it is destroyed first,
    // while the callbacks' buffer position still exists.
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closer(sf, sf_close);
    if (info.channels < 1 || info.channels > kMaxWavChannels)
        return fail(fmt::format("{} channels are not supported", info.channels));
    if (info.samplerate < 1000 || info.samplerate > 192000)
        return fail(fmt::format("sample rate {} is out of range", info.samplerate));
    if (static_cast<double>(info.frames) / info.samplerate > kMaxWavSeconds)
        return fail("the WAV file is too long");
    const auto channels = static_cast<size_t>(info.channels);
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * channels);
    // Counts frames, not single values, and scales integer formats to the -1 to 1 range.
    sf_count_t frames = sf_readf_float(sf, interleaved.data(), info.frames);
    if (frames != info.frames) return fail("the WAV data ends early");
    std::vector<float> samples(static_cast<size_t>(frames));
    for (size_t i = 0; i < samples.size(); ++i) {
        float sum = 0;
        for (size_t ch = 0; ch < channels; ++ch)
            sum += interleaved[i * channels + ch];
        // The average keeps the mix within the range of its inputs: channels at 0.8 and 0.4 give
        // 0.6.
        samples[i] = sum / static_cast<float>(channels);
    }
    return std::make_shared<AudioClip>(std::move(name), info.samplerate, std::move(samples));
}

namespace {
std::shared_ptr<AudioClip> readWavFile(const Resources& res, std::string_view path, std::string& why) {
    auto fail = [&](std::string reason) -> std::shared_ptr<AudioClip> {
        why = std::move(reason);
        return nullptr;
    };
    auto file = res.resolve(path, ".wav");
    if (!file) return fail("not a plain resource path");
    std::error_code ec;
    auto size = std::filesystem::file_size(*file, ec);
    if (ec) return fail("WAV file not found");
    // Checked before allocating, so an oversized file is not read into memory. fromWav() repeats
    // the test for callers that bring their own bytes.
    if (size > kMaxWavBytes) return fail("the WAV file is too large");
    std::vector<uint8_t> bytes(size);
    std::ifstream in(*file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return fail("cannot read the WAV file");
    return AudioClip::fromWav(bytes, file->stem().string(), &why);
}
} // namespace

std::shared_ptr<AudioClip> AudioClip::readWav(const Resources& resources, std::string_view path,
                                              std::string* error) {
    // A local string is used because error may be null, while the warning needs the reason either
    // way.
    std::string why;
    auto clip = readWavFile(resources, path, why);
    if (!clip) {
        traceWarning("sound \"{}\": {}", std::string(path), why);
        if (error) *error = why;
    }
    return clip;
}

namespace {
// Registers the loader for definitions of kind "sound". The clip takes its name from the
// definition file, without folder or extension, and this replaces the WAV's own name.
AssetKind<AudioClip> soundKind("sound", [](const json& j, LoadContext& c) -> std::shared_ptr<AudioClip> {
    return AudioClip::fromDefinition(j, c, std::filesystem::path(c.file()).stem().string());
});
} // namespace

} // namespace eng
