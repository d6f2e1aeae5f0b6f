/*
 * Runs animators in a test world step by step and checks states, poses, events and root motion
 * after each stretch of time. Controllers come either from the fighter fixture or from JSON
 * written in the test; the model helper puts one on a small rig together with a probe that notes
 * what it receives. Those notes go into one shared timeline of "frame:what" lines, which the tests
 * filter and compare. The numbers rest on a timing rule: the initial state already advances in its
 * first step, while a state entered by a transition shows time zero at the end of the step that
 * enters it.
 */
#include "anim_probes.h"
#include "support/world_fixture.h"

#include "engine/anim/animator.h"
#include "engine/scene/template.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <functional>

using namespace animtest;
using eng::Animator;
using eng::SceneObject;
using eng::Vec3;

namespace {

class AnimatorTest : public fltest::WorldTest {
protected:
    // The timeline is a static shared by the tests in this program, so lines left by the previous
    // test would otherwise be matched by this one.
    void SetUp() override {
        WorldTest::SetUp();
        timeline().clear();
    }

    // The small fixture rig (Hips/Spine/Arm) with an animator and an event receiver.
    Animator* model(std::shared_ptr<eng::AnimController> ctl, const std::string& name = "Model") {
        // The probe is created by its registered name, since its class is not visible here. The
        // controller is assigned before the first step and may be null, which one test below uses
        // on purpose.
        auto rig = resources().load<eng::Template>("Anim/Rig");
        EXPECT_TRUE(rig);
        SceneObject* o = w().instantiate(*rig);
        o->name = name;
        o->addComponent(eng::Registry::byName("AnimProbe")->create());
        auto* a = o->addComponent<Animator>();
        a->controller = std::move(ctl);
        return a;
    }
    Animator* fighter(const std::string& name = "Model") {
        auto ctl = resources().load<eng::AnimController>("Anim/Fighter");
        EXPECT_TRUE(ctl) << traces.dump();
        return model(ctl, name);
    }
    // Steps of a chosen length, where runFrames gives sixtieths of a second. Large steps such as
    // 0.25 s keep the expected times exact and the frame numbers small.
    void steps(int n, double seconds) {
        for (int i = 0; i < n; ++i)
            w().step(seconds);
    }
};

// ---- parameters and transitions ----

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionItFires) {
    // The trigger is still set after the call and is cleared by the frame that takes the
    // transition.
    Animator* a = fighter();
    w().runFrames(1);
    EXPECT_TRUE(a->isInState("Idle"));
    a->setTrigger("Punch");
    EXPECT_TRUE(a->isTriggerSet("Punch"));
    w().runFrames(1);
    EXPECT_TRUE(a->isInState("Punch"));
    EXPECT_FALSE(a->isTriggerSet("Punch"));
}

TEST_F(AnimatorTest, TriggerStaysSetUntilATransitionCanUseIt) {
    Animator* a = fighter();
    a->setFloat("MovementSpeed", 1);
    w().runFrames(1);
    ASSERT_TRUE(a->isInState("Walk"));
    a->setTrigger("Punch"); // Walk has no punch transition
    w().runFrames(10);
    EXPECT_TRUE(a->isInState("Walk"));
    EXPECT_TRUE(a->isTriggerSet("Punch"));
    // Two frames are needed because a frame takes one transition: the first leads from Walk to
    // Idle, the second lets Idle use the trigger that has been waiting since Walk.
    a->setFloat("MovementSpeed", 0);
    w().runFrames(1);
    EXPECT_TRUE(a->isInState("Idle"));
    w().runFrames(1);
    EXPECT_TRUE(a->isInState("Punch"));
    EXPECT_FALSE(a->isTriggerSet("Punch"));
}

TEST_F(AnimatorTest, ResetTriggerCancelsIt) {
    Animator* a = fighter();
    w().runFrames(1);
    a->setTrigger("Punch");
    // Both calls fall between two frames, so the animator has no chance to act on the trigger
    // before it is withdrawn.
    a->resetTrigger("Punch");
    w().runFrames(5);
    EXPECT_TRUE(a->isInState("Idle"));
}

TEST_F(AnimatorTest, BoolFloatAndIntConditions) {
    Animator* a = fighter();
    w().runFrames(1);
    a->setFloat("MovementSpeed", 0.05f); // not above 0.1
    w().runFrames(2);
    EXPECT_TRUE(a->isInState("Idle"));
    a->setFloat("MovementSpeed", 0.5f);
    w().runFrames(1);
    EXPECT_TRUE(a->isInState("Walk"));
    EXPECT_FLOAT_EQ(a->getFloat("MovementSpeed"), 0.5f);
    a->setFloat("MovementSpeed", 0);
    w().runFrames(1);
    EXPECT_TRUE(a->isInState("Idle"));

    // One is below what the transition asks for and two satisfies it. The negative checks here run
    // two frames, so that a transition taken one frame late would be noticed too.
    a->setInteger("Combo", 1);
    w().runFrames(2);
    EXPECT_TRUE(a->isInState("Idle"));
    a->setInteger("Combo", 2);
    w().runFrames(1);
    EXPECT_TRUE(a->isInState("Combo2"));
    EXPECT_EQ(a->getInteger("Combo"), 2);
    a->setInteger("Combo", 0);
    w().runFrames(1);
    EXPECT_TRUE(a->isInState("Idle"));

    EXPECT_TRUE(a->getBool("isGrounded")); // the declared default
    a->setBool("isGrounded", false);
    w().runFrames(1);
    EXPECT_TRUE(a->isInState("Fall"));
    a->setBool("isGrounded", true);
    w().runFrames(1);
    EXPECT_TRUE(a->isInState("Idle"));
}

TEST_F(AnimatorTest, AnyStateTransitionsLeaveWhateverPlays) {
    Animator* a = fighter();
    a->setFloat("MovementSpeed", 1);
    w().runFrames(1);
    ASSERT_TRUE(a->isInState("Walk"));
    a->setBool("isGrounded", false);
    w().runFrames(1);
    EXPECT_TRUE(a->isInState("Fall"));
    // Still airborne: an any-state transition does not restart the state it leads to.
    w().runFrames(10);
    EXPECT_TRUE(a->isInState("Fall"));
    EXPECT_TRUE(matching("exit:Fall").empty());
    // Fall was entered at time zero and has played ten frames of a one-second clip. Had it been
    // restarted on the way, the value would be smaller.
    EXPECT_NEAR(a->normalizedTime(), 10 / 60.f, 1e-4);
}

TEST_F(AnimatorTest, AnyStateTransitionMayRestartItsOwnState) {
    Animator* a = fighter();
    a->setTrigger("Hit");
    w().runFrames(5);
    ASSERT_TRUE(a->isInState("Hit"));
    a->setTrigger("Hit");
    w().runFrames(1);
    EXPECT_TRUE(a->isInState("Hit"));
    // Restarting counts as a full exit and entry, both in frame 6, and puts the time back to zero.
    // The trigger was set before the first frame, so Hit was first entered in frame 1.
    EXPECT_EQ(matching("enter:Hit"), (std::vector<std::string>{"1:enter:Hit@Model", "6:enter:Hit@Model"}));
    EXPECT_EQ(matching("exit:Hit"), (std::vector<std::string>{"6:exit:Hit@Model#1"}));
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0);
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheClipToPlayThrough) {
    Animator* a = fighter();
    w().runFrames(1);
    a->setTrigger("Punch");
    w().runFrames(1); // frame 2: Punch starts; 0.5 s is 30 frames
    w().runFrames(29);
    EXPECT_TRUE(a->isInState("Punch"));
    EXPECT_NEAR(a->normalizedTime(), 29 / 30.f, 1e-4);
    w().runFrames(1);
    EXPECT_TRUE(a->isInState("Idle"));
    // Counted from the start in frame 2, "swing" comes 6 frames later, at 0.1 s, and "Ping" 15
    // frames later, at 0.25 s. The state is left 30 frames after its start, in frame 32.
    EXPECT_EQ(matching("Say:swing"), (std::vector<std::string>{"8:Say:swing"}));
    EXPECT_EQ(matching("Ping"), (std::vector<std::string>{"17:Ping"}));
    // The punch state's behaviour sends "Ready" to the model when the state is left.
    EXPECT_EQ(matching("Ready"), (std::vector<std::string>{"32:Ready"}));
}

TEST_F(AnimatorTest, CrossFadeLeavesTheOldStateWhenTheFadeEnds) {
    Animator* a = fighter();
    a->setTrigger("Hit");
    w().runFrames(18); // Hit entered in frame 1; 0.3 s is 18 frames more
    EXPECT_TRUE(a->isInState("Hit"));
    w().runFrames(1);
    // The target counts as the current state as soon as the fade begins, in frame 19. The old
    // state is still blended in and is told of its exit when the fade ends, six frames later in
    // frame 25.
    EXPECT_TRUE(a->isInState("Idle"));
    EXPECT_TRUE(a->isInTransition());
    w().runFrames(5);
    EXPECT_TRUE(a->isInTransition());
    EXPECT_TRUE(matching("exit:Hit").empty());
    w().runFrames(1); // 0.1 s of fade
    EXPECT_FALSE(a->isInTransition());
    EXPECT_EQ(matching("exit:Hit"), (std::vector<std::string>{"25:exit:Hit@Model#1"}));
}

TEST_F(AnimatorTest, CrossFadeBlendsThePoses) {
    // The tracks hold one key each, so the poses do not depend on clip time and the values checked
    // below reflect the fade weight alone.
    auto ctl = controllerFrom(R"({
      "parameters": {"go": "trigger"},
      "states": [
        {"name": "P0", "clip": {"length": 1, "loop": true, "tracks": [
           {"bone": "Hips/Spine/Arm", "position": [[0, [0, 0, 0]]], "rotation": [[0, [0, 0, 0]]]}]},
         "transitions": [{"to": "P1", "when": ["go"], "fade": 0.5}]},
        {"name": "P1", "clip": {"length": 1, "loop": true, "tracks": [
           {"bone": "Hips/Spine/Arm", "position": [[0, [1, 0, 0]]], "rotation": [[0, [0, 90, 0]]]},
           {"bone": "Hips", "scale": [[0, [2, 2, 2]]]}]}}]})");
    Animator* a = model(ctl);
    SceneObject* arm = a->object().find("Hips/Spine/Arm");
    SceneObject* hips = a->object().find("Hips");
    // Turns the arm's rotation into a direction that is easy to check: without rotation it points
    // along z, and a yaw of 90 degrees turns it to x.
    auto facing = [&] { return arm->transform().localRotation() * Vec3(0, 0, 1); };

    steps(1, 0.25);
    EXPECT_NEAR(arm->transform().localPosition().x, 0, 1e-5);
    EXPECT_NEAR(hips->transform().localScale().x, 1, 1e-5); // not animated by P0: rest
    a->setTrigger("go");
    steps(1, 0.25); // the fade starts at weight 0
    EXPECT_NEAR(arm->transform().localPosition().x, 0, 1e-5);
    // 0.25 s of a 0.5 s fade gives weight 0.5. The arm is halfway from 0 to 1, and the hips' scale
    // halfway between the rest value 1 and 2, that is 1.5.
    steps(1, 0.25);
    EXPECT_NEAR(arm->transform().localPosition().x, 0.5, 1e-4);
    EXPECT_NEAR(facing().x, std::sqrt(0.5f), 1e-4); // halfway round: 45 degrees
    EXPECT_NEAR(facing().z, std::sqrt(0.5f), 1e-4);
    EXPECT_NEAR(hips->transform().localScale().x, 1.5, 1e-4);
    EXPECT_NEAR(hips->transform().localPosition().y, 1, 1e-5); // rest position kept
    steps(1, 0.25);
    EXPECT_FALSE(a->isInTransition());
    EXPECT_NEAR(arm->transform().localPosition().x, 1, 1e-5);
    EXPECT_NEAR(facing().x, 1, 1e-4);
    EXPECT_NEAR(hips->transform().localScale().x, 2, 1e-5);
}

// ---- events ----

struct EventCase {
    const char* name;
    const char* clip;
    // Lengths in seconds of the successive world steps, before time scaling; the number of entries
    // is the number of frames run.
    std::vector<double> steps;
    std::vector<std::string> expect; // "frame:label"
    // Set on the world before the first step. At zero not even an event at time 0 may fire.
    float timeScale = 1;
};

// GoogleTest finds this overload by argument lookup and prints the name in failure messages in
// place of the raw bytes of the struct.
void PrintTo(const EventCase& k, std::ostream* os) { *os << k.name; }

class EventTable : public AnimatorTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(EventTable, EachCrossingFiresOnce) {
    const EventCase& k = GetParam();
    // Doubled braces are fmt's escape for literal ones; the single pair takes the clip's JSON.
    auto ctl = controllerFrom(fmt::format(R"({{"states": [{{"name": "S", "clip": {}}}]}})", k.clip));
    ASSERT_TRUE(ctl);
    model(ctl);
    w().time().timeScale = k.timeScale;
    for (double s : k.steps)
        w().step(s);
    std::vector<std::string> got;
    // Drops the method name from the middle: "30:Say:a" becomes "30:a", the form used in the
    // table.
    for (auto& line : matching(":Say:"))
        got.push_back(line.substr(0, line.find(':')) + ":" + line.substr(line.rfind(':') + 1));
    EXPECT_EQ(got, k.expect);
}

std::vector<double> repeat(int n, double s) { return std::vector<double>(n, s); }

INSTANTIATE_TEST_SUITE_P(
    Events, EventTable,
    ::testing::Values(
        EventCase{"OnFrameBoundaries",
                  R"({"length": 1, "events": [{"time": 0.5, "method": "Say", "string": "a"},
                                              {"time": 0.25, "method": "Say", "string": "b"}]})",
                  repeat(6, 0.25),
                  {"1:b", "2:a"}},
        EventCase{"OnBoundaryAtSixtyFps",
                  R"({"length": 1, "events": [{"time": 0.5, "method": "Say", "string": "a"}]})",
                  repeat(40, 1 / 60.0),
                  {"30:a"}},
        EventCase{"AtTheVeryStart",
                  R"({"length": 1, "events": [{"time": 0, "method": "Say", "string": "z"}]})",
                  repeat(3, 0.25),
                  {"1:z"}},
        EventCase{"SeveralInOneFrameInTimeOrder",
                  R"({"length": 1, "events": [{"time": 0.3, "method": "Say", "string": "c"},
                                              {"time": 0.1, "method": "Say", "string": "a"},
                                              {"time": 0.2, "method": "Say", "string": "b"}]})",
                  {0.32, 0.32},
                  {"1:a", "1:b", "1:c"}},
        EventCase{"AcrossTheLoopWrap",
                  R"({"length": 1, "loop": true, "events": [{"time": 0, "method": "Say", "string": "s"},
                                                            {"time": 0.9, "method": "Say", "string": "n"}]})",
                  repeat(7, 0.3),
                  {"1:s", "3:n", "4:s", "7:n", "7:s"}},
        EventCase{
            "EventAtTheLoopEnd",
            R"({"length": 0.5, "loop": true, "events": [{"time": 0.5, "method": "Say", "string": "e"}]})",
            repeat(5, 0.25),
            {"2:e", "4:e"}},
        EventCase{
            "FrameLongerThanALoopingClip",
            R"({"length": 0.1, "loop": true, "events": [{"time": 0.03, "method": "Say", "string": "x"}]})",
            {0.25, 0.25},
            {"1:x", "1:x", "1:x", "2:x", "2:x"}},
        EventCase{"FrameLongerThanAOneShotClip",
                  R"({"length": 0.2, "events": [{"time": 0.1, "method": "Say", "string": "a"},
                                                {"time": 0.2, "method": "Say", "string": "b"}]})",
                  {0.3, 0.3, 0.3},
                  {"1:a", "1:b"}},
        EventCase{"TimeScaleZero",
                  R"({"length": 0.5, "loop": true, "events": [{"time": 0, "method": "Say", "string": "z"},
                                                              {"time": 0.1, "method": "Say", "string": "a"}]})",
                  repeat(4, 0.25),
                  {},
                  0.f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorTest, EventArgumentsReachEveryComponentByTheMethodsOwnKind) {
    auto ctl = controllerFrom(R"({"states": [{"name": "S", "clip": {"length": 0.5, "loop": true, "events": [
        {"time": 0, "method": "Say", "string": "hi", "float": 2.5},
        {"time": 0, "method": "Amount", "float": 2.5},
        {"time": 0, "method": "Amount", "int": 3},
        {"time": 0, "method": "Count", "float": 4},
        {"time": 0, "method": "Ping", "string": "ignored"},
        {"time": 0, "method": "Nobody"}]}}]})");
    Animator* a = model(ctl);
    a->object().addComponent(eng::Registry::byName("AnimProbe")->create()); // a second receiver
    steps(1, 0.25);
    // The receiving method decides which argument it gets: "Say" takes the string and leaves the
    // float, "Amount" accepts an int as well as a float, and "Ping" takes nothing. Events at the
    // same time keep their written order, and one event reaches both probes before the next is
    // sent.
    EXPECT_EQ(timeline(),
              (std::vector<std::string>{"1:Say:hi", "1:Say:hi", "1:Amount:2.5", "1:Amount:2.5", "1:Amount:3",
                                        "1:Amount:3", "1:Count:4", "1:Count:4", "1:Ping", "1:Ping"}));
    steps(3, 0.25); // two more loops
    // The four steps make one second, so time 0 of the 0.5 s loop is passed at the start, at 0.5
    // and at 1.0: three times for two receivers. The unanswered event comes up as often but is
    // traced once.
    EXPECT_EQ(matching("Ping").size(), 6u);
    EXPECT_EQ(traces.count("nothing answers the animation event \"Nobody\""), 1) << traces.dump();
}

TEST_F(AnimatorTest, ReceiverDestroyingTheModelStopsTheRest) {
    auto ctl = controllerFrom(R"({"states": [{"name": "S", "clip": {"length": 1, "events": [
        {"time": 0.1, "method": "Vanish"}, {"time": 0.1, "method": "Ping"}]}}]})");
    model(ctl);
    steps(3, 0.25);
    // Both events are due in the same step. The first handler destroys the model, so the second
    // must not be sent to it, and the later steps must cope without it.
    EXPECT_EQ(timeline(), (std::vector<std::string>{"1:Vanish"}));
    EXPECT_EQ(w().findByName("Model"), nullptr);
}

// ---- state exit on every way out ----

const char* kWays = R"({
  "parameters": {"go": "trigger", "any": "trigger", "fade": "trigger", "again": "trigger", "go2": "trigger"},
  "states": [
    {"name": "A", "clip": {"length": 1}, "behaviours": [{"type": "AnimExitProbe", "label": "A"}],
     "transitions": [{"to": "B", "when": ["go"]}, {"to": "B", "when": ["fade"], "fade": 0.5},
                     {"to": "B", "exitTime": 2}]},
    {"name": "B", "clip": {"length": 1}, "transitions": [{"to": "C", "when": ["go2"]}]},
    {"name": "C", "clip": {"length": 1}}],
  "anyState": [{"to": "C", "when": ["any"]}, {"to": "A", "when": ["again"], "toSelf": true}]})";

struct WayOut {
    const char* name;
    std::vector<std::pair<int, std::function<void(Animator&)>>> before; // action before step n (1-based)
    // The exit lines expected over the whole run of ten steps. The number after # counts the exits
    // seen by one behaviour instance.
    std::vector<std::string> exits;
};

void PrintTo(const WayOut& k, std::ostream* os) { *os << k.name; }

class WaysOut : public AnimatorTest, public ::testing::WithParamInterface<WayOut> {};

// Looks for exits that are missing as well as repeated, which is why the run goes on for 2.5 s
// even when the state is left early.
TEST_P(WaysOut, TheStateIsToldExactlyOnce) {
    const WayOut& k = GetParam();
    Animator* a = model(controllerFrom(kWays));
    for (int step = 1; step <= 10; ++step) {
        // Actions run before the step, while the world still shows the previous frame number. A
        // trigger for step 2 is thus acted on in frame 2, but a direct call made at the same point
        // is noted in frame 1.
        for (auto& [at, act] : k.before)
            if (at == step) act(*a);
        w().step(0.25);
    }
    EXPECT_EQ(matching("exit:"), k.exits);
}

auto trigger(const char* name) {
    // Keeps the pointer, not a copy of the text, so it must be given a string that outlives the
    // table, such as a literal.
    return [name](Animator& a) { a.setTrigger(name); };
}

// A leaves by itself at exit time 2, which is its clip played twice: eight steps of 0.25 s.
// Restarted in step 2, it begins again at zero there and leaves in step 10. Under a replaced
// controller it is an initial state, so step 2 already advances it and it leaves in step 9, with a
// fresh count. The 0.5 s fade begun in step 2 ends in step 4, or in step 3 if B is left first.
INSTANTIATE_TEST_SUITE_P(
    Animator, WaysOut,
    ::testing::Values(
        WayOut{"OwnTransition", {{2, trigger("go")}}, {"2:exit:A@Model#1"}},
        WayOut{"ExitTime", {}, {"8:exit:A@Model#1"}},
        WayOut{"AnyState", {{2, trigger("any")}}, {"2:exit:A@Model#1"}},
        WayOut{"AfterTheCrossFade", {{2, trigger("fade")}}, {"4:exit:A@Model#1"}},
        WayOut{"CrossFadeCutShort", {{2, trigger("fade")}, {3, trigger("go2")}}, {"3:exit:A@Model#1"}},
        WayOut{"Play", {{2, [](Animator& a) { a.play("C"); }}}, {"1:exit:A@Model#1"}},
        // The restarted state runs to its exit time again, on the same behaviour.
        WayOut{"RestartedByAnyState", {{2, trigger("again")}}, {"2:exit:A@Model#1", "10:exit:A@Model#2"}},
        // The new controller's A has a behaviour of its own.
        WayOut{"ControllerReplaced",
               {{2, [](Animator& a) { a.setController(controllerFrom(kWays)); }}},
               {"1:exit:A@Model#1", "9:exit:A@Model#1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorTest, EachAnimatorHasItsOwnBehavioursAndParameters) {
    auto tmpl = resources().load<eng::Template>("Anim/FighterModel");
    ASSERT_TRUE(tmpl) << traces.dump();
    SceneObject* one = w().instantiate(*tmpl);
    SceneObject* two = w().instantiate(*tmpl);
    // The names tell the two apart in the timeline, where the probe's lines end in the object's
    // name.
    one->name = "One";
    two->name = "Two";
    w().runFrames(1);
    one->getComponent<Animator>()->setTrigger("Punch");
    w().runFrames(1);
    EXPECT_TRUE(one->getComponent<Animator>()->isInState("Punch"));
    EXPECT_TRUE(two->getComponent<Animator>()->isInState("Idle"));
    // The first fighter is still punching, so its second trigger waits. It is back in Idle in
    // frame 32 and leaves again in frame 33, while the second fighter can punch at once in frame
    // 3.
    one->getComponent<Animator>()->setTrigger("Punch");
    two->getComponent<Animator>()->setTrigger("Punch");
    w().runFrames(40);
    // One: Idle left twice (#2 counts on its own copy); Two: once.
    EXPECT_EQ(matching("exit:Idle"),
              (std::vector<std::string>{"2:exit:Idle@One#1", "3:exit:Idle@Two#1", "33:exit:Idle@One#2"}));
}

// ---- root motion ----

struct RootCase {
    const char* name;
    bool loop;
    bool apply;
    // Degrees about the vertical axis, applied to the model before it starts to move.
    float yaw;
    // Local position after 1.5 s, starting from the origin.
    Vec3 expect;
};

void PrintTo(const RootCase& k, std::ostream* os) { *os << k.name; }

class RootMotion : public AnimatorTest, public ::testing::WithParamInterface<RootCase> {};

TEST_P(RootMotion, MovesTheModelObject) {
    const RootCase& k = GetParam();
    // The bool is formatted as "true" or "false", which is valid JSON as it stands.
    auto ctl = controllerFrom(fmt::format(
        R"({{"states": [{{"name": "Go", "clip": {{"length": 1, "loop": {}, "rootMotion": [[0, [0, 0, 0]], [1, [0, 0, 2]]]}}}}]}})",
        k.loop));
    Animator* a = model(ctl);
    a->applyRootMotion = k.apply;
    a->transform().setLocalRotation(glm::angleAxis(glm::radians(k.yaw), Vec3(0, 1, 0)));
    steps(6, 0.25); // 1.5 s
    Vec3 p = a->transform().localPosition();
    EXPECT_NEAR(p.x, k.expect.x, 1e-4);
    EXPECT_NEAR(p.y, k.expect.y, 1e-4);
    EXPECT_NEAR(p.z, k.expect.z, 1e-4);
}

// The clip moves 2 along z in one second. After 1.5 s a looping clip has covered 2 + 1 = 3, a
// one-shot stays at its final 2, and a yaw of 90 degrees turns the same 3 onto x.
INSTANTIATE_TEST_SUITE_P(Animator, RootMotion,
                         ::testing::Values(RootCase{"Looping", true, true, 0, {0, 0, 3}},
                                           RootCase{"OneShotStopsAtTheEnd", false, true, 0, {0, 0, 2}},
                                           RootCase{"AlongTheModelsFacing", true, true, 90, {3, 0, 0}},
                                           RootCase{"Off", true, false, 0, {0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The unit root takes the displacement after the animators run, every frame.
class RootTaker : public eng::Component {
public:
    void lateUpdate() override {
        Vec3 p = transform().localPosition();
        // Without displacement there is nothing to hand on, so the parent is left untouched.
        if (glm::length(p) < 1e-5f) return;
        // The model goes back to its origin before the parent moves. If the offset stayed, it
        // would be added again in the next frame on top of the new motion. It is added unrotated,
        // which is right here because the unit is not turned.
        transform().setLocalPosition(Vec3(0));
        SceneObject* root = object().parent();
        root->transform().setLocalPosition(root->transform().localPosition() + p);
    }
};

TEST_F(AnimatorTest, RootMotionHandedOnEachFrameAddsUp) {
    auto ctl = controllerFrom(
        R"({"states": [{"name": "Go", "clip": {"length": 0.8, "loop": true, "rootMotion": [[0, [0, 0, 0]], [0.8, [0, 0, 1.6]]]}}]})");
    SceneObject* unit = w().createObject("Unit");
    Animator* a = model(ctl);
    a->object().setParent(unit, false);
    a->applyRootMotion = true;
    a->object().addComponent<RootTaker>();
    // The 0.8 s clip is played two and a half times, so the wraps fall inside the run: 2.5 times
    // 1.6 gives 4. Motion lost or doubled at a wrap would show in the sum.
    w().runFrames(120); // 2 s at 2 m/s
    EXPECT_NEAR(unit->transform().localPosition().z, 4, 1e-3);
    EXPECT_NEAR(glm::length(a->transform().localPosition()), 0, 1e-5);
}

// ---- rigs and bones ----

TEST_F(AnimatorTest, MissingBoneIsTracedOnceAndTheOthersStillMove) {
    auto ctl = controllerFrom(R"({"states": [{"name": "S", "clip": {"length": 1, "loop": true, "tracks": [
        {"bone": "Hips", "position": [[0, [0, 1, 0]], [1, [0, 2, 0]]]},
        {"bone": "Hips/Tail", "position": [[0, [0, 0, 0]], [1, [0, 0, 1]]]},
        {"bone": "Hips/Spine", "position": [[0, [0, 0, 0]], [1, [0, 1, 0]]]}]}}]})");
    Animator* a = model(ctl);
    steps(2, 0.25);
    EXPECT_NEAR(a->object().find("Hips")->transform().localPosition().y, 1.5, 1e-4);
    // Takes away a bone that has already been animated. The animator has to go on without it and
    // add no trace, so the total stays at the one line for the tail.
    w().destroy(a->object().find("Hips/Spine"));
    steps(20, 0.01);
    EXPECT_EQ(traces.count("no bone \"Hips/Tail\""), 1) << traces.dump();
    EXPECT_EQ(traces.count("no bone"), 1);
    // 0.5 s from the first two steps and 0.2 s from the twenty short ones put the hips at 1 + 0.7.
    EXPECT_NEAR(a->object().find("Hips")->transform().localPosition().y, 1.7, 1e-4);
}

TEST_F(AnimatorTest, FighterTemplateSharesTheRigAndPlaysItsClips) {
    auto tmpl = resources().load<eng::Template>("Anim/FighterModel");
    ASSERT_TRUE(tmpl) << traces.dump();
    SceneObject* o = w().instantiate(*tmpl);
    Animator* a = o->getComponent<Animator>();
    ASSERT_TRUE(a && a->controller);
    EXPECT_TRUE(a->applyRootMotion);
    SceneObject* arm = o->find("Hips/Spine/Arm");
    ASSERT_TRUE(arm);
    w().runFrames(1);
    a->setTrigger("Punch");
    // The first of these frames enters the punch at time zero; the other fifteen make the 0.25 s.
    w().runFrames(16); // 0.25 s into the punch: arm fully out
    EXPECT_NEAR(arm->transform().localPosition().z, 0.5, 0.02);
    Vec3 forward = arm->transform().localRotation() * Vec3(0, 0, 1); // pitched up by 90 degrees
    EXPECT_NEAR(forward.y, 1, 1e-3);
}

TEST_F(AnimatorTest, SharedHumanoidRigHasTwentyBones) {
    // Switches from the test fixtures to the content directory named by the build, because the rig
    // checked here is the shared one.
    resources().setContentRoot(FISTLINE_CONTENT_DIR);
    auto rig = resources().load<eng::Template>("Rigs/Humanoid");
    ASSERT_TRUE(rig) << traces.dump();
    int bones = 0;
    rig->root->visit([&](SceneObject&) { ++bones; });
    // The visit includes the root, which is not a bone.
    EXPECT_EQ(bones - 1, 20);
    EXPECT_TRUE(rig->root->find("Hips/Spine/Chest/Shoulder_R/UpperArm_R/LowerArm_R/Hand_R/WeaponBone"));
}

// ---- misuse ----

TEST_F(AnimatorTest, UnknownOrMismatchedParametersAreTracedOnceAndIgnored) {
    Animator* a = fighter();
    for (int i = 0; i < 5; ++i) {
        a->setFloat("Nope", 1);
        // A call of the wrong kind must not convert the value: true stored as 1 would exceed the
        // 0.1 limit and start Walk. Both mistakes are made five times and traced once each.
        a->setBool("MovementSpeed", true);
        w().runFrames(1);
    }
    EXPECT_FALSE(a->getBool("Nope"));
    EXPECT_EQ(traces.count("no parameter \"Nope\""), 1) << traces.dump();
    EXPECT_EQ(traces.count("\"MovementSpeed\" is a float, not a bool"), 1);
    EXPECT_FLOAT_EQ(a->getFloat("MovementSpeed"), 0);
    EXPECT_TRUE(a->isInState("Idle"));
}

TEST_F(AnimatorTest, WithoutAControllerNothingHappens) {
    Animator* a = model(nullptr);
    a->setTrigger("Punch");
    a->play("Idle");
    w().runFrames(3);
    EXPECT_EQ(a->currentStateName(), "");
    // The trigger, the play call and the three frames share a single trace line instead of adding
    // one each.
    EXPECT_EQ(traces.count("has no controller"), 1);
}

TEST_F(AnimatorTest, DisabledAnimatorHoldsItsState) {
    Animator* a = fighter();
    w().runFrames(1);
    a->setTrigger("Punch");
    // Disabling stops the animator's updates but keeps its parameters, so the trigger set
    // beforehand takes effect in the first frame after it is enabled again.
    a->setEnabled(false);
    w().runFrames(5);
    EXPECT_TRUE(a->isInState("Idle"));
    a->setEnabled(true);
    w().runFrames(1);
    EXPECT_TRUE(a->isInState("Punch"));
}

} // namespace
