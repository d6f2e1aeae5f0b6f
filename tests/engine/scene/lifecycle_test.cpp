/*
 * Checks when a world calls its components' life-cycle methods, and what its searches, scene
 * changes and placements give as objects are switched, destroyed or moved. Probe components append
 * the calls they receive to the shared gLog; a test acts on the world and then compares take(),
 * which returns the log and empties it, so a comparison covers just what happened since the
 * previous take(). Changes in the middle of a frame are hung on a Trigger, whose callbacks run
 * from its own start or update. Frame lengths are chosen to decide whether a physics step, and so
 * a "fixed" entry, falls within them.
 */
#include "support/param_names.h"
#include "support/world_fixture.h"

#include "engine/content/reflect.h"
#include "engine/scene/template.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::string> gLog;

// Records every life-cycle call as "name.call".
struct Probe : eng::Component {
    std::string tagName = "p";
    void awake() override { gLog.push_back(tagName + ".awake"); }
    void onEnable() override { gLog.push_back(tagName + ".enable"); }
    void onDisable() override { gLog.push_back(tagName + ".disable"); }
    void start() override { gLog.push_back(tagName + ".start"); }
    void update() override { gLog.push_back(tagName + ".update"); }
    void lateUpdate() override { gLog.push_back(tagName + ".late"); }
    void fixedUpdate() override { gLog.push_back(tagName + ".fixed"); }
    void onDestroy() override { gLog.push_back(tagName + ".destroy"); }
    static void reflect(eng::Reflect<Probe>& r) { r.field("tagName", &Probe::tagName); }
};
eng::Registration<Probe> regProbe("LifeProbe");

Probe* addProbe(eng::SceneObject* o, std::string name) {
    // The name is set before the component is handed over, because on an active object
    // addComponent() calls awake() and onEnable() at once and both already log it.
    auto p = std::make_unique<Probe>();
    p->tagName = std::move(name);
    return static_cast<Probe*>(o->addComponent(std::move(p)));
}

std::vector<std::string> take() {
    auto out = gLog;
    gLog.clear();
    return out;
}

using V = std::vector<std::string>;

class Lifecycle : public fltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // gLog is global, so it is cleared last: entries from an earlier test or from the base
        // set-up must not reach the first comparison.
        gLog.clear();
    }
};

TEST_F(Lifecycle, CreationAwakesAndEnablesAtOnceAndStartsBeforeFirstUpdate) {
    auto* o = w().createObject("a");
    addProbe(o, "a");
    EXPECT_EQ(take(), (V{"a.awake", "a.enable"}));
    w().step(0.02); // exactly one physics step
    // start() comes ahead of the first fixedUpdate() too, not just ahead of update().
    EXPECT_EQ(take(), (V{"a.start", "a.fixed", "a.update", "a.late"}));
    w().step(0.01); // no physics step this frame
    EXPECT_EQ(take(), (V{"a.update", "a.late"}));
}

TEST_F(Lifecycle, InactiveObjectAwakesOnFirstActivationOnly) {
    auto* o = w().createObject("a");
    // Switched off before the probe is added, so that awake() is held back; on an active object it
    // would run inside addComponent().
    o->setActive(false);
    addProbe(o, "a");
    EXPECT_TRUE(take().empty());
    w().step(0.01);
    EXPECT_TRUE(take().empty());
    o->setActive(true);
    EXPECT_EQ(take(), (V{"a.awake", "a.enable"}));
    o->setActive(false);
    o->setActive(true);
    // Going off and on again repeats the enable call but not awake(), which belongs to the first
    // activation.
    EXPECT_EQ(take(), (V{"a.disable", "a.enable"}));
}

TEST_F(Lifecycle, ParentDeactivationReachesChildrenButKeepsTheirOwnFlag) {
    auto* parent = w().createObject("p");
    auto* child = w().createObject("c", parent);
    addProbe(child, "c");
    take();
    parent->setActive(false);
    // activeSelf() reports the object's own flag, which the parent leaves alone;
    // activeInHierarchy() also takes the parents into account.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(take(), (V{"c.disable"}));
    // The child is already inactive through its parent, so turning its own flag off must log
    // nothing; the empty take() below covers this line as well as the parent's return.
    child->setActive(false);
    parent->setActive(true);
    EXPECT_TRUE(take().empty()); // child still off by its own flag
    child->setActive(true);
    EXPECT_EQ(take(), (V{"c.enable"}));
}

TEST_F(Lifecycle, DisabledComponentAwakesButIsNotEnabledOrUpdated) {
    auto* o = w().createObject("a");
    auto p = std::make_unique<Probe>();
    p->tagName = "a";
    p->setEnabled(false);
    auto* raw = o->addComponent(std::move(p));
    EXPECT_EQ(take(), (V{"a.awake"}));
    // Two frames of 0.004 s stay short of a physics step, so no "fixed" entry is expected in this
    // test.
    w().step(0.004);
    EXPECT_TRUE(take().empty());
    raw->setEnabled(true);
    EXPECT_EQ(take(), (V{"a.enable"}));
    w().step(0.004);
    // start() waits for the first frame in which the component is enabled, not for the first frame
    // after awake().
    EXPECT_EQ(take(), (V{"a.start", "a.update", "a.late"}));
    raw->setEnabled(false);
    EXPECT_EQ(take(), (V{"a.disable"}));
}

TEST_F(Lifecycle, DestroyWaitsForTheEndOfTheFrameAndDelayedDestroyForGameTime) {
    auto* a = w().createObject("a");
    auto* b = w().createObject("b");
    addProbe(a, "a");
    addProbe(b, "b");
    w().step(0.004);
    take();
    // A Ref turns false once its object is destroyed, so it can be asked afterwards, where the raw
    // pointers a and b would dangle.
    eng::Ref<eng::SceneObject> ra(a), rb(b);
    w().destroy(a);
    w().destroy(b, 0.05f);
    EXPECT_TRUE(ra); // still there until the frame ends
    w().step(0.004);
    EXPECT_FALSE(ra);
    EXPECT_TRUE(rb);
    // a still gets its update and late update in the frame that destroys it; its disable and
    // destroy calls come after b.late, when the passes are over.
    EXPECT_EQ(take(), (V{"a.update", "b.update", "a.late", "b.late", "a.disable", "a.destroy"}));
    // The step above already used 0.004 s of the delay, so ten more make 0.044 s, still below 0.05
    // s.
    for (int i = 0; i < 10; ++i)
        w().step(0.004); // 0.044 s after the request
    EXPECT_TRUE(rb);
    w().step(0.004); // 0.048 s
    EXPECT_TRUE(rb);
    w().step(0.004); // 0.052 s: due
    EXPECT_FALSE(rb);
}

TEST_F(Lifecycle, DestroyImmediateDisablesWholeTreeBeforeDestroying) {
    auto* a = w().createObject("a");
    auto* c = w().createObject("c", a);
    addProbe(a, "a");
    addProbe(c, "c");
    take();
    w().destroyImmediate(a);
    // Both disable calls come before either destroy call, parent first each time, so no
    // onDestroy() runs while another part of the tree is still enabled.
    EXPECT_EQ(take(), (V{"a.disable", "c.disable", "a.destroy", "c.destroy"}));
    EXPECT_EQ(w().objectCount(), 0u);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesTheObject) {
    auto* a = w().createObject("a");
    auto* p = addProbe(a, "a");
    take();
    w().destroy(p);
    // The pending component still starts and updates in this frame before it goes.
    w().step(0.01);
    EXPECT_EQ(take(), (V{"a.start", "a.update", "a.late", "a.disable", "a.destroy"}));
    EXPECT_EQ(a->getComponent<Probe>(), nullptr);
}

TEST_F(Lifecycle, SearchesSeeOnlyActiveObjectsAndEnabledComponents) {
    auto* a = w().createObject("a");
    a->tag = "Enemy";
    auto* b = w().createObject("b");
    b->tag = "Enemy";
    auto* pa = addProbe(a, "a");
    addProbe(b, "b");
    EXPECT_EQ(w().findAllWithTag("Enemy").size(), 2u);
    b->setActive(false);
    EXPECT_EQ(w().findAllWithTag("Enemy"), (std::vector<eng::SceneObject*>{a}));
    EXPECT_EQ(w().findWithTag("Enemy"), a);
    EXPECT_EQ(w().findObjectOfType<Probe>(), pa);
    // Now each condition hides one probe: b's is enabled on an inactive object, a's is disabled on
    // an active one.
    pa->setEnabled(false);
    EXPECT_EQ(w().findObjectOfType<Probe>(), nullptr);
    EXPECT_TRUE(w().findObjectsOfType<Probe>().empty());
}

TEST_F(Lifecycle, SurvivorsOutliveASceneChange) {
    auto* keep = w().createObject("keep");
    auto* child = w().createObject("child", keep);
    w().createObject("gone");
    w().dontDestroyOnLoad(child); // marks the whole root
    w().clearScene();
    // An assertion that stops the test, because the next line reads roots()[0].
    ASSERT_EQ(w().roots().size(), 1u);
    EXPECT_EQ(w().roots()[0], keep);
}

TEST_F(Lifecycle, WorldPlacementFollowsParents) {
    auto* p = w().createObject("p");
    p->transform().setLocalPosition({1, 2, 3});
    p->transform().setLocalRotation(glm::angleAxis(glm::radians(90.f), eng::Vec3(0, 1, 0)));
    auto* c = w().createObject("c", p);
    c->transform().setLocalPosition({0, 0, 1});
    eng::Vec3 wp = c->transform().position();
    // The quarter turn about y takes the child's offset (0, 0, 1) to (1, 0, 0); adding the
    // parent's (1, 2, 3) gives (2, 2, 3).
    EXPECT_NEAR(wp.x, 2, 1e-5);
    EXPECT_NEAR(wp.y, 2, 1e-5);
    EXPECT_NEAR(wp.z, 3, 1e-5);
    c->transform().setPosition({0, 0, 0});
    EXPECT_NEAR(glm::length(c->transform().position()), 0, 1e-5);
    // Re-parenting keeps the world placement.
    c->setParent(nullptr);
    // Without a parent, local and world position are the same, so the world origin set above must
    // now show up as a local zero.
    EXPECT_NEAR(glm::length(c->transform().localPosition()), 0, 1e-5);
}

// The world matrix is kept between reads: every change to a placement above must still show in
// what is read below, however the change is made.
TEST_F(Lifecycle, AWorldPlacementReadOnceFollowsEveryLaterChangeAbove) {
    using eng::Vec3;
    // The placement from the local ones, composed afresh up to the root.
    auto fresh = [](const eng::SceneObject& o) {
        // Reads local values only, never a kept matrix, so it can serve as the reference. Each
        // parent's matrix is multiplied on from the left while climbing, which applies the leaf's
        // own scale, rotation and translation first and the root's last.
        eng::Mat4 m(1);
        for (const eng::SceneObject* up = &o; up; up = up->parent()) {
            const eng::Transform& t = up->transform();
            m = glm::translate(eng::Mat4(1), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                glm::scale(eng::Mat4(1), t.localScale()) * m;
        }
        return Vec3(m * eng::Vec4(0, 0, 0, 1));
    };
    const eng::Quat turn = glm::angleAxis(glm::radians(90.f), Vec3(0, 1, 0));
    // a is a root with b below it and leaf below b; q is a separate root that b can be moved to.
    // The changes are made to a or b, while the checks read leaf.
    struct Case {
        const char* what;
        std::function<void(eng::World&, eng::SceneObject& a, eng::SceneObject& b, eng::SceneObject& q)>
            change;
    } cases[] = {
        {"local position",
         [](auto&, auto& a, auto&, auto&) {
             a.transform().setLocalPosition({4, 0, -1});
         }},
        {"local rotation", [&](auto&, auto& a, auto&, auto&) { a.transform().setLocalRotation(turn); }},
        {"local scale",
         [](auto&, auto& a, auto&, auto&) {
             a.transform().setLocalScale({2, 3, 0.5f});
         }},
        {"world position",
         [](auto&, auto& a, auto&, auto&) {
             a.transform().setPosition({-2, 1, 7});
         }},
        {"world rotation", [&](auto&, auto& a, auto&, auto&) { a.transform().setRotation(turn); }},
        {"new parent", [](auto&, auto&, auto& b, auto& q) { b.setParent(&q, false); }},
        {"new parent, kept in place", [](auto&, auto&, auto& b, auto& q) { b.setParent(&q, true); }},
        {"no parent", [](auto&, auto&, auto& b, auto&) { b.setParent(nullptr, false); }},
        {"the middle one moved",
         [](auto&, auto&, auto& b, auto&) {
             b.transform().setLocalPosition({0, 5, 0});
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a new session, so that no earlier change carries over into it.
        newSession();
        auto* a = w().createObject("a");
        a->transform().setLocalPosition({1, 2, 3});
        auto* b = w().createObject("b", a);
        b->transform().setLocalPosition({0, 0, 1});
        b->transform().setLocalScale({1, 2, 1});
        auto* leaf = w().createObject("leaf", b);
        // b's scale stretches this offset to (1, 2, 0); adding b's (0, 0, 1) and a's (1, 2, 3)
        // puts the leaf at (2, 4, 4) before the change.
        leaf->transform().setLocalPosition({1, 1, 0});
        auto* q = w().createObject("q");
        q->transform().setLocalPosition({10, 0, 0});
        q->transform().setLocalRotation(turn);
        (void)leaf->transform().transformPoint({0, 0, 0}); // read, and kept
        c.change(w(), *a, *b, *q);
        // position() and transformPoint() are both compared, so neither way of reading may return
        // a stale placement.
        EXPECT_NEAR(glm::distance(leaf->transform().position(), fresh(*leaf)), 0, 1e-4);
        EXPECT_NEAR(glm::distance(leaf->transform().transformPoint({0, 0, 0}), fresh(*leaf)), 0, 1e-4);
    }

    // A tree built outside the world, read there, then placed under a moved object.
    newSession();
    auto* holder = w().createObject("holder");
    holder->transform().setLocalPosition({0, 3, 0});
    auto tree = std::make_unique<eng::SceneObject>("tree");
    tree->transform().setLocalPosition({1, 0, 0});
    auto child = std::make_unique<eng::SceneObject>("child");
    child->transform().setLocalPosition({0, 0, 2});
    eng::SceneObject* inner = child.get();
    // inner stays valid while ownership passes from child to tree to the world. Each call also
    // reads the placement before the next change: (0, 0, 2) alone, (1, 0, 2) under tree, (1, 3, 2)
    // under holder.
    auto at = [inner] { return inner->transform().transformPoint({0, 0, 0}); };
    EXPECT_NEAR(glm::distance(at(), Vec3(0, 0, 2)), 0, 1e-4);
    tree->adoptDetachedChild(std::move(child));
    EXPECT_NEAR(glm::distance(at(), Vec3(1, 0, 2)), 0, 1e-4);
    w().adopt(std::move(tree), holder);
    EXPECT_NEAR(glm::distance(at(), Vec3(1, 3, 2)), 0, 1e-4);
}

// Runs an action from its start or update, to make another component live mid-frame.
struct Trigger : eng::Component {
    // Either may be left empty; both are tested before the call, since calling an empty
    // std::function throws.
    std::function<void()> onStart, onUpdate;
    void start() override {
        if (onStart) onStart();
    }
    void update() override {
        if (onUpdate) onUpdate();
    }
};

// What one component's update does to those after it in the same pass: a destroyed one and a
// disabled one are not called, one switched back on (started before) is, a new one waits.
TEST_F(Lifecycle, AnUpdatePassSeesChangesMadeDuringIt) {
    // Created first, so its update comes before those of b, c, d and f and can still affect them
    // in the same pass.
    auto* t = w().createObject("t")->addComponent<Trigger>();
    auto* b = w().createObject("b");
    addProbe(b, "b");
    Probe* c = addProbe(w().createObject("c"), "c");
    auto* d = w().createObject("d");
    addProbe(d, "d");
    w().step(0.004);
    d->setActive(false);
    addProbe(w().createObject("f"), "f"); // starts while d is off
    w().step(0.004);
    take();
    bool done = false;
    t->onUpdate = [&] {
        // exchange() returns the old value, so the changes are made in the first call and skipped
        // in later frames.
        if (std::exchange(done, true)) return;
        w().destroyImmediate(b);
        c->setEnabled(false);
        d->setActive(true);
        addProbe(w().createObject("e"), "e");
    };
    w().step(0.004); // no physics step
    // b and c are gone from the pass before their turn. d, started earlier, is updated at once and
    // keeps its place ahead of f, although it came back after f had started. e awakes immediately
    // but gets neither start nor update in this frame.
    EXPECT_EQ(take(), (V{"b.disable", "b.destroy", "c.disable", "d.enable", "e.awake", "e.enable", "d.update",
                         "f.update", "d.late", "f.late"}));
    w().step(0.004);
    // e starts before any update of the frame and then takes its turn last, being the newest.
    EXPECT_EQ(take(), (V{"e.start", "d.update", "f.update", "e.update", "d.late", "f.late", "e.late"}));
}

// However a component first becomes live (between frames, from another's update, from a start
// earlier in the frame), it starts once, before its first update.
struct BecomesLive {
    // Becomes part of the test's name, so it must be unique among the cases and made of characters
    // googletest accepts there.
    const char* name;
    // Makes "x" live, now or from the trigger; returns after setting it up.
    std::function<void(eng::World&, eng::SceneObject* xObject, Probe* x, Trigger* trigger)> arrange;
};

class StartOnceLive : public Lifecycle, public ::testing::WithParamInterface<BecomesLive> {};

TEST_P(StartOnceLive, StartsOnceBeforeItsFirstUpdate) {
    auto* xo = w().createObject("x");
    xo->setActive(false);
    Probe* x = addProbe(xo, "x");
    // A frame passes with x inactive, so x has already been passed over once without starting when
    // arrange() makes it live.
    w().step(0.01);
    auto* t = w().createObject("t")->addComponent<Trigger>();
    w().step(0.01);
    take();
    GetParam().arrange(w(), xo, x, t);
    // A change made from an update in the first frame may bring start() only in the second; the
    // third would show a start() that wrongly repeats.
    for (int i = 0; i < 3; ++i)
        w().step(0.01);
    V seen;
    // awake and enable rightly come before start, so they are left out; of what remains, fixed
    // updates included, start must be first.
    for (auto& e : take())
        if (e != "x.awake" && e != "x.enable") seen.push_back(e);
    // Stops here when nothing ran, as front() below needs an entry.
    ASSERT_FALSE(seen.empty()) << "never ran";
    EXPECT_EQ(seen.front(), "x.start");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "x.start"), 1);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "x.update"), seen.end());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StartOnceLive,
    ::testing::Values(BecomesLive{"ActivatedBetweenFrames", [](eng::World&, eng::SceneObject* xo, Probe*,
                                                               Trigger*) { xo->setActive(true); }},
                      BecomesLive{"EnabledBetweenFrames",
                                  [](eng::World&, eng::SceneObject* xo, Probe* x, Trigger*) {
                                      // Disabled first, so that activating the object awakes x
                                      // without enabling it; the last line is then what makes it
                                      // live.
                                      x->setEnabled(false);
                                      xo->setActive(true);
                                      x->setEnabled(true);
                                  }},
                      BecomesLive{"ActivatedByAnUpdate",
                                  [](eng::World&, eng::SceneObject* xo, Probe*, Trigger* t) {
                                      t->onUpdate = [xo] { xo->setActive(true); };
                                  }},
                      BecomesLive{"ActivatedByALaterStart",
                                  [](eng::World& w, eng::SceneObject* xo, Probe*, Trigger*) {
                                      // A new trigger, behind x in the list of unstarted components.
                                      w.createObject("late")->addComponent<Trigger>()->onStart = [xo] {
                                          xo->setActive(true);
                                      };
                                  }},
                      BecomesLive{"AddedToAnActiveObject",
                                  [](eng::World& w, eng::SceneObject*, Probe*, Trigger* t) {
                                      // The callback runs after arrange() has returned, so the
                                      // pointer t is copied into it; the world is captured by
                                      // reference and outlives the frames stepped.
                                      t->onUpdate = [&w, t] {
                                          // onUpdate runs in each of the three frames. Without
                                          // this check every one would add another probe logging
                                          // as "x", and more than one "x.start" would be counted.
                                          if (!t->object().find("y"))
                                              addProbe(w.createObject("y", &t->object()), "x");
                                      };
                                  }}),
    fltest::NameBy<&BecomesLive::name>());

} // namespace
