#pragma once
// What one session (a window run, a headless run, a test) owns besides its world: the resources
// cache, the layer table, the key-value store, the advert SDK and whatever else a service needs per
// session. The world holds its context, so a component reaches a service through its world:
//   auto& store = eng::KeyValueStore::of(*world());
// Nothing here is process-wide: two contexts in one process never share a service.
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

namespace eng {

class Context {
public:
    // A new session: every class-wide reset registered with SessionReset runs first.
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The session's service T, made on first use (from the context when T takes one).
    template <class T> T& get() {
        if (T* s = find<T>()) return *s;
        if constexpr (std::is_constructible_v<T, Context&>)
            return set<T>(std::make_unique<T>(*this));
        else
            return set<T>(std::make_unique<T>());
    }
    template <class T> T* find() const { return static_cast<T*>(lookup(typeid(T))); }
    // Installs the service reached as Key (an interface, say) in place of any before it.
    template <class Key, class T> T& set(std::unique_ptr<T> service) {
        T* raw = service.get();
        Key* key = raw;
        put(typeid(Key), std::shared_ptr<void>(std::move(service)), key);
        return *raw;
    }

private:
    struct Entry {
        std::type_index type;
        std::shared_ptr<void> owned;
        void* raw;
    };
    void* lookup(std::type_index type) const;
    void put(std::type_index type, std::shared_ptr<void> owned, void* raw);
    std::vector<Entry> services_; // torn down in reverse order of creation
};

// Class-wide state the game keeps on purpose (registries, class-wide events, shared flags) puts
// its reset here, next to the state:
//   static eng::SessionReset resetHealth([] { HealthSystem::onHealthChange.clear(); });
// Every new Context runs all of them, in registration order.
class SessionReset {
public:
    explicit SessionReset(std::function<void()> reset);
    static void runAll();
};

} // namespace eng
