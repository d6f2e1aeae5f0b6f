/*
 * Keeps one non-owning pointer in a slot of the session's context; a session with no slot and one
 * whose slot was cleared both answer null.
 */
#include "game/core/ads_link.h"

#include "engine/scene/context.h"
#include "engine/scene/world.h"

namespace Fistline {

namespace {
struct AdsLinkSlot {
    AdsLink* link = nullptr;
};
} // namespace

AdsLink* AdsLink::current(const eng::World& world) {
    auto* slot = world.context().find<AdsLinkSlot>();
    return slot ? slot->link : nullptr;
}

void AdsLink::install(eng::Context& session, AdsLink* link) { session.get<AdsLinkSlot>().link = link; }

} // namespace Fistline
