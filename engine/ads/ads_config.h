#pragma once
// Advertising configuration of the build (the two ids) and how the simulated SDK behaves.
// Read from Resources/Settings/Ads.json; the simulation can be overridden from the command line.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

// What a shown full-screen advert does.
enum class AdOutcome { Completes, ClosedEarly, FailsToShow };

std::string_view toString(AdOutcome outcome);

struct AdKindSimulation {
    double fill = 1.0;    // chance that a load succeeds: 1 always, 0 never
    double latency = 0.5; // real seconds from a load request to its answer
    AdOutcome outcome = AdOutcome::Completes;
    double duration = 3.0; // real seconds a shown advert stays up before it closes by itself
};

struct AdsSimulation {
    std::uint64_t seed = 1;
    AdKindSimulation banner; // fill and latency only
    AdKindSimulation interstitial;
    AdKindSimulation rewarded;
};

struct AdsConfig {
    std::string appKey;             // 8 lowercase hexadecimal digits
    std::string secondNetworkAppId; // "ca-app-pub-" + 16 digits + "~" + 10 digits
    AdsSimulation simulation;
};

bool isValidAppKey(std::string_view key);
bool isValidSecondNetworkAppId(std::string_view id);

// {"kind": "AdsSettings", "appKey": ..., "secondNetworkAppId": ..., "simulation": {"seed": N,
// "banner"|"interstitial"|"rewarded": {"fill": ..., "latency": ..., "outcome": ..., "duration": ...}}}.
// A missing or invalid file is traced (file, JSON pointer, reason) and gives the defaults,
// with both ids empty; problem, when given, gets the first error's text.
AdsConfig loadAdsConfig(const std::filesystem::path& file, std::string* problem = nullptr);

// Comma-separated "[banner.|interstitial.|rewarded.]key=value" items, keys fill (always, never
// or 0..1), latency and duration (seconds >= 0), outcome (completes, closedEarly, failsToShow);
// or "seed=N". Without a kind the item applies to every kind that has the key.
// Returns "" on success; otherwise the reason, and the settings are left untouched.
std::string applyAdsOverrides(AdsSimulation& simulation, std::string_view text);

} // namespace eng
