/*
 * Turns the bytes of a binary glTF file into a Model: materials, one vertex and index list cut
 * into primitives, bounds and, if present, a skin. The codec at the end finds the path and hands
 * the loaded bytes to fromGlb, which lets tinygltf parse them and then copies the first mesh out
 * through AccessorReader. Materials come first, since primitives refer to them by index, and the
 * skin last, since its joint count is checked against the finished vertices. Failures are reported
 * to the LoadContext and give a null model.
 */
#include "engine/render/model.h"

#include "engine/content/codec.h"
#include "engine/content/png.h"
#include "engine/content/resources.h"

#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>
#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

namespace eng {
namespace {

// A model is one file: whatever it names outside itself is not read.
bool noFileExists(const std::string&, void*) { return false; }
std::string keepPath(const std::string& p, void*) { return p; }
// The message goes into the loader's error text, which fromGlb passes on if the load fails.
bool noRead(std::vector<unsigned char>*, std::string* err, const std::string& file, void*) {
    if (err) *err = "refused to read \"" + file + "\": a model carries its own buffers and images";
    return false;
}
bool noWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// Element k of an accessor as up to four floats (normalised integers scaled to 0..1).
class AccessorReader {
public:
    // Follows accessor to buffer view to buffer, checking each index, and then checks where the
    // last element ends. get and index do no checks of their own, so call them only when ok() is
    // true and with k below count(). On failure error is set and ok() stays false.
    AccessorReader(const tinygltf::Model& m, int index, std::string& error) {
        if (index < 0 || index >= static_cast<int>(m.accessors.size())) {
            error = fmt::format("accessor {} does not exist", index);
            return;
        }
        const auto& a = m.accessors[static_cast<size_t>(index)];
        if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) {
            error = fmt::format("accessor {} has no buffer view", index);
            return;
        }
        const auto& v = m.bufferViews[static_cast<size_t>(a.bufferView)];
        if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) {
            error = fmt::format("buffer view {} has no buffer", a.bufferView);
            return;
        }
        const auto& b = m.buffers[static_cast<size_t>(v.buffer)];
        components_ = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
        size_ = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        if (components_ <= 0 || size_ <= 0) {
            error = fmt::format("accessor {} has an unknown type", index);
            return;
        }
        // A byteStride of 0 means tightly packed, so the step is the element's own size: 12 bytes
        // for three floats.
        stride_ = v.byteStride ? static_cast<size_t>(v.byteStride) : static_cast<size_t>(components_ * size_);
        count_ = a.count;
        type_ = a.componentType;
        normalized_ = a.normalized;
        size_t start = v.byteOffset + a.byteOffset;
        // The last element needs its own size, not a full stride. Three positions of 12 bytes with
        // stride 32 starting at byte 100 end at 100 + 64 + 12 = 176. An empty accessor needs
        // nothing.
        size_t need =
            count_ == 0 ? 0 : start + stride_ * (count_ - 1) + static_cast<size_t>(components_ * size_);
        // The view must fit in its buffer, and the elements must fit in both, so an accessor
        // cannot run on into a neighbouring view's bytes.
        if (need > b.data.size() || v.byteOffset + v.byteLength > b.data.size() ||
            (count_ && need > v.byteOffset + v.byteLength)) {
            error = fmt::format("accessor {} reaches past its buffer", index);
            return;
        }
        data_ = b.data.data() + start;
        ok_ = true;
    }

    bool ok() const { return ok_; }
    size_t count() const { return count_; }
    int components() const { return components_; }

    // c must be below components(). Values wider than a byte are copied out with memcpy because
    // the bytes may not be aligned for their type.
    float get(size_t k, int c) const {
        const unsigned char* p = data_ + k * stride_ + static_cast<size_t>(c * size_);
        switch (type_) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return normalized_ ? *p / 255.f : static_cast<float>(*p);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t s;
            std::memcpy(&s, p, 2);
            return normalized_ ? s / 65535.f : static_cast<float>(s);
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t u;
            std::memcpy(&u, p, 4);
            return static_cast<float>(u);
        }
        case TINYGLTF_COMPONENT_TYPE_BYTE:
            // Signed types have one more negative step than positive: -128 / 127 is about -1.008,
            // so the result is held at -1. Shorts do the same with -32768.
            return normalized_ ? std::max(static_cast<signed char>(*p) / 127.f, -1.f)
                               : static_cast<float>(static_cast<signed char>(*p));
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t s;
            std::memcpy(&s, p, 2);
            return normalized_ ? std::max(s / 32767.f, -1.f) : static_cast<float>(s);
        }
        }
        // Component types not listed above read as 0.
        return 0;
    }
    // Integers are read directly and not through get, because a float cannot hold every whole
    // number above 16777216 and large meshes would get wrong indices.
    uint32_t index(size_t k) const {
        const unsigned char* p = data_ + k * stride_;
        switch (type_) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return *p;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t s;
            std::memcpy(&s, p, 2);
            return s;
        }
        default: {
            uint32_t u = 0;
            std::memcpy(&u, p, 4);
            return u;
        }
        }
    }

private:
    const unsigned char* data_ = nullptr;
    size_t stride_ = 0, count_ = 0;
    int components_ = 0, size_ = 0, type_ = 0;
    bool normalized_ = false, ok_ = false;
};

// glTF's colour factors are linear; our materials hold colours as they are written in content (sRGB).
float toSrgb(double v) {
    // Clamping keeps a negative value away from pow and caps factors above 1 at full brightness.
    v = std::clamp(v, 0.0, 1.0);
    // The sRGB curve is a straight line near black and a power curve above it: linear 0.5 becomes
    // about 0.735.
    return static_cast<float>(v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055);
}
Color srgbFactor(const std::vector<double>& f) {
    if (f.size() < 4) return {};
    // Alpha is coverage, not light, so it skips the curve. With fewer than four factors the
    // default Color is used.
    return {toSrgb(f[0]), toSrgb(f[1]), toSrgb(f[2]), static_cast<float>(f[3])};
}

// Pictures inside a model are PNGs, read by the decoder content images use, on every target.
bool decodeEmbeddedPicture(tinygltf::Image* image, const int, std::string* err, std::string*, int, int,
                           const unsigned char* bytes, int size, void*) {
    std::string why;
    // The null and size checks come first, as the vector is built from the raw pointer and length.
    if (!bytes || size <= 0 ||
        !decodePngRgba(std::vector<uint8_t>(bytes, bytes + size), image->width, image->height, image->image,
                       &why)) {
        if (err) *err += "a picture in the model: " + (why.empty() ? std::string("empty") : why) + "\n";
        return false;
    }
    // These describe the decoded pixels, four channels of 8 bits; imageTexture refuses pictures
    // marked otherwise.
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    return true;
}

// Goes from texture to image to pixels, and returns null if a link is missing or the picture is
// unusable. The caller then leaves the material with its colour alone. Each call makes a new
// Texture, so two materials naming the same picture get one each.
std::shared_ptr<Texture> imageTexture(const tinygltf::Model& m, int textureIndex, const std::string& name) {
    if (textureIndex < 0 || textureIndex >= static_cast<int>(m.textures.size())) return nullptr;
    int source = m.textures[static_cast<size_t>(textureIndex)].source;
    if (source < 0 || source >= static_cast<int>(m.images.size())) return nullptr;
    const auto& img = m.images[static_cast<size_t>(source)];
    // The pixel data must cover width * height * 4 bytes, 16384 for a 64 by 64 picture. The cast
    // comes first so the product is computed in size_t, not int.
    if (img.width <= 0 || img.height <= 0 || img.component != 4 || img.bits != 8 ||
        img.image.size() < static_cast<size_t>(img.width) * img.height * 4)
        return nullptr;
    TextureDesc d;
    d.width = img.width;
    d.height = img.height;
    return std::make_shared<Texture>(name, d, img.image);
}

} // namespace

// Reads the primitives of the first mesh and ignores other meshes. Node transforms are not
// applied, so vertices stay in the mesh's own space; nodes serve to find the skin and the joint
// names.
std::shared_ptr<Model> Model::fromGlb(const std::vector<uint8_t>& bytes, const std::string& name,
                                      LoadContext& c) {
    tinygltf::TinyGLTF loader;
    // Both hooks must be in place before the load call, which uses them while parsing.
    loader.SetFsCallbacks({noFileExists, keepPath, noRead, noWrite, nullptr});
    loader.SetImageLoader(&decodeEmbeddedPicture, nullptr);
    tinygltf::Model m;
    std::string err, warn;
    if (bytes.empty() || !loader.LoadBinaryFromMemory(&m, &err, &warn, bytes.data(),
                                                      static_cast<unsigned int>(bytes.size()), "")) {
        c.error(fmt::format("not a readable glTF binary file: {}", err.empty() ? "empty" : err));
        return nullptr;
    }
    if (m.meshes.empty()) {
        c.error("the file holds no mesh");
        return nullptr;
    }
    auto model = std::make_shared<Model>();
    model->name = name;
    std::string error;
    // Records the reason and returns a null of the function's own return type, so a failing step
    // can end with a single return.
    auto fail = [&](const std::string& why) -> std::shared_ptr<Model> {
        c.error(why);
        return nullptr;
    };

    for (size_t i = 0; i < m.materials.size(); ++i) {
        const auto& gm = m.materials[i];
        auto mat = std::make_shared<Material>();
        // An unnamed material is called after the model and its index: the first one in "Crate"
        // becomes "Crate[0]". Its texture gets the same name.
        mat->name = gm.name.empty() ? fmt::format("{}[{}]", name, i) : gm.name;
        mat->color = srgbFactor(gm.pbrMetallicRoughness.baseColorFactor);
        if (auto t = imageTexture(m, gm.pbrMetallicRoughness.baseColorTexture.index, mat->name))
            mat->setMainTexture(std::move(t));
        // Other alpha modes keep the default lit shading.
        if (gm.alphaMode == "BLEND") mat->shading = MaterialShading::Transparent;
        model->materials.push_back(std::move(mat));
    }
    // This is the index the plain material will get if one is added. With two materials in the
    // file it is 2, and 0 and 1 are the valid indices for a primitive to name.
    size_t plainMaterial = model->materials.size(); // for primitives that name none
    bool needPlain = false;

    // The node that carries the first mesh says which skin it wears.
    int skinIndex = -1;
    // The first node with mesh 0 decides, even if it has no skin and a later one does.
    for (const auto& n : m.nodes)
        if (n.mesh == 0) {
            skinIndex = n.skin;
            break;
        }

    // The limits start inside out so that the first vertex sets both. They mean nothing until a
    // vertex is read, which is why the empty check comes before the bounds are made.
    Vec3 lo(1e30f), hi(-1e30f);
    std::vector<std::pair<std::array<int, 6>, uint32_t>> read; // accessors already read, and where
    for (const auto& p : m.meshes[0].primitives) {
        // Points, lines, strips and fans are skipped. A mode of -1 means none was set and is taken
        // as triangles.
        if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) continue;
        auto pos = p.attributes.find("POSITION");
        if (pos == p.attributes.end()) return fail("a primitive has no POSITION");
        AccessorReader rp(m, pos->second, error);
        if (!rp.ok() || rp.components() != 3)
            return fail(error.empty() ? "POSITION is not three floats" : error);
        // Opens an optional attribute that must have one value per position. A missing one, or one
        // with the wrong count or too few components, is left out quietly: 20 normals for 24
        // positions are ignored. An accessor that cannot be read also leaves a message in error,
        // which fails the load after the last of these calls.
        auto reader = [&](const char* attr, int comps) -> std::optional<AccessorReader> {
            auto it = p.attributes.find(attr);
            if (it == p.attributes.end()) return std::nullopt;
            AccessorReader r(m, it->second, error);
            if (!r.ok() || r.count() != rp.count() || r.components() < comps) return std::nullopt;
            return r;
        };
        auto rn = reader("NORMAL", 3), ruv = reader("TEXCOORD_0", 2), rj = reader("JOINTS_0", 4),
             rw = reader("WEIGHTS_0", 4), ro = reader("_OUTLINE", 1);
        if (!error.empty()) return fail(error);
        // Primitives of one mesh usually index the same vertex accessors: read those once, or
        // every primitive carries (and uploads) a full copy of the mesh's vertices.
        auto used = [&](const char* attr, const std::optional<AccessorReader>& r) {
            return r ? p.attributes.at(attr) : -1;
        };
        // The key holds the accessors really used, with -1 for one missing or left out, so
        // vertices are shared only when all six agree. Two primitives with key {0, 1, 2, -1, -1,
        // -1} use the same vertices and differ in their indices and material.
        const std::array<int, 6> key{pos->second,          used("NORMAL", rn),    used("TEXCOORD_0", ruv),
                                     used("JOINTS_0", rj), used("WEIGHTS_0", rw), used("_OUTLINE", ro)};
        const auto seen =
            std::find_if(read.begin(), read.end(), [&](const auto& r) { return r.first == key; });
        const bool fresh = seen == read.end();
        // Position in the model's vertex list of this primitive's vertex 0: the end of the list
        // for new vertices, the earlier start for shared ones.
        const auto base = fresh ? static_cast<uint32_t>(model->vertices.size()) : seen->second;
        if (fresh) read.emplace_back(key, base);
        for (size_t k = 0; fresh && k < rp.count(); ++k) {
            ModelVertex v;
            v.position = {rp.get(k, 0), rp.get(k, 1), rp.get(k, 2)};
            if (rn) v.normal = {rn->get(k, 0), rn->get(k, 1), rn->get(k, 2)};
            if (ruv) v.uv = {ruv->get(k, 0), 1.f - ruv->get(k, 1)}; // glTF's v runs down the image
            if (ro) v.outline = std::clamp(ro->get(k, 0), 0.f, 4.f);
            // Joints and weights are useful only together and with a skin; otherwise the vertex
            // keeps its defaults.
            if (rj && rw && skinIndex >= 0) {
                for (int q = 0; q < 4; ++q)
                    v.joints[static_cast<size_t>(q)] =
                        static_cast<uint8_t>(std::clamp(rj->get(k, q), 0.f, 255.f));
                v.weights = {rw->get(k, 0), rw->get(k, 1), rw->get(k, 2), rw->get(k, 3)};
            }
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            model->vertices.push_back(v);
        }
        Primitive prim;
        prim.firstIndex = static_cast<uint32_t>(model->indices.size());
        if (p.indices >= 0) {
            AccessorReader ri(m, p.indices, error);
            if (!ri.ok()) return fail(error);
            for (size_t k = 0; k < ri.count(); ++k) {
                uint32_t ix = ri.index(k);
                // Checked before base is added, because the file counts from the primitive's own
                // first vertex. With base 24, index 3 is stored as 27, and an index too large
                // would otherwise land in another primitive's vertices.
                if (ix >= rp.count())
                    return fail(fmt::format("index {} is past the primitive's {} vertices", ix, rp.count()));
                model->indices.push_back(base + ix);
            }
        } else {
            // Without an index accessor the vertices are taken in order, three to a triangle, so
            // drawing can use indices in both cases.
            for (uint32_t k = 0; k < rp.count(); ++k)
                model->indices.push_back(base + k);
        }
        prim.indexCount = static_cast<uint32_t>(model->indices.size()) - prim.firstIndex;
        if (p.material >= 0 && p.material < static_cast<int>(plainMaterial)) {
            prim.material = static_cast<size_t>(p.material);
        } else {
            // Covers a primitive that names no material and one whose index is out of range.
            prim.material = plainMaterial;
            needPlain = true;
        }
        model->primitives.push_back(prim);
    }
    // Reached when the mesh has no primitives, when all were skipped for their mode, or when their
    // position accessors were empty.
    if (model->vertices.empty()) return fail("the mesh has no triangles");
    // Added after the loop, once, and it lands at exactly the index the primitives were given.
    if (needPlain) {
        auto plain = std::make_shared<Material>();
        plain->name = name + " (plain)";
        model->materials.push_back(std::move(plain));
    }
    model->bounds = Bounds::fromMinMax(lo, hi);

    if (skinIndex >= 0) {
        if (skinIndex >= static_cast<int>(m.skins.size())) return fail("the mesh's skin does not exist");
        const auto& skin = m.skins[static_cast<size_t>(skinIndex)];
        if (skin.joints.empty() || skin.joints.size() > kMaxJoints)
            return fail(fmt::format("a skin needs 1 to {} joints", kMaxJoints));
        // The order of the skin's joint list is kept, since vertices refer to joints by their
        // place in it. MeshRenderer finds its bones by these names.
        for (int j : skin.joints) {
            if (j < 0 || j >= static_cast<int>(m.nodes.size())) return fail("a joint names no node");
            model->jointNames.push_back(m.nodes[static_cast<size_t>(j)].name);
        }
        // Identity stays in place when the file gives no matrices.
        model->inverseBind.assign(skin.joints.size(), Mat4(1));
        if (skin.inverseBindMatrices >= 0) {
            AccessorReader rb(m, skin.inverseBindMatrices, error);
            // Extra matrices are accepted and ignored; too few are an error.
            if (!rb.ok() || rb.components() != 16 || rb.count() < skin.joints.size())
                return fail(error.empty() ? "the inverse bind matrices do not match the joints" : error);
            // glTF and glm both store matrices column by column, so the 16 values are copied in
            // order without transposing.
            for (size_t j = 0; j < skin.joints.size(); ++j)
                for (int q = 0; q < 16; ++q)
                    glm::value_ptr(model->inverseBind[j])[q] = rb.get(j, q);
        }
        // All four joint numbers are checked, even those with weight 0, so each can index the
        // joint arrays. With 20 joints, number 20 fails.
        for (const auto& v : model->vertices)
            for (uint8_t j : v.joints)
                if (j >= model->jointNames.size()) return fail("a vertex leans on a joint the skin lacks");
    }
    return model;
}

void Codec<std::shared_ptr<Model>>::read(const json& j, std::shared_ptr<Model>& v, LoadContext& c) {
    v.reset();
    std::string path;
    if (!readAssetSpec(j, c, path)) return;
    // Loading goes through the resource store, so a context without one can only report the error.
    if (!c.resources()) {
        c.error(fmt::format("cannot load \"{}\" outside a session", path));
        return;
    }
    // The loader deals in untyped pointers. The cast back to Model holds because the callback
    // makes nothing else and the request carries typeid(Model).
    v = std::static_pointer_cast<Model>(c.resources()->loadFileErased(
        path, ".glb", typeid(Model),
        [path](const std::vector<uint8_t>& bytes, LoadContext& inner) -> std::shared_ptr<void> {
            // Errors in the file go to the context passed in for this load, and the model is named
            // after the last part of the path: "Models/Crate" gives "Crate".
            return Model::fromGlb(bytes, std::filesystem::path(path).filename().string(), inner);
        },
        &c));
}

} // namespace eng
