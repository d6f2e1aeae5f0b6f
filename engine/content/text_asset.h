#pragma once
// A text resource: a plain file "<path>.txt" under the resources folder, read whole. In content:
// {"text": "EnemyNames"}; null for none.
#include "engine/content/codec.h"

#include <memory>
#include <string>

namespace eng {

class Resources;

struct TextAsset {
    std::string path;
    std::string text;

    // Read afresh on each call; null (traced) when missing.
    static std::shared_ptr<TextAsset> load(const Resources& resources, const std::string& path);
};

template <> struct Codec<std::shared_ptr<TextAsset>> {
    static constexpr bool kRemaps = false;
    static void read(const json& j, std::shared_ptr<TextAsset>& v, LoadContext& c);
};

} // namespace eng
