#pragma once
// An asset named in content but loaded only when first asked for: {"asset": "Fighters/Fighter2"}.
// For assets a screen may never use (every fighter a selection screen offers), so a scene that
// carries the screen does not read them all, their models and rigs with them, at every load.
//
// The path is checked when the field is read (a plain path to a file that exists); the asset's own
// errors are told when it is first loaded, as any load's are.
#include "engine/content/codec.h"
#include "engine/content/resources.h"

#include <memory>
#include <string>
#include <utility>

namespace eng {

template <class T> class AssetRef {
public:
    AssetRef() = default;
    // An asset already in hand (tests, code that builds screens).
    AssetRef(std::shared_ptr<T> asset) : asset_(std::move(asset)) {} // NOLINT(google-explicit-constructor)
    AssetRef& operator=(std::shared_ptr<T> asset) {
        path_.clear();
        asset_ = std::move(asset);
        return *this;
    }

    const std::string& path() const { return path_; }
    bool empty() const { return !asset_ && path_.empty(); }
    // What is loaded so far, without loading.
    const std::shared_ptr<T>& loaded() const { return asset_; }

    // Loads on the first call (cached by the session like any asset); null when it cannot.
    const std::shared_ptr<T>& get(Resources& resources) {
        if (!asset_ && !path_.empty()) asset_ = resources.load<T>(path_);
        return asset_;
    }

    void setPath(std::string path) {
        path_ = std::move(path);
        asset_.reset();
    }

private:
    std::string path_;
    std::shared_ptr<T> asset_;
};

template <class T> struct Codec<AssetRef<T>> {
    static constexpr bool kRemaps = false;
    static void read(const json& j, AssetRef<T>& v, LoadContext& c) {
        v = AssetRef<T>();
        std::string path;
        if (!readAssetSpec(j, c, path)) return;
        Resources* r = c.resources();
        if (!r) {
            c.error(fmt::format("cannot load \"{}\" outside a session", path));
            return;
        }
        auto file = r->resolve(path, ".json");
        std::error_code ec;
        if (!file || !std::filesystem::is_regular_file(*file, ec)) {
            c.error(fmt::format("missing resource \"{}\"", path));
            return;
        }
        v.setPath(std::move(path));
    }
};

} // namespace eng
