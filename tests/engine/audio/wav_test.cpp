/*
 * Checks that WAV bytes and files become mono clips of float samples, and that what cannot be read
 * is refused with a reason. WavBytes describes a small valid file, and a test changes a field or
 * two before calling build. build writes the fields without checking that they agree, which is how
 * the malformed variants come about. The bytes then go to AudioClip::fromWav, while files under
 * the content root go through readWav or a sound definition.
 */
#include "support/world_fixture.h"

#include "engine/audio/audio_clip.h"

#include <cstring>

using namespace eng;

namespace {

using WavTest = fltest::WorldTest;

// A little WAV writer for malformed variants.
struct WavBytes {
    // These defaults agree with each other. blockAlign is written as it stands, so a case that
    // changes channels or bits and is to stay valid must also set it to channels * bits / 8.
    uint16_t format = 1, channels = 1, bits = 16, blockAlign = 2;
    uint32_t rate = 8000;
    std::vector<int16_t> samples{0, 16384, -16384, 32767};
    bool fmt = true, data = true;
    // Changes only the size the data chunk declares, not the samples written. With 2 the header
    // claims 10 bytes where 8 follow. With -1 it claims 7.
    int64_t dataSizeDelta = 0;
    // build writes 16 bytes of fields and pads a larger size with zeros. A smaller size would
    // declare less than is written.
    size_t fmtSize = 16;

    std::vector<uint8_t> build() const {
        std::vector<uint8_t> out;
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        auto u16 = [&](uint16_t v) {
            out.push_back(static_cast<uint8_t>(v));
            out.push_back(static_cast<uint8_t>(v >> 8));
        };
        auto tag = [&](const char* t) {
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<uint8_t>(t[i]));
        };
        tag("RIFF");
        // A placeholder, patched at offset 4 once the total is known. The size leaves out the tag
        // and itself, 8 bytes, so the default file of 52 bytes says 44.
        u32(0);
        tag("WAVE");
        if (fmt) {
            tag("fmt ");
            u32(static_cast<uint32_t>(fmtSize));
            u16(format);
            u16(channels);
            u32(rate);
            u32(rate * blockAlign);
            u16(blockAlign);
            u16(bits);
            for (size_t i = 16; i < fmtSize; ++i)
                out.push_back(0);
        }
        if (data) {
            tag("data");
            u32(static_cast<uint32_t>(static_cast<int64_t>(samples.size() * 2) + dataSizeDelta));
            for (int16_t s : samples)
                u16(static_cast<uint16_t>(s));
        }
        uint32_t riff = static_cast<uint32_t>(out.size() - 8);
        std::memcpy(&out[4], &riff, 4);
        return out;
    }
};

TEST_F(WavTest, SixteenBitPcmFilesRead) {
    auto tone = AudioClip::readWav(resources(), "Audio/Wav/Tone");
    ASSERT_TRUE(tone) << traces.dump();
    EXPECT_EQ(tone->name, "Tone");
    EXPECT_EQ(tone->sampleRate(), 8000);
    EXPECT_EQ(tone->sampleCount(), 800u);
    EXPECT_NEAR(tone->length(), 0.1f, 1e-6);

    // Two channels are mixed down to one.
    auto stereo = AudioClip::readWav(resources(), "Audio/Wav/Stereo");
    ASSERT_TRUE(stereo);
    ASSERT_EQ(stereo->sampleCount(), 4u);
    // Channels are averaged, not added: (1000 - 500) / 2 = 250, then divided by 32768.
    EXPECT_NEAR(stereo->samples()[0], (1000 - 500) / 2.f / 32768.f, 1e-6);
    EXPECT_NEAR(stereo->samples()[3], (32767 - 16384) / 2.f / 32768.f, 1e-6);

    // And through a sound definition, which can scale it.
    auto viaDef = resources().load<AudioClip>("Audio/FromWav");
    ASSERT_TRUE(viaDef) << traces.dump();
    EXPECT_EQ(viaDef->name, "FromWav");
    EXPECT_EQ(viaDef->sampleCount(), 800u);
    EXPECT_NEAR(viaDef->samples()[10], tone->samples()[10] * 0.5f, 1e-6);
}

TEST_F(WavTest, EverySampleFormatOfTheLibraryReads) {
    auto with = [](auto change) {
        WavBytes w;
        change(w);
        return w.build();
    };
    // The same four 16-bit samples (0, 0.5, -0.5, ~1) read as other layouts: 8-bit unsigned takes
    // them as bytes, so only their count is checked there.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t count;
        bool values;
    };
    // Each case holds 8 bytes of sample data, so the count is 8 / blockAlign: 4 for 16-bit mono, 8
    // for 8-bit and 2 for 16-bit stereo.
    const Case cases[] = {
        {"16-bit mono", with([](WavBytes&) {}), 4, true},
        {"a format chunk with extra bytes", with([](WavBytes& w) { w.fmtSize = 18; }), 4, true},
        {"8-bit", with([](WavBytes& w) {
             w.bits = 8;
             w.blockAlign = 1;
         }),
         8, false},
        {"16-bit stereo", with([](WavBytes& w) {
             w.channels = 2;
             w.blockAlign = 4;
         }),
         2, false},
    };
    for (auto& k : cases) {
        std::string why;
        auto clip = AudioClip::fromWav(k.bytes, "x", &why);
        ASSERT_TRUE(clip) << k.what << ": " << why;
        EXPECT_EQ(clip->sampleRate(), 8000) << k.what;
        EXPECT_EQ(clip->sampleCount(), k.count) << k.what;
        if (k.values) {
            EXPECT_NEAR(clip->samples()[1], 0.5f, 1e-6) << k.what;
            EXPECT_NEAR(clip->samples()[2], -0.5f, 1e-6) << k.what;
        }
    }
}

TEST_F(WavTest, MalformedDataIsRefusedWithAReason) {
    auto with = [](auto change) {
        WavBytes w;
        change(w);
        return w.build();
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<uint8_t> bare = WavBytes{}.build();
    std::vector<uint8_t> notRiff = bare;
    notRiff[0] = 'X';
    // The format chunk's body spans bytes 20 to 35, so 30 bytes keep its header and end inside its
    // fields.
    std::vector<uint8_t> cut(bare.begin(), bare.begin() + 30);
    std::vector<Case> cases = {
        {"empty", {}, "not a RIFF/WAVE file"},
        {"another container", notRiff, "not a RIFF/WAVE file"},
        {"cut inside the format chunk", cut, "runs past the end of the file"},
        {"data longer than the file", with([](WavBytes& w) { w.dataSizeDelta = 2; }),
         "chunk \"data\" runs past the end"},
        {"no format chunk", with([](WavBytes& w) { w.fmt = false; }), "not a readable WAV file"},
        {"no data chunk", with([](WavBytes& w) { w.data = false; }), "not a readable WAV file"},
        {"an unknown encoding", with([](WavBytes& w) { w.format = 0x1234; }), "not a readable WAV file"},
        {"no channels", with([](WavBytes& w) {
             w.channels = 0;
             w.blockAlign = 0;
         }),
         "not a readable WAV file"},
        {"sample rate zero", with([](WavBytes& w) { w.rate = 0; }), "not a readable WAV file"},
        {"sample rate too low", with([](WavBytes& w) { w.rate = 500; }), "sample rate 500 is out of range"},
    };
    for (auto& k : cases) {
        std::string why;
        EXPECT_FALSE(AudioClip::fromWav(k.bytes, "x", &why)) << k.what;
        EXPECT_NE(why.find(k.reason), std::string::npos) << k.what << ": " << why;
    }

    // An odd byte at the end of the data is dropped, not read past.
    auto odd = with([](WavBytes& w) { w.dataSizeDelta = -1; });
    // The chunk declares 7 bytes, which are three whole samples and one byte over. Two more bytes
    // follow it in the file, the rest of the last sample and this zero, and neither may turn into
    // a fourth sample.
    odd.push_back(0);
    std::string why;
    auto clip = AudioClip::fromWav(odd, "odd", &why);
    ASSERT_TRUE(clip) << why;
    EXPECT_EQ(clip->sampleCount(), 3u);
}

TEST_F(WavTest, FilesOutsideTheContentOrBrokenOnDiskDoNotLoad) {
    struct Case {
        const char* path;
        const char* reason;
    } cases[] = {
        {"../Resources/Audio/Wav/Tone", "not a plain resource path"},
        {"/etc/passwd", "not a plain resource path"},
        {"Audio/Wav/Nowhere", "WAV file not found"},
        {"Audio/Wav/Truncated", "runs past the end of the file"},
    };
    for (auto& k : cases) {
        traces.clear();
        std::string why;
        EXPECT_FALSE(AudioClip::readWav(resources(), k.path, &why)) << k.path;
        // The reason has to reach the caller through why as well as the traces. It also shows
        // which check refused: a bad path is turned down for its form, not reported as a missing
        // file.
        EXPECT_NE(why.find(k.reason), std::string::npos) << k.path << ": " << why;
        EXPECT_TRUE(traces.contains(k.reason)) << traces.dump();
    }
}

} // namespace
