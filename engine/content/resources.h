#pragma once
// Content on disk: resource paths such as "Waves/Wave1" name files under content/Resources/;
// scenes by name live under content/Scenes/. Paths that are absolute or climb out load nothing.
#include "engine/content/load_context.h"

#include <fmt/format.h>
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace eng {

class Context;
class World;

// One session's content: its root folder and its cache. Reached through the session's context:
//   auto tmpl = eng::Resources::of(*world()).load<eng::Template>("Effects/HitEffect");
class Resources {
public:
    struct Kind {
        std::string name; // the "kind" written in the file
        std::type_index type = typeid(void);
        std::function<std::shared_ptr<void>(const nlohmann::json& doc, LoadContext& c)> load;
    };

    explicit Resources(Context& context);
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;
    static Resources& of(Context& context);
    static Resources& of(const World& world);
    Context& context() const { return context_; }

    // Also empties the cache.
    void setContentRoot(std::filesystem::path root);
    const std::filesystem::path& contentRoot() const { return root_; }
    // A second folder laid over the content root: a scene or resource it holds comes before the
    // root's own (tests keep their scenes there). Empty for none; also empties the cache.
    void setOverlayRoot(std::filesystem::path overlay);
    const std::filesystem::path& overlayRoot() const { return overlay_; }

    // The file for a resource path with the given extension, or nothing (traced) when the path
    // is not a plain relative path inside the folder.
    std::optional<std::filesystem::path> resolve(std::string_view path, std::string_view extension,
                                                 std::string_view folder = "Resources") const;

    // Typed asset from "<path>.json"; cached. Nothing (traced) when missing or broken.
    template <class T> std::shared_ptr<T> load(std::string_view path) {
        return std::static_pointer_cast<T>(loadErased(path, typeid(T), nullptr));
    }
    // A file that is not JSON ("<path><extension>": a model, an image), read whole and made into
    // an asset by make; cached like the others. Nothing (traced, and in outer) when it cannot be.
    using FileLoader =
        std::function<std::shared_ptr<void>(const std::vector<uint8_t>& bytes, LoadContext& c)>;
    std::shared_ptr<void> loadFileErased(std::string_view path, std::string_view extension,
                                         std::type_index type, const FileLoader& make, LoadContext* outer);
    // A text file "<path>.txt".
    std::optional<std::string> loadText(std::string_view path) const;
    void clearCache() {
        cache_.clear();
        failed_.clear();
    }
    // Files loading one another (a copy of a copy of ...) at most this deep.
    static constexpr size_t kMaxLoadDepth = 64;

    // Kinds of asset are code, registered once for every session.
    static void addKind(Kind kind);
    static const Kind* kindByName(std::string_view name);
    static const Kind* kindByType(std::type_index type);
    static std::vector<std::string> kindNames();

    // outer receives the errors when loading on behalf of another file.
    std::shared_ptr<void> loadErased(std::string_view path, std::type_index type, LoadContext* outer);
    // A load context for a file of this session: nested assets load through it.
    LoadContext loadContext(std::string file) { return LoadContext(std::move(file), this); }
    // The largest content file read: many times the largest the game ships (a few hundred KB).
    static constexpr std::uintmax_t kMaxContentFileBytes = 16u << 20;
    // Parses a whole file (a regular file of at most kMaxContentFileBytes); errors go to c.
    static std::optional<nlohmann::json> readJson(const std::filesystem::path& file, LoadContext& c);
    // Loads one JSON document as whatever kind it declares (the validator uses this).
    static std::shared_ptr<void> loadDocument(const nlohmann::json& doc, LoadContext& c,
                                              const Kind** kindOut = nullptr);

private:
    Context& context_;
    std::optional<std::filesystem::path> resolveIn(const std::filesystem::path& root, std::string_view path,
                                                   std::string_view extension, std::string_view folder) const;

    std::filesystem::path root_;
    std::filesystem::path overlay_;
    std::map<std::pair<std::string, std::type_index>, std::shared_ptr<void>> cache_;
    // Loads that failed, so that one bad file reached by many paths is read and told once.
    std::set<std::pair<std::string, std::type_index>> failed_;
    std::set<std::string> loading_; // files being loaded, so a file that reaches itself is caught
    mutable std::map<std::string, std::filesystem::path> canonBases_; // a folder: its resolved path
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
    if (!c.resources()) {
        c.error(fmt::format("cannot load \"{}\" outside a session", path));
        return nullptr;
    }
    return std::static_pointer_cast<T>(c.resources()->loadErased(path, typeid(T), &c));
}

// A settings record asset: {"kind": "<Name>", "<field>": value, ...}.
template <class T> struct RecordKind;

} // namespace eng
