/*
 * Checks how animation controllers are read from JSON. A table of faulty texts goes straight
 * through AnimController::read, and each must give no controller plus an error holding the right
 * JSON pointer and reason. The fixture tests then load controllers and clips by path through the
 * resource system, where a failed load comes back empty and leaves its message in the traces. The
 * two halves meet in the error text: what the table checks as pointer and reason appears in the
 * trace behind the file name.
 */
#include "anim_probes.h"
#include "support/world_fixture.h"

#include "engine/anim/animator.h"

using eng::json;

namespace {

// One faulty text and the error it must cause. The pointer has to match exactly, while the reason
// is only a part of the message, so wording around it may change.
struct BadController {
    const char* name;
    const char* text;
    const char* pointer;
    const char* reason;
};

// GoogleTest picks this up by argument type and prints the name of a failing case instead of the
// raw bytes of the struct.
void PrintTo(const BadController& k, std::ostream* os) { *os << k.name; }

class ControllerErrors : public ::testing::TestWithParam<BadController> {};

TEST_P(ControllerErrors, YieldNothingAndSayWhere) {
    const BadController& k = GetParam();
    // Each case has its own context, so nothing loaded by one case can serve another. The content
    // root matters to MissingClipAsset, which names a clip by path and must fail because that file
    // is absent from a real root.
    eng::Context session;
    eng::Resources::of(session).setContentRoot(fltest::fixturesDir());
    eng::LoadContext c = eng::Resources::of(session).loadContext("Fighter.json");
    auto ctl = eng::AnimController::read(json::parse(k.text), c);
    EXPECT_FALSE(ctl);
    // Stops the test when no error was recorded, because the failure message below reads the first
    // one.
    ASSERT_FALSE(c.ok());
    // A match anywhere in the list will do, so neither the order of the errors nor extra ones from
    // the same fault matter.
    bool found = false;
    for (auto& e : c.errors())
        found |= e.pointer == k.pointer && e.reason.find(k.reason) != std::string::npos;
    EXPECT_TRUE(found) << c.errors().front().text();
}

// Pointers count from 0 and lead to the innermost faulty value. In KeyOutOfOrder the times run
// 0.5, 0.2, and the second key is blamed, hence position/1. The names become test names, so they
// must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Content, ControllerErrors,
    ::testing::Values(
        BadController{"NoStates", R"({"parameters": {}})", "/states", "non-empty array"},
        BadController{"UnknownParameter",
                      R"({"states": [{"name": "A", "transitions": [{"to": "A", "when": ["Jump"]}]}]})",
                      "/states/0/transitions/0/when/0", "unknown parameter \"Jump\""},
        BadController{"MissingTarget", R"({"states": [{"name": "A", "transitions": [{"to": "B"}]}]})",
                      "/states/0/transitions/0/to", "no state \"B\""},
        BadController{
            "WrongOperator",
            R"({"parameters": {"On": "bool"}, "states": [{"name": "A", "transitions": [{"to": "A", "when": [["On", ">", 1]]}]}]})",
            "/states/0/transitions/0/when/0", "does not apply"},
        BadController{
            "FloatWithoutComparison",
            R"({"parameters": {"Speed": "float"}, "states": [{"name": "A", "transitions": [{"to": "A", "when": ["Speed"]}]}]})",
            "/states/0/transitions/0/when/0", "compare it"},
        BadController{"BadParameterType", R"({"parameters": {"X": "string"}, "states": [{"name": "A"}]})",
                      "/parameters/X", "a parameter type is"},
        BadController{"DuplicateState", R"({"states": [{"name": "A"}, {"name": "A"}]})", "/states/1/name",
                      "two states"},
        BadController{"UnknownEntry", R"({"entry": "Z", "states": [{"name": "A"}]})", "/entry",
                      "names no state"},
        BadController{"AnyStateWithoutCondition", R"({"states": [{"name": "A"}], "anyState": [{"to": "A"}]})",
                      "/anyState/0", "needs a condition"},
        BadController{"NotABehaviour",
                      R"({"states": [{"name": "A", "behaviours": [{"type": "AnimProbe"}]}]})",
                      "/states/0/behaviours/0/type", "not a state behaviour"},
        BadController{
            "BehaviourField",
            R"({"states": [{"name": "A", "behaviours": [{"type": "AnimExitProbe", "lable": "x"}]}]})",
            "/states/0/behaviours/0/lable", "unknown field"},
        BadController{
            "EventPastTheEnd",
            R"({"states": [{"name": "A", "clip": {"length": 0.5, "events": [{"time": 0.7, "method": "Ping"}]}}]})",
            "/states/0/clip/events/0/time", "outside the clip"},
        BadController{"ClipWithoutLength", R"({"states": [{"name": "A", "clip": {"loop": true}}]})",
                      "/states/0/clip/length", "above 0"},
        BadController{
            "TrackOnTheModelItself",
            R"({"states": [{"name": "A", "clip": {"length": 1, "tracks": [{"bone": "", "position": []}]}}]})",
            "/states/0/clip/tracks/0", "root motion only"},
        BadController{
            "KeyOutOfOrder",
            R"({"states": [{"name": "A", "clip": {"length": 1, "tracks": [{"bone": "Hips", "position": [[0.5, [0, 0, 0]], [0.2, [0, 0, 0]]]}]}}]})",
            "/states/0/clip/tracks/0/position/1", "increasing time"},
        BadController{"MissingClipAsset",
                      R"({"states": [{"name": "A", "clip": {"asset": "Anim/Clips/Nothing"}}]})",
                      "/states/0/clip", "missing resource"}),
    [](const auto& info) { return std::string(info.param.name); });

class ControllerAssets : public fltest::WorldTest {};

TEST_F(ControllerAssets, LoadByPathAndAsAComponentField) {
    auto ctl = resources().load<eng::AnimController>("Anim/Fighter");
    ASSERT_TRUE(ctl) << traces.dump();
    // The entry state is kept as an index into states, not as a name.
    EXPECT_EQ(ctl->states[ctl->entry].name, "Idle");
    EXPECT_EQ(ctl->params.size(), 5u);
    // Every animated bone once, shared by the states' tracks.
    EXPECT_EQ(ctl->bones, (std::vector<std::string>{"Hips", "Hips/Spine", "Hips/Spine/Arm"}));
    auto clip = resources().load<eng::AnimClip>("Anim/Clips/Punch");
    ASSERT_TRUE(clip);
    EXPECT_EQ(ctl->states[ctl->findState("Punch")].clip, clip); // one shared asset
    // An assertion rather than an expectation, since the lines below index into the list.
    ASSERT_EQ(clip->events.size(), 2u);
    EXPECT_EQ(clip->events[0].method, "Say"); // sorted by time
    EXPECT_EQ(clip->events[0].arg.s, "swing");
    EXPECT_EQ(clip->events[0].arg.given, eng::ArgKind::String);
}

TEST_F(ControllerAssets, BrokenFileIsTracedWithFileAndPlace) {
    EXPECT_FALSE(resources().load<eng::AnimController>("Anim/Broken"));
    // The count of 1 also checks that a single fault is not traced twice.
    EXPECT_EQ(traces.count("Broken.json at /states/0/transitions/0/to: no state \"B\""), 1) << traces.dump();
    // A clip is not a controller.
    EXPECT_FALSE(resources().load<eng::AnimController>("Anim/Clips/Idle"));
    EXPECT_TRUE(traces.contains("is a clip, not a controller"));
}

} // namespace
