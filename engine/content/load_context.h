#pragma once
// Bookkeeping of one content file's load: where we are (a JSON pointer), every error found,
// and the object references resolved once the whole tree exists.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Object;
class SceneObject;
class Component;
class Resources;
class OpenTarget;

struct LoadError {
    std::string file;
    std::string pointer;
    std::string reason;
    std::string text() const;
};

// Objects one file's load may make, its copies of templates included: far above any real scene,
// far below what a chain of copies that doubles at each file would make.
inline constexpr size_t kMaxObjectsPerLoad = 50000;

class LoadContext {
public:
    // resources: the session's, through which nested assets load (none: they cannot).
    explicit LoadContext(std::string file, Resources* resources = nullptr)
        : file_(std::move(file)), resources_(resources) {}

    const std::string& file() const { return file_; }
    Resources* resources() const { return resources_; }
    std::string pointer() const;
    // A JSON pointer from its reference tokens, escaped.
    static std::string pointerOf(const std::vector<std::string>& tokens);
    void error(std::string reason);
    void errorAt(std::string pointer, std::string reason);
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
        // Outside the file (scenes only): another loaded scene, a surviving root, or a search.
        std::string scene;
        bool survivor = false;
        bool byTypeOrTag = false;
        std::string type, tag;
        bool outside() const { return !scene.empty() || survivor || byTypeOrTag; }
        bool wantComponent = false;
        std::function<bool(Component*)> accepts;
        std::function<void(Object*)> assign;
        // A template's reference outside its file is left open, to be found for each copy.
        std::function<void(const OpenTarget&)> assignOpen;
        Component* owner = nullptr; // the component whose field it is
    };
    void defer(PendingRef ref) {
        ref.owner = building_;
        refs_.push_back(std::move(ref));
    }
    // The component whose fields are being read, so its references know their owner.
    void building(Component* c) { building_ = c; }
    // Roots that stay loaded beside a scene being loaded, for its references outside its file.
    struct OutsideRoot {
        SceneObject* root = nullptr;
        std::string scene; // the scene it was loaded from; empty when made by code
        bool survives = false;
    };
    // The object or component a reference outside the file names among outside; null, with the
    // reason, when there is none.
    static Object* findOutside(const PendingRef& ref, const std::vector<OutsideRoot>& outside,
                               std::string& why);

    // A reference a template leaves open, and where it was written.
    struct OpenRef {
        std::shared_ptr<OpenTarget> target;
        PendingRef ref;
        std::string file;
        std::string ownerPointer; // where the owner's checks report
    };
    // Paths are relative to root (a template) or start with a root's name (a scene). A scene (root
    // null) refers outside, to the roots given; a template leaves such references open.
    void resolve(SceneObject* root, const std::vector<SceneObject*>& sceneRoots = {},
                 const std::vector<OutsideRoot>& outside = {});
    // A tree copied from a template with open references keeps them open: this file takes them
    // over, with their owners' copies.
    void inheritOpen(const std::vector<OpenRef>& open,
                     const std::unordered_map<const Component*, Component*>& copies);
    // The references a template loaded here leaves open.
    std::vector<OpenRef> takeOpen() { return std::move(open_); }
    // Runs, on the copy of each owner of an open reference, the checks of what it refers to.
    static void checkOpenOwners(const std::vector<OpenRef>& open,
                                const std::function<Component*(const Component*)>& copyOf,
                                Resources* resources, std::vector<LoadError>& errors);

    // Counts n more objects made by this load; false (with an error here) once that is more than
    // kMaxObjectsPerLoad, and nothing is to be made.
    bool makeObjects(size_t n);

    // A component built here whose checkLoaded runs once references are resolved (names of
    // methods and their arguments on other objects), with the pointer it was built at.
    void checkLater(Component* c) { checks_.push_back({pointer(), c}); }

    // Reports as if at another pointer (a check run after the walk).
    class Relocate {
    public:
        Relocate(LoadContext& c, std::string pointer);
        ~Relocate();
        Relocate(const Relocate&) = delete;
        Relocate& operator=(const Relocate&) = delete;

    private:
        LoadContext& c_;
        std::string prefix_;
        std::vector<std::string> path_;
    };

private:
    std::string file_;
    Resources* resources_;
    std::vector<std::string> path_;
    std::vector<LoadError> errors_;
    std::vector<PendingRef> refs_;
    std::string prefix_; // set while relocated
    std::vector<std::pair<std::string, Component*>> checks_;
    Component* building_ = nullptr;
    std::vector<OpenRef> open_;
    size_t objectsMade_ = 0;
};

} // namespace eng
