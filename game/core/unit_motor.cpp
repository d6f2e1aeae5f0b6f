/*
 * Answers a unit's questions about its surroundings with fresh physics and camera queries, and
 * moves it through a one-slot velocity queue. takeOff and knockDown only queue velocities; the
 * owner has to call applyPendingVelocity in its physics step, or the body never receives them.
 * Root, body and capsule are kept as handles and looked up again at use, since any of them may be
 * gone by then.
 */
#include "game/core/unit_motor.h"

#include "engine/math/placement.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Fistline {

void UnitMotor::bind(eng::SceneObject& root, eng::Rigidbody* body, eng::CapsuleCollider* capsule) {
    root_ = &root;
    body_ = body;
    capsule_ = capsule;
}

eng::Rigidbody* UnitMotor::body() const { return body_.get(); }
eng::CapsuleCollider* UnitMotor::capsule() const { return capsule_.get(); }

float UnitMotor::radius() const {
    eng::CapsuleCollider* c = capsule_.get();
    return c ? c->radius() : 0.f;
}

eng::Vec3 UnitMotor::position() const {
    eng::SceneObject* r = root_.get();
    // A missing root reads as the world origin, which a caller cannot tell from a unit standing
    // there.
    return r ? r->transform().position() : eng::Vec3(0);
}

eng::World* UnitMotor::world() const {
    eng::SceneObject* r = root_.get();
    return r ? r->world() : nullptr;
}

bool UnitMotor::groundCheck(eng::Vec3 top, eng::Vec3 bottom, eng::LayerMask mask) const {
    eng::World* w = world();
    if (!w || !capsule_) return false;
    // Half the radius is the floor for very thin units: radius 0.3 tests 0.25, while radius 0.08
    // tests 0.04 rather than 0.03.
    float r = std::max(radius() - kGroundSideInset, radius() * 0.5f);
    return eng::PhysicsWorld::of(*w).checkCapsule(top, bottom, r, mask);
}

bool UnitMotor::wallCheck(eng::Vec3 centre, eng::LayerMask mask) const {
    eng::World* w = world();
    if (!w || !capsule_) return false;
    return eng::PhysicsWorld::of(*w).checkSphere(
        centre, std::max(radius() - kGroundSideInset, radius() * 0.5f), mask);
}

bool UnitMotor::dropCheck(eng::Vec3 origin, float depth, eng::LayerMask mask) const {
    eng::World* w = world();
    // Without a world the answer is "no drop", the opposite of what an empty ray would give.
    if (!w) return false;
    return !eng::PhysicsWorld::of(*w).raycastAny(origin, eng::Vec3(0, -1, 0), depth, mask);
}

bool UnitMotor::insideCameraView(eng::Vec3 centre, float edge) const {
    eng::World* w = world();
    eng::Camera* cam = w ? eng::Camera::main(*w) : nullptr;
    if (!cam) return true;
    return eng::testPlanesAabb(cam->viewPlanes(), eng::Bounds{centre, eng::Vec3(edge / 2)});
}

std::optional<float> UnitMotor::pastViewSides(eng::Vec3 offset) const {
    eng::World* w = world();
    eng::Camera* cam = w ? eng::Camera::main(*w) : nullptr;
    eng::CapsuleCollider* c = capsule_.get();
    if (!cam || !c) return std::nullopt;
    eng::Bounds b = c->bounds();
    b.center += offset;
    const eng::ViewPlanes planes = cam->viewPlanes();
    float past = -1e30f;
    // The left and right planes only: a jump may take the head above the picture.
    for (int i : {0, 1}) {
        eng::Vec3 n(planes[i]);
        // The corner furthest out, against the plane's inward normal.
        float inner = glm::dot(n, b.center) + planes[i].w - glm::dot(glm::abs(n), b.extents);
        // inner is that corner's signed distance from the plane, negative once it is outside. A
        // centre 1 m inside with a reach of 1.3 m along the normal gives -0.3, so past becomes
        // 0.3.
        past = std::max(past, -inner);
    }
    return past;
}

std::optional<eng::Vec3> UnitMotor::slideOffUnit(eng::LayerMask units, eng::LayerMask walls) const {
    eng::World* w = world();
    eng::CapsuleCollider* own = capsule_.get();
    if (!w || !own) return std::nullopt;
    auto& physics = eng::PhysicsWorld::of(*w);
    const eng::Vec3 pos = position();
    const float r = radius();
    // A ball at the feet; what it finds counts only when its top is below the unit's waist, so a
    // unit standing beside this one on the floor is not "underfoot". It may stand on two heads.
    std::vector<const eng::Collider*> underfoot;
    eng::Vec3 centres(0);
    // With r 0.3 the ball sits 0.2 above the root's position with radius 0.24, so it dips 0.04
    // below the feet.
    for (eng::Collider* c : physics.overlapSphere(pos + eng::Vec3(0, r - 0.1f, 0), r * 0.8f, units.bits)) {
        if (c == own) continue;
        eng::Bounds b = c->bounds();
        if (b.center.y + b.extents.y > pos.y + r) continue;
        underfoot.push_back(c);
        centres += b.center;
    }
    if (underfoot.empty()) return std::nullopt;
    // Centres are averaged, so a unit on two heads is pushed away from the point midway between
    // them.
    eng::Vec3 away = pos - centres / static_cast<float>(underfoot.size());
    away.y = 0;
    float len = glm::length(away);
    // Dead centre: off toward +x, the same way every time.
    away = len > 1e-3f ? away / len : eng::Vec3(1, 0, 0);
    // Away from the centre first; when a wall or another unit shuts that way (wedged at the
    // street's edge), along the edge either way, then back over the head.
    const eng::Vec3 side(-away.z, 0, away.x);
    // Remains the answer when all four directions are shut, so the unit is still pushed instead of
    // being left on the head.
    eng::Vec3 way = away;
    for (eng::Vec3 d : {away, side, -side, -away}) {
        if (!wayShut(d, underfoot, units | walls)) {
            way = d;
            break;
        }
    }
    return eng::Vec3(way.x * kSlideOffSpeed, fallingVelocity(), way.z * kSlideOffSpeed);
}

bool UnitMotor::wayShut(eng::Vec3 dir, const std::vector<const eng::Collider*>& underfoot,
                        eng::LayerMask mask) const {
    eng::CapsuleCollider* own = capsule_.get();
    eng::World* w = world();
    if (!own || !w) return false;
    // The body moved one radius that way, down to a little below its feet: a head beside the
    // one it stands on shuts the way as much as a wall does.
    const float r = radius();
    eng::Bounds b = own->bounds();
    const eng::Vec3 shift = dir * r;
    const eng::Vec3 top = b.center + eng::Vec3(0, std::max(b.extents.y - r, 0.f), 0) + shift;
    // The lower ball's centre is r - 0.15 above the feet and its radius r - 0.05, so the tested
    // body reaches 0.1 below them.
    const eng::Vec3 bottom = position() + eng::Vec3(0, r - 0.15f, 0) + shift;
    for (eng::Collider* c :
         eng::PhysicsWorld::of(*w).overlapCapsule(top, bottom, r - kGroundSideInset, mask.bits))
        if (c != own && std::find(underfoot.begin(), underfoot.end(), c) == underfoot.end()) return true;
    return false;
}

float UnitMotor::fallingVelocity() const {
    eng::Rigidbody* rb = body_.get();
    float vy = rb ? rb->velocity().y : 0.f;
    eng::World* w = world();
    if (!w) return vy;
    auto& physics = eng::PhysicsWorld::of(*w);
    // A queued velocity replaces all three components, so y must carry the fall along; a zero
    // there would halt it at every step. At -2 m/s, with gravity -9.81 and a 0.02 s step, this
    // gives about -2.2.
    return vy + physics.gravity().y * physics.stepDuration();
}

eng::Vec3 UnitMotor::limitHorizontalSpeed(eng::Vec3 v, float maxSpeed) {
    float speed = std::sqrt(v.x * v.x + v.z * v.z);
    // Written as a negation so that a NaN speed also returns v unchanged. For v (3, 1, 4) and a
    // limit of 2.5 the speed is 5 and k 0.5, giving (1.5, 1, 2).
    if (!(speed > maxSpeed)) return v;
    float k = maxSpeed > 0 ? maxSpeed / speed : 0.f;
    return {v.x * k, v.y, v.z * k};
}

bool UnitMotor::applyPendingVelocity() {
    if (!updateVelocity_) return false;
    if (eng::Rigidbody* rb = body_.get()) rb->setVelocity(fixedVelocity_);
    updateVelocity_ = false;
    return true;
}

void UnitMotor::turnToward(eng::Vec3 forward, float radiansPerSecond) {
    eng::SceneObject* r = root_.get();
    eng::World* w = world();
    if (!r || !w) return;
    // The rate is in radians but rotateTowards is handed degrees: 10 rad/s over a 0.02 s frame is
    // 0.2 rad, about 11.5 degrees.
    float maxRadians = radiansPerSecond * w->time().deltaTime;
    eng::Vec3 turned = eng::rotateTowards(r->transform().forward(), forward, glm::degrees(maxRadians));
    r->transform().setRotation(eng::lookRotation(turned));
}

void UnitMotor::faceAtOnce(eng::Vec3 forward) {
    if (eng::SceneObject* r = root_.get()) r->transform().setRotation(eng::lookRotation(forward));
}

eng::Routine UnitMotor::takeOff(eng::Vec3 velocity, std::function<bool()> grounded) {
    const float startHeight = position().y;
    // Tested before the first queueing, so a unit already off the ground gets no launch velocity
    // at all. The velocity is queued anew on each pass because applying it empties the queue.
    while (grounded() && position().y - startHeight < kTakeOffRise) {
        SetVelocity(velocity);
        co_await eng::nextPhysicsStep();
    }
}

bool UnitMotor::stillMoving(Settle& s) const {
    eng::World* w = world();
    if (!w) return false;
    // Each call adds a step to s, so call it once per physics step; a second call would end the
    // phase early.
    s.elapsed += eng::PhysicsWorld::of(*w).stepDuration();
    eng::Rigidbody* rb = body_.get();
    float vy = rb ? rb->velocity().y : 0.f;
    // One faster step restarts the count. At the top of an arc, gravity of 9.81 over 0.02 s steps
    // changes vy by about 0.2 a step, so it crosses the 0.05 band in one step at most and is not
    // mistaken for rest.
    s.still = std::abs(vy) < kStillSpeed ? s.still + 1 : 0;
    return s.still < kSettledSteps && s.elapsed < kKnockdownPhaseCap;
}

eng::Routine UnitMotor::knockDown(Knockdown k) {
    eng::World* w = world();
    if (!w) co_return;
    const int launchCap = static_cast<int>(kKnockdownPhaseCap / eng::PhysicsWorld::of(*w).stepDuration());
    int launchSteps = 0;
    // takeOff has no time limit of its own, so the counter supplies one: 3 s of 0.02 s steps is
    // about 150. The lambda's references stay valid because this routine waits here until takeOff
    // ends.
    co_await takeOff(k.launch, [&] { return k.launchHolds() && launchSteps++ < launchCap; });
    // Rise, then fall: each also ends once the body has settled on something the ray ignores.
    auto vy = [this] { return body() ? body()->velocity().y : 0.f; };
    Settle rise;
    // stillMoving comes last so that it counts only steps on which the other conditions still
    // hold.
    while ((!k.riseEndsOnGround || !k.onGround()) && vy() >= 0 && stillMoving(rise))
        co_await eng::nextPhysicsStep();
    k.trigger("KnockDown_Down");
    // A fresh count, so time spent rising does not shorten the fall.
    Settle fall;
    while (!k.onGround() && stillMoving(fall))
        co_await eng::nextPhysicsStep();

    k.trigger("KnockDown_End");
    k.landed();
    // Slide to a stop.
    eng::Vec3 from = body() ? body()->velocity() : eng::Vec3(0, 0, 0);
    // t grows by 2 per second, so the slide lasts about half a second. Sideways speed is blended
    // from the landing value, 4 m/s becoming 2 at t 0.5; starting from the current speed on each
    // pass would compound the braking. The vertical part is read anew so the body keeps falling.
    float t = 0;
    while (t < 1) {
        auto& physics = eng::PhysicsWorld::of(*world());
        eng::Vec3 start(from.x, vy() + physics.gravity().y * physics.stepDuration(), from.z);
        SetVelocity(eng::lerp(start, eng::Vec3(0, vy(), 0), t));
        t += world()->time().deltaTime * 2;
        if (k.slidePerFrame)
            co_await eng::nextFrame();
        else
            co_await eng::nextPhysicsStep();
    }
    k.slid();
    co_await eng::waitSeconds(k.lieFor);
}

} // namespace Fistline
