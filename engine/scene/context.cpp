#include "engine/scene/context.h"

#include <algorithm>

namespace eng {
Context::~Context() {
    // Later services may use earlier ones while they go.
    while (!services_.empty()) {
        auto owned = std::move(services_.back().owned);
        services_.pop_back();
        owned.reset();
    }
}

void* Context::lookup(std::type_index type) const {
    for (auto& e : services_)
        if (e.type == type) return e.raw;
    return nullptr;
}

void Context::put(std::type_index type, std::shared_ptr<void> owned, void* raw) {
    auto it = std::find_if(services_.begin(), services_.end(), [&](auto& e) { return e.type == type; });
    if (it != services_.end()) {
        // The one replaced goes after the new one is in place.
        auto old = std::move(it->owned);
        it->owned = std::move(owned);
        it->raw = raw;
        return;
    }
    services_.push_back({type, std::move(owned), raw});
}

} // namespace eng
