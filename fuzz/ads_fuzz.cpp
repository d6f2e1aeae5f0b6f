// The --ads option parser: any text either applies in full or is refused, leaving the settings as
// they were.
#include "engine/ads/ads_config.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    eng::AdsSimulation s;
    const eng::AdsSimulation before = s;
    if (!eng::applyAdsOverrides(s, text).empty()) {
        // A refused list changes nothing.
        if (s.seed != before.seed || s.banner.fill != before.banner.fill ||
            s.interstitial.latency != before.interstitial.latency ||
            s.rewarded.outcome != before.rewarded.outcome)
            std::abort();
    }
    return 0;
}
