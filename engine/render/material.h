#pragma once
// Materials: a colour, a shading model and named textures, each with an offset and a scale.
// As content ({"kind": "material"}) or written inline where a material is expected:
//
//   {"kind": "material", "color": "#ffffff", "shading": "lit",
//    "textures": [{"name": "_MainTex", "texture": {"asset": "Textures/CheckerFloor"},
//                  "offset": [0, 0], "scale": [8, 8]}]}
//
// A field of type std::shared_ptr<Material> reads {"asset": "Path"} (shared with every other
// user of that asset) or an inline description like the one above without "kind". Include this
// header wherever such a field is declared.
#include "engine/content/codec_fwd.h"
#include "engine/math/types.h"
#include "engine/render/texture.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class MaterialShading { Lit, Unlit, Transparent };

template <> struct EnumNames<MaterialShading> {
    static constexpr std::pair<MaterialShading, const char*> values[] = {
        {MaterialShading::Lit, "lit"},
        {MaterialShading::Unlit, "unlit"},
        {MaterialShading::Transparent, "transparent"}};
};

struct MaterialTexture {
    std::string name;                 // "_MainTex", "_SpecTex", anything
    std::shared_ptr<Texture> texture; // none: the slot only carries an offset and a scale
    Vec2 offset{0, 0};
    Vec2 scale{1, 1};

    static void reflect(Reflect<MaterialTexture>& r);
};

class Material {
public:
    static constexpr const char* kMainTex = "_MainTex";

    std::string name;
    Color color;
    MaterialShading shading = MaterialShading::Lit;
    std::vector<MaterialTexture> textures;

    MaterialTexture* findTexture(std::string_view slot);
    const MaterialTexture* findTexture(std::string_view slot) const;
    bool hasTexture(std::string_view slot) const { return findTexture(slot) != nullptr; }

    // Getters answer none / (0, 0) / (1, 1) for a slot the material lacks; setters add the slot.
    std::shared_ptr<Texture> texture(std::string_view slot) const;
    void setTexture(std::string_view slot, std::shared_ptr<Texture> texture);
    Vec2 textureOffset(std::string_view slot) const;
    void setTextureOffset(std::string_view slot, Vec2 offset);
    Vec2 textureScale(std::string_view slot) const;
    void setTextureScale(std::string_view slot, Vec2 scale);

    std::shared_ptr<Texture> mainTexture() const { return texture(kMainTex); }
    void setMainTexture(std::shared_ptr<Texture> t) { setTexture(kMainTex, std::move(t)); }

    static void reflect(Reflect<Material>& r);

private:
    MaterialTexture& slot(std::string_view name);
};

// Assets by {"asset": path}, or an inline material of this field's own.
template <> struct Codec<std::shared_ptr<Material>> {
    static constexpr bool kRemaps = false;
    static void read(const json& j, std::shared_ptr<Material>& v, LoadContext& c);
};

} // namespace eng
