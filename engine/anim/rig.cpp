/*
 * Lists the BoneShape fields that reflection exposes and registers the component type under the
 * name "BoneShape".
 */
#include "engine/anim/rig.h"

#include "engine/content/reflect.h"

namespace eng {

void BoneShape::reflect(Reflect<BoneShape>& r) {
    r.field("shape", &BoneShape::shape).field("size", &BoneShape::size).field("offset", &BoneShape::offset).field("color", &BoneShape::color);
}

static Registration<BoneShape> boneShapeReg("BoneShape");

} // namespace eng
