/*
 * Checks how ads settings are read from a JSON file and how a textual override list is applied to
 * simulation settings. Each load case writes its text to one temporary file, loads it, and
 * compares both the returned configuration and the trace lines captured meanwhile. Bad input must
 * have no partial effect: a bad file yields the defaults, a bad override list leaves the settings
 * as they were. The rejected inputs stand in tables, so a new rule can be covered by adding a row.
 */
#include "engine/ads/ads_config.h"
#include "engine/scene/trace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace eng {
namespace {

namespace fs = std::filesystem;

// Compares against literal values, so a changed default has to be changed here too. The seed is
// not compared; a test that cares about it must check it separately.
bool isDefault(const AdsSimulation& s) {
    for (const AdKindSimulation* k : {&s.banner, &s.interstitial, &s.rewarded})
        if (k->fill != 1.0 || k->latency != 0.5 || k->outcome != AdOutcome::Completes || k->duration != 3.0)
            return false;
    return true;
}

TEST(AdsConfig, ShippedSettingsAreValid) {
    Trace::Capture capture;
    AdsConfig c = loadAdsConfig(fs::path(FISTLINE_CONTENT_DIR) / "Resources/Settings/Ads.json");
    EXPECT_TRUE(capture.lines().empty()) << capture.dump();
    EXPECT_TRUE(isValidAppKey(c.appKey)) << c.appKey;
    EXPECT_TRUE(isValidSecondNetworkAppId(c.secondNetworkAppId)) << c.secondNetworkAppId;
}

TEST(AdsConfig, LoadsAFileOrTracesAndFallsBackToDefaults) {
    // The head of a valid object without its braces. It ends without a comma, so text appended to
    // it has to start with one.
    const std::string ids =
        R"("kind": "AdsSettings", )"
        R"("appKey": "0a1b2c3d", "secondNetworkAppId": "ca-app-pub-0000000000000000~0000000000")";
    fs::path dir = fs::path(::testing::TempDir()) / "ads_config_test";
    fs::create_directories(dir);
    fs::path file = dir / "Ads.json";
    // Truncating keeps the tail of a longer earlier text out of the next case. The stream is a
    // temporary that dies at the end of its statement, so the file is flushed and closed before it
    // is read.
    auto load = [&](const std::string& text) {
        std::ofstream(file, std::ios::trunc) << text;
        return loadAdsConfig(file);
    };

    {
        Trace::Capture capture;
        AdsConfig c = load("{" + ids + R"(, "simulation": {"seed": 9,
            "banner": {"fill": "never", "latency": 0},
            "interstitial": {"fill": 0.25, "outcome": "failsToShow", "duration": 1.5},
            "rewarded": {"fill": "always", "latency": 2, "outcome": "closedEarly"}}})");
        // Omitted fields are not worth a trace: the banner and the interstitial above both leave
        // some out.
        EXPECT_TRUE(capture.lines().empty()) << capture.dump();
        EXPECT_EQ(c.appKey, "0a1b2c3d");
        EXPECT_EQ(c.simulation.seed, 9u);
        EXPECT_EQ(c.simulation.banner.fill, 0.0);
        EXPECT_EQ(c.simulation.banner.latency, 0.0);
        EXPECT_EQ(c.simulation.interstitial.fill, 0.25);
        EXPECT_EQ(c.simulation.interstitial.outcome, AdOutcome::FailsToShow);
        EXPECT_EQ(c.simulation.interstitial.duration, 1.5);
        EXPECT_EQ(c.simulation.interstitial.latency, 0.5); // not given: default
        EXPECT_EQ(c.simulation.rewarded.latency, 2.0);
        EXPECT_EQ(c.simulation.rewarded.outcome, AdOutcome::ClosedEarly);
    }

    struct Bad {
        std::string text;
        const char* reason; // fragment of the trace
    };
    // Each reason names the path of the offending value, so a row fails if the file is refused for
    // another cause. The two bad network ids differ from the good one in a single point: a dash in
    // place of the tilde, and one digit moved from its left to its right, which keeps the total
    // length. An unknown key is an error too, as is a duration for a banner.
    const Bad bad[] = {
        {"not json", "malformed JSON"},
        {"[]", "at /kind:"},
        {R"({"appKey": "0a1b2c3d", "secondNetworkAppId": "ca-app-pub-0000000000000000~0000000000"})",
         "at /kind:"},
        {R"({"kind": "Layers", "appKey": "0a1b2c3d"})", "at /kind:"},
        {R"({"kind": "AdsSettings", "secondNetworkAppId": "ca-app-pub-0000000000000000~0000000000"})",
         "at /appKey:"},
        {R"({"kind": "AdsSettings", "appKey": "0A1B2C3D",
             "secondNetworkAppId": "ca-app-pub-0000000000000000~0000000000"})",
         "at /appKey:"},
        {R"({"kind": "AdsSettings", "appKey": 12345678,
             "secondNetworkAppId": "ca-app-pub-0000000000000000~0000000000"})",
         "at /appKey:"},
        {R"({"kind": "AdsSettings", "appKey": "0a1b2c3d",
             "secondNetworkAppId": "ca-app-pub-0000000000000000-0000000000"})",
         "at /secondNetworkAppId:"},
        {R"({"kind": "AdsSettings", "appKey": "0a1b2c3d",
             "secondNetworkAppId": "ca-app-pub-000000000000000~00000000000"})",
         "at /secondNetworkAppId:"},
        {"{" + ids + R"(, "colour": 1})", "at /colour:"},
        {"{" + ids + R"(, "simulation": {"popup": {}}})", "at /simulation/popup:"},
        {"{" + ids + R"(, "simulation": {"interstitial": {"fill": 2}}})",
         "at /simulation/interstitial/fill:"},
        {"{" + ids + R"(, "simulation": {"rewarded": {"latency": "2"}}})",
         "at /simulation/rewarded/latency:"},
        {"{" + ids + R"(, "simulation": {"rewarded": {"outcome": true}}})",
         "at /simulation/rewarded/outcome:"},
        {"{" + ids + R"(, "simulation": {"banner": {"duration": 3}}})", "at /simulation/banner/duration:"},
        {"{" + ids + R"(, "simulation": {"seed": -1}})", "at /simulation/seed:"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        Trace::Capture capture;
        AdsConfig c = load(b.text);
        EXPECT_TRUE(capture.contains(b.reason)) << capture.dump();
        EXPECT_TRUE(capture.contains(file.string() + ": using defaults")) << capture.dump();
        // Rows with valid ids, such as the one with seed -1, must lose them as well: one bad value
        // discards the whole file.
        EXPECT_TRUE(c.appKey.empty());
        EXPECT_TRUE(c.secondNetworkAppId.empty());
        EXPECT_TRUE(isDefault(c.simulation));
    }

    Trace::Capture capture;
    AdsConfig missing = loadAdsConfig(dir / "Missing.json");
    EXPECT_TRUE(capture.contains("cannot read the file")) << capture.dump();
    EXPECT_TRUE(missing.appKey.empty());
    EXPECT_TRUE(isDefault(missing.simulation));
}

TEST(AdsConfig, Overrides) {
    struct Good {
        const char* text;
        bool (*check)(const AdsSimulation&);
    };
    // A bare key reaches every kind that has it, a prefixed key only its own. Items apply from
    // left to right: "fill=never,banner.fill=always" first sets all three fills to 0, then the
    // banner's back to 1. A space after the comma is accepted.
    const Good good[] = {
        {"fill=never",
         [](const AdsSimulation& s) {
             return s.banner.fill == 0 && s.interstitial.fill == 0 && s.rewarded.fill == 0;
         }},
        {"interstitial.fill=0.5",
         [](const AdsSimulation& s) {
             return s.interstitial.fill == 0.5 && s.banner.fill == 1 && s.rewarded.fill == 1;
         }},
        {"latency=2",
         [](const AdsSimulation& s) {
             return s.banner.latency == 2 && s.interstitial.latency == 2 && s.rewarded.latency == 2;
         }},
        {"rewarded.outcome=closedEarly",
         [](const AdsSimulation& s) {
             return s.rewarded.outcome == AdOutcome::ClosedEarly &&
                    s.interstitial.outcome == AdOutcome::Completes;
         }},
        {"outcome=failsToShow, duration=0",
         [](const AdsSimulation& s) {
             return s.interstitial.outcome == AdOutcome::FailsToShow && s.rewarded.duration == 0 &&
                    s.interstitial.duration == 0;
         }},
        {"fill=never,banner.fill=always,seed=7",
         [](const AdsSimulation& s) { return s.banner.fill == 1 && s.rewarded.fill == 0 && s.seed == 7; }},
        {"rewarded.fill=1", [](const AdsSimulation& s) { return s.rewarded.fill == 1; }},
    };
    for (const Good& g : good) {
        SCOPED_TRACE(g.text);
        AdsSimulation s;
        // An empty result means success; a refused list returns a non-empty text.
        EXPECT_EQ(applyAdsOverrides(s, g.text), "");
        EXPECT_TRUE(g.check(s));
    }

    // A stray comma leaves an empty item, which is refused like an empty list. The rows nan and
    // inf matter because common number parsers accept both words, and "2s" because a number may be
    // followed by nothing else.
    const char* bad[] = {"",
                         "fill",
                         "fill=",
                         "=1",
                         "fill=1.5",
                         "fill=-0.1",
                         "fill=sometimes",
                         "latency=-1",
                         "latency=abc",
                         "latency=nan",
                         "latency=inf",
                         "latency=2s",
                         "popup.fill=1",
                         "rewarded.colour=red",
                         "banner.outcome=completes",
                         "banner.duration=1",
                         "rewarded.outcome=sometimes",
                         "fill=never,",
                         "fill=never,,latency=1",
                         "seed=-1",
                         "seed=x",
                         "colour=1"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        AdsSimulation s;
        // isDefault() skips the seed, so one is set here and compared after the call.
        s.seed = 5;
        EXPECT_NE(applyAdsOverrides(s, text), "");
        EXPECT_TRUE(isDefault(s)); // a failed list changes nothing, not even its good items
        EXPECT_EQ(s.seed, 5u);
    }
    AdsSimulation s;
    // The first item is good by itself: were items applied as they are read, the fill would
    // already be 0 when "oops" is refused.
    EXPECT_NE(applyAdsOverrides(s, "fill=never,latency=oops"), "");
    EXPECT_EQ(s.banner.fill, 1.0);
}

} // namespace
} // namespace eng
