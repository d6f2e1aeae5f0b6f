/*
 * Turns a {"text": path} value in content into a loaded text asset: the codec checks the JSON,
 * hands the path to load() and reports failures through the load context.
 */
#include "engine/content/text_asset.h"

#include "engine/content/resources.h"

#include <nlohmann/json.hpp>

namespace eng {

std::shared_ptr<TextAsset> TextAsset::load(const Resources& resources, const std::string& path) {
    auto text = resources.loadText(path);
    if (!text) return nullptr;
    auto t = std::make_shared<TextAsset>();
    t->path = path;
    t->text = std::move(*text);
    return t;
}

void Codec<std::shared_ptr<TextAsset>>::read(const json& j, std::shared_ptr<TextAsset>& v, LoadContext& c) {
    // Cleared first, so a null value or a failure below leaves the pointer empty instead of
    // keeping an earlier asset.
    v.reset();
    if (j.is_null()) return;
    if (!j.is_object() || j.size() != 1 || !j.contains("text") || !j["text"].is_string()) {
        c.error(fmt::format("expected {{\"text\": path}}, found {}", jsonTypeName(j)));
        return;
    }
    auto path = j["text"].get<std::string>();
    if (!c.resources()) {
        c.error(fmt::format("cannot load \"{}\" outside a session", path));
        return;
    }
    v = TextAsset::load(*c.resources(), path);
    if (!v) c.error(fmt::format("no text resource \"{}\"", path));
}

} // namespace eng
