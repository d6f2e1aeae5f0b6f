// Reports and rays at their edges: handlers that destroy the other side, near misses, rays that
// start inside or have no length, and where a contact is said to be.
#include "physics_support.h"
#include "support/param_names.h"

#include <cmath>
#include <limits>

using namespace eng;
using phtest::PhysicsTest;
using phtest::Recorder;

namespace {

// A kill volume that destroys the collider that enters, at once or at the frame's end.
class Eater : public Component {
public:
    // Chooses between destroyImmediate, which acts inside the callback, and destroy, which waits
    // for the end of the frame.
    bool immediate = true;
    // When true the victim's whole object goes, its recorder included; otherwise only its collider
    // does.
    bool wholeObject = false;
    int entries = 0;
    // The count goes up before anything is destroyed, so a second entry would show in it whichever
    // way the victim is removed.
    void onTriggerEnter(Collider& other) override {
        ++entries;
        if (wholeObject)
            immediate ? world()->destroyImmediate(&other.object()) : world()->destroy(&other.object());
        else
            immediate ? world()->destroyImmediate(&other) : world()->destroy(&other);
    }
};

// A body without gravity, a unit cube resting where it is put.
SceneObject* floatingCube(World& w, std::string name, Vec3 pos, int layer) {
    // With gravity off the body stays where it is put, so its overlap with a zone lasts for as
    // many steps as a test takes.
    SceneObject* o = w.createObject(std::move(name));
    o->setLayer(layer);
    o->transform().setPosition(pos);
    o->addComponent<Rigidbody>()->setUseGravity(false);
    o->addComponent<BoxCollider>();
    return o;
}

// One way of destroying the victim. The text in what also becomes the name of the test case.
struct EatCase {
    const char* what;
    bool immediate;
    bool wholeObject;
    // Compared only when the victim's object survives, since its recorder is destroyed along with
    // the object.
    size_t victimTold; // reports reaching the victim's side
};

class TriggerEats : public PhysicsTest, public ::testing::WithParamInterface<EatCase> {};

TEST_P(TriggerEats, AHandlerThatDestroysTheOtherColliderStopsItsSideOfTheReport) {
    const EatCase& c = GetParam();
    // The trigger reaches 1 from the origin on each axis and the unit cube sits at its centre, so
    // the two overlap from the first step.
    SceneObject* zone = box("Zone", {0, 0, 0}, {2, 2, 2}, layers().byName("Default"), true);
    auto* zoneRec = zone->addComponent<Recorder>(); // told before the eater acts
    auto* eater = zone->addComponent<Eater>();
    eater->immediate = c.immediate;
    eater->wholeObject = c.wholeObject;
    SceneObject* victim = floatingCube(w(), "Victim", {0, 0, 0}, player);
    auto* rec = victim->addComponent<Recorder>();
    // The raw pointer would dangle once the eater destroys the object. The Ref reads as null then,
    // which is how the test tells whether the victim survived.
    Ref<SceneObject> victimRef(victim);
    // More than one step, so that a victim still present after its first report would have the
    // chance to be reported again.
    step(3);
    EXPECT_EQ(eater->entries, 1);
    // The zone's own recorder hears of the victim once in all four cases, because it is told
    // before the destruction.
    EXPECT_EQ(zoneRec->triggers, std::vector<std::string>{"Victim"});
    EXPECT_EQ(victimRef.get() != nullptr, !c.wholeObject);
    if (SceneObject* v = victimRef.get()) {
        // Destroyed at once, the collider is gone before its own side is told, so the count is 0.
        // Destroyed at the frame's end, it still exists at that moment and the count is 1.
        EXPECT_EQ(rec->triggers.size(), c.victimTold);
        // By now the collider is gone in both surviving cases, whichever call removed it.
        EXPECT_EQ(v->getComponent<Collider>(), nullptr);
    }
    // Nothing is left behind in the simulation but the zone.
    EXPECT_EQ(physics().colliderCount(), 1u);
    // Further steps must not report the entry again from a pair that was left over.
    step(3);
    EXPECT_EQ(eater->entries, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerEats,
                         ::testing::Values(EatCase{"collider at once", true, false, 0},
                                           EatCase{"collider at frame end", false, false, 1},
                                           EatCase{"object at once", true, true, 0},
                                           EatCase{"object at frame end", false, true, 1}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a case
                             // name, so "collider at once" becomes "collider_at_once".
                             std::string n = info.param.what;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

// A distance between the two shapes and whether the trigger should report at it.
struct GapCase {
    float gap; // between the cube's face and the trigger's; negative overlaps
    bool entered;
};

class TriggerGap : public PhysicsTest, public ::testing::WithParamInterface<GapCase> {};

// Bullet can produce contact points for shapes that are still a little apart. The 0.005 gap is
// small enough for that, so it checks that such a point is not taken for an entry.
TEST_P(TriggerGap, ATriggerReportsOnlyARealOverlap) {
    SceneObject* zone = box("Zone", {0, 0, 0}, {1, 1, 1}, layers().byName("Default"), true);
    auto* rec = zone->addComponent<Recorder>();
    // The ball's near side sits `gap` beyond the zone's face at x = 0.5.
    SceneObject* ball = w().createObject("Ball");
    ball->setLayer(player);
    // Half the zone (0.5) plus the ball's radius (0.5) puts the centre at 1.0 for exact touching.
    // A gap of -0.02 moves it to 0.98, and the ball's near side to 0.48, inside the face at 0.5.
    ball->transform().setPosition({1.0f + GetParam().gap, 0, 0});
    // Without gravity the gap stays as set through all five steps.
    ball->addComponent<Rigidbody>()->setUseGravity(false);
    ball->addComponent<SphereCollider>()->setRadius(0.5f);
    step(5);
    // An overlap that lasts five steps still counts as one entry.
    EXPECT_EQ(rec->triggers.size(), GetParam().entered ? 1u : 0u) << "gap " << GetParam().gap;
}

INSTANTIATE_TEST_SUITE_P(Gaps, TriggerGap,
                         ::testing::Values(GapCase{0.03f, false}, GapCase{0.005f, false},
                                           GapCase{-0.02f, true}, GapCase{-0.5f, true}),
                         [](const ::testing::TestParamInfo<GapCase>& i) {
                             return fltest::caseName(i.index, std::to_string(i.param.gap));
                         });

// Along x the block fills -1 to 1, the ball 9 to 11 and the wall 19.5 to 20.5. The expected
// distances follow from these faces and are measured from the ray's start.
TEST_F(PhysicsTest, RaysStartingInsideAColliderPassOutOfIt) {
    uint32_t E = LayerMask::of(env);
    box("Block", {0, 0, 0}, {2, 2, 2}, env);
    SceneObject* ball = w().createObject("Ball");
    ball->setLayer(env);
    ball->transform().setPosition({10, 0, 0});
    ball->addComponent<SphereCollider>()->setRadius(1);
    box("Wall", {20, 0, 0}, {1, 4, 4}, env);
    struct Case {
        const char* what;
        Vec3 from, dir;
        const char* hit; // nullptr for none
        float distance;
    };
    // A collider that holds the start is passed over and the next one is hit: from 10.5 going
    // back, the ball is skipped and the block's face at 1 is 9.5 away. A start exactly on a
    // surface, heading in, counts as inside, so from 9 the hit is the wall at 19.5, 10.5 away.
    for (const Case& c : {
             Case{"inside the only collider on its way", {0, 0, 0}, {0, 1, 0}, nullptr, 0},
             Case{"inside the block, toward the ball", {0, 0, 0}, {1, 0, 0}, "Ball", 9},
             Case{"inside the ball, toward the wall", {10, 0, 0}, {1, 0, 0}, "Wall", 9.5f},
             Case{"inside the ball, back toward the block", {10.5f, 0, 0}, {-1, 0, 0}, "Block", 9.5f},
             Case{"outside, toward the block", {-5, 0, 0}, {1, 0, 0}, "Block", 4},
             Case{"on the ball's surface, heading in", {9, 0, 0}, {1, 0, 0}, "Wall", 10.5f},
             Case{"on the block's surface, heading in", {1, 0, 0}, {-1, 0, 0}, nullptr, 0},
         }) {
        SCOPED_TRACE(c.what);
        auto h = physics().raycast(c.from, c.dir, 50, E);
        // The yes-or-no query must follow the same rule about inside starts as the full one.
        EXPECT_EQ(physics().raycastAny(c.from, c.dir, 50, E), c.hit != nullptr);
        if (!c.hit) {
            EXPECT_FALSE(h);
            continue;
        }
        // Ends the test here on a miss, because the lines below dereference the optional.
        ASSERT_TRUE(h);
        EXPECT_EQ(h->object()->name, c.hit);
        EXPECT_NEAR(h->distance, c.distance, 1e-3f);
    }
}

// The rays start at y = 1 above a floor whose top is at 0, so a proper ray of length 2 meets it at
// distance 1.
TEST_F(PhysicsTest, RaysWithoutLengthOrDirectionHitNothing) {
    uint32_t E = LayerMask::of(env);
    floor();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Vec3 dir;
        float length;
        bool hits;
    };
    // The reversed row matters because direction times length, (0, 1, 0) * -2, would point down at
    // the floor; a negative length must be refused before it is multiplied out. An infinite length
    // is valid and still hits.
    for (const Case& c :
         {Case{"a proper ray", {0, -1, 0}, 2, true}, Case{"zero length", {0, -1, 0}, 0, false},
          Case{"negative length", {0, -1, 0}, -2, false},
          Case{"negative length, reversed", {0, 1, 0}, -2, false},
          Case{"not a number", {0, -1, 0}, nan, false}, Case{"no direction", {0, 0, 0}, 2, false},
          Case{"endless", {0, -1, 0}, std::numeric_limits<float>::infinity(), true}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(physics().raycast({0, 1, 0}, c.dir, c.length, E).has_value(), c.hits);
        EXPECT_EQ(physics().raycastAny({0, 1, 0}, c.dir, c.length, E), c.hits);
    }
}

// Two meetings, one along y and one along x, show that the point lies on the touching faces and
// that each side gets a normal pointing from the other object toward itself.
TEST_F(PhysicsTest, AContactIsReportedWhereTheBodiesMeet) {
    SceneObject* fl = floor();
    auto* floorRec = fl->addComponent<Recorder>();
    SceneObject* ball = w().createObject("Ball");
    ball->setLayer(breakable);
    ball->transform().setPosition({3, 2, -1});
    ball->addComponent<Rigidbody>();
    ball->addComponent<SphereCollider>()->setRadius(0.5f);
    auto* rec = ball->addComponent<Recorder>();
    // A wall to its right, touched by a second ball flying into it.
    SceneObject* wall = box("Wall", {-6, 1, 0}, {1, 4, 4}, env);
    auto* wallRec = wall->addComponent<Recorder>();
    SceneObject* shot = w().createObject("Shot");
    shot->setLayer(breakable);
    shot->transform().setPosition({-3, 1, 0.5f});
    auto* rb = shot->addComponent<Rigidbody>();
    rb->setUseGravity(false);
    // The shot's left side starts at -3.5 and the wall's face is at -5.5, so at speed 5 it arrives
    // after 0.4 seconds, about 20 steps.
    rb->setVelocity({-5, 0, 0});
    shot->addComponent<SphereCollider>()->setRadius(0.5f);
    // Two seconds of simulation, enough for both balls to arrive.
    step(100);

    // Only the beginning of a contact is recorded, so a ball resting on the floor adds no further
    // entries.
    ASSERT_EQ(rec->contacts.size(), 1u);
    EXPECT_NEAR(rec->contacts[0].point.x, 3.f, 0.02f); // right below the ball's centre
    EXPECT_NEAR(rec->contacts[0].point.y, 0.f, 0.02f);
    EXPECT_NEAR(rec->contacts[0].point.z, -1.f, 0.02f);
    EXPECT_NEAR(rec->contacts[0].normal.y, 1.f, 1e-3f);
    ASSERT_FALSE(floorRec->contacts.empty());
    EXPECT_NEAR(floorRec->contacts[0].point.x, 3.f, 0.02f); // the same point for both sides
    // The floor's normal is the ball's turned round, pointing from the ball down to the floor.
    EXPECT_NEAR(floorRec->contacts[0].normal.y, -1.f, 1e-3f);

    ASSERT_EQ(wallRec->contacts.size(), 1u);
    EXPECT_EQ(wallRec->contacts[0].otherObject, shot);
    EXPECT_NEAR(wallRec->contacts[0].point.x, -5.5f, 0.02f); // the wall's face
    EXPECT_NEAR(wallRec->contacts[0].point.y, 1.f, 0.02f);
    EXPECT_NEAR(wallRec->contacts[0].point.z, 0.5f, 0.02f);
    EXPECT_NEAR(wallRec->contacts[0].normal.x, -1.f, 1e-3f); // from the shot toward the wall
}

} // namespace

namespace {

// The parameter says whether the floor is created before the plank.
class ContactOrder : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ContactOrder, ATiltedPlankTouchesDownAtItsDeepestCornerWhicheverWasMadeFirst) {
    bool floorFirst = GetParam();
    // Creation order can decide which body comes first in a pair. The results must not depend on
    // it, neither in the point nor in the normal's sign.
    SceneObject* fl = floorFirst ? floor() : nullptr;
    SceneObject* plank = w().createObject("Plank");
    plank->setLayer(breakable);
    // Half the plank's thickness is 0.1, so lying flat it would just touch the floor. The tilt
    // lowers the corner at (-2, 0.5) by about 2 * sin 2° + 0.5 * sin 1°, roughly 0.08.
    plank->transform().setPosition({0, 0.1f, 0});
    // Its -x end is low, and of that end its +z corner.
    plank->transform().setRotation(glm::angleAxis(glm::radians(2.f), Vec3(0, 0, 1)) *
                                   glm::angleAxis(glm::radians(1.f), Vec3(1, 0, 0)));
    // The plank overlaps the floor from the start, so it needs no fall to make contact.
    plank->addComponent<Rigidbody>()->setUseGravity(false);
    plank->addComponent<BoxCollider>()->setSize({4, 0.2f, 1});
    auto* rec = plank->addComponent<Recorder>();
    if (!fl) fl = floor();
    auto* floorRec = fl->addComponent<Recorder>();
    // A single step, so that the contact is the one from the starting pose.
    step(1);
    // Both corners of the low end start below the floor's top, yet one contact is reported, and
    // the checks below place it at the deeper corner.
    ASSERT_EQ(rec->contacts.size(), 1u);
    const Contact& c = rec->contacts[0];
    EXPECT_EQ(c.otherObject, fl);
    EXPECT_NEAR(c.point.x, -2.f, 0.05f);
    EXPECT_NEAR(c.point.z, 0.5f, 0.05f);
    EXPECT_LT(c.point.y, 0.f);
    EXPECT_NEAR(c.normal.y, 1.f, 1e-3f); // from the floor toward the plank
    // The floor must name the same corner, with the normal reversed.
    ASSERT_EQ(floorRec->contacts.size(), 1u);
    EXPECT_NEAR(floorRec->contacts[0].point.x, -2.f, 0.05f);
    EXPECT_NEAR(floorRec->contacts[0].point.z, 0.5f, 0.05f);
    EXPECT_NEAR(floorRec->contacts[0].normal.y, -1.f, 1e-3f);
}

// Bool() runs the test with false and with true, so both creation orders are covered.
INSTANTIATE_TEST_SUITE_P(FloorFirst, ContactOrder, ::testing::Bool(), fltest::NameByValue());

} // namespace
