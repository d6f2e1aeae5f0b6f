#pragma once
// Models from glTF 2.0 binary files (".glb", read with tinygltf): the first mesh of the file with its
// primitives and their materials, and, when a node carries a skin, its joints by name with their
// inverse bind matrices. A renderer names one as {"asset": "Models/Fighters/Fighter1"} (the file
// "Models/Fighters/Fighter1.glb"), so an artist's file replaces a generated one without a code change.
//
// Only what is inside the file is read: external buffers and images are refused, whatever the file says.
#include "engine/content/codec_fwd.h"
#include "engine/math/placement.h"
#include "engine/math/types.h"
#include "engine/render/material.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct ModelVertex {
    Vec3 position{0};
    Vec3 normal{0, 1, 0};
    Vec2 uv{0};
    std::array<uint8_t, 4> joints{0, 0, 0, 0};
    Vec4 weights{1, 0, 0, 0};
    float outline = 1; // the ink outline's width here ("_OUTLINE"; 0 for the features of a face)
};

class Model : public std::enable_shared_from_this<Model> {
public:
    struct Primitive {
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
        size_t material = 0; // into materials()
    };

    // What a GL ES 3.0 vertex shader has room for, with the rest of its uniforms.
    static constexpr size_t kMaxJoints = 32;

    std::string name;
    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<Primitive> primitives;
    std::vector<std::shared_ptr<Material>> materials; // one per primitive's material, shared by its users
    std::vector<std::string> jointNames;              // empty: not skinned
    std::vector<Mat4> inverseBind;                    // one per joint
    Bounds bounds;                                    // of the vertices at rest

    bool skinned() const { return !jointNames.empty(); }

    // From the bytes of a .glb file; errors go to c.
    static std::shared_ptr<Model> fromGlb(const std::vector<uint8_t>& bytes, const std::string& name,
                                          LoadContext& c);
};

// {"asset": "Models/Name"}: the file "Models/Name.glb", shared with every other user.
template <> struct Codec<std::shared_ptr<Model>> {
    static constexpr bool kRemaps = false;
    static void read(const json& j, std::shared_ptr<Model>& v, LoadContext& c);
};

} // namespace eng
