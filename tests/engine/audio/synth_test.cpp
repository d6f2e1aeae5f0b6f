/*
 * Builds sounds from JSON definitions and checks their lengths, samples and errors, then does the
 * same for the level of the game's own voice clips. A test either hands a short definition to
 * synth, which reports through the LoadContext it is given, or loads by path through resources(),
 * where a refusal shows in traces. The results are measured with peak in time and with strength in
 * frequency. Sample indexes are times in seconds multiplied by the sample rate, so at 8000 the
 * index 400 is 0.05 s.
 */
#include "support/world_fixture.h"

#include "engine/audio/audio_clip.h"
#include "engine/content/load_context.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>

using namespace eng;
using json = nlohmann::json;

namespace {

using SynthTest = fltest::WorldTest;

// Text that is not JSON makes json::parse throw. A definition that parses but is refused gives a
// null clip and an error in c.
std::shared_ptr<AudioClip> synth(const char* text, LoadContext& c) {
    return AudioClip::fromDefinition(json::parse(text), c, "t");
}

// Takes seconds, and covers from up to but not including to. Samples past the clip's end are left
// out, and an empty stretch gives 0.
float peak(const AudioClip& clip, float from, float to) {
    float p = 0;
    size_t a = static_cast<size_t>(from * clip.sampleRate()), b = static_cast<size_t>(to * clip.sampleRate());
    for (size_t i = a; i < b && i < clip.sampleCount(); ++i)
        p = std::max(p, std::abs(clip.samples()[i]));
    return p;
}

TEST_F(SynthTest, LengthsComeFromLayersAndNotes) {
    // A beat lasts 60 / tempo seconds: 1 + 2 + 0.5 beats at 120 are 3.5 * 0.5 = 1.75 s. Tracks run
    // side by side, so the longest one counts and not the sum. A trailing rest still fills its
    // time: 4 beats at 240 are 1 s.
    struct Case {
        const char* what;
        const char* def;
        float seconds;
    } cases[] = {
        {"one layer", R"({"sampleRate": 8000, "layers": [{"duration": 0.25}]})", 0.25f},
        {"a delayed layer ends last",
         R"({"sampleRate": 8000, "layers": [{"duration": 0.1}, {"duration": 0.15, "delay": 0.05}]})", 0.2f},
        {"notes at a tempo, rests included",
         R"({"sampleRate": 8000, "tempo": 120, "tracks": [{"notes": [["C4", 1], ["rest", 2], [60, 0.5]]}]})",
         1.75f},
        {"the longest track",
         R"({"sampleRate": 8000, "tempo": 60, "tracks": [{"notes": [["C4", 1]]}, {"notes": [["E4", 3]]}]})",
         3.f},
        {"a trailing rest",
         R"({"sampleRate": 8000, "tempo": 240, "tracks": [{"notes": [["A4", 1], ["rest", 3]]}]})", 1.f},
    };
    for (auto& k : cases) {
        LoadContext c("t");
        auto clip = synth(k.def, c);
        ASSERT_TRUE(clip) << k.what << ": " << (c.ok() ? "" : c.errors()[0].text());
        // Known before the samples are made, and what they come to.
        EXPECT_NEAR(clip->length(), k.seconds, 1e-3) << k.what;
        // Read this before the first call to samples(), or the test no longer compares the
        // forecast with what is rendered.
        size_t count = clip->sampleCount();
        EXPECT_EQ(clip->samples().size(), count) << k.what;
        EXPECT_EQ(clip->sampleCount(), count) << k.what;
        EXPECT_EQ(clip->sampleRate(), 8000);
    }
}

TEST_F(SynthTest, TheSameDefinitionGivesTheSameSamples) {
    auto hit = resources().load<AudioClip>("Audio/Hit");
    ASSERT_TRUE(hit) << traces.dump();
    EXPECT_EQ(hit->name, "Hit");
    EXPECT_NEAR(hit->length(), 0.2f, 1e-3);
    // A copy, to compare after the reload. hit keeps the old clip alive, so the new one cannot
    // reuse its address and ASSERT_NE really shows a second build.
    std::vector<float> first = hit->samples();
    resources().clearCache();
    auto again = resources().load<AudioClip>("Audio/Hit");
    ASSERT_NE(again, hit);
    EXPECT_EQ(again->samples(), first);

    // The seed picks the noise; nothing else changes between runs.
    const char* a = R"({"sampleRate": 8000, "layers": [{"wave": "noise", "duration": 0.05, "seed": 1}]})";
    const char* b = R"({"sampleRate": 8000, "layers": [{"wave": "noise", "duration": 0.05, "seed": 2}]})";
    LoadContext c("t");
    EXPECT_EQ(synth(a, c)->samples(), synth(a, c)->samples());
    EXPECT_NE(synth(a, c)->samples(), synth(b, c)->samples());
}

TEST_F(SynthTest, MusicLoopsFromContent) {
    auto loop = resources().load<AudioClip>("Audio/Loop");
    ASSERT_TRUE(loop) << traces.dump();
    EXPECT_NEAR(loop->length(), 2.0f, 1e-3);
    EXPECT_GT(peak(*loop, 0, 0.4f), 0.1f);
    for (float s : loop->samples())
        ASSERT_LE(std::abs(s), 1.f);
}

TEST_F(SynthTest, WavesPitchesAndEnvelopes) {
    LoadContext c("t");
    // 1000 Hz at 8000 samples a second: a period of 8 samples.
    auto sine = synth(R"({"sampleRate": 8000, "layers": [{"wave": "sine", "frequency": 1000, "duration": 0.1,
                          "envelope": {"attack": 0, "release": 0}}]})",
                      c);
    ASSERT_TRUE(sine);
    // Sample i has the phase 2 * pi * i / 8, so 2 is a crest, 6 a trough and 10 the next crest. An
    // attack would pull these early samples down, which is why it is 0.
    EXPECT_NEAR(sine->samples()[2], 1.f, 1e-4);
    EXPECT_NEAR(sine->samples()[6], -1.f, 1e-4);
    EXPECT_NEAR(sine->samples()[10], 1.f, 1e-4);

    auto square = synth(R"({"sampleRate": 8000, "layers": [{"wave": "square", "note": "A4", "duration": 0.1,
                            "volume": 0.5, "envelope": {"attack": 0, "release": 0}}]})",
                        c);
    for (float s : square->samples())
        ASSERT_NEAR(std::abs(s), 0.5f, 1e-5);

    // Attack, decay to the sustain level, release to silence at the end.
    auto env = synth(R"({"sampleRate": 8000, "layers": [{"wave": "square", "frequency": 100, "duration": 1,
                         "envelope": {"attack": 0.1, "decay": 0.1, "sustain": 0.5, "release": 0.2}}]})",
                     c);
    ASSERT_TRUE(env);
    // A square wave has the same magnitude throughout, so the magnitude traces the envelope. The
    // attack takes 800 samples, which puts sample 400 at 0.5. The release starts at 1 - 0.2 = 0.8
    // s from the sustain level, so at 0.9 s it is halfway from 0.5 to 0, at 0.25.
    EXPECT_NEAR(std::abs(env->samples()[400]), 0.5f, 0.01f); // halfway up the attack
    EXPECT_NEAR(peak(*env, 0.09f, 0.11f), 1.f, 0.02f);
    EXPECT_NEAR(peak(*env, 0.3f, 0.7f), 0.5f, 0.01f);
    EXPECT_NEAR(peak(*env, 0.9f, 0.91f), 0.25f, 0.02f);
    EXPECT_LT(peak(*env, 0.999f, 1.f), 0.01f);

    // A sweep from 2000 Hz down to 500 Hz: the zero crossings thin out.
    auto sweep = synth(
        R"({"sampleRate": 8000, "layers": [{"wave": "saw", "frequency": 2000, "sweepTo": 500, "duration": 1}]})",
        c);
    ASSERT_TRUE(c.ok());
    // Counts the saw's cycles by its wraps, each a fall of more than 0.5 between neighbouring
    // samples. The loop starts one sample late because it looks back by one.
    auto wraps = [&](float from, float to) {
        int n = 0;
        for (size_t i = static_cast<size_t>(from * 8000) + 1; i < static_cast<size_t>(to * 8000); ++i)
            n += sweep->samples()[i] < sweep->samples()[i - 1] - 0.5f;
        return n;
    };
    // The pitch falls as 2000 * 0.25^t Hz: its integral over each tenth of a second.
    EXPECT_NEAR(wraps(0.1f, 0.2f), 163, 4);
    // 2000 / ln 4 * (0.25^0.8 - 0.25^0.9) is about 62. A straight-line sweep would give 72.5 here
    // and 177.5 above, so a tolerance of 4 tells the two apart.
    EXPECT_NEAR(wraps(0.8f, 0.9f), 62, 4);
}

TEST_F(SynthTest, NoteNames) {
    // A natural note is 12 * (octave + 1) plus its semitones above C, and the sharp or flat moves
    // it afterwards: Cb4 is 60 - 1 = 59, the same as B3. C-1 and G9 are the ends of the range 0 to
    // 127. G#9 would be 128 and C-2 would be -12, so both are refused below.
    struct Case {
        const char* name;
        int midi;
    } cases[] = {{"A4", 69}, {"C4", 60},  {"c4", 60}, {"C#4", 61}, {"Db4", 61},
                 {"B3", 59}, {"Cb4", 59}, {"C-1", 0}, {"G9", 127}};
    for (auto& k : cases) {
        auto n = noteNumber(k.name);
        ASSERT_TRUE(n) << k.name;
        EXPECT_EQ(*n, k.midi) << k.name;
    }
    for (const char* bad : {"", "H4", "C", "C#", "G#9", "C-2", "A44x", "A123"})
        EXPECT_FALSE(noteNumber(bad)) << bad;
    EXPECT_NEAR(noteFrequency(69), 440, 1e-9);
    EXPECT_NEAR(noteFrequency(57), 220, 1e-9);
}

TEST_F(SynthTest, BrokenDefinitionsDoNotLoad) {
    struct Case {
        const char* path;
        const char* reason;
    } cases[] = {
        {"Audio/bad/NoDuration", "a layer needs a \"duration\""},
        {"Audio/bad/BadNote", "expected a note name such as \"C4\""},
        {"Audio/bad/BadWave", "expected one of sine, square, saw, triangle, noise"},
        {"Audio/bad/TooLong", "the sound is longer than 120 seconds"},
        {"Audio/bad/Empty", "a sound needs \"layers\", \"tracks\" or a \"file\""},
        {"Audio/bad/BrokenWav", "chunk \"data\" runs past the end of the file"},
        {"Audio/bad/EscapingWav", "not a plain resource path"},
    };
    for (auto& k : cases) {
        // Clearing first keeps a reason left by an earlier case from passing for this one.
        traces.clear();
        EXPECT_FALSE(resources().load<AudioClip>(k.path)) << k.path;
        EXPECT_TRUE(traces.contains(k.reason)) << k.path << "\n" << traces.dump();
    }
    LoadContext c("t");
    EXPECT_FALSE(synth(R"({"sampleRate": 100, "layers": [{"duration": 1}]})", c));
    EXPECT_FALSE(c.ok());
}

} // namespace

namespace {

// How strong a frequency is in a stretch of a clip (one bin of a discrete Fourier sum).
double strength(const AudioClip& clip, double hz, float from, float to) {
    const auto& s = clip.samples();
    const size_t a = static_cast<size_t>(from * clip.sampleRate()),
                 b = static_cast<size_t>(to * clip.sampleRate());
    // Sums the samples against a cosine and a sine at hz. hypot joins the two sums so that the
    // tone's phase does not matter. Dividing by the length gives a mean: a full-scale sine over
    // whole cycles comes to about 0.5. The stretch must not be empty, as its length is the
    // divisor.
    double re = 0, im = 0;
    for (size_t i = a; i < b && i < s.size(); ++i) {
        const double w = 2 * 3.14159265358979 * hz * static_cast<double>(i) / clip.sampleRate();
        re += s[i] * std::cos(w);
        im += s[i] * std::sin(w);
    }
    return std::hypot(re, im) / static_cast<double>(b - a);
}

// A vowel is resonances the buzz passes through: harmonics near them stay, the rest fade.
TEST_F(SynthTest, FormantsKeepTheHarmonicsNearThemAndVibratoWobblesThePitch) {
    auto c = loadContext("t");
    // A 100 Hz buzz: harmonics at every 100 Hz.
    auto plain =
        synth(R"({"sampleRate": 22050, "layers": [{"wave": "saw", "frequency": 100, "duration": 0.5}]})", c);
    auto vowel = synth(R"({"sampleRate": 22050, "layers": [{"wave": "saw", "frequency": 100, "duration": 0.5,
                           "formants": [[700, 80, 1], [2400, 150, 1]]}]})",
                       c);
    ASSERT_TRUE(plain && vowel) << traces.dump();
    // Dividing by the plain saw cancels the saw's own fall-off towards high harmonics and leaves
    // what the formants do. Probe multiples of 100 Hz only: between harmonics the plain saw has
    // next to nothing to divide by.
    auto ratio = [&](double hz) {
        return strength(*vowel, hz, 0.1f, 0.5f) / strength(*plain, hz, 0.1f, 0.5f);
    };
    EXPECT_GT(ratio(700), 0.5) << "at the first resonance";
    EXPECT_GT(ratio(2400), 0.5) << "at the second";
    EXPECT_LT(ratio(1500), 0.2) << "between them";
    EXPECT_LT(ratio(100), 0.2) << "the fundamental, far below";
    // Vibrato moves the pitch: a steady tone's one frequency loses strength to its neighbours.
    auto steady = synth(R"({"sampleRate": 22050, "layers": [{"frequency": 440, "duration": 1}]})", c);
    auto wobbly = synth(R"({"sampleRate": 22050, "layers": [{"frequency": 440, "duration": 1,
                           "vibrato": {"rate": 6, "depth": 1}}]})",
                        c);
    ASSERT_TRUE(steady && wobbly) << traces.dump();
    // Both tones have the same length and wave, so the steady one serves as the scale for the
    // other.
    EXPECT_LT(strength(*wobbly, 440, 0, 1), 0.7 * strength(*steady, 440, 0, 1));
}

TEST_F(SynthTest, BadFormantsAndVibratoAreRefusedWithTheirPlace) {
    struct Case {
        const char* def;
        const char* where;
    } cases[] = {
        {R"({"layers": [{"duration": 0.1, "formants": [[700, 80]]}]})", "/layers/0/formants/0"},
        {R"({"layers": [{"duration": 0.1, "formants": [[5, 80, 1]]}]})", "/layers/0/formants/0"},
        {R"({"layers": [{"duration": 0.1, "formants": "ah"}]})", "/layers/0/formants"},
        {R"({"layers": [{"duration": 0.1, "vibrato": {"rate": 100}}]})", "/layers/0/vibrato/rate"},
        {R"({"layers": [{"duration": 0.1, "vibrato": {"speed": 5}}]})", "/layers/0/vibrato/speed"},
    };
    // Each case has its own context, so errors()[0] is that case's first error. A bad formant is
    // reported at its entry in the list, an unknown key such as speed at the key itself.
    for (const Case& k : cases) {
        auto c = loadContext("voice.json");
        EXPECT_FALSE(synth(k.def, c)) << k.def;
        ASSERT_FALSE(c.errors().empty()) << k.def;
        EXPECT_EQ(c.errors()[0].pointer, k.where) << k.def << ": " << c.errors()[0].reason;
    }
}

} // namespace

namespace {

class ShippedVoices : public fltest::WorldTest {
protected:
    // Points the world at the game's own content, so resources() loads the shipped clips.
    std::string contentRoot() const override { return FISTLINE_CONTENT_DIR; }
};

// Voices sound like someone: long enough to hear a syllable, loud enough to be heard over the
// fight and never clipped.
TEST_F(ShippedVoices, AreSyllablesAtAHealthyLevel) {
    int checked = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::string(FISTLINE_CONTENT_DIR) +
                                                             "/Resources/Sounds/Voices")) {
        if (e.path().extension() != ".json") continue;
        const std::string path = "Sounds/Voices/" + e.path().stem().string();
        auto clip = resources().load<AudioClip>(path);
        ASSERT_TRUE(clip) << path << "\n" << traces.dump();
        const float p = peak(*clip, 0, clip->length());
        EXPECT_GE(clip->length(), 0.18f) << path;
        EXPECT_GT(p, 0.25f) << path;
        EXPECT_LE(p, 1.0f) << path;
        ++checked;
    }
    // Without this count, a folder with no .json files in it would pass with nothing checked.
    EXPECT_GT(checked, 40);
}

} // namespace
