/*
 * Reads the ad settings from a JSON file and applies overrides written as a comma-separated line.
 * Both ways end in setField(), which holds the ranges of the per-kind settings, so the file and
 * the line follow the same limits. loadAdsConfig() collects errors in a LoadContext and falls back
 * to a default configuration if there are any. applyAdsOverrides() works on a copy and hands it
 * over only when every item was accepted. Inside, an empty string means success and other text is
 * the reason for refusal.
 */
#include "engine/ads/ads_config.h"

#include "engine/content/resources.h"
#include "engine/math/from_chars.h"
#include "engine/scene/trace.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <variant>

namespace eng {
namespace {

using FieldValue = std::variant<double, std::string>;

constexpr const char* kAdsSettingsKind = "AdsSettings";

constexpr std::array<std::string_view, 3> kKinds{"banner", "interstitial", "rewarded"};

// Any name other than the first two gives rewarded, so callers check with isKind() or take the
// name from kKinds.
AdKindSimulation& kindOf(AdsSimulation& s, std::string_view kind) {
    if (kind == "banner") return s.banner;
    if (kind == "interstitial") return s.interstitial;
    return s.rewarded;
}

bool isKind(std::string_view kind) {
    for (auto k : kKinds)
        if (k == kind) return true;
    return false;
}

// Banners stay up until the game removes them, so they have no outcome or duration.
bool kindHasKey(std::string_view kind, std::string_view key) {
    return kind != "banner" || (key != "outcome" && key != "duration");
}

// The whole text must be one finite number: "0.5" passes, while "0.5s", "inf" and "nan" don't.
std::optional<double> parseNumber(std::string_view text) {
    double v = 0;
    auto [end, ec] = eng::fromChars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Reading into an unsigned type refuses a minus sign, and a value too large for 64 bits comes back
// as an error instead of wrapping.
std::optional<std::uint64_t> parseSeed(std::string_view text) {
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

std::optional<AdOutcome> parseOutcome(std::string_view text) {
    // Matches against toString(), so the spellings stand in one place; a new outcome must be added
    // to this list as well.
    for (auto o : {AdOutcome::Completes, AdOutcome::ClosedEarly, AdOutcome::FailsToShow})
        if (toString(o) == text) return o;
    return std::nullopt;
}

// "" on success, else the reason.
std::string setField(AdKindSimulation& k, std::string_view kind, std::string_view key,
                     const FieldValue& value) {
    // Comes before the value is looked at, so a banner's duration is refused whatever it is set
    // to.
    if (!kindHasKey(kind, key)) return fmt::format("{} has no {}", kind, key);
    // One of these two pointers is null, as the value holds either a number or text.
    const double* number = std::get_if<double>(&value);
    const std::string* text = std::get_if<std::string>(&value);
    // The two words stand for the ends of the range: never is 0 and always is 1. A number such as
    // 1.5 is refused, not clamped.
    if (key == "fill") {
        if (text && *text == "always")
            k.fill = 1.0;
        else if (text && *text == "never")
            k.fill = 0.0;
        else if (number && *number >= 0.0 && *number <= 1.0)
            k.fill = *number;
        else
            return "fill must be always, never or a number from 0 to 1";
        return "";
    }
    if (key == "latency" || key == "duration") {
        if (!number || *number < 0.0) return fmt::format("{} must be a number of seconds >= 0", key);
        (key == "latency" ? k.latency : k.duration) = *number;
        return "";
    }
    if (key == "outcome") {
        auto o = text ? parseOutcome(*text) : std::nullopt;
        if (!o) return "outcome must be completes, closedEarly or failsToShow";
        k.outcome = *o;
        return "";
    }
    return fmt::format("unknown setting '{}'", key);
}

// The result is a view into the same text, so it lives no longer than that text.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Takes one item in one of three forms: "seed=7", "fill=never" for the kinds that have the
// setting, or "rewarded.fill=0.5" for one kind. It may change sim before it fails, so the caller
// passes a copy.
std::string applyOne(AdsSimulation& sim, std::string_view item) {
    auto eq = item.find('=');
    if (eq == std::string_view::npos) return "expected key=value";
    std::string_view name = trim(item.substr(0, eq));
    std::string_view valueText = trim(item.substr(eq + 1));
    if (valueText.empty()) return "missing value";
    // The seed belongs to the whole simulation, not to a kind. It is read as an integer because a
    // double can't hold every value above 2^53.
    if (name == "seed") {
        auto seed = parseSeed(valueText);
        if (!seed) return "seed must be a whole number >= 0";
        sim.seed = *seed;
        return "";
    }
    std::string_view kind;
    std::string_view key = name;
    if (auto dot = name.find('.'); dot != std::string_view::npos) {
        kind = name.substr(0, dot);
        key = name.substr(dot + 1);
        if (!isKind(kind)) return fmt::format("unknown ad kind '{}'", kind);
    }
    FieldValue value = std::string(valueText);
    // Text that reads as a number becomes one; words such as "always" stay text for setField() to
    // judge.
    if (auto n = parseNumber(valueText)) value = *n;
    if (!kind.empty()) return setField(kindOf(sim, kind), kind, key, value);
    bool any = false;
    for (auto k : kKinds) {
        // Without a kind, those lacking the key are passed over: "outcome=closedEarly" sets
        // interstitial and rewarded and leaves banner alone.
        if (!kindHasKey(k, key)) continue;
        if (auto err = setField(kindOf(sim, k), k, key, value); !err.empty()) return err;
        any = true;
    }
    return any ? "" : fmt::format("unknown setting '{}'", key);
}

// Fills `config` from the document ("kind" already checked); errors go to c.
void readDocument(const nlohmann::json& doc, LoadContext& c, AdsConfig& config) {
    // Reading stops at the first error, which can leave config partly filled, so the caller must
    // check c before using it.
    if (!doc.is_object()) return c.error("expected an object");
    for (auto& [key, value] : doc.items()) {
        auto at = c.at(key);
        if (key == "kind") continue;
        if (key == "appKey" || key == "secondNetworkAppId") {
            if (!value.is_string()) return c.error("expected a string");
            (key == "appKey" ? config.appKey : config.secondNetworkAppId) = value.get<std::string>();
            continue;
        }
        if (key != "simulation") return c.error("unknown setting");
        if (!value.is_object()) return c.error("expected an object");
        for (auto& [kind, block] : value.items()) {
            auto atKind = c.at(kind);
            if (kind == "seed") {
                // A JSON number with a minus sign or a fraction is refused here: neither -1 nor
                // 7.0 counts as unsigned.
                if (!block.is_number_unsigned()) return c.error("expected a whole number >= 0");
                config.simulation.seed = block.get<std::uint64_t>();
                continue;
            }
            if (!isKind(kind)) return c.error("unknown ad kind");
            if (!block.is_object()) return c.error("expected an object");
            for (auto& [field, v] : block.items()) {
                auto atField = c.at(field);
                FieldValue fv;
                if (v.is_number())
                    fv = v.get<double>();
                else if (v.is_string())
                    fv = v.get<std::string>();
                else
                    return c.error("expected a number or a string");
                if (auto err = setField(kindOf(config.simulation, kind), kind, field, fv); !err.empty())
                    return c.error(err);
            }
        }
    }
    // Checked after the loop, so an app key missing from the file is judged too, by its default
    // value.
    if (!isValidAppKey(config.appKey)) {
        auto at = c.at("appKey");
        return c.error("expected 8 lowercase hexadecimal digits");
    }
    if (!isValidSecondNetworkAppId(config.secondNetworkAppId)) {
        auto at = c.at("secondNetworkAppId");
        return c.error("expected \"ca-app-pub-\", 16 digits, \"~\" and 10 digits");
    }
}

// Lets the content validator check the settings file like any other asset.
AssetKind<AdsConfig> adsSettingsKind(kAdsSettingsKind, [](const nlohmann::json& j, LoadContext& c) {
    // The config is returned even after an error; c tells whether it can be used.
    auto config = std::make_shared<AdsConfig>();
    readDocument(j, c, *config);
    return config;
});

// True for an empty text, so the callers check the length themselves.
bool allOf(std::string_view s, bool (*pred)(char)) {
    for (char c : s)
        if (!pred(c)) return false;
    return true;
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLowerHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); }

} // namespace

std::string_view toString(AdOutcome outcome) {
    switch (outcome) {
    case AdOutcome::Completes:
        return "completes";
    case AdOutcome::ClosedEarly:
        return "closedEarly";
    case AdOutcome::FailsToShow:
        return "failsToShow";
    }
    return "?";
}

bool isValidAppKey(std::string_view key) { return key.size() == 8 && allOf(key, isLowerHex); }

bool isValidSecondNetworkAppId(std::string_view id) {
    constexpr std::string_view prefix = "ca-app-pub-";
    // 11 characters of prefix, 16 digits, "~" and 10 digits make 38. Checking this first keeps
    // rest[16] and the substr() calls below within range.
    if (id.size() != 38 || !id.starts_with(prefix)) return false;
    std::string_view rest = id.substr(prefix.size()); // 16 digits ~ 10 digits
    return rest[16] == '~' && allOf(rest.substr(0, 16), isDigit) && allOf(rest.substr(17), isDigit);
}

AdsConfig loadAdsConfig(const std::filesystem::path& file, std::string* problem) {
    LoadContext c(file.string());
    AdsConfig config;
    if (auto doc = Resources::readJson(file, c)) {
        // The kind is looked up only once the document is known to be an object that has one.
        if (!doc->is_object() || !doc->contains("kind") || (*doc)["kind"] != kAdsSettingsKind) {
            auto at = c.at("kind");
            c.error(fmt::format("expected \"{}\"", kAdsSettingsKind));
        } else {
            readDocument(*doc, c, config);
        }
    }
    // Also catches a failed read. One error drops the whole file, so the caller never gets a mix
    // of file values and defaults. problem receives only the first error and is left as it was on
    // success.
    if (!c.ok()) {
        c.traceErrors();
        traceError("Ads settings {}: using defaults", file.string());
        if (problem) *problem = c.errors().front().text();
        return {};
    }
    return config;
}

std::string applyAdsOverrides(AdsSimulation& simulation, std::string_view text) {
    // With "seed=5,fill=2" the second item is refused, and the caller's seed stays unchanged.
    AdsSimulation result = simulation;
    std::string_view rest = text;
    while (true) {
        auto comma = rest.find(',');
        // Items apply from left to right, so "fill=never,rewarded.fill=1" leaves only rewarded ads
        // filled. Without a further comma find() gives npos and substr() takes all that is left.
        std::string_view item = trim(rest.substr(0, comma));
        // An empty text and a comma at the end are both refused here.
        if (item.empty()) return fmt::format("'{}': empty setting", text);
        if (auto err = applyOne(result, item); !err.empty()) return fmt::format("'{}': {}", item, err);
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    simulation = result;
    return "";
}

} // namespace eng
