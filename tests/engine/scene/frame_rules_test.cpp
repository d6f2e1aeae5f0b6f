// The frame loop's finer rules: when destruction lands, how time is clamped and scaled, the order
// of delayed calls and their cancellation, late starters, inactive objects, systems and routines.
#include "support/param_names.h"
#include "support/world_fixture.h"

#include "engine/content/reflect.h"

#include <string>
#include <vector>

namespace {

using V = std::vector<std::string>;
// Shared by the components and systems below, so one list shows their order relative to each
// other.
V gLog;
// Empties the log as it returns it, so the next take() holds only what happened in between. Tests
// also call it bare to drop set-up lines.
V take() { return std::exchange(gLog, {}); }

// Logs "label.call" for each life-cycle call and each named method.
struct Step : eng::Component {
    std::string label = "s";
    // Runs in the next update only; a test sets it again for another go.
    std::function<void(Step&)> onUpdate;
    eng::Ref<Step> other; // the target of CancelOther and KillOther
    bool paused = false;
    // Pause notices are counted instead of logged, so they never show up in the expected call
    // lists.
    int pauseNotices = 0;

    void awake() override { gLog.push_back(label + ".awake"); }
    void onEnable() override { gLog.push_back(label + ".enable"); }
    void onDisable() override { gLog.push_back(label + ".disable"); }
    void start() override { gLog.push_back(label + ".start"); }
    void fixedUpdate() override { gLog.push_back(label + ".fixed"); }
    void update() override {
        gLog.push_back(label + ".update");
        // The hook is moved out before it runs. That makes it one-shot, and it keeps the function
        // alive in f even if the hook assigns a new onUpdate.
        if (auto f = std::exchange(onUpdate, nullptr)) f(*this);
    }
    void lateUpdate() override { gLog.push_back(label + ".late"); }
    void onDestroy() override { gLog.push_back(label + ".destroy"); }
    void onApplicationPause(bool p) override {
        paused = p;
        ++pauseNotices;
    }

    void A() { gLog.push_back(label + ".A"); }
    void B() { gLog.push_back(label + ".B"); }
    void C() { gLog.push_back(label + ".C"); }
    // Logs before acting, so a test can tell that the call ran even when its effect is that
    // something else does not.
    void CancelOther() {
        gLog.push_back(label + ".CancelOther");
        if (Step* o = other.get()) o->cancelInvoke(&Step::B);
    }
    void KillOther() {
        gLog.push_back(label + ".KillOther");
        if (Step* o = other.get()) world()->destroyImmediate(o);
    }

    // Both parameters are taken by value because the coroutine outlives the caller's statement; a
    // reference to a temporary would dangle by the time the wait ends.
    eng::Routine waitThen(eng::Wait w, std::string what) {
        co_await w;
        gLog.push_back(label + "." + what);
    }
    // Stops the routine it is nested in, so it relies on outer having been started under the name
    // "outer". With waitAfterStop it reaches one more wait after the stop; without it, it simply
    // returns to a parent that has been stopped.
    eng::Routine child(bool waitAfterStop) {
        gLog.push_back(label + ".child");
        co_await eng::nextFrame();
        stopRoutine("outer");
        gLog.push_back(label + ".child-stopped");
        if (waitAfterStop) {
            co_await eng::nextFrame();
            gLog.push_back(label + ".child-resumed");
        }
    }
    eng::Routine outer(bool waitAfterStop) {
        co_await child(waitAfterStop);
        gLog.push_back(label + ".outer-resumed");
    }

    // Delayed calls find their method through this table, so a method used with invoke or
    // invokeByName has to be listed here.
    static void reflect(eng::Reflect<Step>& r) {
        r.method("A", &Step::A)
            .method("B", &Step::B)
            .method("C", &Step::C)
            .method("CancelOther", &Step::CancelOther)
            .method("KillOther", &Step::KillOther);
    }
};
eng::Registration<Step> regStep("FrameRulesStep");

class FrameRules : public fltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The log is global and outlives a test, so lines left from the previous one are dropped
        // here.
        gLog.clear();
    }
    Step* add(eng::SceneObject* o, std::string label) {
        auto s = std::make_unique<Step>();
        // The label is set before the component is attached, because on an active object awake
        // runs inside addComponent and already logs it.
        s->label = std::move(label);
        return static_cast<Step*>(o->addComponent(std::move(s)));
    }
    Step* make(std::string label) { return add(w().createObject(label), label); }
    static bool has(const V& log, const std::string& line) {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // Gives -1 for a missing line, which compares as earlier than everything. Check with has()
    // that the line is there before using this for an order.
    static long at(const V& log, const std::string& line) {
        auto it = std::find(log.begin(), log.end(), line);
        return it == log.end() ? -1 : it - log.begin();
    }
};

// ---- destruction and time ----

class DestroyAtScale : public FrameRules, public ::testing::WithParamInterface<float> {};

TEST_P(DestroyAtScale, DestroyAskedDuringUpdateLandsAtThatFramesEnd) {
    w().time().timeScale = GetParam();
    Step* killer = make("k");
    Step* victim = make("v");
    // A weak reference, since the plain victim pointer must not be used once the object has been
    // destroyed.
    eng::Ref<eng::SceneObject> victimObj(&victim->object());
    // Gets both starts out of the way, so the log taken later covers just the frame under test.
    w().step();
    take();
    killer->onUpdate = [&](Step& self) {
        self.world()->destroy(&victim->object());
        // Started after the destroy request: the victim still counts as live, so the routine is
        // accepted and resumes at the end of this same frame.
        victim->startRoutine(victim->waitThen(eng::endOfFrame(), "end"));
    };
    w().step();
    V log = take();
    // The victim still lives out the frame, then goes.
    EXPECT_TRUE(has(log, "v.late"));
    EXPECT_TRUE(has(log, "v.end"));
    EXPECT_LT(at(log, "v.end"), at(log, "v.destroy"));
    EXPECT_EQ(log.back(), "v.destroy");
    EXPECT_FALSE(victimObj);
    // Only the killer's object is left.
    EXPECT_EQ(w().objectCount(), 1u);
}

// Scale 0 shows that an undelayed destroy does not wait for game time to move.
INSTANTIATE_TEST_SUITE_P(TimeScales, DestroyAtScale, ::testing::Values(1.f, 0.f), fltest::NameByValue());

TEST_F(FrameRules, DelayedDestroyWaitsForGameTimeAndNeverLandsWhileTimeStands) {
    Step* v = make("v");
    eng::Ref<eng::SceneObject> o(&v->object());
    w().destroy(&v->object(), 0.1f);
    w().time().timeScale = 0;
    for (int i = 0; i < 30; ++i)
        w().step();
    EXPECT_TRUE(o);
    w().time().timeScale = 1;
    // No game time passed during the 30 frozen frames, so the full 0.1 s delay is still to run
    // here.
    w().runSeconds(0.1);
    EXPECT_FALSE(o);
}

TEST_F(FrameRules, ALongHitchIsClampedToTheLargestFrameStep) {
    make("a");
    w().step(2.0);
    const eng::Time& t = w().time();
    EXPECT_FLOAT_EQ(t.deltaTime, eng::Time::kMaxFrameStep);
    EXPECT_NEAR(t.time, eng::Time::kMaxFrameStep, 1e-6);
    EXPECT_FLOAT_EQ(t.unscaledDeltaTime, 2.0f); // real time is what really passed
    EXPECT_NEAR(t.realtimeSinceStartup, 2.0, 1e-9);
    V log = take();
    // 1/3 s of game time holds 16 whole physics steps.
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.fixed"), 16);
    // Slow motion scales the clamped step.
    w().time().timeScale = 0.5;
    w().step(2.0);
    // Clamping comes first, then scaling: 1/3 * 0.5 = 1/6 s. The other way round, 2.0 * 0.5 = 1.0
    // would be clamped to 1/3.
    EXPECT_FLOAT_EQ(w().time().deltaTime, eng::Time::kMaxFrameStep * 0.5f);
}

class RealWait : public FrameRules, public ::testing::WithParamInterface<float> {};

TEST_P(RealWait, LastsItsRealLengthWhateverTheTimeScale) {
    Step* s = make("a");
    // Game time falls behind real time first, so the two clocks differ.
    w().time().timeScale = 0.25;
    // At scale 0.25 game time gains a quarter of what real time does, so a wait measured on the
    // wrong clock would end at the wrong frame.
    w().runFrames(30);
    s->startRoutine(s->waitThen(eng::waitRealSeconds(0.5), "real"));
    w().time().timeScale = GetParam();
    // The scale 0 case also pauses the application, so the wait must outlast both kinds of
    // standstill.
    w().setApplicationPaused(GetParam() == 0);
    take();
    // 29 frames make 0.483 s, just short of the 0.5 s asked for.
    for (int i = 0; i < 29; ++i)
        w().step(1.0 / 60);
    // take() also empties the log here, so the check after the next step sees that step alone.
    EXPECT_FALSE(has(take(), "a.real"));
    w().step(1.0 / 60); // 30 frames of 1/60 s
    EXPECT_TRUE(has(take(), "a.real"));
}

INSTANTIATE_TEST_SUITE_P(TimeScales, RealWait, ::testing::Values(1.f, 0.5f, 0.f, 2.f), fltest::NameByValue());

// ---- delayed calls ----

TEST_F(FrameRules, DelayedCallsDueTogetherRunInTheOrderAskedAndEarlierDueFirst) {
    Step* a = make("a");
    Step* b = make("b");
    b->invoke(&Step::C, 0.1f);
    a->invoke(&Step::A, 0.1f);
    b->invoke(&Step::B, 0.1f);
    a->invoke(&Step::C, 0.1f);
    a->invoke(&Step::B, 0.05f); // asked last, due first
    take();
    // One step of 0.2 s passes every due time at once, so the order has to come from the due times
    // and, where these tie, from the order of asking.
    w().step(0.2);
    V log = take();
    V calls;
    // Keeps only three-character lines such as "a.B" and leaves out life-cycle lines such as
    // "a.fixed". The size test comes first and guards the indexing.
    for (auto& l : log)
        if (l.size() == 3 && l[1] == '.' && l[2] >= 'A' && l[2] <= 'C') calls.push_back(l);
    EXPECT_EQ(calls, (V{"a.B", "b.C", "a.A", "b.B", "a.C"}));
}

TEST_F(FrameRules, CancellingByNameLeavesOtherMethodsAndOtherTargets) {
    Step* a = make("a");
    Step* b = make("b");
    a->invoke(&Step::A, 0.1f);
    a->invoke(&Step::B, 0.1f);
    b->invoke(&Step::A, 0.1f);
    // First due at 0.05 s and again at 0.10 s, hence the two calls counted after 0.1 s.
    a->invokeRepeating(&Step::C, 0.05f, 0.05f);
    a->cancelInvoke(&Step::A);
    EXPECT_FALSE(a->isInvoking(&Step::A));
    EXPECT_TRUE(a->isInvoking(&Step::B));
    EXPECT_TRUE(b->isInvoking(&Step::A));
    take();
    w().runSeconds(0.1);
    V log = take();
    EXPECT_FALSE(has(log, "a.A"));
    EXPECT_TRUE(has(log, "a.B"));
    EXPECT_TRUE(has(log, "b.A"));
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.C"), 2);
    EXPECT_TRUE(a->isInvoking(&Step::C)); // repeating calls stay asked for
}

struct SameFrameCase {
    // The method a runs first, given by name; secondRuns says whether b's call is still expected
    // after it.
    const char* first;
    bool secondRuns;
};

class SameFrameCancel : public FrameRules, public ::testing::WithParamInterface<SameFrameCase> {};

TEST_P(SameFrameCancel, ACallThatCancelsOrDestroysAnotherDueTheSameFrameStopsIt) {
    Step* a = make("a");
    Step* b = make("b");
    a->other = b;
    // Asked before b's call with the same delay, so it runs first and can still stop the other
    // one.
    a->invokeByName(GetParam().first, 0.1f);
    b->invoke(&Step::B, 0.1f);
    take();
    w().step(0.2);
    V log = take();
    EXPECT_TRUE(has(log, std::string("a.") + GetParam().first));
    EXPECT_EQ(has(log, "b.B"), GetParam().secondRuns);
}

// Plain A is the control: it leaves b alone, so b.B must run. That shows the other two cases are
// silent because of what they do.
INSTANTIATE_TEST_SUITE_P(Cases, SameFrameCancel,
                         ::testing::Values(SameFrameCase{"A", true}, SameFrameCase{"CancelOther", false},
                                           SameFrameCase{"KillOther", false}),
                         fltest::NameBy<&SameFrameCase::first>());

// ---- order within a frame ----

TEST_F(FrameRules, DelayedCallsThenRoutinesThenLateUpdateThenEndOfFrameThenDestroys) {
    Step* a = make("a");
    a->startRoutine(a->waitThen(eng::nextFrame(), "frame"));
    a->startRoutine(a->waitThen(eng::waitSeconds(0.01), "seconds"));
    // A delay of 0 is due in the coming frame, after update and before the routines resume.
    a->invoke(&Step::A, 0);
    a->onUpdate = [](Step& self) {
        self.startRoutine(self.waitThen(eng::endOfFrame(), "end"));
        self.world()->destroy(&self.object());
    };
    // Drops the awake and enable lines that make() caused.
    take();
    // 0.02 s is exactly one physics step and longer than the 0.01 s wait, so each kind of work
    // occurs once in this frame.
    w().step(0.02);
    EXPECT_EQ(take(), (V{"a.start", "a.fixed", "a.update", "a.A", "a.frame", "a.seconds", "a.late", "a.end",
                         "a.disable", "a.destroy"}));
}

TEST_F(FrameRules, AComponentCreatedDuringUpdateStartsBeforeItsFirstUpdate) {
    Step* a = make("a");
    w().step();
    // Added in the middle of update: awake runs at once, while start and the other calls hold off
    // until the next frame.
    a->onUpdate = [this](Step& self) { add(&self.object(), "n"); };
    take();
    w().step(0.02);
    V first = take();
    EXPECT_TRUE(has(first, "n.awake"));
    EXPECT_FALSE(has(first, "n.start"));
    EXPECT_FALSE(has(first, "n.update"));
    EXPECT_FALSE(has(first, "n.late"));
    w().step(0.02);
    V second = take();
    // Fatal, because a missing start would read as position -1 and pass both order checks below.
    ASSERT_TRUE(has(second, "n.start"));
    EXPECT_LT(at(second, "n.start"), at(second, "n.fixed"));
    EXPECT_LT(at(second, "n.start"), at(second, "n.update"));
}

// ---- inactive objects ----

TEST_F(FrameRules, AnObjectNeverActivatedIsDestroyedWithoutAnyCall) {
    auto* parent = w().createObject("p");
    // Deactivated before the child exists, so the child's component never sees an active moment
    // and is never woken.
    parent->setActive(false);
    auto* child = w().createObject("c", parent);
    add(child, "c");
    auto* later = w().createObject("l");
    later->setActive(false);
    add(later, "l");
    EXPECT_TRUE(take().empty());
    // Covers both ways of destroying: this one lands at the end of the step, the next line's at
    // once. Neither may log a call.
    w().destroy(parent);
    w().destroyImmediate(later);
    w().step();
    EXPECT_TRUE(take().empty());
    // The child has gone along with its parent.
    EXPECT_EQ(w().objectCount(), 0u);
    // Once activated, it is told.
    auto* o = w().createObject("o");
    o->setActive(false);
    add(o, "o");
    o->setActive(true);
    o->setActive(false);
    take();
    w().destroyImmediate(o);
    // No disable line here: deactivation already sent it, and destroying an inactive object does
    // not repeat it.
    EXPECT_EQ(take(), (V{"o.destroy"}));
}

TEST_F(FrameRules, EnablingOnAnInactiveObjectWaitsForItsActivation) {
    auto* o = w().createObject("o");
    o->setActive(false);
    Step* s = add(o, "s");
    // Toggled so that setEnabled(true) is a real change; even then nothing may be called while the
    // object is inactive.
    s->setEnabled(false);
    s->setEnabled(true);
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(s->isActiveAndEnabled());
    w().step();
    EXPECT_TRUE(take().empty());
    o->setActive(true);
    EXPECT_EQ(take(), (V{"s.awake", "s.enable"}));
    // Disabled while inactive: activation wakes but does not enable it.
    o->setActive(false);
    s->setEnabled(false);
    take();
    o->setActive(true);
    // awake ran at the first activation and is not repeated, and enable is withheld because the
    // component itself is disabled.
    EXPECT_TRUE(take().empty());
}

TEST_F(FrameRules, ARoutineStartedOnAnInactiveObjectNeverRuns) {
    auto* o = w().createObject("o");
    Step* s = add(o, "s");
    o->setActive(false);
    take();
    // An id of 0 means the routine was refused, which the trace checked below reports as well.
    EXPECT_EQ(s->startRoutine(s->waitThen(eng::nextFrame(), "ran"), "R"), 0u);
    EXPECT_FALSE(s->isRoutineRunning("R"));
    EXPECT_TRUE(traces.contains("not started"));
    w().step();
    o->setActive(true);
    // Activating the object later does not bring the refused routine back.
    w().runFrames(3);
    EXPECT_FALSE(has(take(), "s.ran"));
    EXPECT_EQ(w().routineCount(), 0u);
    // Active again, it runs.
    s->startRoutine(s->waitThen(eng::nextFrame(), "ran"));
    w().step();
    EXPECT_TRUE(has(take(), "s.ran"));
}

TEST_F(FrameRules, SingleAndListTagSearchesAgreeOnEveryKindOfObject) {
    struct Case {
        const char* tag;
        bool found;
    };
    auto* activeObj = w().createObject("active");
    activeObj->tag = "Active";
    auto* off = w().createObject("off");
    off->tag = "Off";
    off->setActive(false);
    auto* parent = w().createObject("parent");
    auto* under = w().createObject("under", parent);
    under->tag = "Under";
    // "Under" becomes inactive through its parent although its own flag was never touched, and
    // both searches must respect that.
    parent->setActive(false);
    auto* pending = w().createObject("pending");
    pending->tag = "Pending";
    w().destroy(pending); // still there until the frame ends
    auto* gone = w().createObject("gone");
    gone->tag = "Gone";
    w().destroyImmediate(gone);
    for (Case c : {Case{"Active", true}, Case{"Off", false}, Case{"Under", false}, Case{"Pending", true},
                   Case{"Gone", false}, Case{"Nobody", false}}) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(w().findWithTag(c.tag) != nullptr, c.found);
        // Each tag is carried by at most one object, so the list has exactly one entry or none.
        EXPECT_EQ(w().findAllWithTag(c.tag).size(), c.found ? 1u : 0u);
    }
    // Reactivated, both see it again.
    parent->setActive(true);
    EXPECT_EQ(w().findWithTag("Under"), under);
    EXPECT_EQ(w().findAllWithTag("Under"), (std::vector<eng::SceneObject*>{under}));
}

// ---- systems and the pause notice ----

template <int N, int Priority> struct Sys : eng::System {
    using System::System;
    // Lower values run earlier. Each N makes a distinct system type, which lets five of them share
    // one world.
    int priority() const override { return Priority; }
    void input() override { gLog.push_back("sys" + std::to_string(N)); }
};

TEST_F(FrameRules, SystemsRunByPriorityThenInCreationOrder) {
    w().system<Sys<1, 0>>();
    w().system<Sys<2, 5>>();
    w().system<Sys<3, 0>>();
    w().system<Sys<4, -1>>();
    w().system<Sys<5, 0>>();
    take();
    w().step();
    // Sys4 leads with -1, then the three with priority 0 in the order they were created, and Sys2
    // comes last with 5 although it was created second.
    EXPECT_EQ(take(), (V{"sys4", "sys1", "sys3", "sys5", "sys2"}));
}

TEST_F(FrameRules, ThePauseNoticeReachesOnlyLiveComponentsOncePerChange) {
    Step* live = make("live");
    Step* disabled = make("disabled");
    disabled->setEnabled(false);
    auto* offObj = w().createObject("off");
    Step* onInactive = add(offObj, "inactive");
    offObj->setActive(false);
    Step* doomed = make("doomed");
    w().destroyImmediate(&doomed->object());
    w().setApplicationPaused(true);
    // Repeating the current state is not a change, so it sends no second notice.
    w().setApplicationPaused(true);
    EXPECT_TRUE(w().applicationPaused());
    EXPECT_EQ(live->pauseNotices, 1);
    EXPECT_TRUE(live->paused);
    EXPECT_EQ(disabled->pauseNotices, 0);
    EXPECT_EQ(onInactive->pauseNotices, 0);
    w().setApplicationPaused(false);
    // Two in total: one for the pause and one for the resume.
    EXPECT_EQ(live->pauseNotices, 2);
    EXPECT_FALSE(live->paused);
}

// ---- nested routines ----

class SelfStop : public FrameRules, public ::testing::WithParamInterface<bool> {};

TEST_P(SelfStop, ANestedRoutineThatStopsItselfEndsWithItsParent) {
    Step* s = make("s");
    s->startRoutine(s->outer(GetParam()), "outer");
    // The routine ran up to its first wait as soon as it was started, so "s.child" is already
    // logged and is dropped by the next take().
    EXPECT_TRUE(s->isRoutineRunning("outer"));
    take();
    // The stop comes in the first of these frames; the rest give a wrongly surviving routine time
    // to show itself.
    w().runFrames(4);
    V log = take();
    EXPECT_TRUE(has(log, "s.child-stopped")); // the rest of the step it is in still runs
    EXPECT_FALSE(has(log, "s.child-resumed"));
    EXPECT_FALSE(has(log, "s.outer-resumed"));
    EXPECT_FALSE(s->isRoutineRunning("outer"));
    // Neither the child nor its parent may linger in the world's count.
    EXPECT_EQ(w().routineCount(), 0u);
    // The component goes on working.
    s->startRoutine(s->waitThen(eng::nextFrame(), "again"));
    w().step();
    EXPECT_TRUE(has(take(), "s.again"));
}

INSTANTIATE_TEST_SUITE_P(WaitAfterStop, SelfStop, ::testing::Bool(), fltest::NameByValue());

} // namespace
