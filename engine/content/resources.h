#pragma once
// Content on disk: resource paths such as "Waves/Wave1" name files under content/Resources/;
// scenes by name live under content/Scenes/. Paths that are absolute or climb out load nothing.
#include "engine/content/load_context.h"

#include <fmt/format.h>
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

namespace eng {

class Resources {
public:
    struct Kind {
        std::string name; // the "kind" written in the file
        std::type_index type = typeid(void);
        std::function<std::shared_ptr<void>(const nlohmann::json& doc, LoadContext& c)> load;
    };

    static void setContentRoot(std::filesystem::path root);
    static const std::filesystem::path& contentRoot();

    // The file for a resource path with the given extension, or nothing (traced) when the path
    // is not a plain relative path inside the folder.
    static std::optional<std::filesystem::path> resolve(std::string_view path, std::string_view extension,
                                                        std::string_view folder = "Resources");

    // Typed asset from "<path>.json"; cached. Nothing (traced) when missing or broken.
    template <class T> static std::shared_ptr<T> load(std::string_view path) {
        return std::static_pointer_cast<T>(loadErased(path, typeid(T), nullptr));
    }
    // A text file "<path>.txt".
    static std::optional<std::string> loadText(std::string_view path);
    static void clearCache();

    static void addKind(Kind kind);
    static const Kind* kindByName(std::string_view name);
    static const Kind* kindByType(std::type_index type);
    static std::vector<std::string> kindNames();

    // outer receives the errors when loading on behalf of another file.
    static std::shared_ptr<void> loadErased(std::string_view path, std::type_index type, LoadContext* outer);
    // Parses a whole file; errors go to c.
    static std::optional<nlohmann::json> readJson(const std::filesystem::path& file, LoadContext& c);
    // Loads one JSON document as whatever kind it declares (the validator uses this).
    static std::shared_ptr<void> loadDocument(const nlohmann::json& doc, LoadContext& c,
                                              const Kind** kindOut = nullptr);
};

// Registers a kind of asset: the loader reads the whole document (its "kind" already checked).
template <class T> struct AssetKind {
    AssetKind(const char* kind,
              std::function<std::shared_ptr<T>(const nlohmann::json&, LoadContext&)> loader) {
        Resources::addKind(
            {kind, typeid(T), [loader](const nlohmann::json& j, LoadContext& c) -> std::shared_ptr<void> {
                 return loader(j, c);
             }});
    }
};

template <class T> std::shared_ptr<T> loadAssetFor(const std::string& path, LoadContext& c) {
    if (!Resources::kindByType(typeid(T))) {
        c.error(fmt::format("no loader for the asset type of \"{}\"", path));
        return nullptr;
    }
    auto p = std::static_pointer_cast<T>(Resources::loadErased(path, typeid(T), &c));
    return p;
}

// A settings record asset: {"kind": "<Name>", "<field>": value, ...}.
template <class T> struct RecordKind;

} // namespace eng
