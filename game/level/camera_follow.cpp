/*
 * Eases the camera towards a set distance and height from its target and keeps x within limits.
 * Without a target, update looks for the object tagged Player and begins to follow it a frame
 * later. One x limit comes from the current wave area while that is in use.
 */
#include "game/level/camera_follow.h"

#include "engine/content/reflect.h"
#include "engine/math/placement.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"

namespace Fistline {

eng::Quat CameraFollow::viewRotation(float viewAngle) {
    // (x 0, y 180, z viewAngle, w 0) scaled to unit length: a half turn about that axis.
    return glm::normalize(eng::Quat(0, 0, 180, viewAngle));
}

void CameraFollow::SetPlayerAsTarget() {
    // When no player is found, the old target stays.
    if (eng::SceneObject* p = world()->findWithTag("Player")) target = p;
}

void CameraFollow::start() {
    if (!target) SetPlayerAsTarget();
    // Jumps straight to the target, so the camera does not glide in from where it was placed.
    if (eng::SceneObject* t = target.get()) {
        eng::Vec3 p = t->transform().position();
        transform().setPosition({p.x, p.y - heightOffset, p.z + distanceToTarget});
    }
}

void CameraFollow::update() {
    eng::SceneObject* t = target.get();
    if (!t) {
        SetPlayerAsTarget();
        return;
    }
    eng::Vec3 c = transform().position();
    eng::Vec3 p = t->transform().position();
    float dt = world()->time().deltaTime;
    // The damping times the frame time is the share of the gap closed: 3 * 0.02 = 0.06 moves 0.6
    // across a gap of 10.
    float x = eng::lerp(c.x, p.x, DampX * dt);
    float y = eng::lerp(c.y, p.y - heightOffset, DampY * dt);
    float z = FollowZAxis ? eng::lerp(c.z, p.z + distanceToTarget, DampZ * dt) : distanceToTarget;
    eng::BoxCollider* area = CurrentAreaCollider.get();
    // Losing the collider clears the switch for good, so whoever sets a new one must turn the
    // switch on again.
    if (!area) UseWaveAreaCollider = false;
    if (UseWaveAreaCollider)
        x = Clamp(x, area->object().transform().position().x + AreaColliderViewOffset, MinLeft);
    else
        x = Clamp(x, MaxRight, MinLeft);
    // The offset is added after the clamp, so the limits do not hold it back.
    transform().setPosition(eng::Vec3(x, y, z) + AdditionalOffset);
    transform().setRotation(viewRotation(viewAngle));
}

void CameraFollow::reflect(eng::Reflect<CameraFollow>& r) {
    r.field("target", &CameraFollow::target)
        .field("distanceToTarget", &CameraFollow::distanceToTarget)
        .field("heightOffset", &CameraFollow::heightOffset)
        .field("viewAngle", &CameraFollow::viewAngle)
        .field("AdditionalOffset", &CameraFollow::AdditionalOffset)
        .field("FollowZAxis", &CameraFollow::FollowZAxis)
        .field("DampX", &CameraFollow::DampX)
        .field("DampY", &CameraFollow::DampY)
        .field("DampZ", &CameraFollow::DampZ)
        .field("MinLeft", &CameraFollow::MinLeft)
        .field("MaxRight", &CameraFollow::MaxRight)
        .field("UseWaveAreaCollider", &CameraFollow::UseWaveAreaCollider)
        .field("CurrentAreaCollider", &CameraFollow::CurrentAreaCollider)
        .field("AreaColliderViewOffset", &CameraFollow::AreaColliderViewOffset)
        .method("SetPlayerAsTarget", &CameraFollow::SetPlayerAsTarget);
}

static eng::Registration<CameraFollow> regCameraFollow("CameraFollow");

} // namespace Fistline
