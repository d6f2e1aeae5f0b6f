/*
 * Animates stage scenery, each component on its own object and without calling the others. A blob
 * shadow casts a ray down from a bone and settles where it meets the ground. The boat sails up to
 * a boundary and turns there. The water components slide texture offsets along with game time.
 */
#include "game/level/background_props.h"

#include "engine/content/reflect.h"
#include "engine/math/placement.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/world.h"

#include <algorithm>

namespace Fistline {

void SimpleBlobShadow::update() {
    eng::SceneObject* bone = FollowBone.get();
    if (!bone) return;
    auto* renderer = object().getComponent<eng::MeshRenderer>();
    eng::Vec3 from = bone->transform().position();
    // Ground more than rayDist below the bone counts as none, which hides the shadow until a later
    // ray hits again.
    auto hit = eng::PhysicsWorld::of(*world()).raycast(from, {0, -1, 0}, rayDist, GroundLayerMask);
    if (!hit) {
        if (renderer) renderer->setVisible(false);
        return;
    }
    if (renderer) renderer->setVisible(true);
    transform().setPosition(hit->point + eng::Vec3(0, Yoffset, 0));
    // The disc grows with the bone's height: size 1, DistanceScale 2 and a bone 1.5 above the
    // ground give 1 + 0.75 = 1.75. DistanceScale must not be 0.
    float s = BlobShadowSize + (from.y - hit->point.y) / DistanceScale;
    transform().setLocalScale({s, s, s});
    // Replaces the whole rotation; on level ground the result is no rotation at all.
    if (followTerrainRotation) transform().setRotation(eng::fromToRotation({0, 1, 0}, hit->normal));
}

void SimpleBlobShadow::reflect(eng::Reflect<SimpleBlobShadow>& r) {
    r.field("FollowBone", &SimpleBlobShadow::FollowBone)
        .field("BlobShadowSize", &SimpleBlobShadow::BlobShadowSize)
        .field("DistanceScale", &SimpleBlobShadow::DistanceScale)
        .field("Yoffset", &SimpleBlobShadow::Yoffset)
        .field("GroundLayerMask", &SimpleBlobShadow::GroundLayerMask)
        .field("followTerrainRotation", &SimpleBlobShadow::followTerrainRotation)
        .field("rayDist", &SimpleBlobShadow::rayDist);
}

void MoveBoat::update() {
    eng::Transform& t = transform();
    if (t.position().x < leftBoundry) t.translate(t.right() * (world()->time().deltaTime * boatSpeed));
    // Read again after the move, so the frame that crosses the boundary also turns the boat.
    eng::Vec3 p = t.position();
    if (p.x > leftBoundry) {
        eng::Quat r = t.rotation();
        eng::Quat turned = r * eng::fromEuler(0, 90, 0);
        // The share of the quarter turn depends on total game time, not on time since the
        // crossing. At speed 5 and 10 s it is 50 / 250 = 0.2, or 18 degrees; from 50 s on it is
        // the full 90.
        float k = std::min(1.0f, static_cast<float>(world()->time().time) * boatSpeed / 250.0f);
        t.setRotation(eng::slerp(r, turned, k));
        // Put back just short of the boundary, so the next update sails again and can cross and
        // turn once more.
        t.setPosition({leftBoundry - 0.3f, p.y, p.z});
    }
}

void MoveBoat::reflect(eng::Reflect<MoveBoat>& r) {
    r.field("leftBoundry", &MoveBoat::leftBoundry).field("boatSpeed", &MoveBoat::boatSpeed);
}

namespace {
// Takes null, so callers can pass on a renderer that is missing or gone.
eng::Material* firstMaterial(eng::MeshRenderer* r) { return r ? r->material(0) : nullptr; }
} // namespace

void WaterScroll::start() {
    if (!WaterRenderer) WaterRenderer = object().getComponent<eng::MeshRenderer>();
}

void WaterScroll::update() {
    eng::Material* m = firstMaterial(WaterRenderer.get());
    if (!m) return;
    // Offsets come from total game time and not from a running sum, so frame rate does not matter:
    // -0.07 per second gives -0.7 after 10 s.
    float time = static_cast<float>(world()->time().time);
    m->setTextureOffset(name1, {time * scrollSpeed1, 0});
    m->setTextureOffset(name2, {time * scrollSpeed2, 0});
}

void WaterScroll::reflect(eng::Reflect<WaterScroll>& r) {
    r.field("scrollSpeed1", &WaterScroll::scrollSpeed1)
        .field("scrollSpeed2", &WaterScroll::scrollSpeed2)
        .field("WaterRenderer", &WaterScroll::WaterRenderer)
        .field("name1", &WaterScroll::name1)
        .field("name2", &WaterScroll::name2);
}

void WaterScrollDiffuseOnly::start() {
    if (!WaterRenderer) WaterRenderer = object().getComponent<eng::MeshRenderer>();
}

void WaterScrollDiffuseOnly::update() {
    eng::Material* m = firstMaterial(WaterRenderer.get());
    if (!m) return;
    // Worked out afresh on each update, so a value written from elsewhere does not last.
    offset1 = static_cast<float>(world()->time().time) * scrollSpeed1;
    m->setTextureOffset(name1, {offset1, 0});
}

void WaterScrollDiffuseOnly::reflect(eng::Reflect<WaterScrollDiffuseOnly>& r) {
    r.field("scrollSpeed1", &WaterScrollDiffuseOnly::scrollSpeed1)
        .field("WaterRenderer", &WaterScrollDiffuseOnly::WaterRenderer)
        .field("name1", &WaterScrollDiffuseOnly::name1);
}

void enableRayCast::start() { raycastTarget = true; }

void enableRayCast::reflect(eng::Reflect<enableRayCast>& r) { r.base<eng::Graphic>(); }

static eng::Registration<SimpleBlobShadow> regShadow("SimpleBlobShadow");
static eng::Registration<MoveBoat> regBoat("MoveBoat");
static eng::Registration<WaterScroll> regWater("WaterScroll");
static eng::Registration<WaterScrollDiffuseOnly> regWaterDiffuse("WaterScrollDiffuseOnly");
static eng::Registration<enableRayCast> regRayCast("enableRayCast");

} // namespace Fistline
