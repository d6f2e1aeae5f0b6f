// Every sound the content or the game's code asks for by name is in the audio player's list, and in
// a fight the blows are heard over the music.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/scene/template.h"
#include "game/core/global_game_data.h"
#include "game/enemies/enemy_manager.h"
#include "game/level/audio_player.h"
#include "support/world_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace contenttest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kContent = FISTLINE_CONTENT_DIR;
// The source folder is taken as the parent of the content folder. The defined path must not end in
// a slash, or its parent would be the content folder itself.
const fs::path kSource = kContent.parent_path();

json read(const fs::path& p) {
    std::ifstream in(p);
    // With exceptions off, a file that cannot be parsed gives a discarded value, which is neither
    // object nor array, so collect() takes no names from it.
    return json::parse(in, nullptr, false);
}

std::set<std::string> audioPlayerNames() {
    std::set<std::string> names;
    json t = read(kContent / "Resources/AudioPlayer.json");
    for (auto& c : t["components"])
        if (c.value("type", "") == "AudioPlayer")
            for (auto& item : c["AudioList"])
                names.insert(item.value("name", ""));
    return names;
}

// A field that holds a sound's or a music's name: hitSFX, useSound, jumpUpVoice, LevelMusic, sfx, ...
bool soundField(const std::string& key) {
    // Matches anywhere in the key and in either case, so "hitSFX" and "LevelMusic" both count.
    // Static, so the expression is compiled once and not for every key.
    static const std::regex r("sfx|sound|voice|music", std::regex::icase);
    return std::regex_search(key, r);
}

// Names that content files ask for, each with where it was asked.
void collect(const json& j, const std::string& where, std::map<std::string, std::string>& out) {
    if (j.is_object()) {
        for (auto& [k, v] : j.items()) {
            // Only filled-in strings count; a number or flag under such a key, or an empty name,
            // asks for no sound.
            if (v.is_string() && soundField(k) && !v.get<std::string>().empty())
                out.emplace(v.get<std::string>(), where + "/" + k);
            // An animation event that plays a sound: {"function": "PlaySFX", "string": NAME}.
            if (k == "function" && v == "PlaySFX" && j.contains("string") && j["string"].is_string())
                out.emplace(j["string"].get<std::string>(), where);
            // Every value is followed, and a plain one returns at once. The path grows on the way
            // down, as in "file.json/attacks/0/hitSFX", so a failure shows the exact field. A name
            // asked for again keeps the first place found, because emplace does not overwrite.
            collect(v, where + "/" + k, out);
        }
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i)
            collect(j[i], where + "/" + std::to_string(i), out);
    }
}

// Gathers names from the JSON fields and from the string literals in the game's .cpp files into
// one map, then looks each up in the player's list.
TEST(Sounds, EveryNameThatContentOrCodeAsksForIsInTheAudioPlayer) {
    const std::set<std::string> have = audioPlayerNames();
    ASSERT_GT(have.size(), 20u);
    std::map<std::string, std::string> asked;
    // AudioPlayer.json is the list the names are checked against, not a place that asks for them.
    for (auto& e : fs::recursive_directory_iterator(kContent))
        if (e.path().extension() == ".json" && e.path().filename() != "AudioPlayer.json")
            collect(read(e.path()), fs::relative(e.path(), kContent).string(), asked);
    // The names the game's code spells out: PlaySFX("Drop"), PlaySFXAtPosition("EnemyDeath", ...).
    static const std::regex call(R"re((?:PlaySFX|PlaySFXAtPosition|PlayMusic|playMusic)\("([^"]+)")re");
    // Counts calls, not different names: the same name played in two places adds two. A call that
    // passes a variable does not match the expression and is not counted.
    size_t inCode = 0;
    for (auto& e : fs::recursive_directory_iterator(kSource / "game"))
        if (e.path().extension() == ".cpp") {
            std::ifstream in(e.path());
            std::string text((std::istreambuf_iterator<char>(in)), {});
            // A default-made iterator marks the end of the matches. Group 1 is the text between
            // the quotes, so PlaySFX("Drop") gives Drop.
            for (std::sregex_iterator m(text.begin(), text.end(), call), end; m != end; ++m, ++inCode)
                asked.emplace((*m)[1].str(), fs::relative(e.path(), kSource).string());
        }
    EXPECT_GE(inCode, 6u) << "the code's own names were found";
    // Checks the gathering itself: a scan that missed its sources would leave few names, and the
    // last loop would pass with little to look up.
    for (const char* n : {"BatHit", "PipeHit", "KickHit", "Explosion", "Fire", "LevelComplete", "MenuMusic"})
        EXPECT_TRUE(asked.count(n)) << n << " is asked for";
    for (auto& [name, where] : asked)
        EXPECT_TRUE(have.count(name)) << "\"" << name << "\" (asked for in " << where << ") is not a sound";
}

class Mix : public fltest::WorldTest {
protected:
    std::string contentRoot() const override { return FISTLINE_CONTENT_DIR; }
    // The level and fighter chosen by the test live in static fields that outlast a world, so they
    // are reset before and after each test.
    void SetUp() override {
        WorldTest::SetUp();
        Fistline::EnemyManager::reset();
        Fistline::GlobalGameData::reset();
    }
    void TearDown() override {
        WorldTest::TearDown();
        Fistline::EnemyManager::reset();
        Fistline::GlobalGameData::reset();
    }
};

// Loudness in dB of a voice: its gain times the clip's loudest 50 ms (RMS).
double loudness(const eng::AudioClip& clip, float gain) {
    const auto& s = clip.samples();
    // At 44100 samples a second a window is 2205 samples.
    const size_t window = std::max<size_t>(1, static_cast<size_t>(clip.sampleRate() / 20));
    double best = 0;
    // Windows overlap by half, so a short peak on the border of two windows is still caught nearly
    // whole by the one between. A clip shorter than one window leaves best at 0.
    for (size_t start = 0; start + window <= s.size(); start += window / 2) {
        double sum = 0;
        for (size_t i = start; i < start + window; ++i)
            sum += double(s[i]) * s[i];
        best = std::max(best, std::sqrt(sum / double(window)));
    }
    // The floor keeps the logarithm finite: silence comes out as -180 dB. Doubling the gain adds
    // about 6 dB.
    return 20 * std::log10(std::max(1e-9, best * gain));
}

TEST_F(Mix, BlowsAreHeardOverTheMusicInAFight) {
    using namespace Fistline;
    GlobalGameData::CurrentLevel = "1";
    GlobalGameData::Player1Prefab = resources().load<eng::Template>("Fighters/Fighter1");
    eng::SceneManager::of(w()).loadScene("1");
    for (int i = 0; i < 90; ++i) // the music starts a second in
        w().step();
    auto* backend = eng::AudioSystem::of(w()).nullBackend();
    ASSERT_NE(backend, nullptr);
    std::map<std::string, double> level;
    // The voice that loops is taken as the music, and it is measured at its gain by now, not at
    // the one it started with.
    for (auto& [id, v] : backend->playing)
        if (v.start.clip && v.start.loop) level["music"] = loudness(*v.start.clip, v.gain);
    ASSERT_TRUE(level.count("music")) << "the fight's music plays";
    eng::SceneObject* fighter = w().findWithTag("Player");
    ASSERT_NE(fighter, nullptr);
    // Each blow where it lands: on a unit beside the fighter, as the hit reactions play it.
    const std::vector<std::string> blows = {"PunchHit",      "KickHit", "HeavyHit",
                                            "EnemyPunchHit", "BatHit",  "PipeHit"};
    for (auto& b : blows) {
        // The match below is by part of the name, and "PunchHit" is also part of "EnemyPunchHit",
        // so starts from before this blow must not stay in the list.
        backend->clear();
        GlobalAudioPlayer::PlaySFXAtPosition(b, fighter->transform().position() + eng::Vec3(0.8f, 1, 0));
        w().step();
        for (auto& e : backend->starts())
            if (e.clip.find(b) != std::string::npos)
                level[b] = loudness(*resources().load<eng::AudioClip>("Sounds/" + b), e.volume);
    }
    for (auto& b : blows) {
        ASSERT_TRUE(level.count(b)) << b << " played";
        // 3 dB is about 1.4 times the amplitude: with the music at -20 dB a blow needs at least
        // -17.
        EXPECT_GE(level[b], level["music"] + 3)
            << b << " at " << level[b] << " dB, the music at " << level["music"];
    }
}

} // namespace
} // namespace contenttest
