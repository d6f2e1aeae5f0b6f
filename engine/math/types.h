/*
 * Gives glm's vector, quaternion and matrix types the engine's short names and adds a colour that
 * defaults to opaque white.
 */
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    static Color rgba(float r, float g, float b, float a = 1) { return {r, g, b, a}; }
    Vec4 vec() const { return {r, g, b, a}; }
};

// glm's constructor takes w first.
inline const Quat kIdentity{1, 0, 0, 0};

} // namespace eng
