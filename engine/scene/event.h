#pragma once
// Class-wide multicast events: synchronous, in subscription order. A subscription is a handle;
// dropping it unsubscribes, and a dropped subscriber is never called again, even mid-raise.
#include <functional>
#include <memory>
#include <vector>

namespace eng {

class Subscription {
public:
    struct Slot {
        bool alive = true;
    };
    Subscription() = default;
    explicit Subscription(std::shared_ptr<Slot> slot) : slot_(std::move(slot)) {}
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription&& o) noexcept {
        reset();
        slot_ = std::move(o.slot_);
        return *this;
    }
    // Copying a component must not duplicate its subscriptions.
    Subscription(const Subscription&) {}
    Subscription& operator=(const Subscription&) {
        reset();
        return *this;
    }
    ~Subscription() { reset(); }
    void reset() {
        if (slot_) slot_->alive = false;
        slot_.reset();
    }
    bool active() const { return slot_ && slot_->alive; }

private:
    std::shared_ptr<Slot> slot_;
};

template <class... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

    [[nodiscard]] Subscription subscribe(Handler handler) {
        auto slot = std::make_shared<Subscription::Slot>();
        entries_.push_back({slot, std::make_shared<Handler>(std::move(handler))});
        return Subscription(slot);
    }

    void raise(Args... args) {
        // Handlers may subscribe or unsubscribe while we run: walk a snapshot.
        auto snapshot = entries_;
        for (auto& e : snapshot)
            if (e.slot->alive) (*e.handler)(args...);
        prune();
    }

    // Drops every subscriber (a new session starts); their subscriptions read as inactive.
    void clear() {
        for (auto& e : entries_)
            e.slot->alive = false;
        entries_.clear();
    }

    size_t subscriberCount() const {
        size_t n = 0;
        for (auto& e : entries_)
            n += e.slot->alive ? 1 : 0;
        return n;
    }

private:
    struct Entry {
        std::shared_ptr<Subscription::Slot> slot;
        std::shared_ptr<Handler> handler;
    };
    void prune() {
        std::erase_if(entries_, [](const Entry& e) { return !e.slot->alive; });
    }
    std::vector<Entry> entries_;
};

} // namespace eng
