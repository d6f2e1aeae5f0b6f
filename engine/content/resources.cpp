/*
 * Turns resource paths into files under the overlay or content root, and those files into shared,
 * cached assets. A load tries the cache, then resolve(), which checks the path's text and its
 * place on disk, then readJson(), then loadDocument(), which picks a registered loader by the
 * document's "kind". Loaders may load further files through the same Resources, so loadErased() is
 * re-entered and loading_ tracks the chain. Each file gets its own LoadContext, and the file that
 * asked for it receives a single summary error. A kind must be registered before a load can use
 * it.
 */
#include "engine/content/resources.h"

#include "engine/content/json_reader.h"
#include "engine/scene/context.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

namespace eng {
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {
// Built on first use, so an AssetKind object constructed during static initialization of another
// source file finds a live vector, whatever the order of initialization.
std::vector<Resources::Kind>& kinds() {
    static std::vector<Resources::Kind> k;
    return k;
}

// A resource path is plain: relative, no "..", no empty or dot segments, no backslashes.
bool plainPath(std::string_view p) {
    if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos ||
        p.find('\0') != std::string_view::npos || p.find(':') != std::string_view::npos)
        return false;
    // The loop also runs when start equals the size, so that a trailing slash is seen: in "Waves/"
    // the slash is at 5, start becomes 6, and the last segment is empty and refused.
    size_t start = 0;
    while (start <= p.size()) {
        size_t slash = p.find('/', start);
        std::string_view seg =
            p.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}
} // namespace

Resources::Resources(Context& context)
    : context_(context), root_(
#ifdef FISTLINE_CONTENT_DIR
                             FISTLINE_CONTENT_DIR
#else
                             "content"
#endif
                         ) {
}

Resources& Resources::of(Context& context) { return context.get<Resources>(); }
Resources& Resources::of(const World& world) { return of(world.context()); }

// Cache keys hold the resource path without the root, so the old root's assets would answer for
// the new one if the cache stayed. Assets already handed out live on through their shared
// pointers.
void Resources::setContentRoot(fs::path root) {
    root_ = std::move(root);
    canonBases_.clear();
    clearCache();
}

void Resources::setOverlayRoot(fs::path overlay) {
    overlay_ = std::move(overlay);
    canonBases_.clear();
    clearCache();
}

std::optional<fs::path> Resources::resolve(std::string_view path, std::string_view extension,
                                           std::string_view folder) const {
    if (!plainPath(path)) {
        traceWarning("resource path rejected: \"{}\" is not a plain relative path", std::string(path));
        return std::nullopt;
    }
    if (!overlay_.empty()) {
        std::error_code ec;
        // An overlay path that leads outside ends the search with nothing instead of falling back
        // to the root. A file that is merely absent there goes on to the root.
        if (auto file = resolveIn(overlay_, path, extension, folder); !file || fs::exists(*file, ec))
            return file;
    }
    // The file returned from here need not exist; callers test for it or fail to open it.
    return resolveIn(root_, path, extension, folder);
}

std::optional<fs::path> Resources::resolveIn(const fs::path& root, std::string_view path,
                                             std::string_view extension, std::string_view folder) const {
    fs::path base = root / folder;
    fs::path file = base / (std::string(path) + std::string(extension));
    // Symbolic links must not lead outside the content folder either.
    std::error_code ec;
    // The folder's own resolved path is asked for at every load; it changes only with the root.
    auto known = canonBases_.find(base.native());
    fs::path canonBase;
    if (known != canonBases_.end()) {
        canonBase = known->second;
    } else {
        canonBase = fs::weakly_canonical(base, ec);
        std::error_code dirEc;
        // Only an existing folder is remembered: one created later could be a link and resolve
        // elsewhere.
        if (!ec && fs::is_directory(canonBase, dirEc)) canonBases_.emplace(base.native(), canonBase);
    }
    std::error_code fileEc;
    // weakly_canonical() follows links in the part that exists and keeps the rest as written, so a
    // missing file still gets a path and is not mistaken for one outside.
    fs::path canonFile = fs::weakly_canonical(file, fileEc);
    ec = fileEc;
    // Compared by path elements, not as text: from /c/Resources to /c/Resources2/a the result is
    // ../Resources2/a and is refused, where a prefix test would accept it. An empty result means
    // no relative path exists, as when the folder could not be resolved.
    auto rel = canonFile.lexically_relative(canonBase);
    if (ec || rel.empty() || *rel.begin() == "..") {
        traceWarning("resource path rejected: \"{}\" leads outside the content folder", std::string(path));
        return std::nullopt;
    }
    return file;
}

std::optional<std::string> Resources::loadText(std::string_view path) const {
    auto file = resolve(path, ".txt");
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        trace("text resource \"{}\" not found", std::string(path));
        return std::nullopt;
    }
    // An empty file gives an empty string, not nothing.
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The first registration of a name wins. Adding may move the vector's elements, so a pointer from
// kindByName() or kindByType() must not be kept across a later addKind().
void Resources::addKind(Kind kind) {
    for (auto& k : kinds())
        if (k.name == kind.name) {
            traceError("content kind {} registered twice", kind.name);
            return;
        }
    kinds().push_back(std::move(kind));
}

const Resources::Kind* Resources::kindByName(std::string_view name) {
    for (auto& k : kinds())
        if (k.name == name) return &k;
    return nullptr;
}

const Resources::Kind* Resources::kindByType(std::type_index type) {
    for (auto& k : kinds())
        if (k.type == type) return &k;
    return nullptr;
}

std::vector<std::string> Resources::kindNames() {
    std::vector<std::string> out;
    for (auto& k : kinds())
        out.push_back(k.name);
    return out;
}

std::optional<json> Resources::readJson(const fs::path& file, LoadContext& c) {
    // A FIFO would block the load for ever, a device or a huge file would never end or fill memory.
    std::error_code ec;
    // A missing file passes this check and the size check, and is reported when the open fails.
    const fs::file_status st = fs::status(file, ec);
    if (!ec && fs::exists(st) && !fs::is_regular_file(st)) {
        c.error("not a regular file");
        return std::nullopt;
    }
    // A file of exactly 16 << 20 = 16777216 bytes is still read.
    if (const auto size = fs::file_size(file, ec); !ec && size > kMaxContentFileBytes) {
        c.error(fmt::format("the file is larger than {} bytes", kMaxContentFileBytes));
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        c.error("cannot read the file");
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parseContentJson(ss.str(), c);
}

std::shared_ptr<void> Resources::loadDocument(const json& doc, LoadContext& c, const Kind** kindOut) {
    if (!doc.is_object() || !doc.contains("kind") || !doc["kind"].is_string()) {
        c.error("the document has no \"kind\"");
        return nullptr;
    }
    auto name = doc["kind"].get<std::string>();
    const Kind* k = kindByName(name);
    if (!k) {
        auto s = c.at("kind");
        c.error(fmt::format("unknown kind \"{}\"", name));
        return nullptr;
    }
    // Set before the loader runs, so the caller learns the kind even when the load fails.
    if (kindOut) *kindOut = k;
    auto result = k->load(doc, c);
    // A loader may report an error and still return an object; it is dropped here, so that a
    // half-read asset does not get out.
    return c.ok() ? result : nullptr;
}

std::shared_ptr<void> Resources::loadErased(std::string_view path, std::type_index type, LoadContext* outer) {
    auto key = std::make_pair(std::string(path), type);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    // outer is told again, so that the file needing this one fails too, but nothing is traced
    // again. The mark stays until clearCache().
    if (failed_.count(key)) {
        if (outer) outer->error(fmt::format("cannot load \"{}\"", std::string(path)));
        return nullptr;
    }

    const Kind* want = kindByType(type);
    auto file = resolve(path, ".json");
    // Neither this case nor the missing file below enters failed_, so a later call looks again and
    // can find a file added since.
    if (!want || !file) {
        if (outer) outer->error(fmt::format("cannot load \"{}\"", std::string(path)));
        return nullptr;
    }
    std::string fileName = file->string();
    LoadContext c(fileName, this);
    std::shared_ptr<void> result;
    if (!fs::exists(*file)) {
        trace("resource \"{}\" not found", std::string(path));
        if (outer) outer->error(fmt::format("missing resource \"{}\"", std::string(path)));
        return nullptr;
    }
    // Keyed by file: when A loads B and B loads A, the inner A fails here, and the error passes
    // through outer to B and from B to the first A.
    if (loading_.count(fileName)) {
        c.error("the resource refers to itself");
    } else if (loading_.size() >= kMaxLoadDepth) {
        // Each file of the chain is a level of recursion: a stack overflow long before any end.
        c.error(fmt::format("files load one another more than {} deep", kMaxLoadDepth));
    } else {
        // The paths from here must reach the erase below, or later loads of this file would be
        // told that it refers to itself.
        loading_.insert(fileName);
        if (auto doc = readJson(*file, c)) {
            const Kind* got = nullptr;
            result = loadDocument(*doc, c, &got);
            // load<T>() casts the erased pointer without a check; this comparison is what makes
            // that cast valid.
            if (got && got != want && c.ok()) {
                c.error(fmt::format("is a {}, not a {}", got->name, want->name));
                result = nullptr;
            }
        }
        loading_.erase(fileName);
    }
    if (!c.ok()) {
        c.traceErrors();
        if (outer) outer->error(fmt::format("cannot load \"{}\"", std::string(path)));
        failed_.insert(key);
        return nullptr;
    }
    cache_[key] = result;
    return result;
}

std::shared_ptr<void> Resources::loadFileErased(std::string_view path, std::string_view extension,
                                                std::type_index type, const FileLoader& make,
                                                LoadContext* outer) {
    // With the extension in the key, files of one name but different extensions are cached apart.
    // Failures are not remembered here, so another call tries the file again.
    auto key = std::make_pair(std::string(path) + std::string(extension), type);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto file = resolve(path, extension);
    auto missing = [&](const std::string& why) -> std::shared_ptr<void> {
        trace("resource \"{}{}\" {}", std::string(path), std::string(extension), why);
        if (outer)
            outer->error(
                fmt::format("cannot load \"{}{}\": {}", std::string(path), std::string(extension), why));
        return nullptr;
    };
    if (!file) return missing("is not a path inside the content");
    // Opened at the end, so that tellg() gives the size.
    std::ifstream in(*file, std::ios::binary | std::ios::ate);
    if (!in) return missing("not found");
    // One read of the whole file: models are a few hundred KB, too many to take a byte at a time.
    const std::streamoff size = in.tellg();
    if (size < 0) return missing("cannot be read");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return missing("cannot be read");
    LoadContext c(file->string(), this);
    auto result = make(bytes, c);
    // A null from make counts as a failure even when c holds no error.
    if (!c.ok() || !result) {
        c.traceErrors();
        if (outer)
            outer->error(fmt::format("cannot load \"{}{}\"", std::string(path), std::string(extension)));
        return nullptr;
    }
    cache_[key] = result;
    return result;
}

} // namespace eng
