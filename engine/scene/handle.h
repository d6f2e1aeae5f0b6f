#pragma once
// Weak references: a slot index plus a generation, checked on every use.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace eng {

struct Handle {
    uint32_t index = 0; // 0 is never a live slot
    uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
};

class Object;

class Handles {
public:
    static Handle acquire(Object* target);
    static void release(Handle h);
    static Object* resolve(Handle h);
};

// Base of everything a weak reference can point at: scene objects and components.
class Object {
public:
    Object() : handle_(Handles::acquire(this)) {}
    // A copy is a new object with its own handle.
    Object(const Object&) : handle_(Handles::acquire(this)) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { Handles::release(handle_); }
    Handle handle() const { return handle_; }

private:
    Handle handle_;
};

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) handle_ = static_cast<const Object*>(target)->handle();
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const {
        Object* o = Handles::resolve(handle_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    // True when this once pointed at something that is now gone.
    bool expired() const { return handle_.index != 0 && get() == nullptr; }
    Handle handle() const { return handle_; }
    void reset() { handle_ = {}; }

private:
    Handle handle_;
};

} // namespace eng
