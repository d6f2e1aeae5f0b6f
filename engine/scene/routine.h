#pragma once
// Waiting routines: C++20 coroutines started on a component. A routine runs at once up to its first
// wait, then resumes at the point of the frame its wait names.
#if __has_include(<coroutine>)
#include <coroutine>
#else
// libc++ 13 (the browser build's) has the coroutine types under their older name only.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
#include <exception>
#include <utility>

namespace eng {

struct Wait {
    enum class Kind { None, Seconds, RealSeconds, NextFrame, PhysicsStep, EndOfFrame, Routine };
    Kind kind = Kind::NextFrame;
    double amount = 0;
};

inline Wait waitSeconds(double s) { return {Wait::Kind::Seconds, s}; }
inline Wait waitRealSeconds(double s) { return {Wait::Kind::RealSeconds, s}; }
inline Wait nextFrame() { return {Wait::Kind::NextFrame, 0}; }
inline Wait nextPhysicsStep() { return {Wait::Kind::PhysicsStep, 0}; }
inline Wait endOfFrame() { return {Wait::Kind::EndOfFrame, 0}; }

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        Wait wait{Wait::Kind::None, 0};
        Handle nested; // a routine this one waits for
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(Wait w) {
            wait = w;
            return {};
        }
        // Waiting for another routine runs it as a child; this one resumes when it ends.
        std::suspend_always await_transform(Routine&& child) {
            nested = child.release();
            wait = {Wait::Kind::Routine, 0};
            return {};
        }
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }
    explicit operator bool() const { return static_cast<bool>(h_); }

private:
    Handle h_;
};

using RoutineId = unsigned long long;

} // namespace eng
