/*
 * Fills materials from JSON and keeps their named texture slots. A material file and an inline
 * description both go through readMaterial, which sets the reflected fields and then has
 * checkSlots look at the names. Lookups go by slot name and return the first match, so names must
 * stay unique. Setters reach their entry through slot(), which adds a missing one, while getters
 * leave the list alone.
 */
#include "engine/render/material.h"

#include "engine/content/reflect.h"
#include "engine/content/resources.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace eng {

void MaterialTexture::reflect(Reflect<MaterialTexture>& r) {
    r.field("name", &MaterialTexture::name)
        .field("texture", &MaterialTexture::texture)
        .field("offset", &MaterialTexture::offset)
        .field("scale", &MaterialTexture::scale);
}

void Material::reflect(Reflect<Material>& r) {
    r.field("name", &Material::name)
        .field("color", &Material::color)
        .field("shading", &Material::shading)
        .field("textures", &Material::textures);
}

MaterialTexture* Material::findTexture(std::string_view slot) {
    for (auto& t : textures)
        if (t.name == slot) return &t;
    return nullptr;
}

const MaterialTexture* Material::findTexture(std::string_view slot) const {
    for (auto& t : textures)
        if (t.name == slot) return &t;
    return nullptr;
}

MaterialTexture& Material::slot(std::string_view name) {
    if (auto* t = findTexture(name)) return *t;
    // The new slot starts with no texture, offset (0, 0) and scale (1, 1), the same values the
    // getters give for a missing slot. The returned reference points into the vector, so use it
    // before another slot is added: growth can move the entries.
    textures.push_back(MaterialTexture{std::string(name), nullptr, {0, 0}, {1, 1}});
    return textures.back();
}

std::shared_ptr<Texture> Material::texture(std::string_view s) const {
    auto* t = findTexture(s);
    return t ? t->texture : nullptr;
}
void Material::setTexture(std::string_view s, std::shared_ptr<Texture> texture) {
    slot(s).texture = std::move(texture);
}
Vec2 Material::textureOffset(std::string_view s) const {
    auto* t = findTexture(s);
    return t ? t->offset : Vec2(0, 0);
}
void Material::setTextureOffset(std::string_view s, Vec2 offset) { slot(s).offset = offset; }
Vec2 Material::textureScale(std::string_view s) const {
    auto* t = findTexture(s);
    return t ? t->scale : Vec2(1, 1);
}
void Material::setTextureScale(std::string_view s, Vec2 scale) { slot(s).scale = scale; }

namespace {

bool checkSlots(const Material& m, LoadContext& c) {
    auto s = c.at("textures");
    for (size_t i = 0; i < m.textures.size(); ++i) {
        auto si = c.at(i);
        if (m.textures[i].name.empty()) {
            c.error("a texture slot needs a name");
            return false;
        }
        // Comparing with earlier entries alone finds each pair once, and the error lands on the
        // later of the two.
        for (size_t k = 0; k < i; ++k)
            if (m.textures[k].name == m.textures[i].name) {
                c.error(fmt::format("texture slot \"{}\" given twice", m.textures[i].name));
                return false;
            }
    }
    return true;
}

std::shared_ptr<Material> readMaterial(const json& j, LoadContext& c,
                                       std::initializer_list<std::string_view> reserved) {
    auto m = std::make_shared<Material>();
    readFields(recordFields<Material>(), m.get(), j, c, reserved);
    if (!c.ok() || !checkSlots(*m, c)) return nullptr;
    return m;
}

AssetKind<Material> materialKind("material", [](const json& j, LoadContext& c) -> std::shared_ptr<Material> {
    auto m = readMaterial(j, c, {"kind"});
    // An unnamed material file takes its file name without the extension: "Materials/Fighter.json"
    // gives "Fighter". Inline materials skip this and may stay unnamed.
    if (m && m->name.empty()) m->name = std::filesystem::path(c.file()).stem().string();
    return m;
});

} // namespace

void Codec<std::shared_ptr<Material>>::read(const json& j, std::shared_ptr<Material>& v, LoadContext& c) {
    // Cleared first, so a failed read leaves null and not the previous material.
    v.reset();
    if (j.is_object() && !j.contains("asset")) {
        v = readMaterial(j, c, {});
        return;
    }
    std::string path;
    if (!readAssetSpec(j, c, path)) return;
    v = loadAssetFor<Material>(path, c);
}

} // namespace eng
