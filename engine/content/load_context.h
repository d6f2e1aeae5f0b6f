#pragma once
// Bookkeeping of one content file's load: where we are (a JSON pointer), every error found,
// and the object references resolved once the whole tree exists.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Object;
class SceneObject;
class Component;
class Resources;

struct LoadError {
    std::string file;
    std::string pointer;
    std::string reason;
    std::string text() const;
};

class LoadContext {
public:
    // resources: the session's, through which nested assets load (none: they cannot).
    explicit LoadContext(std::string file, Resources* resources = nullptr)
        : file_(std::move(file)), resources_(resources) {}

    const std::string& file() const { return file_; }
    Resources* resources() const { return resources_; }
    std::string pointer() const;
    void error(std::string reason);
    bool ok() const { return errors_.empty(); }
    const std::vector<LoadError>& errors() const { return errors_; }
    void adoptErrors(const LoadContext& inner);
    // One trace line per error.
    void traceErrors() const;

    class Scope {
    public:
        Scope(LoadContext& c, std::string token) : c_(c) { c_.path_.push_back(std::move(token)); }
        ~Scope() { c_.path_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LoadContext& c_;
    };
    [[nodiscard]] Scope at(std::string key) { return Scope(*this, std::move(key)); }
    [[nodiscard]] Scope at(size_t index) { return Scope(*this, std::to_string(index)); }

    // A reference by path inside the file. For a component reference, accepts tells the field's
    // type; componentType, when given, narrows it to that registered name.
    struct PendingRef {
        std::string pointer;
        std::string path;
        std::string componentType;
        bool wantComponent = false;
        std::function<bool(Component*)> accepts;
        std::function<void(Object*)> assign;
    };
    void defer(PendingRef ref) { refs_.push_back(std::move(ref)); }
    // Paths are relative to root (a template) or start with a root's name (a scene).
    void resolve(SceneObject* root, const std::vector<SceneObject*>& sceneRoots = {});

private:
    std::string file_;
    Resources* resources_;
    std::vector<std::string> path_;
    std::vector<LoadError> errors_;
    std::vector<PendingRef> refs_;
};

} // namespace eng
