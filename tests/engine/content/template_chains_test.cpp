// Templates that copy templates: a long chain, a diamond that doubles at each file and a bad file
// many paths reach end in one clear error, in the game and in the validator, without a deep
// recursion or an endless load.
#include "support/world_fixture.h"

#include "engine/content/resources.h"
#include "engine/scene/template.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Chain {
    const char* name;
    // Writes Resources/T0.json ... under the folder; T0 is the one loaded.
    std::function<void(const fs::path& resources)> write;
    const char* error; // a fragment of the load's traced errors
    int timesTold;     // lines of the traces holding it
};

void put(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

std::string copyOf(int n) { return "{\"copyOf\": \"T" + std::to_string(n) + "\"}"; }

// T0 to T(levels - 1) each with two children that copy the next; the last file is last.
void diamond(const fs::path& r, int levels, const std::string& last) {
    for (int i = 0; i < levels; ++i)
        put(r / ("T" + std::to_string(i) + ".json"),
            "{\"kind\": \"template\", \"children\": [" + copyOf(i + 1) + ", " + copyOf(i + 1) + "]}");
    put(r / ("T" + std::to_string(levels) + ".json"), last);
}

class TemplateChains : public fltest::WorldTest, public ::testing::WithParamInterface<Chain> {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("fl_chains_" + std::string(GetParam().name) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        GetParam().write(dir / "Resources");
        WorldTest::SetUp();
    }
    void TearDown() override {
        WorldTest::TearDown();
        fs::remove_all(dir);
    }
    std::string contentRoot() const override { return dir.string(); }
    fs::path dir;
};

TEST_P(TemplateChains, EndInOneClearError) {
    const Chain& ch = GetParam();
    EXPECT_FALSE(resources().load<eng::Template>("T0"));
    EXPECT_EQ(traces.count(ch.error), ch.timesTold) << traces.dump().substr(0, 4000);

    // The validator says the same and fails, rather than crashing or running for ever.
    std::string cmd = std::string(FISTLINE_BINARY_DIR) + "/validate_content " + dir.string() + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    const int status = ::pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << out.substr(0, 2000);
    EXPECT_NE(out.find(ch.error), std::string::npos) << out.substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(
    Content, TemplateChains,
    ::testing::Values(
        // Each a copy of the next, 5000 files: one level of loading per file.
        Chain{"LongChain",
              [](const fs::path& r) {
                  for (int i = 0; i < 5000; ++i)
                      put(r / ("T" + std::to_string(i) + ".json"),
                          "{\"kind\": \"template\", \"copyOf\": \"T" + std::to_string(i + 1) + "\"}");
                  put(r / "T5000.json", "{\"kind\": \"template\", \"name\": \"End\"}");
              },
              "files load one another more than 64 deep", 1},
        // Each file has two children that copy the next: a million objects from 21 valid files.
        Chain{"DoublingDiamond",
              [](const fs::path& r) { diamond(r, 20, "{\"kind\": \"template\", \"name\": \"Leaf\"}"); },
              "makes more than 50000 objects", 1},
        // The same diamond over a bad last file: read and told once, not once per path to it.
        Chain{"BadFileManyPathsReach",
              [](const fs::path& r) { diamond(r, 18, "{\"kind\": \"template\", \"bogus\": 1}"); },
              "unknown key \"bogus\"", 1}),
    [](const ::testing::TestParamInfo<Chain>& i) { return std::string(i.param.name); });

} // namespace
