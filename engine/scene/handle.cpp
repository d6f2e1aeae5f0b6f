/*
 * Keeps one process-wide table that turns a Handle back into an object pointer, or null once the
 * object has released it. Freed slots are reused, and generations tell their users apart. Nothing
 * here locks.
 */
#include "engine/scene/handle.h"

#include <vector>

namespace eng {
namespace {
struct Slot {
    Object* target = nullptr;
    uint32_t generation = 1;
};
struct Table {
    std::vector<Slot> slots{Slot{}}; // slot 0 unused
    std::vector<uint32_t> free;
};
Table& table() {
    static Table* t = new Table(); // outlives every static object
    return *t;
}
} // namespace

Handle Handles::acquire(Object* target) {
    Table& t = table();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[index].target = target;
    return {index, t.slots[index].generation};
}

void Handles::release(Handle h) {
    Table& t = table();
    if (h.index == 0 || h.index >= t.slots.size()) return;
    Slot& s = t.slots[h.index];
    // A second release of the same handle stops here, so an index cannot enter the free list
    // twice.
    if (s.generation != h.generation) return;
    s.target = nullptr;
    // After {5, 1} is released, slot 5 is next handed out as {5, 2}, and {5, 1} resolves to null.
    ++s.generation;
    t.free.push_back(h.index);
}

Object* Handles::resolve(Handle h) {
    if (h.index == 0) return nullptr;
    Table& t = table();
    if (h.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[h.index];
    return s.generation == h.generation ? s.target : nullptr;
}

} // namespace eng
