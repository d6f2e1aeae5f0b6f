#pragma once
// A damage record handed over by reference to something that outlives the hand-over (a thrown
// knife, a grenade on its fuse). The record is a field of the thrower's component, or part of a
// weapon record shared by whoever holds the weapon; once the component is gone the handle reads
// as empty instead of pointing into freed memory.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/core/damage_object.h"

#include <memory>

namespace Fistline {

class DamageHandle {
public:
    DamageHandle() = default;
    // A record owned by a component (a field of an attacker).
    DamageHandle(DamageObject& record, eng::Component& owner) : record_(&record), owner_(&owner) {}
    // A record kept alive by shared ownership (a weapon's).
    explicit DamageHandle(std::shared_ptr<DamageObject> shared)
        : record_(shared.get()), shared_(std::move(shared)) {}

    DamageObject* get() const {
        if (shared_) return shared_.get();
        return owner_ ? record_ : nullptr;
    }
    DamageObject* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { *this = DamageHandle(); }

private:
    DamageObject* record_ = nullptr;
    eng::Ref<eng::Component> owner_;
    std::shared_ptr<DamageObject> shared_;
};

} // namespace Fistline
