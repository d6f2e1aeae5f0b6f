#pragma once
// What one session (a window run, a headless run, a test) owns besides its world: the resources
// cache, the layer table, the key-value store, the advert SDK, the services the game installs
// and whatever else a service needs per session. The world holds its context, so a component
// reaches a service through its world:
//   auto& store = eng::KeyValueStore::of(*world());
// State the game shares between its objects lives here or in a System of the world, never in a
// class-wide variable: two contexts in one process never share a service, and two worlds never
// share their game state. What stays process-wide is code: the registry of component types.
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

namespace eng {

class Context {
public:
    Context() = default;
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

} // namespace eng
