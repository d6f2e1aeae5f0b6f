#pragma once
// Placement helpers: rotations, Euler angles, axis-aligned boxes and the view-planes test.
//
// Conventions
// - Y is up, +Z is an object's forward, +X its right (Transform::forward/right/up).
// - Every angle in this API is in degrees.
// - Euler angles (x = pitch, y = yaw, z = roll) compose as rotation = Y(yaw) * X(pitch) * Z(roll):
//   roll is applied first, then pitch, then yaw, all about the parent's axes in that order.
//   eulerAngles() returns each angle in 0..360.
#include "engine/math/types.h"

#include <array>

namespace eng {

// An axis-aligned box by centre and half size.
struct Bounds {
    Vec3 center{0, 0, 0};
    Vec3 extents{0, 0, 0}; // half size

    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.f; }
    static Bounds fromMinMax(Vec3 lo, Vec3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
    bool contains(Vec3 p) const;
    bool intersects(const Bounds& o) const;
    void encapsulate(Vec3 p);
    bool operator==(const Bounds&) const = default;
};

// Rotation about an axis (need not be unit length; a zero axis gives the identity).
Quat angleAxis(float degrees, Vec3 axis);
// Rotation by Euler degrees in the convention above.
Quat fromEuler(Vec3 degrees);
inline Quat fromEuler(float x, float y, float z) { return fromEuler(Vec3(x, y, z)); }
// Euler degrees of q, each in 0..360.
Vec3 eulerAngles(Quat q);

// A quaternion from raw components, scaled to unit length; the identity when all are zero.
Quat quatFromComponents(float x, float y, float z, float w);

// The rotation whose forward (+Z) is `forward` and whose up is as close to `up` as possible.
// A zero forward gives the identity; a forward parallel to up keeps a sensible up.
Quat lookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));

// The shortest rotation turning direction `from` onto direction `to`.
Quat fromToRotation(Vec3 from, Vec3 to);

// Spherical interpolation along the shorter arc; t is limited to 0..1.
Quat slerp(Quat a, Quat b, float t);
// Directions: the angle and the length are both interpolated; t is limited to 0..1.
Vec3 slerp(Vec3 a, Vec3 b, float t);

// Turns `from` toward `to` by at most maxDegrees (never past it). The result keeps the length of
// `from`. Opposite directions turn about the vertical when they are horizontal.
Vec3 rotateTowards(Vec3 from, Vec3 to, float maxDegrees);
Quat rotateTowards(Quat from, Quat to, float maxDegrees);

// Angles in degrees, 0..180.
float angleBetween(Vec3 a, Vec3 b);
float angleBetween(Quat a, Quat b);

// Linear blends with the factor limited to 0..1.
float lerp(float a, float b, float t);
Vec3 lerp(Vec3 a, Vec3 b, float t);
// Moves toward the target by at most maxDelta.
float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);

// World/local conversions for a placement given as position, rotation and scale (Transform has
// the same for scene objects).
Vec3 toWorldPoint(Vec3 position, Quat rotation, Vec3 scale, Vec3 local);
Vec3 toLocalPoint(Vec3 position, Quat rotation, Vec3 scale, Vec3 world);

// The world box around a box of half size `extents` at `center`, turned by `rotation`.
Bounds rotatedBounds(Vec3 center, Quat rotation, Vec3 extents);

// View planes: (normal, d) with the normal pointing into the view, so a point p is on the inner
// side of a plane when dot(normal, p) + d >= 0. Order: left, right, bottom, top, near, far.
using ViewPlanes = std::array<Vec4, 6>;
// From a projection * view matrix (clip space z in -w..w).
ViewPlanes viewPlanes(const Mat4& viewProjection);
// True when the box lies at least partly inside all six planes (conservative near the corners,
// as such tests are).
bool testPlanesAabb(const ViewPlanes& planes, const Bounds& box);

} // namespace eng
