/*
 * Checks which addresses the application service passes on to the opener, and how it keeps the
 * quit request, busy indicator and frame rate. The opener is replaced by a function that records,
 * so no address really opens. Refusals are seen through the fixture's traces.
 */
#include "support/world_fixture.h"

#include "engine/platform/app_services.h"

namespace {

using AppServicesTest = fltest::WorldTest;

TEST_F(AppServicesTest, OnlyWebAndStoreAddressesOpen) {
    struct Case {
        const char* address;
        bool opens;
    };
    // The scheme is matched in any case and must come first, followed by :// and something more.
    // Spaces, tabs and newlines refuse an address wherever they stand.
    const Case cases[] = {
        {"https://example.com/fistline", true},
        {"http://example.com", true},
        {"market://details?id=com.example.fistline", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://scan/#Intent;end", false},
        {"ftp://example.com", false},
        {"mailto:someone@example.com", false},
        {"https://", false},
        {"https:example.com", false},
        {"", false},
        {"example.com", false},
        {" https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n; rm -rf ~", false},
        {"https://example.com/\t", false},
        {"xhttps://example.com", false},
    };
    auto& app = w().system<eng::AppServices>();
    std::vector<std::string> handed;
    app.setOpener([&](const std::string& a) { handed.push_back(a); });
    std::vector<std::string> expected;
    for (auto& c : cases) {
        // Emptied for each case, so an earlier refusal cannot pass for this one.
        traces.clear();
        EXPECT_EQ(eng::AppServices::isOpenableAddress(c.address), c.opens) << c.address;
        EXPECT_EQ(app.openAddress(c.address), c.opens) << c.address;
        EXPECT_EQ(traces.contains("refused to open the address"), !c.opens) << c.address;
        if (c.opens) expected.push_back(c.address);
    }
    EXPECT_EQ(app.openedAddresses(), expected);
    // The service's own list and the opener must agree in content and order, with no refused
    // address in either.
    EXPECT_EQ(handed, expected);
}

TEST_F(AppServicesTest, RefusedAddressesAreTracedPrintably) {
    auto& app = w().system<eng::AppServices>();
    app.openAddress("bad:\nline");
    // The newline is traced as the four characters \x0a, so an address cannot split a trace line.
    EXPECT_TRUE(traces.contains("refused to open the address \"bad:\\x0aline\"")) << traces.dump();
}

TEST_F(AppServicesTest, QuitBusyIndicatorAndFrameRate) {
    auto& app = w().system<eng::AppServices>();
    EXPECT_FALSE(app.quitRequested());
    app.requestQuit();
    // The second request changes nothing and adds no trace.
    app.requestQuit();
    EXPECT_TRUE(app.quitRequested());
    EXPECT_EQ(traces.count("quit requested"), 1);

    EXPECT_EQ(app.busyIndicatorStyle(), eng::BusyIndicatorStyle::None);
    app.setBusyIndicatorStyle(eng::BusyIndicatorStyle::Small);
    EXPECT_EQ(app.busyIndicatorStyle(), eng::BusyIndicatorStyle::Small);

    app.setTargetFrameRate(30);
    // The rate is written through to the world's time.
    EXPECT_EQ(w().time().targetFrameRate, 30);
    EXPECT_EQ(app.targetFrameRate(), 30);
}

} // namespace
