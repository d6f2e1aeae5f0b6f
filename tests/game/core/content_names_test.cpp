// Content that names what another file must provide (a sound of the audio player, a trigger of the
// unit's animator, one of the waves) or an attack's time or box it cannot have: each is a content error
// naming file, JSON pointer and reason, in the game's loader as in the validator
// (tests/CMakeLists.txt runs it on the same files).
#include "support/param_names.h"
#include "support/world_fixture.h"

#include "engine/content/load_context.h"
#include "engine/content/resources.h"
#include "engine/scene/template.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

namespace {

class ContentNames : public fltest::WorldTest {
protected:
    std::string contentRoot() const override { return fltest::fixturesDir() + "/ContentNames"; }

    // The errors of loading one file of the fixture as the game's loader does, one per line.
    std::string errorsOf(const std::string& file, bool& built) {
        eng::LoadContext c = loadContext(contentRoot() + "/" + file);
        built = false;
        if (auto doc = eng::Resources::readJson(c.file(), c))
            built = eng::Resources::loadDocument(*doc, c) != nullptr;
        std::string all;
        for (auto& e : c.errors())
            all += e.text() + "\n";
        return all;
    }
};

struct BadName {
    const char* file; // under Resources/Bad
    const char* pointer;
    const char* reason;
};

class ContentNamesBad : public ContentNames, public ::testing::WithParamInterface<BadName> {};

TEST_P(ContentNamesBad, AreContentErrorsWithFilePointerAndReason) {
    const BadName& b = GetParam();
    const std::string file = std::string("Resources/Bad/") + b.file;
    bool built = true;
    const std::string errors = errorsOf(file, built);
    EXPECT_FALSE(built);
    const std::string at = contentRoot() + "/" + file + " at " + b.pointer + ": ";
    bool found = false;
    std::istringstream lines(errors);
    for (std::string one; std::getline(lines, one);)
        found |= one.find(at) != std::string::npos && one.find(b.reason) != std::string::npos;
    EXPECT_TRUE(found) << "want: " << at << "..." << b.reason << "\nhave:\n" << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ContentNamesBad,
    ::testing::Values(
        // Sounds: the names of the audio player's list, exactly.
        BadName{"UnknownSound.json", "/components/0/sfx", "no sound is named \"Boom\""},
        BadName{"UnknownHitSound.json", "/components/0/AttackList/0/hitSFX", "no sound is named \"Crash\""},
        BadName{"SoundNameCase.json", "/components/0/jumpLandVoice", "no sound is named \"thud\""},
        // A clip event that plays a sound through the unit's animation bridge.
        BadName{"ClipEventSound.json", "/children/0/components/1",
                "/events/0 (\"PlaySFX\" at 0.1 s): no sound is named \"Bang\""},
        // Triggers: a trigger parameter of the animator on the unit's model.
        BadName{"UnknownTrigger.json", "/components/0/AttackList/1/animTrigger",
                "\"Uppercut\" is not a trigger of the unit's animator"},
        BadName{"TriggerIsABool.json", "/components/0/PunchCombo/0/animTrigger",
                "\"Defend\" is not a trigger of the unit's animator"},
        // An attack's duration: the attacker would be ready again before it started.
        BadName{"ComboDurationZero.json", "/components/0/PunchCombo/0/duration", "must be above 0 (it is 0)"},
        BadName{"AttackDurationNegative.json", "/components/0/AttackList/0/duration",
                "must be above 0 (it is -0.5)"},
        // The attack box: within a unit's reach, never turned inside out.
        BadName{"AttackBoxHuge.json", "/components/0/AttackList/0/CollSize",
                "must be at least 0 and at most 100 (it is 1"},
        BadName{"AttackBoxNegative.json", "/components/0/KickCombo/0/CollSize",
                "must be at least 0 and at most 100 (it is -0.5)"},
        // The wave in progress is one of the waves.
        BadName{"WaveIndexPastLast.json", "/components/0/currentWave",
                "the wave index must be 0 to 1 (it is 2)"},
        BadName{"WaveIndexNegative.json", "/components/0/currentWave",
                "the wave index must be 0 to 0 (it is -1)"}),
    fltest::NameBy<&BadName::file>());

// The same fields holding names the content does provide load without a word.
TEST_F(ContentNames, NamesTheContentProvidesLoad) {
    bool built = false;
    EXPECT_EQ(errorsOf("Resources/Given/GoodUnit.json", built), "");
    EXPECT_TRUE(built);
}

// Without an audio player in the content there is no list to hold names against: nothing is refused.
class ContentWithoutAudioPlayer : public fltest::WorldTest {
protected:
    std::string contentRoot() const override { return fltest::fixturesDir() + "/ImpossibleContent"; }
};

TEST_F(ContentWithoutAudioPlayer, SoundNamesAreNotChecked) {
    eng::LoadContext c = loadContext("Inline.json");
    auto built = eng::Resources::loadDocument(
        nlohmann::json::parse(
            R"({"kind": "template", "components": [{"type": "PlaySFXOnStart", "sfx": "Boom"}]})"),
        c);
    EXPECT_TRUE(built);
    EXPECT_TRUE(c.ok());
}

} // namespace
