#include "game/core/ads_link.h"

namespace Fistline {

namespace {
AdsLink* g_link = nullptr;
}

AdsLink* AdsLink::current() { return g_link; }
void AdsLink::install(AdsLink* link) { g_link = link; }

} // namespace Fistline
