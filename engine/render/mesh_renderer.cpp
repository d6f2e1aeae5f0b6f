/*
 * Gives an object a drawable shape with materials, and works out its bounds and skinning matrices.
 * The material list runs parallel to a list of flags that tell which entries are this renderer's
 * own copies; methods that replace entries must update both. Enabling fills an empty list from the
 * model and registers with the render system, and disabling takes the renderer out again. Bones
 * are looked up by name when the matrices are first asked for and kept for later calls.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/content/reflect.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include <algorithm>

namespace eng {

void PrimitiveMesh::reflect(Reflect<PrimitiveMesh>& r) {
    r.field("shape", &PrimitiveMesh::shape)
        .field("size", &PrimitiveMesh::size, above(0, 1e6))
        .field("radius", &PrimitiveMesh::radius, above(0, 1e6))
        .field("height", &PrimitiveMesh::height, above(0, 1e6))
        .field("center", &PrimitiveMesh::center, atLeast(-1e6, 1e6));
}

Bounds PrimitiveMesh::bounds() const { return {center, halfSize()}; }

// Absolute values keep the result non-negative even if code sets a negative size, radius or
// height.
Vec3 PrimitiveMesh::halfSize() const {
    switch (shape) {
    case MeshShape::Box:
        return glm::abs(size) * 0.5f;
    case MeshShape::Sphere:
        return Vec3(std::abs(radius));
    case MeshShape::Capsule: {
        float r = std::abs(radius);
        // The two round caps need at least one radius each way. Radius 0.3 with height 1.8 gives a
        // half height of 0.9, but with height 0.4 it gives 0.3, not 0.2.
        return {r, std::max(std::abs(height) * 0.5f, r), r};
    }
    case MeshShape::Cylinder:
        return {std::abs(radius), std::abs(height) * 0.5f, std::abs(radius)};
    case MeshShape::Plane:
        return {std::abs(size.x) * 0.5f, 0, std::abs(size.z) * 0.5f};
    case MeshShape::Quad:
        return {std::abs(size.x) * 0.5f, std::abs(size.y) * 0.5f, 0};
    }
    return Vec3(0);
}

void MeshRenderer::reflect(Reflect<MeshRenderer>& r) {
    r.field("mesh", &MeshRenderer::mesh)
        .field("model", &MeshRenderer::model)
        .field("materials", &MeshRenderer::materials_);
}
static Registration<MeshRenderer> meshRendererReg("MeshRenderer");

// On entry materials_ still points at the original's materials, instances included.
void MeshRenderer::copiedFrom(const MeshRenderer& o) {
    // Instances stay private to each renderer: the copy gets copies of its own.
    instanced_.assign(materials_.size(), false);
    for (size_t i = 0; i < materials_.size(); ++i)
        if (o.isInstance(i) && materials_[i]) {
            materials_[i] = std::make_shared<Material>(*materials_[i]);
            instanced_[i] = true;
        }
}

Material* MeshRenderer::material(size_t i) {
    if (i >= materials_.size() || !materials_[i]) return nullptr;
    // Reading the reflected list fills materials_ without touching the flags, so they may be
    // shorter here.
    if (instanced_.size() < materials_.size()) instanced_.resize(materials_.size(), false);
    if (!instanced_[i]) {
        auto copy = std::make_shared<Material>(*materials_[i]);
        // The suffix goes on once: an instance copied again keeps its single " (Instance)".
        if (copy->name.find(" (Instance)") == std::string::npos) copy->name += " (Instance)";
        materials_[i] = std::move(copy);
        instanced_[i] = true;
    }
    return materials_[i].get();
}

std::vector<Material*> MeshRenderer::materials() {
    std::vector<Material*> out;
    // Empty entries stay in the result as null, so its indices match the list.
    for (size_t i = 0; i < materials_.size(); ++i)
        out.push_back(material(i));
    return out;
}

Material* MeshRenderer::sharedMaterial(size_t i) const {
    // The pointer is owned by the list and can dangle once the entry is replaced, for example when
    // material(i) swaps in a copy.
    return i < materials_.size() ? materials_[i].get() : nullptr;
}

void MeshRenderer::setSharedMaterial(size_t i, std::shared_ptr<Material> m) {
    // Growing leaves null entries in between: setting entry 3 of an empty list makes four, the
    // first three null.
    if (i >= materials_.size()) materials_.resize(i + 1);
    instanced_.resize(materials_.size(), false);
    materials_[i] = std::move(m);
    instanced_[i] = false;
}

void MeshRenderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> list) {
    materials_ = std::move(list);
    instanced_.assign(materials_.size(), false);
}

Bounds MeshRenderer::worldBounds() const {
    Bounds local = mesh.bounds();
    if (model) {
        local = model->bounds;
        // A posed body reaches past its rest box: a kick, an arm thrown up.
        if (model->skinned())
            local.extents = Vec3(std::max({local.extents.x, local.extents.y, local.extents.z}) * 1.3f);
    }
    Mat4 m = transform().localToWorld();
    // Centre and half size carried through the matrix (scale and parents included).
    Bounds out{Vec3(m * Vec4(local.center, 1)), Vec3(0)};
    // Each matrix column is a local axis in world space, and the absolute values add up its reach
    // along each world axis. A unit box turned 45 degrees about y gets x = 0.707 * 0.5 + 0.707 *
    // 0.5 = 0.707.
    for (int axis = 0; axis < 3; ++axis)
        out.extents += glm::abs(Vec3(m[axis])) * local.extents[axis];
    return out;
}

void MeshRenderer::takeModelMaterials() {
    // A non-empty list wins, so materials given in content, or taken from an earlier model, are
    // kept.
    if (!model || !materials_.empty()) return;
    materials_ = model->materials;
    instanced_.assign(materials_.size(), false);
}

void MeshRenderer::awake() { takeModelMaterials(); }

void MeshRenderer::onEnable() {
    // Repeated here for a model assigned after awake.
    takeModelMaterials();
    RenderSystem::of(*world()).add(this);
}

namespace {
// Direct children are tried before going deeper, and then each child's whole subtree in order.
// With duplicate names, a deep match under the first child beats a shallower one under the second.
SceneObject* findBelow(const SceneObject& o, const std::string& name) {
    for (auto& ch : o.children())
        if (ch->name == name) return ch.get();
    for (auto& ch : o.children())
        if (SceneObject* f = findBelow(*ch, name)) return f;
    return nullptr;
}
} // namespace

bool MeshRenderer::jointMatrices(std::vector<Mat4>& out) const {
    if (!model || !model->skinned()) return false;
    const size_t n = model->jointNames.size();
    bool lost = !bonesFound_ || bones_.size() != n;
    for (size_t i = 0; !lost && i < n; ++i)
        lost = bones_[i].key() && !bones_[i];
    if (lost) {
        bones_.assign(n, Ref<SceneObject>());
        for (size_t i = 0; i < n; ++i)
            if (SceneObject* b = findBelow(object(), model->jointNames[i])) bones_[i] = b;
        bonesFound_ = true;
    }
    Mat4 toLocal = transform().worldToLocal();
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const SceneObject* b = bones_[i].get();
        // Read right to left: the inverse bind matrix takes a vertex into the joint's rest space,
        // the bone places it in the world, and toLocal brings it back to this object's space.
        out[i] = b ? toLocal * b->transform().localToWorld() * model->inverseBind[i] : Mat4(1);
    }
    return true;
}
void MeshRenderer::onDisable() {
    if (auto* rs = world()->findSystem<RenderSystem>()) rs->remove(this);
}

} // namespace eng
