// Queries: every kind against a table of targets and masks; order; rays; activation.
#include "physics_support.h"

#include "engine/content/codec.h"
#include "engine/content/load_context.h"

#include <functional>
#include <nlohmann/json.hpp>

using namespace eng;
using phtest::PhysicsTest;

namespace {

// The values index the name table in kindName, so the order here and there must stay the same.
enum class Kind {
    OverlapBox,
    OverlapSphere,
    OverlapCapsule,
    CheckBox,
    CheckSphere,
    CheckCapsule,
    Raycast,
    RaycastAny
};
// The list that the tests loop over. A new kind has to be added here as well, or the tables will
// not run it.
const Kind kKinds[] = {Kind::OverlapBox,  Kind::OverlapSphere, Kind::OverlapCapsule, Kind::CheckBox,
                       Kind::CheckSphere, Kind::CheckCapsule,  Kind::Raycast,        Kind::RaycastAny};
// Gives the name shown in failure messages. The value is used as an index with no range check, so
// each enumerator needs its entry.
const char* kindName(Kind k) {
    const char* n[] = {"overlapBox",  "overlapSphere", "overlapCapsule", "checkBox",
                       "checkSphere", "checkCapsule",  "raycast",        "raycastAny"};
    return n[static_cast<int>(k)];
}

} // namespace

// Puts one question to all eight query kinds at the same spot, so that a rule about masks,
// triggers or activation is checked for each of them with one table.
class QueryTable : public PhysicsTest {
protected:
    // Each target stands alone at its own x, a 1-unit box centred at y = 1.
    Collider* target(const std::string& name, float x, int layer, bool trigger = false) {
        // Callers place targets 10 apart along x, far enough that a query around one does not
        // reach its neighbours.
        SceneObject* o = box(name, {x, 1, 0}, {1, 1, 1}, layer, trigger);
        return o->getComponent<Collider>();
    }

    // Runs one query kind around x; returns the names of the colliders found ("?" for a yes
    // without a list).
    std::vector<std::string> run(Kind k, float x, uint32_t mask, QueryTriggers t) {
        // Every shape below is placed so that it meets a target centred at (x, 1, 0). An empty
        // result therefore means that the target was filtered out and not that the query missed
        // it.
        auto& p = physics();
        Vec3 c(x, 1, 0);
        // Turns a plain yes or no into a list, so that all kinds can be compared in the same way.
        auto yes = [](bool b) { return b ? std::vector<std::string>{"?"} : std::vector<std::string>{}; };
        switch (k) {
        case Kind::OverlapBox:
            // The query box, half size 0.3, lies wholly inside the target, half size 0.5, so
            // containment has to count as overlap.
            return phtest::names(p.overlapBox(c, Vec3(0.3f), mask, t));
        case Kind::OverlapSphere:
            // The sphere's centre is at y = 1.7 and its lowest point at 1.4, which is 0.1 below
            // the target's top at 1.5.
            return phtest::names(p.overlapSphere(c + Vec3(0, 0.7f, 0), 0.3f, mask, t));
        case Kind::OverlapCapsule:
            // The capsule runs through the target along z and sticks out on both sides.
            return phtest::names(p.overlapCapsule(c + Vec3(0, 0, -2), c + Vec3(0, 0, 2), 0.2f, mask, t));
        case Kind::CheckBox:
            return yes(p.checkBox(c, Vec3(0.3f), mask, t));
        case Kind::CheckSphere:
            return yes(p.checkSphere(c + Vec3(0, 0.7f, 0), 0.3f, mask, t));
        case Kind::CheckCapsule:
            return yes(p.checkCapsule(c + Vec3(0, 0, -2), c + Vec3(0, 0, 2), 0.2f, mask, t));
        case Kind::Raycast: {
            // The ray starts at y = 6 and meets the top at 1.5 after 4.5 units, well within its
            // length of 10.
            auto h = p.raycast(c + Vec3(0, 5, 0), {0, -1, 0}, 10, mask, t);
            return h ? std::vector<std::string>{h->collider->object().name} : std::vector<std::string>{};
        }
        case Kind::RaycastAny:
            return yes(p.raycastAny(c + Vec3(0, 5, 0), {0, -1, 0}, 10, mask, t));
        }
        // Reached only by a value outside the enumeration, as each case above returns.
        return {};
    }
};

TEST_F(QueryTable, MasksTriggersDisabledInactiveAndLayerChanges) {
    target("Enemy", 0, enemy);
    target("Zone", 10, enemy, true);
    target("Disabled", 20, enemy)->setEnabled(false);
    target("Inactive", 30, enemy)->object().setActive(false);
    target("Dying", 40, enemy);
    target("Crate", 50, breakable);
    // Takes the targets through a step under their first layers. The layer change that follows has
    // no step after it, so the queries must read the new layer and not one stored during the step.
    step();
    // An enemy dies: its layer changes this frame, before the next step.
    w().findByName("Dying")->setLayer(layers().byName("Default"));

    uint32_t E = LayerMask::of(enemy), D = LayerMask::of(layers().byName("Default")),
             hit = LayerMask::of(enemy) | LayerMask::of(breakable);
    // One target and filter with the expected name. Each row is run through all eight kinds.
    struct Case {
        const char* what;
        float x;
        uint32_t mask;
        QueryTriggers t;
        const char* expect; // "" for nothing
    } cases[] = {
        {"solid, layer in mask", 0, E, QueryTriggers::Ignore, "Enemy"},
        {"solid, layer not in mask", 0, LayerMask::of(player) | LayerMask::of(env), QueryTriggers::Ignore,
         ""},
        {"solid, every layer", 0, kAllLayers, QueryTriggers::Ignore, "Enemy"},
        {"solid, empty mask", 0, 0, QueryTriggers::Ignore, ""},
        {"trigger left out", 10, E, QueryTriggers::Ignore, ""},
        {"trigger asked for", 10, E, QueryTriggers::Include, "Zone"},
        {"trigger asked for, layer not in mask", 10, D, QueryTriggers::Include, ""},
        {"disabled collider", 20, kAllLayers, QueryTriggers::Include, ""},
        {"deactivated object", 30, kAllLayers, QueryTriggers::Include, ""},
        {"layer changed away this frame", 40, E, QueryTriggers::Ignore, ""},
        {"layer changed to this frame", 40, D, QueryTriggers::Ignore, "Dying"},
        {"hit mask: enemy and breakable", 50, hit, QueryTriggers::Ignore, "Crate"},
    };
    for (auto& c : cases)
        for (Kind k : kKinds) {
            auto got = run(k, c.x, c.mask, c.t);
            // These four kinds can name what they found; the check kinds and raycastAny only
            // answer yes, which run returns as "?".
            bool lists = k == Kind::OverlapBox || k == Kind::OverlapSphere || k == Kind::OverlapCapsule ||
                         k == Kind::Raycast;
            std::vector<std::string> want;
            // A row that expects nothing leaves want empty, which suits both sorts of query.
            if (*c.expect) want.push_back(lists ? c.expect : "?");
            EXPECT_EQ(got, want) << c.what << " / " << kindName(k);
        }
}

// Between the changes up to the final destroy no step is taken, so each change has to be visible
// to the very next query.
TEST_F(QueryTable, ActivationAddsAndRemovesAtOnce) {
    Collider* c = target("Enemy", 0, enemy);
    uint32_t E = LayerMask::of(enemy);
    // The target is found although no step has run since it was created.
    for (Kind k : kKinds)
        EXPECT_FALSE(run(k, 0, E, QueryTriggers::Ignore).empty()) << kindName(k);
    c->setEnabled(false);
    for (Kind k : kKinds)
        EXPECT_TRUE(run(k, 0, E, QueryTriggers::Ignore).empty()) << kindName(k);
    c->setEnabled(true);
    EXPECT_TRUE(physics().checkBox({0, 1, 0}, Vec3(0.3f), E));
    // Deactivating the object hides the collider just as disabling the collider does, and
    // activating it brings the collider back.
    c->object().setActive(false);
    EXPECT_FALSE(physics().checkBox({0, 1, 0}, Vec3(0.3f), E));
    c->object().setActive(true);
    EXPECT_TRUE(physics().checkBox({0, 1, 0}, Vec3(0.3f), E));
    // A trigger made solid by code counts from the next query on.
    Collider* z = target("Zone", 10, enemy, true);
    // No trigger option is passed here, and the default leaves triggers out.
    EXPECT_FALSE(physics().checkBox({10, 1, 0}, Vec3(0.3f), E));
    z->setTrigger(false);
    EXPECT_TRUE(physics().checkBox({10, 1, 0}, Vec3(0.3f), E));
    w().destroy(&c->object());
    // destroy takes effect at the end of the frame, so a step has to pass before the collider is
    // gone.
    w().step();
    EXPECT_FALSE(physics().checkBox({0, 1, 0}, Vec3(0.3f), E));
    // The one collider left is the zone's.
    EXPECT_EQ(physics().colliderCount(), 1u);
}

// A lies to the right of B and D at the centre, so a result ordered by position would differ from
// creation order.
TEST_F(QueryTable, OverlapListsCollidersOnceInCreationOrder) {
    // Created in this order; they all overlap the query box. Placement order differs.
    box("A", {1, 0, 0}, {1, 1, 1}, enemy);
    box("B", {-1, 0, 0}, {1, 1, 1}, enemy);
    unit("C", {0, -1, 0}, enemy);
    box("D", {0, 0, 0}, {3, 0.2f, 0.2f}, enemy); // touches the box on many points
    // The query spans x from -1.2 to 1.2, while A begins at 0.5 and B ends at -0.5, so both reach
    // into it. C stands around the origin and D runs through the whole length.
    auto got = phtest::names(physics().overlapBox({0, 0, 0}, {1.2f, 0.5f, 0.5f}, kAllLayers));
    EXPECT_EQ(got, (std::vector<std::string>{"A", "B", "C", "D"}));
    // Disabling and enabling keeps a collider's place in the order.
    w().findByName("A")->getComponent<Collider>()->setEnabled(false);
    // If enabling a collider again put it at the end of the order, the result would become B, C,
    // D, A.
    w().findByName("A")->getComponent<Collider>()->setEnabled(true);
    // A different query shape, to show that the order does not belong to the box query alone.
    got = phtest::names(physics().overlapSphere({0, 0, 0}, 1.2f, kAllLayers));
    EXPECT_EQ(got, (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST_F(QueryTable, ShapesReachWhereTheySay) {
    target("T", 0, enemy); // occupies x, y, z in -0.5..0.5, 0.5..1.5, -0.5..0.5
    uint32_t E = LayerMask::of(enemy);
    auto& p = physics();
    struct Case {
        const char* what;
        // Holds the query as a callable, so that rows with different shapes fit in one table. The
        // lambdas capture p and E by reference and are called in the loop at the end, while both
        // still exist.
        std::function<bool()> q;
        bool expect;
    } cases[] = {
        {"box just apart",
         [&] {
             // The box's near face is at 1.0 - 0.45 = 0.55, which is 0.05 short of the target's
             // face at 0.5. The next row reaches 0.45 and overlaps.
             return p.checkBox({1.0f, 1, 0}, Vec3(0.45f), E);
         },
         false},
        {"box overlapping",
         [&] {
             return p.checkBox({1.0f, 1, 0}, Vec3(0.55f), E);
         },
         true},
        {"sphere just apart",
         [&] {
             // The lowest point is 2.05 - 0.5 = 1.55, just above the top at 1.5.
             return p.checkSphere({0, 2.05f, 0}, 0.5f, E);
         },
         false},
        {"sphere overlapping",
         [&] {
             return p.checkSphere({0, 1.95f, 0}, 0.5f, E);
         },
         true},
        {"capsule above",
         [&] {
             // The capsule's underside is at 2.1 - 0.5 = 1.6; in the row below it comes down to
             // 1.4.
             return p.checkCapsule({-2, 2.1f, 0}, {2, 2.1f, 0}, 0.5f, E);
         },
         false},
        {"capsule grazing top",
         [&] {
             return p.checkCapsule({-2, 1.9f, 0}, {2, 1.9f, 0}, 0.5f, E);
         },
         true},
        {"capsule end short of it",
         [&] {
             // Tests the round end: the lower end point is at 2.1 and the cap reaches 0.5 further,
             // to 1.6.
             return p.checkCapsule({0, 3, 0}, {0, 2.1f, 0}, 0.5f, E);
         },
         false},
        {"capsule end into it",
         [&] {
             return p.checkCapsule({0, 3, 0}, {0, 1.9f, 0}, 0.5f, E);
         },
         true},
        {"degenerate capsule is a sphere",
         [&] {
             // Both end points are equal, so the axis has no length and no direction. The query
             // must still work as a sphere, with its lowest point at 1.45.
             return p.checkCapsule({0, 1.95f, 0}, {0, 1.95f, 0}, 0.5f, E);
         },
         true},
        {"ray too short",
         [&] {
             // The ray ends at 5 - 3.4 = 1.6, above the top at 1.5. With 3.6 it ends at 1.4,
             // inside the target.
             return p.raycastAny({0, 5, 0}, {0, -1, 0}, 3.4f, E);
         },
         false},
        {"ray long enough",
         [&] {
             return p.raycastAny({0, 5, 0}, {0, -1, 0}, 3.6f, E);
         },
         true},
        {"ray pointing away",
         [&] {
             return p.raycastAny({0, 5, 0}, {0, 1, 0}, 10, E);
         },
         false},
        {"zero direction",
         [&] {
             return p.raycastAny({0, 5, 0}, {0, 0, 0}, 10, E);
         },
         false},
        // The touching boundary: exactly touching counts, a millimetre apart does not.
        {"box touching a face",
         [&] {
             // The faces meet exactly, at 1.0 - 0.5 = 0.5. These values have exact binary forms,
             // so rounding of the inputs does not blur the case.
             return p.checkBox({1.0f, 1, 0}, Vec3(0.5f), E);
         },
         true},
        {"box a millimetre apart",
         [&] {
             return p.checkBox({1.001f, 1, 0}, Vec3(0.5f), E);
         },
         false},
        {"box touching an edge",
         [&] {
             // The box's lower left edge is at x = 0.5, y = 1.5, the same line as the target's
             // upper right edge. The two share that edge and no face.
             return p.checkBox({1, 2, 0}, Vec3(0.5f), E);
         },
         true},
        {"sphere touching the top",
         [&] {
             return p.checkSphere({0, 2, 0}, 0.5f, E);
         },
         true},
        {"sphere a millimetre above",
         [&] {
             return p.checkSphere({0, 2.001f, 0}, 0.5f, E);
         },
         false},
        {"capsule lying on the top",
         [&] {
             return p.checkCapsule({-2, 2, 0}, {2, 2, 0}, 0.5f, E);
         },
         true},
        {"capsule end touching",
         [&] {
             return p.checkCapsule({0, 3, 0}, {0, 2, 0}, 0.5f, E);
         },
         true},
        {"overlap sphere touching",
         [&] {
             // The listing queries must draw the boundary at the same place as the check queries
             // above.
             return !p.overlapSphere({0, 2, 0}, 0.5f, E).empty();
         },
         true},
        {"overlap box a millimetre apart",
         [&] {
             return !p.overlapBox({0, 2.001f, 0}, Vec3(0.5f), E).empty();
         },
         false},
        {"ray a millimetre past the face",
         [&] {
             // The ray ends at 1.499, a millimetre below the top; the next one stops at 1.501.
             return p.raycastAny({0, 5, 0}, {0, -1, 0}, 3.501f, E);
         },
         true},
        {"ray a millimetre short",
         [&] {
             return p.raycastAny({0, 5, 0}, {0, -1, 0}, 3.499f, E);
         },
         false},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.q(), c.expect) << c.what;
}

// The step covers x from 2.5 to 3.5 and y from 0 to 1, standing on the floor's top.
TEST_F(QueryTable, RaycastReportsTheClosestHit) {
    floor();
    box("Step", {3, 0.5f, 0}, {1, 1, 1}, env);
    uint32_t E = LayerMask::of(env);
    // The direction has length 2 on purpose. The distance expected below is 5 and not 2.5, so it
    // is measured in world units whatever the length of the direction.
    auto h = physics().raycast({0, 5, 0}, {0, -2, 0}, 10, E);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->collider->object().name, "Floor");
    EXPECT_EQ(h->object(), w().findByName("Floor"));
    EXPECT_NEAR(h->distance, 5.f, 1e-3f);
    EXPECT_NEAR(h->point.y, 0.f, 1e-3f);
    EXPECT_NEAR(h->normal.y, 1.f, 1e-4f);
    // Sideways into the step: its near face.
    h = physics().raycast({0, 0.5f, 0}, {1, 0, 0}, 10, E);
    // Stops the test on a miss, as the hit is dereferenced next.
    ASSERT_TRUE(h);
    EXPECT_EQ(h->collider->object().name, "Step");
    EXPECT_NEAR(h->distance, 2.5f, 1e-3f);
    // The normal points out of the face that was struck, back against the ray.
    EXPECT_NEAR(h->normal.x, -1.f, 1e-4f);
    // Starting inside the step: it is not hit, the floor below is.
    h = physics().raycast({3, 0.5f, 0}, {0, -1, 0}, 10, E);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->collider->object().name, "Floor");
    // From y = 0.5 inside the step down to the floor's top at 0.
    EXPECT_NEAR(h->distance, 0.5f, 1e-3f);
    // A unit's downward drop probe: ahead of the step edge nothing is below within 1.
    EXPECT_FALSE(physics().raycastAny({30, 0.3f, 0}, {0, -1, 0}, 1, E));
    // The floor is 40 wide and ends at x = 20, so the probe at 19 is above it and the one at 30 is
    // past its edge.
    EXPECT_TRUE(physics().raycastAny({19, 0.3f, 0}, {0, -1, 0}, 1, E));
}

TEST(LayerMaskCodec, ReadsNumbersNamesAndLists) {
    eng::Context session;
    eng::Resources& resources = eng::Resources::of(session);
    resources.setContentRoot(fltest::fixturesDir());
    eng::Layers& layers = eng::Layers::of(session);
    // Rows that fail expect 7, the value the mask holds before the read: an error must leave it
    // untouched, even when part of a list was valid, as with "Enemy" next to "Nowhere". An empty
    // list is no error and clears the mask.
    struct Case {
        const char* json;
        uint32_t bits;
        bool ok;
    } cases[] = {
        {"2048", 2048, true},
        {"\"Player\"", 1u << 8, true},
        {"[\"Enemy\", \"DestroyableObject\"]", (1u << 9) | (1u << 10), true},
        {"[]", 0, true},
        {"[\"Enemy\", \"Nowhere\"]", 7, false},
        {"[\"Enemy\", 3]", 7, false},
        {"-1", 7, false},
        {"{}", 7, false},
    };
    for (auto& c : cases) {
        // Starts from a value that no valid row yields, so a read that changes nothing cannot pass
        // for a successful one.
        eng::LayerMask m(7);
        // A new context for each row keeps one row's error from marking the next as failed.
        eng::LoadContext ctx = resources.loadContext("test");
        eng::Codec<eng::LayerMask>::read(nlohmann::json::parse(c.json), m, ctx);
        EXPECT_EQ(ctx.ok(), c.ok) << c.json;
        EXPECT_EQ(m.bits, c.bits) << c.json;
    }
    // Layer 11 is bit 1 << 11 = 2048, the number used in the first row.
    EXPECT_EQ(layers.byName("Environment"), 11);
    EXPECT_EQ(eng::LayerMask::named(layers, {"Player", "Enemy"}).bits, (1u << 8) | (1u << 9));
    // A load outside any session cannot know the names.
    eng::LoadContext alone("test");
    // The name is valid and was read without error above, so the failure here comes from the
    // context alone. The mask again keeps its 7.
    eng::LayerMask m(7);
    eng::Codec<eng::LayerMask>::read(nlohmann::json::parse("\"Player\""), m, alone);
    EXPECT_FALSE(alone.ok());
    EXPECT_EQ(m.bits, 7u);
}
