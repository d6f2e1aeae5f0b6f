/*
 * Turns a camera component's settings into view and projection matrices, view planes and viewport
 * coordinates, and keeps cameras and directional lights listed with the render system while they
 * are enabled. The matrices are worked out afresh on every call, so a moved object or an edited
 * field takes effect at once. Out-of-range fields are reported by contentProblems(), while the
 * matrix code clamps them and still yields a finite projection.
 */
#include "engine/render/camera.h"

#include "engine/content/reflect.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace eng {

std::vector<Component::ContentProblem> Camera::contentProblems() const {
    std::vector<ContentProblem> out;
    // Written as a negated range test so that NaN, which fails both comparisons, is reported too.
    if (!(fieldOfView > 0 && fieldOfView < 180))
        out.push_back({"fieldOfView", "a field of view is between 0 and 180 degrees"});
    if (!(nearClipPlane < farClipPlane))
        out.push_back({"nearClipPlane", "the near clip plane must be in front of the far one"});
    return out;
}

void Camera::reflect(Reflect<Camera>& r) {
    r.field("fieldOfView", &Camera::fieldOfView)
        .field("fitAspect", &Camera::fitAspect, atLeast(0))
        .field("nearClipPlane", &Camera::nearClipPlane, above(0))
        .field("farClipPlane", &Camera::farClipPlane)
        .field("clear", &Camera::clear)
        .field("backgroundColor", &Camera::backgroundColor);
}
static Registration<Camera> cameraReg("Camera");

Camera* Camera::main(World& world) {
    auto* rs = world.findSystem<RenderSystem>();
    if (!rs) return nullptr;
    for (Camera* c : rs->cameras())
        if (c->object().tag == kMainTag) return c;
    return nullptr;
}

Mat4 Camera::viewMatrix() const {
    // The inverse of the camera's placement without scale: its axes are already view space.
    const Transform& t = transform();
    Mat4 placement = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(placement);
}

float Camera::verticalFieldOfView(float aspect) const {
    float fov = std::clamp(fieldOfView, 0.01f, 179.f);
    if (!(fitAspect > 0) || !(aspect > 0) || aspect >= fitAspect) return fov;
    // Keeps the horizontal extent of the fitAspect shape. With 60 degrees, fitAspect 16:9 and a
    // 4:3 screen: tan(30) * 1.778 / 1.333 = 0.770, whose arctangent is 37.6, so the angle becomes
    // about 75.2 degrees.
    float half = std::atan(std::tan(glm::radians(fov) / 2) * fitAspect / aspect);
    return std::clamp(glm::degrees(2 * half), 0.01f, 179.f);
}

Mat4 Camera::projectionMatrix(float aspect) const {
    float fov = verticalFieldOfView(aspect);
    float n = std::max(nearClipPlane, 1e-4f);
    // The far plane stays beyond the near one, since the projection divides by f - n.
    float f = std::max(farClipPlane, n * 1.0001f);
    return glm::perspectiveLH_NO(glm::radians(fov), aspect > 0 ? aspect : 1.f, n, f);
}

ViewPlanes Camera::viewPlanes(float aspect) const {
    return eng::viewPlanes(projectionMatrix(aspect) * viewMatrix());
}

Vec3 Camera::worldToViewportPoint(Vec3 world) const {
    Vec4 view = viewMatrix() * Vec4(world, 1);
    Vec4 clip = projectionMatrix() * view;
    // A point level with the camera has w near 0; the centre is returned instead of dividing by
    // it.
    if (std::abs(clip.w) < 1e-6f) return {0.5f, 0.5f, view.z};
    return {(clip.x / clip.w) * 0.5f + 0.5f, (clip.y / clip.w) * 0.5f + 0.5f, view.z};
}

void Camera::onEnable() { RenderSystem::of(*world()).add(this); }
void Camera::onDisable() {
    if (auto* rs = world()->findSystem<RenderSystem>()) rs->remove(this);
}

void Light::reflect(Reflect<Light>& r) {
    r.field("color", &Light::color).field("intensity", &Light::intensity, atLeast(0));
}
static Registration<Light> lightReg("Light");

Vec3 Light::direction() const { return transform().forward(); }

void Light::onEnable() { RenderSystem::of(*world()).add(this); }
void Light::onDisable() {
    if (auto* rs = world()->findSystem<RenderSystem>()) rs->remove(this);
}

} // namespace eng
