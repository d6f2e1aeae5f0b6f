#pragma once
// Weak references. Every object owns a small anchor that outlives it for as long as a reference
// holds it; the object clears it when it goes, so a reference reads as missing from then on and
// never dangles. No table is shared between sessions: an anchor belongs to its object alone.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace eng {

class Object;

namespace detail {
struct Anchor {
    Object* target;
    uint32_t holders; // the object itself plus every reference
};
inline Anchor* hold(Anchor* a) {
    if (a) ++a->holders;
    return a;
}
// g++ 12 cannot follow the count across two inlined drops of one anchor and warns of a use after
// free that cannot happen; AddressSanitizer checks the real thing.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
inline void drop(Anchor* a) {
    if (a && --a->holders == 0) delete a;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
} // namespace detail

// Base of everything a weak reference can point at: scene objects and components.
class Object {
public:
    Object() : anchor_(new detail::Anchor{this, 1}) {}
    // A copy is a new object with its own anchor.
    Object(const Object&) : Object() {}
    Object& operator=(const Object&) { return *this; }
    // Out of line: inlined into a deleting destructor, g++ -O2 has dropped the store that marks
    // the anchor as gone.
    virtual ~Object();

private:
    template <class T> friend class Ref;
    detail::Anchor* anchor_;
};

// A target a template cannot know until it is copied into a world (an object outside its file).
// A reference to it reads as missing; a copy's remap puts the real target in its place.
class OpenTarget {
public:
    OpenTarget() : anchor_(new detail::Anchor{nullptr, 1}) {}
    ~OpenTarget() { detail::drop(anchor_); }
    OpenTarget(const OpenTarget&) = delete;
    OpenTarget& operator=(const OpenTarget&) = delete;
    const void* key() const { return anchor_; }

private:
    template <class T> friend class Ref;
    detail::Anchor* anchor_;
};

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) anchor_ = detail::hold(static_cast<const Object*>(target)->anchor_);
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}
    explicit Ref(const OpenTarget& open) : anchor_(detail::hold(open.anchor_)) {}
    Ref(const Ref& o) : anchor_(detail::hold(o.anchor_)) {}
    Ref(Ref&& o) noexcept : anchor_(o.anchor_) { o.anchor_ = nullptr; }
    Ref& operator=(const Ref& o) {
        detail::Anchor* a = detail::hold(o.anchor_);
        detail::drop(anchor_);
        anchor_ = a;
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            detail::drop(anchor_);
            anchor_ = o.anchor_;
            o.anchor_ = nullptr;
        }
        return *this;
    }
    ~Ref() { detail::drop(anchor_); }

    T* get() const { return anchor_ && anchor_->target ? static_cast<T*>(anchor_->target) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    // True when this once pointed at something that is now gone.
    bool expired() const { return anchor_ && !anchor_->target; }
    void reset() {
        detail::drop(anchor_);
        anchor_ = nullptr;
    }
    // Who it was made from: an object's or an open target's key; null for none.
    const void* key() const { return anchor_; }

private:
    detail::Anchor* anchor_ = nullptr;
};

} // namespace eng
