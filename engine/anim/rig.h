#pragma once
// Rigs: a model is a tree of bone objects under the model object, each with a primitive shape.
// A rig is described once as a template and copied into every model that uses it:
//   {"name": "Model", "copyOf": "Rigs/Humanoid", "components": [{"type": "Animator", ...}]}
// where Rigs/Humanoid is {"kind": "template", "name": "Model", "children": [
//   {"name": "Hips", "position": [0, 1, 0], "components": [{"type": "BoneShape", "shape": "box",
//    "size": [0.3, 0.2, 0.2], "color": "#3060c0"}], "children": [...]}]}
// Clips address bones by path below the model object ("Hips/Spine/Chest").
#include "engine/content/codec.h"
#include "engine/math/types.h"
#include "engine/scene/component.h"

namespace eng {

template <class T> class Reflect;

enum class BoneShapeKind { None, Box, Sphere, Capsule };

template <> struct EnumNames<BoneShapeKind> {
    static constexpr std::pair<BoneShapeKind, const char*> values[] = {
        {BoneShapeKind::None, "none"},
        {BoneShapeKind::Box, "box"},
        {BoneShapeKind::Sphere, "sphere"},
        {BoneShapeKind::Capsule, "capsule"},
    };
};

// What a bone looks like; the renderer draws it, the animator only moves the bone.
class BoneShape : public Component {
public:
    BoneShapeKind shape = BoneShapeKind::Box;
    Vec3 size{0.1f, 0.1f, 0.1f}; // box extents; sphere diameter in x; capsule diameter x, height y
    Vec3 offset{0, 0, 0};        // centre relative to the bone
    Color color;

    static void reflect(Reflect<BoneShape>& r);
};

} // namespace eng
