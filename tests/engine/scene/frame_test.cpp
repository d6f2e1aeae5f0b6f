/*
 * Steps a world by hand and checks what a frame does, in which order, and what survives copying or
 * destruction. Recorder and Actor write into one global log, so the order between system phases,
 * component calls, routines and delayed calls can be compared directly. Waiter keeps its own list
 * of finished waits, Listener ties an event subscription to being enabled, and Holder carries
 * references for the template copies. Fixed step lengths make the timing exact: one physics step
 * is 0.02 s.
 */
#include "support/world_fixture.h"

#include "engine/content/reflect.h"
#include "engine/scene/event.h"
#include "engine/scene/template.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> gLog;
std::vector<std::string> take() {
    auto out = gLog;
    gLog.clear();
    return out;
}
using V = std::vector<std::string>;

// Logs a line at each phase hook it overrides, marking where component calls and resumed routines
// fall between the phases.
struct Recorder : eng::System {
    using System::System;
    void frameStart() override { gLog.push_back("sys.frameStart"); }
    void input() override { gLog.push_back("sys.input"); }
    void physicsStep(float) override { gLog.push_back("sys.physics"); }
    void animate(float) override { gLog.push_back("sys.animate"); }
    void render() override { gLog.push_back("sys.render"); }
    void frameEnd() override { gLog.push_back("sys.frameEnd"); }
};

// Ties the method name to its argument type, so registering and sending through the same constant
// cannot disagree.
constexpr eng::Message<float> kTakeFloat{"TakeFloat"};
constexpr eng::Message<std::string> kTakeString{"TakeString"};

struct Actor : eng::Component {
    std::string label = "x";
    float floatArg = 0;
    std::string stringArg;
    int pings = 0;
    // Tests that want a quiet update set this to true beforehand.
    bool routinesStarted = false;

    void start() override { gLog.push_back("start"); }
    void fixedUpdate() override { gLog.push_back("fixed"); }
    void update() override {
        gLog.push_back("update");
        if (!routinesStarted) {
            // Set once, on the first update, so later frames show only what these requests left
            // behind.
            routinesStarted = true;
            startRoutine(waitFor(eng::nextFrame(), "r.frame"));
            startRoutine(waitFor(eng::nextPhysicsStep(), "r.physics"));
            startRoutine(waitFor(eng::endOfFrame(), "r.end"));
            // With delay 0 it runs in this same frame, right after update.
            invoke(&Actor::Ping, 0);
        }
    }
    void lateUpdate() override { gLog.push_back("late"); }
    void Ping() {
        ++pings;
        gLog.push_back("invoke");
    }
    void TakeFloat(float f) { floatArg = f; }
    // Left out of the table below on purpose. It bumps pings, so a test would notice if it ever
    // ran.
    void NotInTable() { ++pings; }
    void TakeString(std::string s) { stringArg = std::move(s); }

    // Takes its arguments by value, because they must still exist when the routine resumes,
    // possibly a frame later.
    eng::Routine waitFor(eng::Wait w, std::string name) {
        co_await w;
        gLog.push_back(name);
    }

    // Only label is declared as a field, so it is the only member a copy takes over; pings and
    // routinesStarted go back to their initial values.
    static void reflect(eng::Reflect<Actor>& r) {
        r.field("label", &Actor::label)
            .method("Ping", &Actor::Ping)
            .method(kTakeFloat, &Actor::TakeFloat)
            .method(kTakeString, &Actor::TakeString);
    }
};
eng::Registration<Actor> regActor("FrameActor");

class Frame : public fltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The log is global, so whatever an earlier test left in it is dropped.
        gLog.clear();
    }
};

TEST_F(Frame, PhasesRunInTheDocumentedOrder) {
    w().system<Recorder>();
    w().createObject("a")->addComponent<Actor>();
    // 0.02 s gives exactly one physics step, so "fixed" and "sys.physics" appear once.
    w().step(0.02);
    // A routine waiting for the end of the frame resumes in the same frame...
    EXPECT_EQ(take(), (V{"sys.frameStart", "start", "sys.input", "fixed", "sys.physics", "update", "invoke",
                         "sys.animate", "late", "sys.render", "r.end", "sys.frameEnd"}));
    // ...the others at their own points of the next one.
    w().step(0.02);
    // r.physics had to wait for this frame because it was started in update, after the physics
    // step of the first one. Start and the delayed call are one-time and do not return.
    EXPECT_EQ(take(), (V{"sys.frameStart", "sys.input", "fixed", "sys.physics", "r.physics", "update",
                         "r.frame", "sys.animate", "late", "sys.render", "sys.frameEnd"}));
}

TEST_F(Frame, LongFramesRunSeveralPhysicsStepsAndShortOnesNone) {
    w().createObject("a")->addComponent<Actor>();
    w().step(0.05); // 2 steps, 0.01 carried over
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "fixed"), 2);
    take();
    w().step(0.01); // carried 0.01 + 0.01 = one step
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "fixed"), 1);
    take();
    // At scale 0 even a long frame adds no game time, so no physics step comes due.
    w().time().timeScale = 0;
    w().step(0.5);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "fixed"), 0);
}

struct Waiter : eng::Component {
    // Kept per component rather than in the global log, so a test can also see that a copy starts
    // with an empty list.
    std::vector<std::string> done;
    eng::Routine game(double s) {
        co_await eng::waitSeconds(s);
        done.push_back("game");
    }
    eng::Routine real(double s) {
        co_await eng::waitRealSeconds(s);
        done.push_back("real");
    }
    eng::Routine child() {
        co_await eng::waitSeconds(0.1);
        done.push_back("child");
    }
    // Awaiting child() suspends this routine until the child has finished, so "child" always comes
    // before "parent-end".
    eng::Routine parent() {
        done.push_back("parent-begin");
        co_await child();
        done.push_back("parent-end");
    }
    // Has no end of its own; it runs until it is stopped or its object goes away.
    eng::Routine forever(std::string name) {
        for (;;) {
            co_await eng::nextFrame();
            done.push_back(name);
        }
    }
};
eng::Registration<Waiter> waiterReg("FrameWaiter");

TEST_F(Frame, GameTimeWaitsStopAtTimeScaleZeroWhileRealTimeWaitsGoOn) {
    auto* c = w().createObject("a")->addComponent<Waiter>();
    c->startRoutine(c->game(0.5));
    c->startRoutine(c->real(0.5));
    w().time().timeScale = 0;
    // One second of real time and none of game time: enough for the 0.5 s real wait, while the
    // game wait has not moved at all.
    for (int i = 0; i < 60; ++i)
        w().step(1.0 / 60);
    EXPECT_EQ(c->done, (std::vector<std::string>{"real"}));
    w().time().timeScale = 1;
    // 29 frames make 0.483 s, so the game wait still has one frame to go.
    for (int i = 0; i < 29; ++i)
        w().step(1.0 / 60);
    EXPECT_EQ(c->done.size(), 1u);
    w().step(1.0 / 60); // 30 frames of 1/60 = 0.5 s of game time
    EXPECT_EQ(c->done, (std::vector<std::string>{"real", "game"}));
}

TEST_F(Frame, SlowMotionStretchesGameWaits) {
    auto* c = w().createObject("a")->addComponent<Waiter>();
    c->startRoutine(c->game(0.1));
    w().time().timeScale = 0.5;
    for (int i = 0; i < 11; ++i)
        w().step(1.0 / 60); // 0.0917 s of game time
    EXPECT_TRUE(c->done.empty());
    // 13 frames at half speed make 0.108 s. The twelfth lands right on 0.1, so the extra one keeps
    // rounding from deciding the result.
    for (int i = 0; i < 2; ++i)
        w().step(1.0 / 60);
    EXPECT_EQ(c->done, (std::vector<std::string>{"game"}));
}

TEST_F(Frame, NestedRoutineResumesItsParent) {
    auto* c = w().createObject("a")->addComponent<Waiter>();
    c->startRoutine(c->parent());
    EXPECT_EQ(c->done, (std::vector<std::string>{"parent-begin"})); // runs at once up to its first wait
    w().runSeconds(0.2);
    EXPECT_EQ(c->done, (std::vector<std::string>{"parent-begin", "child", "parent-end"}));
}

TEST_F(Frame, RoutinesStopByNameAllAndWithTheirObject) {
    auto* o = w().createObject("a");
    auto* c = o->addComponent<Waiter>();
    c->startRoutine(c->forever("a"), "A");
    c->startRoutine(c->forever("b"), "B");
    w().step();
    // Routines waiting for the same point resume in the order they were started.
    EXPECT_EQ(c->done, (std::vector<std::string>{"a", "b"}));
    c->stopRoutine("A");
    EXPECT_FALSE(c->isRoutineRunning("A"));
    EXPECT_TRUE(c->isRoutineRunning("B"));
    w().step();
    // Only B added an entry, so stopping A left the other routine alone.
    EXPECT_EQ(c->done, (std::vector<std::string>{"a", "b", "b"}));
    c->stopAllRoutines();
    w().step();
    EXPECT_EQ(c->done.size(), 3u);

    c->startRoutine(c->forever("c"), "C");
    o->setActive(false); // deactivation ends routines
    // Activating again does not revive the routine: the list stays at 3 entries.
    o->setActive(true);
    w().step();
    EXPECT_EQ(c->done.size(), 3u);

    c->startRoutine(c->forever("d"), "D");
    // Takes effect at the end of the next step, and the routine goes with its object.
    w().destroy(o);
    w().step();
    EXPECT_EQ(w().routineCount(), 0u);
}

TEST_F(Frame, DelayedCallsRunWhenDueAndCancelByNameOrAll) {
    auto* a = w().createObject("a")->addComponent<Actor>();
    a->routinesStarted = true; // keep update quiet
    // Two calls to one method are pending side by side; after 0.1 s only the first has run, and
    // the cancel below must remove the other.
    a->invoke(&Actor::Ping, 0.1f);
    a->invoke(&Actor::Ping, 0.2f);
    a->invokeByName("Nope", 0.1f); // a name from content that nothing declares
    EXPECT_TRUE(a->isInvoking(&Actor::Ping));
    EXPECT_TRUE(a->isInvokingByName("Ping"));
    w().runSeconds(0.1);
    EXPECT_EQ(a->pings, 1);
    EXPECT_TRUE(traces.contains("delayed call Nope found no method"));
    a->cancelInvoke(&Actor::Ping);
    w().runSeconds(0.2);
    EXPECT_EQ(a->pings, 1);
    a->invoke(&Actor::Ping, 0.05f);
    // Together with the single call above, this checks that cancelInvoke() without a name clears
    // both one-time and repeating calls.
    a->invokeRepeating(&Actor::Ping, 0.05f, 0.05f);
    a->cancelInvoke();
    w().runSeconds(0.3);
    EXPECT_EQ(a->pings, 1);
    EXPECT_FALSE(a->isInvoking(&Actor::Ping));
    // A member left out of the method table cannot be delayed: traced, never run.
    a->invoke(&Actor::NotInTable, 0);
    w().runSeconds(0.1);
    // Still 1: NotInTable would have raised the count had it run.
    EXPECT_EQ(a->pings, 1);
    EXPECT_TRUE(traces.contains("FrameActor on a: the method called is not in its type's method table"))
        << traces.dump();
}

TEST_F(Frame, ACopyTakesFieldsButNoRoutinesCallsOrCachedState) {
    auto* o = w().createObject("a");
    auto* a = o->addComponent<Actor>();
    a->routinesStarted = true;
    a->label = "original";
    a->pings = 5; // counted at run time, not a field
    // Half a second ahead, so it is still pending when the copy is made.
    a->invoke(&Actor::Ping, 0.5f);
    auto* waiter = o->addComponent<Waiter>();
    waiter->startRoutine(waiter->forever("w"), "W");
    // Lets the original's routine run once, so its done list is not empty and the copy's empty
    // list means something.
    w().step();
    auto* copy = w().instantiate(*o);
    auto* ca = copy->getComponent<Actor>();
    auto* cw = copy->getComponent<Waiter>();
    ASSERT_TRUE(ca && cw);
    EXPECT_EQ(ca->label, "original");
    EXPECT_EQ(ca->pings, 0);
    EXPECT_FALSE(ca->routinesStarted);
    EXPECT_FALSE(ca->isInvoking(&Actor::Ping));
    EXPECT_FALSE(cw->isRoutineRunning("W"));
    EXPECT_TRUE(cw->done.empty());
    // Copying does not disturb the original's routine.
    EXPECT_TRUE(waiter->isRoutineRunning("W"));
}

TEST_F(Frame, MessagesReachEveryComponentThatAnswersAndNeedNoReceiver) {
    auto* o = w().createObject("a");
    auto* a1 = o->addComponent<Actor>();
    auto* a2 = o->addComponent<Actor>();
    o->addComponent<Waiter>(); // has no such methods
    // Keeps both actors from starting routines of their own.
    a1->routinesStarted = a2->routinesStarted = true;
    o->sendMessage(kTakeFloat, 2.5f);
    o->sendMessage(kTakeString, "hi");
    // A name that no component declares is allowed and does nothing here.
    o->sendMessage(eng::Message<>{"NobodyHasThis"});
    EXPECT_EQ(a1->floatArg, 2.5f);
    EXPECT_EQ(a2->floatArg, 2.5f);
    EXPECT_EQ(a2->stringArg, "hi");
    // An int where a float is wanted is converted.
    o->sendMessageByName("TakeFloat", eng::MethodArg::of(3));
    EXPECT_EQ(a1->floatArg, 3.f);
    // Inactive objects get nothing.
    o->setActive(false);
    o->sendMessage(kTakeFloat, 9.f);
    // Still the 3 from before, so the 9 never arrived.
    EXPECT_EQ(a1->floatArg, 3.f);
}

// Global and shared by the listeners, so the subscriber counts below are right only if each
// listener has let go of its subscription.
eng::Event<int> gEvent;

struct Listener : eng::Component {
    std::vector<int> got;
    eng::Subscription sub;
    eng::Ref<eng::SceneObject> killOnRaise;
    void onEnable() override {
        // The callback captures this, so the subscription must not outlive the component;
        // onDisable drops it, and destroying an enabled component passes through there.
        sub = gEvent.subscribe([this](int v) {
            got.push_back(v);
            // Destroys another object while the event is still being raised, when that object's
            // callback may be next in line.
            if (auto* k = killOnRaise.get()) world()->destroyImmediate(k);
        });
    }
    void onDisable() override { sub.reset(); }
};
eng::Registration<Listener> listenerReg("FrameListener");

TEST_F(Frame, EventSubscriberDestroyedMidRaiseIsNeverCalled) {
    // Created first and so subscribed first, which means it is called before the second and can
    // remove it in time.
    auto* first = w().createObject("first")->addComponent<Listener>();
    auto* secondObj = w().createObject("second");
    secondObj->addComponent<Listener>();
    first->killOnRaise = secondObj;
    gEvent.raise(7);
    EXPECT_EQ(first->got, (std::vector<int>{7}));
    // The second listener's subscription ended with its object, in the middle of the raise.
    EXPECT_EQ(gEvent.subscriberCount(), 1u);
    gEvent.raise(8);
    EXPECT_EQ(first->got, (std::vector<int>{7, 8}));
    w().destroyImmediate(&first->object());
    EXPECT_EQ(gEvent.subscriberCount(), 0u);
}

TEST_F(Frame, WeakReferencesReadAsMissingOnceTheTargetIsGone) {
    auto* o = w().createObject("a");
    auto* c = o->addComponent<Actor>();
    eng::Ref<eng::SceneObject> ro(o);
    eng::Ref<Actor> rc(c);
    // A reference to a derived component converts to one of its base type and tracks the same
    // target.
    eng::Ref<eng::Component> rbase = rc;
    EXPECT_EQ(rc.get(), c);
    EXPECT_EQ(rbase.get(), c);
    w().destroyImmediate(o);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rc);
    EXPECT_TRUE(rc.expired());
    // A new object in the same slot is not mistaken for the old one.
    auto* n = w().createObject("b");
    (void)n;
    EXPECT_FALSE(ro);
    // Expired means there was a target and it is gone. A reference that never had one is empty but
    // not expired.
    EXPECT_FALSE(eng::Ref<Actor>().expired());
}

// ---- template copies ----

struct Record {
    int value = 0;
    eng::Ref<eng::SceneObject> who;
    // Listing the reference as a field lets a copy find and remap it even inside a list of
    // records.
    static void reflect(eng::Reflect<Record>& r) {
        r.field("value", &Record::value).field("who", &Record::who);
    }
};

// Holds references in several shapes: to an object inside the copied tree, to one outside it, to a
// component, and nested in records.
struct Holder : eng::Component {
    eng::Ref<eng::SceneObject> inside;
    eng::Ref<eng::SceneObject> outside;
    eng::Ref<Actor> actor;
    std::vector<Record> records;
    static void reflect(eng::Reflect<Holder>& r) {
        r.field("inside", &Holder::inside)
            .field("outside", &Holder::outside)
            .field("actor", &Holder::actor)
            .field("records", &Holder::records);
    }
};
eng::Registration<Holder> holderReg("FrameHolder");

TEST_F(Frame, CopiesRemapInsideReferencesKeepOutsideOnesAndDeepCopyRecords) {
    eng::SceneObject* outside = w().createObject("outside");
    // Built on its own, outside the world, because the template takes ownership of the whole tree.
    auto root = std::make_unique<eng::SceneObject>("root");
    auto hand = std::make_unique<eng::SceneObject>("hand");
    // Taken before hand is moved into the tree. The object itself stays where it is, so the
    // pointer remains valid.
    eng::SceneObject* handRaw = hand.get();
    auto* actor = hand->addComponent<Actor>();
    root->adoptDetachedChild(std::move(hand));
    auto* h = root->addComponent<Holder>();
    h->inside = handRaw;
    h->outside = outside;
    h->actor = actor;
    // One record points inside the tree and one outside, so both rules are tested at the nested
    // level too.
    h->records = {{1, handRaw}, {2, outside}};
    eng::Template tmpl("test", std::move(root));

    eng::SceneObject* copy = w().instantiate(tmpl, eng::Vec3(5, 0, 0), eng::Quat(1, 0, 0, 0));
    auto* ch = copy->getComponent<Holder>();
    eng::SceneObject* copyHand = copy->find("hand");
    ASSERT_NE(copyHand, nullptr);
    EXPECT_NE(copyHand, handRaw);
    EXPECT_EQ(ch->inside.get(), copyHand);
    EXPECT_EQ(ch->outside.get(), outside);
    // Component references follow as well: this must be the Actor on the copied hand, not the
    // template's.
    EXPECT_EQ(ch->actor.get(), copyHand->getComponent<Actor>());
    ASSERT_EQ(ch->records.size(), 2u);
    EXPECT_EQ(ch->records[0].who.get(), copyHand);
    EXPECT_EQ(ch->records[1].who.get(), outside);
    ch->records[0].value = 99;
    EXPECT_EQ(h->records[0].value, 1); // the template's record is its own
    EXPECT_EQ(copy->transform().position(), eng::Vec3(5, 0, 0));

    // A copy under a parent, of a live object.
    eng::SceneObject* second = w().instantiate(*copy, outside);
    EXPECT_EQ(second->parent(), outside);
    // The source here is itself a copy, so its inside reference has to be remapped once more, to
    // the second copy's own hand.
    EXPECT_EQ(second->getComponent<Holder>()->inside.get(), second->find("hand"));
}

} // namespace

namespace {
struct StartedAtInput : eng::System {
    using System::System;
    eng::Ref<eng::Component> watched;
    bool sawStarted = false;
    // Records what holds at the moment of input; the check on watched covers a reference that is
    // empty or whose target is gone.
    void input() override { sawStarted = watched && watched->started(); }
};

TEST_F(Frame, InputOfTheFirstFrameFindsComponentsStarted) {
    auto& probe = w().system<StartedAtInput>();
    // Added before the first step, so start has not run yet and must happen within that frame,
    // ahead of input.
    probe.watched = w().createObject("a")->addComponent<Actor>();
    w().step();
    EXPECT_TRUE(probe.sawStarted); // a press on a scene's first frame reaches started handlers
}
} // namespace
