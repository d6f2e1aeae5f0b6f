// Overlap queries against Bullet's own contact test over many random scenes: boxes, spheres and
// capsules, rotated, static and on bodies (one collider or several), on mixed layers, some of them
// triggers; box, sphere and capsule queries with random masks.
//
// The reference is Bullet's contactTest on the same shapes in a bare collision world, reading a
// collider as overlapping when one of its reported points is at a distance of 0 or less (touching
// counts). Bullet also reports points at a positive distance for shapes whose boxes meet (up to
// both shapes' margins plus its 2 cm contact threshold, most often near corners); those are gaps,
// not overlaps, and the queries leave them out. The one place the answers differ: Bullet's boxes
// have edges and corners rounded by their margin, the queries' boxes are sharp.
#include "physics_support.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

using namespace eng;
using phtest::PhysicsTest;

namespace {

constexpr float kSlack = 1e-4f; // touching, give or take rounding
// Bullet's distances come from GJK; a near touch may land on either side.
constexpr float kNearTouch = 2e-3f;

// The margin the engine gives a box shape.
float margin(Vec3 half) { return std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.25f); }

btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }

// The same shapes as the engine builds (box margin included), as plain collision objects.
struct Reference {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::map<const btCollisionObject*, Collider*> owner;

    ~Reference() {
        for (auto& o : objects)
            world.removeCollisionObject(o.get());
    }

    void add(Collider* c) {
        Collider::Shape s = c->shape();
        std::unique_ptr<btCollisionShape> shape;
        if (s.kind == Collider::Shape::Kind::Box) {
            auto box = std::make_unique<btBoxShape>(bt(s.halfExtents));
            box->setMargin(
                std::min(0.04f, std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z}) * 0.25f));
            shape = std::move(box);
        } else if (s.kind == Collider::Shape::Kind::Sphere || s.height <= 2 * s.radius) {
            shape = std::make_unique<btSphereShape>(s.radius);
        } else {
            shape = std::make_unique<btCapsuleShape>(s.radius, s.height - 2 * s.radius);
        }
        const Transform& t = c->transform();
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape.get());
        o->setWorldTransform(btTransform(bt(t.rotation()), bt(t.position())) *
                             btTransform(btQuaternion::getIdentity(), bt(s.center)));
        world.addCollisionObject(o.get());
        owner[o.get()] = c;
        shapes.push_back(std::move(shape));
        objects.push_back(std::move(o));
    }

    struct Closest : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* self;
        std::map<const btCollisionObject*, float> distance; // closest reported point per object
        explicit Closest(const btCollisionObject* s) : self(s) {}
        btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            const btCollisionObject* o =
                a->getCollisionObject() == self ? b->getCollisionObject() : a->getCollisionObject();
            auto [it, fresh] = distance.emplace(o, p.getDistance());
            if (!fresh) it->second = std::min(it->second, p.getDistance());
            return 0;
        }
    };

    // Every collider Bullet reports a point for, with the closest distance reported.
    std::map<Collider*, float> contactTest(btCollisionShape& shape, const btTransform& where) {
        btCollisionObject q;
        q.setCollisionShape(&shape);
        q.setWorldTransform(where);
        Closest cb(&q);
        world.contactTest(&q, cb);
        std::map<Collider*, float> out;
        for (auto [o, d] : cb.distance)
            out[owner.at(o)] = d;
        return out;
    }
};

struct Query {
    enum Kind { Box, Sphere, Capsule } kind;
    Vec3 a, b, half;
    float radius;
    uint32_t mask;
    QueryTriggers triggers;
};

float boxMargin(const Query& q) { return q.kind == Query::Box ? margin(q.half) : 0.f; }
float boxMargin(Collider* c) {
    Collider::Shape s = c->shape();
    return s.kind == Collider::Shape::Kind::Box ? margin(s.halfExtents) : 0.f;
}

bool accepted(Collider* c, const Query& q) {
    return ((q.mask >> c->object().layer()) & 1u) &&
           (!c->isTrigger() || q.triggers == QueryTriggers::Include);
}

} // namespace

class OverlapTable : public PhysicsTest {
protected:
    std::mt19937 rng{21};
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    Vec3 point(float r) { return {uniform(-r, r), uniform(-r, r), uniform(-r, r)}; }
    Quat rotation() {
        Quat q(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
        return glm::length(q) < 1e-3f ? Quat(1, 0, 0, 0) : glm::normalize(q);
    }
    int layer() {
        int ls[] = {env, player, enemy, breakable};
        return ls[rng() % 4];
    }

    Collider* randomCollider(SceneObject* o) {
        Collider* c = nullptr;
        switch (rng() % 3) {
        case 0: {
            auto* b = o->addComponent<BoxCollider>();
            b->setSize({uniform(0.1f, 2), uniform(0.1f, 2), uniform(0.1f, 2)});
            b->setCenter(point(0.3f));
            c = b;
            break;
        }
        case 1: {
            auto* s = o->addComponent<SphereCollider>();
            s->setRadius(uniform(0.05f, 0.8f));
            s->setCenter(point(0.3f));
            c = s;
            break;
        }
        default: {
            auto* k = o->addComponent<CapsuleCollider>();
            k->setRadius(uniform(0.05f, 0.6f));
            k->setHeight(uniform(0.1f, 2.5f));
            k->setCenter(point(0.3f));
            c = k;
            break;
        }
        }
        c->setTrigger(rng() % 6 == 0);
        return c;
    }

    // Static colliders, bodies with one collider and bodies with a second one on a child.
    std::vector<Collider*> randomScene(Reference& ref) {
        std::vector<Collider*> all;
        int n = 4 + int(rng() % 6);
        for (int i = 0; i < n; ++i) {
            SceneObject* o = w().createObject("C" + std::to_string(i));
            o->setLayer(layer());
            o->transform().setPosition(point(2));
            o->transform().setRotation(rotation());
            int body = int(rng() % 3);
            if (body) o->addComponent<Rigidbody>()->setKinematic(true);
            all.push_back(randomCollider(o));
            if (body == 2) {
                SceneObject* child = w().createObject("C" + std::to_string(i) + "b", o);
                child->setLayer(layer());
                child->transform().setLocalPosition(point(0.8f));
                child->transform().setLocalRotation(rotation());
                all.push_back(randomCollider(child));
            }
        }
        for (Collider* c : all)
            ref.add(c);
        return all;
    }

    Query randomQuery() {
        Query q{};
        q.kind = Query::Kind(rng() % 3);
        q.a = point(2.5f);
        q.b = q.a + point(1.2f);
        q.half = {uniform(0.05f, 1.2f), uniform(0.05f, 1.2f), uniform(0.05f, 1.2f)};
        q.radius = uniform(0.05f, 0.8f);
        q.mask = rng() % 5 == 0 ? kAllLayers : uint32_t(rng()) | (1u << env);
        q.triggers = rng() % 3 == 0 ? QueryTriggers::Include : QueryTriggers::Ignore;
        return q;
    }

    std::vector<Collider*> overlap(const Query& q) {
        switch (q.kind) {
        case Query::Box:
            return physics().overlapBox(q.a, q.half, q.mask, q.triggers);
        case Query::Sphere:
            return physics().overlapSphere(q.a, q.radius, q.mask, q.triggers);
        default:
            return physics().overlapCapsule(q.a, q.b, q.radius, q.mask, q.triggers);
        }
    }
    bool check(const Query& q) {
        switch (q.kind) {
        case Query::Box:
            return physics().checkBox(q.a, q.half, q.mask, q.triggers);
        case Query::Sphere:
            return physics().checkSphere(q.a, q.radius, q.mask, q.triggers);
        default:
            return physics().checkCapsule(q.a, q.b, q.radius, q.mask, q.triggers);
        }
    }

    std::map<Collider*, float> reference(Reference& ref, const Query& q) {
        std::map<Collider*, float> all;
        if (q.kind == Query::Box) {
            btBoxShape s(bt(q.half));
            s.setMargin(margin(q.half));
            all = ref.contactTest(s, btTransform(btQuaternion::getIdentity(), bt(q.a)));
        } else if (q.kind == Query::Sphere) {
            btSphereShape s(q.radius);
            all = ref.contactTest(s, btTransform(btQuaternion::getIdentity(), bt(q.a)));
        } else {
            Vec3 d = q.b - q.a;
            btCapsuleShape s(q.radius, glm::length(d));
            all =
                ref.contactTest(s, btTransform(bt(fromToRotation(Vec3(0, 1, 0), d)), bt((q.a + q.b) * 0.5f)));
        }
        std::erase_if(all, [&](auto& kv) { return !accepted(kv.first, q); });
        return all;
    }
};

TEST_F(OverlapTable, SameCollidersAsBulletsContactTest) {
    int queries = 0, found = 0, nearTouches = 0, roundedEdges = 0, gapsBulletReports = 0;
    for (int scene = 0; scene < 150; ++scene) {
        newSession();
        Reference ref;
        std::vector<Collider*> all = randomScene(ref);
        for (int i = 0; i < 60; ++i) {
            Query q = randomQuery();
            std::vector<Collider*> got = overlap(q);
            std::map<Collider*, float> bullet = reference(ref, q);
            ++queries;
            found += int(got.size());
            SCOPED_TRACE("scene " + std::to_string(scene) + " query " + std::to_string(i) + " kind " +
                         std::to_string(int(q.kind)));

            EXPECT_TRUE(std::is_sorted(got.begin(), got.end(),
                                       [](Collider* x, Collider* y) { return x->serial() < y->serial(); }));
            EXPECT_EQ(check(q), !got.empty());
            std::set<Collider*> mine(got.begin(), got.end());
            EXPECT_EQ(mine.size(), got.size()) << "a collider listed twice";
            for (Collider* c : all) {
                auto it = bullet.find(c);
                bool reported = it != bullet.end();
                float d = reported ? it->second : 1e9f;
                bool overlapsByBullet = d <= kSlack;
                if (reported && d > kNearTouch) ++gapsBulletReports;
                if (mine.count(c) == overlapsByBullet) continue;
                // Bullet rounds a box's edges and corners by its margin, so where the query
                // overlaps a box by its edge or corner Bullet may see a gap of up to
                // (sqrt 3 - 1) times the margins. Elsewhere only near touches may differ.
                float band = (std::sqrt(3.f) - 1) * (boxMargin(q) + boxMargin(c)) + kNearTouch;
                if (mine.count(c)) {
                    ++roundedEdges;
                    EXPECT_TRUE(reported && d <= band)
                        << c->object().name << " found, Bullet says apart by " << d;
                } else {
                    ++nearTouches;
                    EXPECT_TRUE(reported && std::abs(d) <= kNearTouch)
                        << c->object().name << " missed at " << d;
                }
            }
        }
    }
    // The table is not trivially empty, and near touches stay rare.
    EXPECT_GT(found, queries / 4);
    EXPECT_LE(nearTouches, queries / 500);
    EXPECT_LE(roundedEdges, queries / 50);
    // Bullet's points at a positive distance do occur in these scenes (what the queries leave out).
    EXPECT_GT(gapsBulletReports, 0);
}

// Shapes set exactly touching along an axis count; a hair apart they do not. Rotated about the
// axis they touch along, to meet faces, edges and round sides alike.
TEST_F(OverlapTable, TouchingCountsAHairApartDoesNot) {
    struct Case {
        const char* name;
        int collider; // 0 box 1 sphere 2 capsule (upright)
        Query::Kind query;
    };
    const Case cases[] = {
        {"box/box", 0, Query::Box},
        {"box/sphere", 0, Query::Sphere},
        {"box/capsule", 0, Query::Capsule},
        {"sphere/box", 1, Query::Box},
        {"sphere/sphere", 1, Query::Sphere},
        {"sphere/capsule", 1, Query::Capsule},
        {"capsule/box", 2, Query::Box},
        {"capsule/sphere", 2, Query::Sphere},
        {"capsule/capsule", 2, Query::Capsule},
    };
    for (const Case& c : cases)
        for (float angle : {0.f, 0.6f})
            for (float gap : {0.f, 1e-3f}) {
                newSession();
                Reference ref;
                SceneObject* o = w().createObject(c.name);
                o->transform().setPosition({0.5f, 0.25f, -0.75f});
                o->transform().setRotation(glm::angleAxis(angle, Vec3(1, 0, 0)));
                Collider* col = nullptr;
                if (c.collider == 0) {
                    auto* b = o->addComponent<BoxCollider>();
                    b->setSize({1, 1, 1});
                    col = b;
                } else if (c.collider == 1) {
                    col = o->addComponent<SphereCollider>();
                } else {
                    col = o->addComponent<CapsuleCollider>();
                }
                ref.add(col);
                // Everything reaches x = 1 (half a unit from the centre along x); the query's
                // nearest side is at 1 + gap.
                Query q{};
                q.kind = c.query;
                q.half = {0.25f, 0.5f, 0.5f};
                q.radius = 0.25f;
                q.a = {1.25f + gap, 0.25f, -0.75f};
                q.b = q.a + Vec3(0, 0, 0.5f);
                if (c.query == Query::Capsule) q.a.z -= 0.5f;
                q.mask = kAllLayers;
                q.triggers = QueryTriggers::Ignore;
                SCOPED_TRACE(std::string(c.name) + " angle " + std::to_string(angle) + " gap " +
                             std::to_string(gap));
                bool expect = gap == 0;
                EXPECT_EQ(!overlap(q).empty(), expect);
                EXPECT_EQ(check(q), expect);
                auto bullet = reference(ref, q);
                bool bulletSays = !bullet.empty() && bullet.begin()->second <= kSlack;
                EXPECT_EQ(bulletSays, expect) << "reference";
            }
}
