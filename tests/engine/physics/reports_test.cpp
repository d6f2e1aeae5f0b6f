// Trigger and contact reports.
#include "physics_support.h"

#include "engine/content/object_loader.h"

#include <nlohmann/json.hpp>

using namespace eng;
using phtest::PhysicsTest;
using phtest::Recorder;

namespace {

// A kill volume in the style of the game's: destroys whatever enters.
class Destroyer : public Component {
public:
    int entries = 0;
    void onTriggerEnter(Collider& other) override {
        ++entries;
        world()->destroy(&other.object());
    }
};

// Disables its own collider on the first report, as a one-shot pickup zone would.
class OneShot : public Component {
public:
    int entries = 0;
    void onTriggerEnter(Collider&) override {
        ++entries;
        object().getComponent<Collider>()->setEnabled(false);
    }
};

} // namespace

TEST_F(PhysicsTest, TriggerReportsOncePerEntryToBothSides) {
    floor();
    SceneObject* zone = box("Zone", {3, 1, 0}, {1, 2, 4}, layers().byName("Default"), true);
    auto* zoneRec = zone->addComponent<Recorder>();
    SceneObject* u = unit("Player", {0, 0, 0}, player);
    auto* unitRec = u->addComponent<Recorder>();
    auto* drive = u->addComponent<phtest::Driver>();
    drive->velocity = {3, 0, 0};
    step(80); // walks through the zone (x 2.5..3.5) and out
    Vec3 p = u->transform().position();
    EXPECT_GT(p.x, 4.0f); // a trigger does not block
    EXPECT_EQ(zoneRec->triggers, std::vector<std::string>{"Player"});
    EXPECT_EQ(unitRec->triggers, std::vector<std::string>{"Zone"});
    EXPECT_TRUE(zoneRec->contacts.empty());
    // Back in: a new entry. Standing inside: no more.
    drive->velocity = {-3, 0, 0};
    step(30);
    ASSERT_NEAR(u->transform().position().x, 3.f, 0.5f);
    drive->velocity = {0, 0, 0};
    step(20);
    EXPECT_EQ(zoneRec->triggers.size(), 2u);
    EXPECT_EQ(unitRec->triggers.size(), 2u);
    // Disabling and enabling inside counts as entering again.
    u->getComponent<CapsuleCollider>()->setEnabled(false);
    step(2);
    u->getComponent<CapsuleCollider>()->setEnabled(true);
    step(2);
    EXPECT_EQ(zoneRec->triggers.size(), 3u);
    // A disabled receiver is not told.
    zoneRec->setEnabled(false);
    zone->getComponent<Collider>()->setEnabled(false);
    zone->getComponent<Collider>()->setEnabled(true);
    step(2);
    EXPECT_EQ(zoneRec->triggers.size(), 3u);
    EXPECT_EQ(unitRec->triggers.size(), 4u);
}

TEST_F(PhysicsTest, TriggersAreNotQueriedByGroundChecksButTheirEntriesAreReported) {
    // A pit: a kill volume below the floor's edge. Ground checks over it find nothing.
    floor();
    SceneObject* pit = box("Pit", {25, -1, 0}, {8, 2, 8}, layers().byName("Default"), true);
    pit->addComponent<Destroyer>();
    SceneObject* u = unit("Player", {25, 1, 0}, player);
    uint32_t ground = LayerMask::of(env) | LayerMask::of(layers().byName("Default"));
    EXPECT_FALSE(grounded(u, ground));
    Ref<SceneObject> ref(u);
    for (int i = 0; i < 60 && ref; ++i)
        w().step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(pit->getComponent<Destroyer>()->entries, 1);
}

TEST_F(PhysicsTest, TriggerCarriedByAMovingBodyPassesThroughAndReports) {
    // A projectile: a body without gravity and a trigger collider, flying into a standing unit.
    floor();
    SceneObject* target = unit("Player", {4, 0, 0}, player);
    auto* targetRec = target->addComponent<Recorder>();
    SceneObject* shot = box("Shot", {0, 1, 0}, {0.3f, 0.3f, 0.3f}, enemy, true);
    auto* rb = shot->addComponent<Rigidbody>();
    rb->setUseGravity(false);
    rb->setVelocity({10, 0, 0});
    auto* shotRec = shot->addComponent<Recorder>();
    step(50); // 10 units
    EXPECT_NEAR(shot->transform().position().x, 10.f, 1e-3f);
    EXPECT_NEAR(rb->velocity().x, 10.f, 1e-4f);
    EXPECT_EQ(shotRec->triggers, std::vector<std::string>{"Player"});
    EXPECT_EQ(targetRec->triggers, std::vector<std::string>{"Shot"});
    // It also met the wall-less floor? It flies 0.85 above it: no.
    EXPECT_TRUE(shotRec->contacts.empty());
    EXPECT_NEAR(target->transform().position().x, 4.f, 1e-3f); // not pushed
}

TEST_F(PhysicsTest, ReportsSurviveReceiversThatDestroyOrDisable) {
    floor();
    SceneObject* zone = box("Zone", {0, 1, 0}, {4, 2, 4}, layers().byName("Default"), true);
    auto* once = zone->addComponent<OneShot>();
    // Two units enter in the same step; the zone switches itself off on the first.
    unit("A", {0, 0, 0}, player);
    unit("B", {0.5f, 0, 1.2f}, player);
    step(3);
    EXPECT_EQ(once->entries, 1);
    // A kill volume destroying what enters, with two entering at once.
    SceneObject* kill = box("Kill", {20, 1, 0}, {4, 2, 4}, layers().byName("Default"), true);
    auto* d = kill->addComponent<Destroyer>();
    unit("C", {20, 0, 0}, player);
    unit("D", {20.5f, 0, 1.2f}, player);
    w().runFrames(5);
    EXPECT_EQ(d->entries, 2);
    EXPECT_EQ(w().findByName("C"), nullptr);
    EXPECT_EQ(w().findByName("D"), nullptr);
}

TEST_F(PhysicsTest, ContactBeginsOnceBetweenSolids) {
    SceneObject* fl = floor();
    auto* floorRec = fl->addComponent<Recorder>();
    SceneObject* crate = box("Crate", {0, 2, 0}, {1, 1, 1}, breakable);
    crate->addComponent<Rigidbody>();
    auto* rec = crate->addComponent<Recorder>();
    step(100); // falls, lands, rests
    ASSERT_EQ(rec->contacts.size(), 1u);
    const Contact& c = rec->contacts[0];
    EXPECT_EQ(c.otherObject, fl);
    EXPECT_EQ(c.other, fl->getComponent<Collider>());
    EXPECT_NEAR(c.normal.y, 1.f, 1e-3f); // from the floor toward the crate
    EXPECT_NEAR(c.point.y, 0.f, 0.05f);
    ASSERT_EQ(floorRec->contacts.size(), 1u);
    EXPECT_EQ(floorRec->contacts[0].otherObject, crate);
    EXPECT_NEAR(floorRec->contacts[0].normal.y, -1.f, 1e-3f);
    EXPECT_TRUE(rec->triggers.empty());
    // Lifted off and dropped again: a new contact.
    crate->transform().setPosition({0, 2, 0});
    step(100);
    EXPECT_EQ(rec->contacts.size(), 2u);
    // Static against static never reports.
    box("Other", {10, -0.5f, 0}, {1, 1, 1}, env)->addComponent<Recorder>();
    step(5);
    EXPECT_TRUE(w().findByName("Other")->getComponent<Recorder>()->contacts.empty());
}

TEST_F(PhysicsTest, ChildColliderReportsReachItsBodyToo) {
    floor();
    SceneObject* root = w().createObject("Root");
    root->transform().setPosition({0, 2, 0});
    root->addComponent<Rigidbody>()->setFreezeRotation(true);
    auto* rootRec = root->addComponent<Recorder>();
    SceneObject* model = w().createObject("Model", root);
    model->addComponent<BoxCollider>();
    auto* modelRec = model->addComponent<Recorder>();
    step(100);
    ASSERT_EQ(modelRec->contacts.size(), 1u);
    ASSERT_EQ(rootRec->contacts.size(), 1u);
    EXPECT_EQ(rootRec->contacts[0].otherObject->name, "Floor");
    EXPECT_NEAR(root->transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, ComponentsLoadFromContent) {
    auto j = nlohmann::json::parse(R"({
        "name": "Enemy", "layer": 9, "position": [1, 3, 0],
        "components": [
            {"type": "Rigidbody", "mass": 2, "useGravity": true, "isKinematic": false,
             "freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true},
            {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0], "friction": 0},
            {"type": "BoxCollider", "size": [2, 2, 2], "center": [0, 1, 0], "isTrigger": true, "enabled": false},
            {"type": "SphereCollider", "radius": 0.25, "center": [0, 2, 0]}
        ]})");
    LoadContext ctx("inline");
    auto obj = buildObject(j, ctx);
    ASSERT_TRUE(ctx.ok()) << (ctx.errors().empty() ? "" : ctx.errors()[0].text());
    SceneObject* o = w().adopt(std::move(obj));
    auto* rb = o->getComponent<Rigidbody>();
    EXPECT_EQ(rb->mass(), 2.f);
    EXPECT_TRUE(rb->freezeRotationX() && rb->freezeRotationY() && rb->freezeRotationZ());
    auto* cap = o->getComponent<CapsuleCollider>();
    EXPECT_FLOAT_EQ(cap->radius(), 0.4f);
    EXPECT_FLOAT_EQ(cap->height(), 1.8f);
    EXPECT_EQ(cap->center(), Vec3(0, 0.9f, 0));
    EXPECT_EQ(cap->friction(), 0.f);
    auto* bx = o->getComponent<BoxCollider>();
    EXPECT_TRUE(bx->isTrigger());
    EXPECT_FALSE(bx->enabled());
    EXPECT_EQ(physics().colliderCount(), 2u);
    // A copy is simulated on its own.
    SceneObject* copy = w().instantiate(*o, Vec3(10, 3, 0), kIdentity);
    EXPECT_EQ(physics().colliderCount(), 4u);
    EXPECT_EQ(physics().bodyCount(), 2u);
    EXPECT_NE(copy->getComponent<CapsuleCollider>()->serial(), cap->serial());
    step();
    EXPECT_LT(copy->transform().position().y, 3.f);
    EXPECT_NEAR(copy->transform().position().x, 10.f, 1e-4f);
}
