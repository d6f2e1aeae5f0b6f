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

} // namespace eng::physics_detail
