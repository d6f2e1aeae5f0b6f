// Transition conditions in every written form, cross-fades that follow one another, what the state
// fading out still does, and clip keys the loader refuses.
#include "anim_probes.h"
#include "support/world_fixture.h"

#include "engine/anim/animator.h"
#include "engine/scene/template.h"

#include <functional>

using namespace animtest;
using eng::Animator;
using eng::SceneObject;

namespace {

// Common ground for the condition and fade tests: a world, a rigged model whose animator runs a
// controller written in the test, and the timeline where the probes note what happens and in which
// frame.
class TransitionRules : public fltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The timeline is not part of the fixture, so it is emptied here; otherwise notes left by
        // an earlier test could turn up in the exact lists compared below.
        timeline().clear();
    }
    // Builds the model and hands back its animator, which belongs to the object in the world. The
    // controller is in place before the caller's first step, and in that step the entry state
    // begins.
    Animator* model(std::shared_ptr<eng::AnimController> ctl) {
        auto rig = resources().load<eng::Template>("Anim/Rig");
        EXPECT_TRUE(rig);
        SceneObject* o = w().instantiate(*rig);
        // The probe class is defined in probes.cpp, so it is made through its registered name. It
        // receives the clip events, such as "Say", that the tests later look for in the timeline.
        o->addComponent(eng::Registry::byName("AnimProbe")->create());
        auto* a = o->addComponent<Animator>();
        a->controller = std::move(ctl);
        return a;
    }
    // Reads the local position that the clips' tracks write, so the value is the blended pose
    // itself, untouched by root motion on the model.
    float armX(Animator* a) { return a->object().find("Hips/Spine/Arm")->transform().localPosition().x; }
};

// ---- conditions ----

struct ConditionCase {
    const char* name;
    const char* parameters;
    // Pasted as it stands into the "when" list, so a bare "T" gives ["T"] and a list gives
    // [["T"]]; both forms must work.
    const char* when; // one condition
    std::function<void(Animator&)> set;
    bool fires;
};

void PrintTo(const ConditionCase& k, std::ostream* os) { *os << k.name; }

class Conditions : public TransitionRules, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(Conditions, FireExactlyWhenTheyHold) {
    const ConditionCase& k = GetParam();
    // Doubled braces come out as single ones in the JSON; the two single pairs take the parameters
    // and the condition.
    auto ctl = controllerFrom(fmt::format(
        R"({{"parameters": {}, "states": [{{"name": "A", "transitions": [{{"to": "B", "when": [{}]}}]}},
                                          {{"name": "B"}}]}})",
        k.parameters, k.when));
    ASSERT_TRUE(ctl);
    Animator* a = model(ctl);
    // The parameter is set before the first step, so one step has to enter A, test the condition
    // and move on. The transition has no fade, and B must already be the current state afterwards.
    k.set(*a);
    w().step();
    EXPECT_EQ(a->isInState("B"), k.fires);
}

// These helpers return setters for the table. The value is captured by copy because the setter
// runs long after the helper has returned. The parameter names must match those declared in kF, kI
// and kB.
auto setF(float v) {
    return [v](Animator& a) { a.setFloat("S", v); };
}
auto setI(int v) {
    return [v](Animator& a) { a.setInteger("N", v); };
}
auto setB(bool v) {
    return [v](Animator& a) { a.setBool("On", v); };
}
const char* kF = R"({"S": "float"})";
const char* kI = R"({"N": "int"})";
const char* kB = R"({"On": "bool"})";
const char* kT = R"({"T": "trigger"})";

// Covers both sides of each threshold. Comparisons are strict: 0.5 is neither above nor below 0.5,
// while 0.5001 and 0.4999 fire. A bool may be written bare, alone in a list, or with the wanted
// value, and ["On", false] fires when On is false.
INSTANTIATE_TEST_SUITE_P(
    Forms, Conditions,
    ::testing::Values(ConditionCase{"TriggerSet", kT, R"("T")", [](Animator& a) { a.setTrigger("T"); }, true},
                      ConditionCase{"TriggerNotSet", kT, R"("T")", [](Animator&) {}, false},
                      ConditionCase{"TriggerInAList", kT, R"(["T"])", [](Animator& a) { a.setTrigger("T"); },
                                    true},
                      ConditionCase{"BareBoolTrue", kB, R"("On")", setB(true), true},
                      ConditionCase{"BareBoolFalse", kB, R"("On")", setB(false), false},
                      ConditionCase{"BoolInAListTrue", kB, R"(["On"])", setB(true), true},
                      ConditionCase{"BoolWantedFalseIsFalse", kB, R"(["On", false])", setB(false), true},
                      ConditionCase{"BoolWantedFalseIsTrue", kB, R"(["On", false])", setB(true), false},
                      ConditionCase{"BoolWantedTrueIsTrue", kB, R"(["On", true])", setB(true), true},
                      ConditionCase{"FloatAboveAtThreshold", kF, R"(["S", ">", 0.5])", setF(0.5f), false},
                      ConditionCase{"FloatAboveJustOver", kF, R"(["S", ">", 0.5])", setF(0.5001f), true},
                      ConditionCase{"FloatAboveUnder", kF, R"(["S", ">", 0.5])", setF(-3), false},
                      ConditionCase{"FloatBelowAtThreshold", kF, R"(["S", "<", 0.5])", setF(0.5f), false},
                      ConditionCase{"FloatBelowJustUnder", kF, R"(["S", "<", 0.5])", setF(0.4999f), true},
                      ConditionCase{"FloatAboveNegative", kF, R"(["S", ">", -1])", setF(0), true},
                      ConditionCase{"IntAboveAtThreshold", kI, R"(["N", ">", 2])", setI(2), false},
                      ConditionCase{"IntAboveOver", kI, R"(["N", ">", 2])", setI(3), true},
                      ConditionCase{"IntBelowAtThreshold", kI, R"(["N", "<", 2])", setI(2), false},
                      ConditionCase{"IntBelowUnder", kI, R"(["N", "<", 2])", setI(1), true},
                      ConditionCase{"IntEqualsSame", kI, R"(["N", "==", 2])", setI(2), true},
                      ConditionCase{"IntEqualsOther", kI, R"(["N", "==", 2])", setI(3), false},
                      ConditionCase{"IntDiffersSame", kI, R"(["N", "!=", 2])", setI(2), false},
                      ConditionCase{"IntDiffersOther", kI, R"(["N", "!=", 2])", setI(-2), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransitionRules, AllConditionsOfATransitionMustHoldAndOnlyTestedTriggersAreSpent) {
    auto ctl = controllerFrom(R"({"parameters": {"T": "trigger", "U": "trigger", "S": "float"},
        "states": [{"name": "A", "transitions": [{"to": "B", "when": ["T", ["S", ">", 1]]}]},
                   {"name": "B"}]})");
    Animator* a = model(ctl);
    // Nothing is set yet, so this step only settles the animator in A.
    w().step();
    a->setTrigger("T");
    a->setTrigger("U");
    // S was never set and is not above 1, so the transition is held back for three frames although
    // its trigger is set. A half-met condition list must not use up T.
    w().runFrames(3);
    EXPECT_TRUE(a->isInState("A"));
    EXPECT_TRUE(a->isTriggerSet("T")); // kept until a transition uses it
    a->setFloat("S", 2);
    w().step();
    EXPECT_TRUE(a->isInState("B"));
    EXPECT_FALSE(a->isTriggerSet("T"));
    // U appears in no condition of the transition taken, so it stays set while T is spent.
    EXPECT_TRUE(a->isTriggerSet("U"));
}

// ---- cross-fades ----

// Three states each holding the arm at its own x, with state behaviours noting entries and exits.
const char* kThreeStates = R"({"parameters": {"go": "trigger", "next": "trigger"}, "states": [
  {"name": "A", "clip": {"length": 1, "loop": true, "tracks": [{"bone": "Hips/Spine/Arm", "position": [[0, [0, 0, 0]]]}]},
   "behaviours": [{"type": "AnimExitProbe", "label": "A"}],
   "transitions": [{"to": "B", "when": ["go"], "fade": 1}]},
  {"name": "B", "clip": {"length": 1, "loop": true, "tracks": [{"bone": "Hips/Spine/Arm", "position": [[0, [1, 0, 0]]]}]},
   "behaviours": [{"type": "AnimExitProbe", "label": "B"}],
   "transitions": [{"to": "C", "when": ["next"], "fade": 0.5}]},
  {"name": "C", "clip": {"length": 1, "loop": true, "tracks": [{"bone": "Hips/Spine/Arm", "position": [[0, [2, 0, 0]]]}]},
   "behaviours": [{"type": "AnimExitProbe", "label": "C"}]}]})";

TEST_F(TransitionRules, ACrossFadeStartedDuringAnotherCutsTheFirstAndFadesFromTheStateItLeft) {
    Animator* a = model(controllerFrom(kThreeStates));
    w().step(0.25); // 1: A
    a->setTrigger("go");
    // A fade starts with weight 0 in the frame that triggers it and grows from the next step on.
    // With a fade of 1 and steps of 0.25, B weighs 0.25 in frame 3, and the arm stands at 0.75 * 0
    // + 0.25 * 1 = 0.25.
    w().step(0.25); // 2: A to B begins at weight 0
    EXPECT_NEAR(armX(a), 0, 1e-4);
    w().step(0.25); // 3: a quarter of the way
    EXPECT_NEAR(armX(a), 0.25, 1e-4);
    a->setTrigger("next");
    w().step(0.25); // 4: B to C begins; A is cut off
    // The target counts as the current state from the start of its fade, not from the end.
    EXPECT_TRUE(a->isInState("C"));
    EXPECT_TRUE(a->isInTransition());
    // The second fade starts from B's own pose at 1, not from the mixture at 0.25 that was last
    // shown, so the arm jumps when A is cut off.
    EXPECT_NEAR(armX(a), 1, 1e-4);
    // A note reads frame, event, label, owner and the number of exits so far. A leaves in the very
    // frame in which the second fade pushes it out, and only once.
    EXPECT_EQ(matching("exit:A"), (std::vector<std::string>{"4:exit:A@Model#1"}));
    EXPECT_TRUE(matching("exit:B").empty());
    w().step(0.25); // 5: halfway from B to C
    // This fade lasts 0.5, so one step is half of it: 0.5 * 1 + 0.5 * 2 = 1.5.
    EXPECT_NEAR(armX(a), 1.5, 1e-4);
    EXPECT_TRUE(a->isInTransition());
    w().step(0.25); // 6: done
    EXPECT_NEAR(armX(a), 2, 1e-4);
    EXPECT_FALSE(a->isInTransition());
    // B was left in frame 4 but ends only when its fade is over, so its exit is noted two frames
    // later.
    EXPECT_EQ(matching("exit:B"), (std::vector<std::string>{"6:exit:B@Model#1"}));
    // Entering, in contrast, is noted in the frame where the fade towards a state begins.
    EXPECT_EQ(matching("enter:"),
              (std::vector<std::string>{"1:enter:A@Model", "2:enter:B@Model", "4:enter:C@Model"}));
}

TEST_F(TransitionRules, TheStateFadingOutKeepsItsTimeEventsAndRootMotionUntilTheFadeEnds) {
    // A's arm track and root motion both rise from 0 to 1 over one second, so before the clip
    // loops each value equals A's clip time. B holds the arm at 0 and has no root motion, so
    // whatever is measured during the fade comes from A, scaled by A's weight.
    auto ctl = controllerFrom(R"({"parameters": {"go": "trigger"}, "states": [
      {"name": "A", "clip": {"length": 1, "loop": true,
         "tracks": [{"bone": "Hips/Spine/Arm", "position": [[0, [0, 0, 0]], [1, [1, 0, 0]]]}],
         "events": [{"time": 0.1, "method": "Say", "string": "b"}, {"time": 0.75, "method": "Say", "string": "a"}],
         "rootMotion": [[0, [0, 0, 0]], [1, [0, 0, 1]]]},
       "transitions": [{"to": "B", "when": ["go"], "fade": 1}]},
      {"name": "B", "clip": {"length": 1, "loop": true,
         "tracks": [{"bone": "Hips/Spine/Arm", "position": [[0, [0, 0, 0]]]}]}}]})");
    Animator* a = model(ctl);
    a->applyRootMotion = true;
    w().step(0.25); // 1: A at 0.25
    a->setTrigger("go");
    w().step(0.25); // 2: A at 0.5; the fade begins with A's pose
    EXPECT_NEAR(armX(a), 0.5, 1e-4);
    // The fade starts at weight 0 for B, so A's root motion still counts in full: two steps of
    // 0.25.
    EXPECT_NEAR(a->transform().localPosition().z, 0.5, 1e-4);
    w().step(0.25); // 3: A has moved on to 0.75 and weighs 0.75
    // The first 0.75 is A's clip time, the second its weight; B adds 0.25 * 0. The result of
    // 0.5625 shows that A's clock keeps running during the fade instead of freezing at 0.5.
    EXPECT_NEAR(armX(a), 0.75 * 0.75, 1e-4);
    // Each step's root motion is scaled by the weight in that frame, so this one adds 0.25 * 0.75
    // = 0.1875.
    EXPECT_NEAR(a->transform().localPosition().z, 0.5 + 0.25 * 0.75, 1e-4);
    for (int i = 0; i < 3; ++i)
        w().step(0.25); // 4, 5, 6: the fade ends in frame 6
    EXPECT_FALSE(a->isInTransition());
    // A weighs 0.75, 0.5 and 0.25 in frames 3 to 5 and 0 in frame 6, which adds 0.375 to the 0.5
    // from before the fade: 0.875 in all.
    EXPECT_NEAR(a->transform().localPosition().z, 0.5 + 0.25 * (0.75 + 0.5 + 0.25), 1e-4);
    // Six more steps cover more than a full loop of A's clip, so root motion or events still
    // running after the fade would show up below.
    for (int i = 0; i < 6; ++i)
        w().step(0.25);
    EXPECT_NEAR(a->transform().localPosition().z, 0.875, 1e-4); // B has no root motion
    // A's events fire while it fades out (its second loop in frame 5), never after.
    std::vector<std::string> said;
    // Keeps the frame number before the first colon and the argument after the last one, so a note
    // "3:Say:a" becomes "3:a".
    for (auto& l : matching(":Say:"))
        said.push_back(l.substr(0, l.find(':')) + ":" + l.substr(l.rfind(':') + 1));
    // A passes 0.1 in frame 1 and reaches 0.75 exactly in frame 3. It stands at 1 in frame 4 and
    // passes 0.1 of its second loop in frame 5. The next event would be due in frame 7, after the
    // fade has ended.
    EXPECT_EQ(said, (std::vector<std::string>{"1:b", "3:a", "5:b"}));
}

// ---- clip keys ----

struct BadClip {
    const char* name;
    const char* text;
    const char* pointer; // nullptr: the clip loads
    const char* reason;
};

void PrintTo(const BadClip& k, std::ostream* os) { *os << k.name; }

class ClipKeys : public ::testing::TestWithParam<BadClip> {};

TEST_P(ClipKeys, PastTheLengthOrSharingATimeAreLoadErrors) {
    const BadClip& k = GetParam();
    // The clips name no other asset, so a plain context with a file name is enough and no content
    // root is needed.
    eng::LoadContext c("Clip.json");
    auto clip = eng::AnimClip::read(nlohmann::json::parse(k.text), c);
    // The case that loads has a null reason as well, so it must return before the search below
    // uses it.
    if (!k.pointer) {
        EXPECT_TRUE(c.ok()) << c.errors().front().text();
        EXPECT_TRUE(clip);
        return;
    }
    EXPECT_FALSE(clip);
    bool found = false;
    for (auto& e : c.errors())
        found |= e.pointer == k.pointer && e.reason.find(k.reason) != std::string::npos;
    // Nothing above stops the test when the error list is empty, so the message checks for that
    // before reading the first error.
    EXPECT_TRUE(found) << (c.errors().empty() ? "no error" : c.errors().front().text());
}

INSTANTIATE_TEST_SUITE_P(
    Clips, ClipKeys,
    ::testing::Values(
        BadClip{"KeysAtBothEnds",
                R"({"length": 1, "tracks": [{"bone": "Hips", "position": [[0, [0, 0, 0]], [1, [0, 1, 0]]]}],
                    "events": [{"time": 1, "method": "Ping"}], "rootMotion": [[0, [0, 0, 0]], [1, [0, 0, 1]]]})",
                nullptr, nullptr},
        BadClip{
            "PositionPastTheEnd",
            R"({"length": 1, "tracks": [{"bone": "Hips", "position": [[0, [0, 0, 0]], [1.5, [0, 1, 0]]]}]})",
            "/tracks/0/position/1", "outside the clip"},
        BadClip{"RotationPastTheEnd",
                R"({"length": 1, "tracks": [{"bone": "Hips", "rotation": [[2, [0, 0, 0]]]}]})",
                "/tracks/0/rotation/0", "outside the clip"},
        BadClip{"NegativeScaleKey",
                R"({"length": 1, "tracks": [{"bone": "Hips", "scale": [[-0.1, [1, 1, 1]]]}]})",
                "/tracks/0/scale/0", "outside the clip"},
        BadClip{"RootMotionPastTheEnd", R"({"length": 1, "rootMotion": [[0, [0, 0, 0]], [1.01, [0, 0, 1]]]})",
                "/rootMotion/1", "outside the clip"},
        BadClip{
            "PositionKeysAtOneTime",
            R"({"length": 1, "tracks": [{"bone": "Hips", "position": [[0.5, [0, 0, 0]], [0.5, [0, 1, 0]]]}]})",
            "/tracks/0/position/1", "increasing time"},
        BadClip{
            "RotationKeysAtOneTime",
            R"({"length": 1, "tracks": [{"bone": "Hips", "rotation": [[0, [0, 0, 0]], [0, [0, 90, 0]]]}]})",
            "/tracks/0/rotation/1", "increasing time"},
        BadClip{"RootMotionKeysAtOneTime",
                R"({"length": 1, "rootMotion": [[0.2, [0, 0, 0]], [0.2, [0, 0, 1]]]})", "/rootMotion/1",
                "increasing time"},
        BadClip{"EventPastTheEnd", R"({"length": 1, "events": [{"time": 1.25, "method": "Ping"}]})",
                "/events/0/time", "outside the clip"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
