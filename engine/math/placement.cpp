/*
 * Implements the rotation, interpolation, box and view-plane helpers as functions without shared
 * state. Degenerate input, such as a near-zero vector, is mostly answered early with a plain
 * result, so that the rest can work on unit vectors. Where two directions are opposite and give no
 * turning axis, perpendicular() supplies one.
 */
#include "engine/math/placement.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Lengths and scales below this are treated as zero instead of being divided by.
constexpr float kEps = 1e-6f;

float clamp01(float t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }

float wrapDegrees(float d) {
    // fmod keeps the sign of its input: -450 gives -90, and adding 360 makes 270.
    float r = std::fmod(d, 360.f);
    if (r < 0) r += 360.f;
    // -1e-7 wraps to 360 in float; keep the range half open.
    if (r >= 360.f) r = 0;
    return r;
}

// Some axis perpendicular to v, preferring the vertical so horizontal reversals turn about it.
Vec3 perpendicular(Vec3 v) {
    Vec3 n = glm::normalize(v);
    Vec3 up(0, 1, 0);
    // Takes away the part of up that lies along n. For a nearly vertical v almost nothing is left,
    // so the x axis is used instead. v must not be zero.
    Vec3 a = up - n * glm::dot(up, n);
    if (glm::dot(a, a) < 1e-8f) {
        Vec3 x(1, 0, 0);
        a = x - n * glm::dot(x, n);
    }
    return glm::normalize(a);
}
} // namespace

bool Bounds::contains(Vec3 p) const {
    Vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::intersects(const Bounds& o) const {
    // Boxes meet when their centres are no further apart on each axis than the half sizes
    // together: 3 apart with half sizes 1 and 2 is a touch and counts.
    Vec3 d = glm::abs(center - o.center), e = extents + o.extents;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

void Bounds::encapsulate(Vec3 p) { *this = fromMinMax(glm::min(min(), p), glm::max(max(), p)); }

Quat angleAxis(float degrees, Vec3 axis) {
    float len = glm::length(axis);
    if (len < kEps) return kIdentity;
    return glm::angleAxis(glm::radians(degrees), axis / len);
}

Quat fromEuler(Vec3 d) {
    return angleAxis(d.y, {0, 1, 0}) * angleAxis(d.x, {1, 0, 0}) * angleAxis(d.z, {0, 0, 1});
}

Vec3 eulerAngles(Quat q) {
    // R = Ry * Rx * Rz gives m12 = -sin x, m02 = sy cx, m22 = cy cx, m10 = cx sz, m11 = cx cz
    // (row, column). glm matrices are indexed [column][row].
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Rounding can push the entry just past 1, where asin would return NaN.
    float sx = std::clamp(-m[2][1], -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    // The limit is reached at about 89.2 degrees of pitch. Beyond it cos x is close to 0, and both
    // atan2 calls would be working on little more than rounding error.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis; put it all in yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

Quat quatFromComponents(float x, float y, float z, float w) {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n < kEps) return kIdentity;
    // The Quat constructor takes w first.
    return Quat(w / n, x / n, y / n, z / n);
}

Quat lookRotation(Vec3 forward, Vec3 up) {
    float fl = glm::length(forward);
    if (fl < kEps) return kIdentity;
    Vec3 z = forward / fl;
    Vec3 x = glm::cross(up, z);
    // With up parallel to forward the cross product vanishes, so another direction perpendicular
    // to z serves as up.
    if (glm::dot(x, x) < 1e-10f) x = glm::cross(perpendicular(z), z);
    x = glm::normalize(x);
    Vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Quat fromToRotation(Vec3 from, Vec3 to) {
    float lf = glm::length(from), lt = glm::length(to);
    if (lf < kEps || lt < kEps) return kIdentity;
    Vec3 a = from / lf, b = to / lt;
    float c = glm::dot(a, b);
    // Near half a turn the axis is not determined by the two directions, so one is chosen.
    if (c < -0.999999f) return glm::angleAxis(glm::pi<float>(), perpendicular(a));
    return glm::normalize(glm::rotation(a, b));
}

Quat slerp(Quat a, Quat b, float t) { return glm::normalize(glm::slerp(a, b, clamp01(t))); }

Vec3 slerp(Vec3 a, Vec3 b, float t) {
    t = clamp01(t);
    float la = glm::length(a), lb = glm::length(b);
    // A zero vector has no direction to turn, so the blend is a straight line.
    if (la < kEps || lb < kEps) return a + (b - a) * t;
    Vec3 na = a / la, nb = b / lb;
    float angle = std::acos(std::clamp(glm::dot(na, nb), -1.f, 1.f));
    Vec3 axis = glm::cross(na, nb);
    // A vanishing cross product means the directions are either equal or opposite; an angle above
    // 1 radian tells that they are opposite.
    if (glm::dot(axis, axis) < 1e-12f) axis = angle > 1 ? perpendicular(na) : Vec3(0, 1, 0);
    Vec3 dir = angle < 1e-6f ? na : glm::angleAxis(angle * t, glm::normalize(axis)) * na;
    // Length is blended apart from direction: from length 2 to length 4 at t 0.5 gives length 3.
    return dir * (la + (lb - la) * t);
}

Vec3 rotateTowards(Vec3 from, Vec3 to, float maxDegrees) {
    float lf = glm::length(from), lt = glm::length(to);
    if (lf < kEps || lt < kEps) return from;
    Vec3 a = from / lf, b = to / lt;
    float angle = std::acos(std::clamp(glm::dot(a, b), -1.f, 1.f));
    // A negative limit counts as 0, so the vector does not turn away from its target.
    float step = glm::radians(std::max(0.f, maxDegrees));
    if (angle <= step) return b * lf;
    Vec3 axis = glm::cross(a, b);
    axis = glm::dot(axis, axis) < 1e-12f ? perpendicular(a) : glm::normalize(axis);
    return glm::normalize(glm::angleAxis(step, axis) * a) * lf;
}

Quat rotateTowards(Quat from, Quat to, float maxDegrees) {
    float angle = angleBetween(from, to);
    if (angle < 1e-4f) return to;
    // The angle becomes a fraction for slerp: 30 degrees allowed out of 90 gives 1/3.
    return slerp(from, to, std::min(1.f, std::max(0.f, maxDegrees) / angle));
}

float angleBetween(Vec3 a, Vec3 b) {
    float la = glm::length(a), lb = glm::length(b);
    if (la < kEps || lb < kEps) return 0;
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.f, 1.f)));
}

float angleBetween(Quat a, Quat b) {
    // q and -q are the same rotation, hence the absolute value. The dot product is the cosine of
    // half the angle, hence the doubling below.
    float d = std::min(1.f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return glm::degrees(2.f * std::acos(d));
}

float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * clamp01(t); }

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float len = glm::length(d);
    if (len <= maxDelta || len < kEps) return target;
    return current + d / len * maxDelta;
}

Vec3 toWorldPoint(Vec3 position, Quat rotation, Vec3 scale, Vec3 local) {
    return position + rotation * (scale * local);
}

Vec3 toLocalPoint(Vec3 position, Quat rotation, Vec3 scale, Vec3 world) {
    Vec3 r = glm::inverse(rotation) * (world - position);
    // A flattened axis cannot be inverted, so its local coordinate comes out as 0.
    auto safe = [](float s) { return std::abs(s) < kEps ? 0.f : 1.f / s; };
    return r * Vec3(safe(scale.x), safe(scale.y), safe(scale.z));
}

Bounds rotatedBounds(Vec3 center, Quat rotation, Vec3 extents) {
    glm::mat3 m = glm::mat3_cast(rotation);
    Vec3 e(0);
    // Column c is the box's axis c in the world, and its absolute values are that axis's reach.
    // Half sizes 2, 1, 1 turned 90 degrees about y become 1, 1, 2.
    for (int c = 0; c < 3; ++c)
        e += glm::abs(m[c]) * extents[c];
    return {center, e};
}

ViewPlanes viewPlanes(const Mat4& m) {
    // glm stores columns, so a row is gathered across them. The clip condition -w <= x then reads
    // dot(r3 + r0, p) >= 0, which is the left plane.
    auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    ViewPlanes p{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (auto& pl : p) {
        float n = glm::length(Vec3(pl));
        // With a unit normal the plane equation gives a real distance.
        if (n > kEps) pl /= n;
    }
    return p;
}

bool testPlanesAabb(const ViewPlanes& planes, const Bounds& box) {
    for (const Vec4& p : planes) {
        Vec3 n(p);
        // Distance of the corner furthest along the normal.
        float r = glm::dot(glm::abs(n), box.extents);
        if (glm::dot(n, box.center) + p.w + r < 0) return false;
    }
    return true;
}

} // namespace eng
