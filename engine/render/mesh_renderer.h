#pragma once
// Draws a primitive mesh with a list of materials (one per sub-mesh; extra entries are drawn over
// the whole mesh by backends that care). Visible while the component is enabled on an active
// object:  {"type": "MeshRenderer", "mesh": {"shape": "capsule", "radius": 0.3, "height": 1.8},
//           "materials": [{"asset": "Materials/Fighter"}, {"color": "#ff0000"}]}
//
// A model ({"model": {"asset": "Models/Crate"}}, a glTF file) is drawn in place of the primitive
// mesh. Its materials fill an empty list when the renderer is enabled, so they are shared and
// instanced as any others; entry i colours the model's material i. A skinned model follows the
// bones below this object that carry its joints' names: each joint moves its vertices as the
// bone has moved from its rest place.
//
// Shared and instance materials: the list starts out sharing its materials with every other
// renderer that names the same asset (or the same template). material(i) gives this renderer a
// copy of entry i the first time it is asked for, so changing it never touches the others;
// sharedMaterial(i) reads or changes the shared one. Copies of a renderer (a template copy, an
// instantiated object) get their own copies of any instance materials the original had.
#include "engine/content/codec_fwd.h"
#include "engine/math/placement.h"
#include "engine/render/material.h"
#include "engine/render/model.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

#include <memory>
#include <vector>

namespace eng {

enum class MeshShape { Box, Capsule, Sphere, Cylinder, Plane, Quad };

template <> struct EnumNames<MeshShape> {
    static constexpr std::pair<MeshShape, const char*> values[] = {
        {MeshShape::Box, "box"},           {MeshShape::Capsule, "capsule"}, {MeshShape::Sphere, "sphere"},
        {MeshShape::Cylinder, "cylinder"}, {MeshShape::Plane, "plane"},     {MeshShape::Quad, "quad"}};
};

// Centred on the object's origin moved by center (in the object's own axes). Box: size is the full extent.
// Sphere: radius. Capsule and cylinder: radius and full height along local y. Plane: size.x by size.z, facing
// +y. Quad: size.x by size.y, facing -z (toward a camera that looks along +z at it).
struct PrimitiveMesh {
    MeshShape shape = MeshShape::Box;
    Vec3 size{1, 1, 1};
    float radius = 0.5f;
    float height = 2.f;
    Vec3 center{0, 0, 0};

    // Local axis-aligned bounds.
    Bounds bounds() const;
    Vec3 halfSize() const;

    static void reflect(Reflect<PrimitiveMesh>& r);
};

class MeshRenderer : public Component {
public:
    // After a template copy has taken the reflected fields (the material list).
    void copiedFrom(const MeshRenderer& original);

    PrimitiveMesh mesh;
    std::shared_ptr<Model> model;

    // The skinning matrices of a skinned model, in this object's space, one per joint (identity
    // for a joint whose bone is missing). False without a skinned model.
    bool jointMatrices(std::vector<Mat4>& out) const;

    bool visible() const { return enabled(); }
    void setVisible(bool v) { setEnabled(v); }

    size_t materialCount() const { return materials_.size(); }
    // This renderer's own copy of entry i (made on first use); null when out of range or empty.
    Material* material(size_t i = 0);
    // Every entry as an instance.
    std::vector<Material*> materials();
    // Entry i as it stands (shared or instance), without copying.
    Material* sharedMaterial(size_t i = 0) const;
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    // Replaces entry i (or the whole list) with shared materials; dropping instances.
    void setSharedMaterial(size_t i, std::shared_ptr<Material> m);
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> list);
    bool isInstance(size_t i) const { return i < instanced_.size() && instanced_[i]; }

    // World-space axis-aligned bounds of the mesh.
    Bounds worldBounds() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflect<MeshRenderer>& r);

private:
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> instanced_;
    mutable std::vector<Ref<SceneObject>> bones_; // found on first use, again when one is gone
    mutable bool bonesFound_ = false;
    void takeModelMaterials();
};

} // namespace eng
