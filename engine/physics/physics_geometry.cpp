/*
 * Answers overlap and ray queries against single Bullet shapes, in closed form where it can. For
 * overlaps, touches picks the test by shape: two boxes get a separating axis test, spheres and
 * capsules become a segment with a radius whose squared distance is judged by within, and other
 * convex shapes go to Bullet's GJK. For rays, rayEnters finds the entry distance and normal, while
 * rayMeetsBox gives a plain yes or no against a world box. Nothing is kept between calls.
 */
#include "engine/physics/physics_geometry.h"

#include "engine/math/placement.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng::physics_detail {

// Squared distance from the segment a..b to the box of half extents h centred at the origin. The
// distance along the segment is a quadratic between the points where it crosses a face plane, so
// each piece is minimised exactly.
float segmentBoxDistance2(Vec3 a, Vec3 b, Vec3 h) {
    Vec3 d = b - a;
    // Both ends plus at most two face crossings on each of three axes: eight slots are exactly
    // enough.
    float ts[8] = {0, 1};
    int n = 2;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) continue;
        for (float side : {-h[i], h[i]}) {
            float t = (side - a[i]) / d[i];
            if (t > 0 && t < 1) ts[n++] = t;
        }
    }
    for (int i = 1; i < n; ++i) // a handful: insertion sort
        for (int j = i; j > 0 && ts[j] < ts[j - 1]; --j)
            std::swap(ts[j], ts[j - 1]);
    float best = std::numeric_limits<float>::max();
    for (int k = 0; k + 1 < n; ++k) {
        // No crossing lies strictly inside a piece, so its midpoint tells for the whole piece
        // which side of each slab it is on. For a=(2,0,0), b=(0,0,0) and h=1 the crossing is
        // t=0.5; the first piece has e0=1 and d=-2, giving 4t^2-4t+1, which reaches 0 at t=0.5.
        float t0 = ts[k], t1 = ts[k + 1], tm = (t0 + t1) * 0.5f;
        float qa = 0, qb = 0, qc = 0; // qa t^2 + qb t + qc
        for (int i = 0; i < 3; ++i) {
            float x = a[i] + tm * d[i];
            float e0;
            if (x > h[i])
                e0 = a[i] - h[i];
            else if (x < -h[i])
                e0 = a[i] + h[i];
            else
                continue;
            qa += d[i] * d[i];
            qb += 2 * e0 * d[i];
            qc += e0 * e0;
        }
        // With qa zero the distance is constant over the piece, so either end will do. The max
        // below removes the tiny negative values that rounding can leave.
        float t = qa > 0 ? std::clamp(-qb / (2 * qa), t0, t1) : t0;
        best = std::min(best, std::max(0.f, (qa * t + qb) * t + qc));
        if (best == 0) break;
    }
    return best;
}

float pointSegmentDistance2(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 d = b - a;
    float dd = glm::dot(d, d);
    float t = dd > 0 ? std::clamp(glm::dot(p - a, d) / dd, 0.f, 1.f) : 0.f;
    Vec3 e = a + d * t - p;
    return glm::dot(e, e);
}

// Closest points of two segments (the classic clamped solution).
float segmentSegmentDistance2(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2) {
    Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
    constexpr float eps = 1e-12f;
    if (a <= eps && e <= eps) {
        // both points
    } else if (a <= eps) {
        t = std::clamp(f / e, 0.f, 1.f);
    } else {
        float c = glm::dot(d1, r);
        if (e <= eps) {
            s = std::clamp(-c / a, 0.f, 1.f);
        } else {
            float b = glm::dot(d1, d2), denom = a * e - b * b;
            // The denominator is a*e times the squared sine of the angle between the segments, so
            // the test is relative and does not depend on their lengths. For parallel segments any
            // s serves as a start; t and the clamping below settle the rest.
            s = denom > eps * a * e ? std::clamp((b * f - c * e) / denom, 0.f, 1.f) : 0.f;
            t = (b * s + f) / e;
            // Once t is clamped, the s found for the unclamped t is no longer the nearest, so it
            // is solved again against that fixed end of the second segment.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.f, 1.f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.f, 1.f);
            }
        }
    }
    Vec3 g = (p1 + d1 * s) - (p2 + d2 * t);
    return glm::dot(g, g);
}

// A world aligned box against a box of half extents hb placed at t (separating axes).
bool boxBox(Vec3 ca, Vec3 ha, const btTransform& t, Vec3 hb) {
    const btMatrix3x3& m = t.getBasis();
    Vec3 d = vec(t.getOrigin()) - ca;
    float R[3][3], AR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = m[i][j]; // world axis i on the box's axis j
            // The small addition covers nearly parallel edges: their cross product is almost zero,
            // and rounding alone could otherwise make that axis appear to separate the boxes.
            AR[i][j] = std::abs(R[i][j]) + 1e-6f;
        }
    const float slack = kTouchSlack;
    for (int i = 0; i < 3; ++i)
        if (std::abs(d[i]) > ha[i] + hb[0] * AR[i][0] + hb[1] * AR[i][1] + hb[2] * AR[i][2] + slack)
            return false;
    for (int j = 0; j < 3; ++j) {
        float dj = d[0] * R[0][j] + d[1] * R[1][j] + d[2] * R[2][j];
        if (std::abs(dj) > ha[0] * AR[0][j] + ha[1] * AR[1][j] + ha[2] * AR[2][j] + hb[j] + slack)
            return false;
    }
    // The nine cross products of a world axis with a box axis catch boxes that pass edge to edge,
    // which the six face axes miss. These axes are not normalised; being at most unit length, they
    // only make the slack more generous.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ha[i1] * AR[i2][j] + ha[i2] * AR[i1][j];
            float rb = hb[j1] * AR[i][j2] + hb[j2] * AR[i][j1];
            float dist = d[i2] * R[i1][j] - d[i1] * R[i2][j];
            if (std::abs(dist) > ra + rb + slack) return false;
        }
    }
    return true;
}

// The shape as a segment (a point for a sphere) and a radius, when it is one.
bool asSegment(const btCollisionShape& s, const btTransform& t, Vec3& a, Vec3& b, float& r) {
    switch (s.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
        a = b = vec(t.getOrigin());
        r = static_cast<const btSphereShape&>(s).getRadius();
        return true;
    case CAPSULE_SHAPE_PROXYTYPE: {
        auto& c = static_cast<const btCapsuleShape&>(s);
        // Bullet's half height covers the cylinder part without the caps, so the segment ends are
        // the centres of the end balls.
        Vec3 axis = vec(t.getBasis().getColumn(c.getUpAxis())) * c.getHalfHeight();
        a = vec(t.getOrigin()) - axis;
        b = vec(t.getOrigin()) + axis;
        r = c.getRadius();
        return true;
    }
    default:
        return false;
    }
}

bool within(float distance2, float r) {
    // The slack is added to the radius before squaring, so it stays a length: a radius of 0.5
    // reaches 0.5001.
    float reach = std::max(0.f, r) + kTouchSlack;
    return distance2 <= reach * reach;
}

// Anything else: Bullet's GJK distance, without penetration solving.
bool convexTouches(const QueryShape& q, const btCollisionShape& s, const btTransform& t) {
    // Concave shapes answer false here, which also keeps the cast to btConvexShape below valid.
    if (!s.isConvex()) return false;
    std::unique_ptr<btConvexShape> qs;
    btTransform qt = btTransform::getIdentity();
    switch (q.kind) {
    case QueryShape::Kind::Box:
        qs = std::make_unique<btBoxShape>(bt(q.half));
        qs->setMargin(0);
        qt.setOrigin(bt(q.a));
        break;
    case QueryShape::Kind::Sphere:
        qs = std::make_unique<btSphereShape>(q.radius);
        qt.setOrigin(bt(q.a));
        break;
    case QueryShape::Kind::Capsule: {
        Vec3 d = q.b - q.a;
        float len = glm::length(d);
        qs = std::make_unique<btCapsuleShape>(q.radius, len);
        // Bullet's capsule stands along its local y axis around its middle, so it is moved to the
        // midpoint and turned from y onto the segment. A segment of almost no length has no
        // direction to turn to and keeps the identity.
        qt = pose((q.a + q.b) * 0.5f, len > 1e-6f ? fromToRotation(Vec3(0, 1, 0), d) : kIdentity);
        break;
    }
    }
    btGjkEpaSolver2::sResults r;
    // Distance returns false when it finds no gap. Both overlap and a failed search then answer
    // true, so an undecided pair counts as touching.
    if (!btGjkEpaSolver2::Distance(qs.get(), qt, static_cast<const btConvexShape*>(&s), t, btVector3(1, 0, 0),
                                   r))
        return r.status == btGjkEpaSolver2::sResults::Penetrating ||
               r.status == btGjkEpaSolver2::sResults::GJK_Failed;
    return r.distance <= kTouchSlack;
}

bool touches(const QueryShape& q, const btCollisionShape& s, const btTransform& t) {
    Vec3 sa, sb;
    float sr;
    bool round = asSegment(s, t, sa, sb, sr);
    if (s.getShapeType() == BOX_SHAPE_PROXYTYPE) {
        Vec3 h = vec(static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin());
        if (q.kind == QueryShape::Kind::Box) return boxBox(q.a, q.half, t, h);
        // The query's segment in the box's frame.
        Vec3 a = vec(t.invXform(bt(q.a))), b = vec(t.invXform(bt(q.b)));
        return within(segmentBoxDistance2(a, b, h), q.radius);
    }
    if (!round) return convexTouches(q, s, t);
    // The query box is world aligned, so moving the collider's segment by the centre is enough; no
    // rotation is needed.
    if (q.kind == QueryShape::Kind::Box) return within(segmentBoxDistance2(sa - q.a, sb - q.a, q.half), sr);
    if (q.kind == QueryShape::Kind::Sphere) return within(pointSegmentDistance2(q.a, sa, sb), q.radius + sr);
    if (sa == sb) return within(pointSegmentDistance2(sa, q.a, q.b), q.radius + sr);
    return within(segmentSegmentDistance2(q.a, q.b, sa, sb), q.radius + sr);
}

// ---- rays ----

namespace {

// The nearer root of |m + t d|^2 = r^2 (d unit) that lies ahead, when the origin is outside.
bool sphereEntry(Vec3 m, Vec3 d, float r, float& t) {
    float b = glm::dot(m, d), c = glm::dot(m, m) - r * r;
    // With c above 0 and b at most 0, both roots are positive or there are none, so the smaller
    // one needs no sign check. For m=(-5,0,0), d=(1,0,0) and r=1: b=-5, c=24, the discriminant is
    // 1 and t=4.
    if (c <= 0 || b > 0) return false; // inside, or heading away
    float disc = b * b - c;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    return true;
}

} // namespace

bool rayEnters(const btCollisionShape& s, const btTransform& t, Vec3 origin, Vec3 dir, float maxDistance,
               float& distance, Vec3& normal) {
    switch (s.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        Vec3 h = vec(static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin());
        // Slabs in the box's own frame.
        Vec3 o = vec(t.invXform(bt(origin)));
        // Only the rotation applies to a direction. It keeps the unit length, so the slab
        // parameters are distances in world units too.
        Vec3 d = vec(t.getBasis().transpose() * bt(dir));
        float enter = -std::numeric_limits<float>::infinity(), leave = std::numeric_limits<float>::infinity();
        int axis = -1;
        float side = 0;
        for (int i = 0; i < 3; ++i) {
            if (std::abs(d[i]) < 1e-12f) {
                if (std::abs(o[i]) > h[i]) return false;
                continue;
            }
            float t0 = (-h[i] - o[i]) / d[i], t1 = (h[i] - o[i]) / d[i];
            // A ray going up the axis enters through the low face, whose normal points to -1; the
            // swap means it goes down and enters through the high face. With h=1, o=(-3,0,0) and
            // d=(1,0,0), t0=2 and t1=4, so the entry is at 2 with normal (-1,0,0).
            float face = -1;
            if (t0 > t1) {
                std::swap(t0, t1);
                face = 1;
            }
            if (t0 > enter) {
                enter = t0;
                axis = i;
                side = face;
            }
            leave = std::min(leave, t1);
            if (enter > leave) return false;
        }
        if (axis < 0 || enter < 0 || enter > maxDistance) return false; // inside, behind or too far
        Vec3 n(0);
        n[axis] = side;
        distance = enter;
        normal = vec(t.getBasis() * bt(n));
        return true;
    }
    case SPHERE_SHAPE_PROXYTYPE:
    case CAPSULE_SHAPE_PROXYTYPE: {
        Vec3 a, b;
        float r;
        asSegment(s, t, a, b, r);
        if (pointSegmentDistance2(origin, a, b) <= r * r) return false; // starts inside
        // The first entry into the union of the two end balls and the cylinder between them.
        float best = std::numeric_limits<float>::infinity(), tt;
        if (sphereEntry(origin - a, dir, r, tt)) best = tt;
        if (b != a && sphereEntry(origin - b, dir, r, tt)) best = std::min(best, tt);
        Vec3 ba = b - a, oa = origin - a;
        float baba = glm::dot(ba, ba), bard = glm::dot(ba, dir), baoa = glm::dot(ba, oa);
        // This is the squared axis length times the squared sine of the ray's angle to the axis. A
        // ray nearly parallel to the axis would divide by almost nothing, and from outside it can
        // only enter through an end ball.
        float qa = baba - bard * bard;
        if (baba > 0 && qa > 1e-12f * baba) {
            float qb = baba * glm::dot(oa, dir) - baoa * bard;
            float qc = baba * glm::dot(oa, oa) - baoa * baoa - r * r * baba;
            float disc = qb * qb - qa * qc;
            if (disc >= 0) {
                // Root of qa t^2 + 2 qb t + qc. For a=(0,-1,0), b=(0,1,0), r=0.5 and a ray from
                // (-3,0,0) along x: qa=4, qb=-12, qc=35, so tt=(12-2)/4=2.5, and y=2 lies between
                // 0 and baba=4.
                tt = (-qb - std::sqrt(disc)) / qa;
                float y = baoa + tt * bard; // along the axis, 0 at a and baba at b
                if (tt >= 0 && y > 0 && y < baba) best = std::min(best, tt);
            }
        }
        if (!(best <= maxDistance)) return false;
        Vec3 p = origin + dir * best;
        float along = baba > 0 ? std::clamp(glm::dot(p - a, ba) / baba, 0.f, 1.f) : 0.f;
        distance = best;
        normal = glm::normalize(p - (a + ba * along));
        return true;
    }
    default:
        return false;
    }
}

bool rayMeetsBox(Vec3 origin, Vec3 inverseDir, float maxDistance, Vec3 lo, Vec3 hi) {
    // Starting at 0 rather than minus infinity lets an origin inside the box count as a meeting,
    // unlike in rayEnters.
    float enter = 0, leave = maxDistance;
    for (int i = 0; i < 3; ++i) {
        float t0 = (lo[i] - origin[i]) * inverseDir[i], t1 = (hi[i] - origin[i]) * inverseDir[i];
        // Zero times infinity gives NaN only when the origin lies on a face plane. A parallel ray
        // elsewhere gets infinities, which either leave the interval alone or empty it.
        if (std::isnan(t0) || std::isnan(t1)) { // parallel, on a face plane
            if (origin[i] < lo[i] || origin[i] > hi[i]) return false;
            continue;
        }
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    return true;
}

} // namespace eng::physics_detail
