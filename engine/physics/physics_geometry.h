#pragma once
// Exact yes/no overlap tests between a query shape (world aligned box, sphere, or capsule as a
// segment and a radius) and a collider's Bullet shape at its world placement. Touching counts.
#include "engine/math/types.h"

#include <btBulletCollisionCommon.h>

namespace eng::physics_detail {

// Overlap queries count shapes this close as touching: rounding, not a margin.
constexpr float kTouchSlack = 1e-4f;

inline btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat quat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform pose(Vec3 p, Quat q) { return btTransform(bt(q), bt(p)); }

struct QueryShape {
    enum class Kind { Box, Sphere, Capsule } kind;
    Vec3 a{0};         // box and sphere centre; capsule's first end
    Vec3 b{0};         // capsule's second end
    Vec3 half{0};      // box
    float radius = 0;  // sphere, capsule
    Vec3 lo{0}, hi{0}; // world box around it

    static QueryShape box(Vec3 c, Vec3 h) { return {Kind::Box, c, c, h, 0, c - h, c + h}; }
    static QueryShape sphere(Vec3 c, float r) {
        return {Kind::Sphere, c, c, Vec3(0), r, c - Vec3(r), c + Vec3(r)};
    }
    static QueryShape capsule(Vec3 p0, Vec3 p1, float r) {
        return {Kind::Capsule, p0, p1, Vec3(0), r, glm::min(p0, p1) - Vec3(r), glm::max(p0, p1) + Vec3(r)};
    }
};

bool touches(const QueryShape& q, const btCollisionShape& s, const btTransform& t);

// Where a ray (unit direction) first enters a box, sphere or capsule at its world placement, no
// farther than maxDistance: the distance and the surface's normal there. A ray that starts inside
// the shape does not enter it; neither does one along a shape of another kind.
bool rayEnters(const btCollisionShape& s, const btTransform& t, Vec3 origin, Vec3 dir, float maxDistance,
               float& distance, Vec3& normal);
// Whether a ray (dir with its inverse, each 1/0 as infinity) meets a world box within maxDistance.
bool rayMeetsBox(Vec3 origin, Vec3 inverseDir, float maxDistance, Vec3 lo, Vec3 hi);

} // namespace eng::physics_detail
