#pragma once
// A perspective camera. It looks along its object's local +z with local +y up and local +x to the
// right of the screen (so view space is x right, y up, z into the screen; clip depth -1..1).
// The main camera is the first enabled camera on an active object tagged "MainCamera".
// View planes and the box test are those of engine/math/placement.h.
#include "engine/content/codec_fwd.h"
#include "engine/math/placement.h"
#include "engine/math/types.h"
#include "engine/scene/component.h"

namespace eng {

class World;

enum class CameraClear { Sky, SolidColor };

template <> struct EnumNames<CameraClear> {
    static constexpr std::pair<CameraClear, const char*> values[] = {{CameraClear::Sky, "sky"},
                                                                     {CameraClear::SolidColor, "solidColor"}};
};

class Camera : public Component {
public:
    static constexpr const char* kMainTag = "MainCamera";

    float fieldOfView = 60; // vertical, degrees
    // On a screen narrower than this (width over height) the vertical angle widens so the width
    // seen stays that of this shape: a tablet sees the same stretch of a stage as a phone. 0: off.
    float fitAspect = 0;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    CameraClear clear = CameraClear::Sky;
    Color backgroundColor = Color::rgba(0.19f, 0.30f, 0.47f);

    static Camera* main(World& world);

    // Width over height of the screen, kept up to date by the render system (16:9 before that).
    float aspect() const { return aspect_; }
    void setAspect(float a) { aspect_ = a > 0 ? a : aspect_; }

    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
    Mat4 projectionMatrix() const { return projectionMatrix(aspect_); }
    // The vertical angle, degrees, used on a screen of this shape.
    float verticalFieldOfView(float aspect) const;
    ViewPlanes viewPlanes(float aspect) const;
    ViewPlanes viewPlanes() const { return viewPlanes(aspect_); }
    // Whether any part of a world-space box may be seen.
    bool sees(const Bounds& box) const { return testPlanesAabb(viewPlanes(), box); }
    // World point to viewport coordinates: x, y in 0..1 from the bottom left, z the depth along
    // the view direction (negative behind the camera).
    Vec3 worldToViewportPoint(Vec3 world) const;

    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflect<Camera>& r);
    std::vector<ContentProblem> contentProblems() const override;

private:
    float aspect_ = 16.f / 9.f;
};

// A directional light shining along its object's local +z.
class Light : public Component {
public:
    Color color;
    float intensity = 1;

    Vec3 direction() const;

    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflect<Light>& r);
};

} // namespace eng
