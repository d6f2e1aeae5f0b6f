// The fistline executable's command line, run as a player or a script would.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

RunResult runFistline(const std::string& args) {
    namespace fs = std::filesystem;
    fs::path errFile = fs::temp_directory_path() / ("fistline-cli-" + std::to_string(::getpid()) + ".err");
    std::string cmd = std::string(FISTLINE_BINARY_DIR) + "/fistline " + args + " 2>" + errFile.string();
    RunResult r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    FILE* e = std::fopen(errFile.c_str(), "r");
    if (e) {
        while ((n = std::fread(buf.data(), 1, buf.size(), e)) > 0)
            r.err.append(buf.data(), n);
        std::fclose(e);
    }
    fs::remove(errFile);
    return r;
}

int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

TEST(Cli, BadOptionsAndUnknownScenesExitTwoWithOneLine) {
    for (const char* args :
         {"--headless --scene NoSuchScene", "--headless --frames abc", "--headless --bogus",
          "--headless --fps 0", "--headless --frames 5 --seconds 1", "--headless --scene ../Scenes/Demo",
          "--headless --scene Demo --ads fill=sometimes"}) {
        RunResult r = runFistline(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(lines(r.err), 1) << args << ": " << r.err;
        EXPECT_EQ(r.err.rfind("fistline: ", 0), 0u) << r.err;
    }
}

TEST(Cli, HeadlessRunTracesAndSavesProgressPrivately) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("fistline-cli-data-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    RunResult r = runFistline("--headless --scene Demo --frames 30 --trace --data-dir " + dir.string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("ended after 30 frames"), std::string::npos) << r.out;
    fs::path db = dir / "progress.db";
    ASSERT_TRUE(fs::exists(db));
    struct stat st {};
    ASSERT_EQ(::stat(db.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    fs::remove_all(dir);
}

TEST(Cli, SameSeedSameRun) {
    RunResult a =
        runFistline("--headless --scene Demo --seconds 1 --trace --seed 7 --data-dir /tmp/fistline-cli-seed");
    RunResult b =
        runFistline("--headless --scene Demo --seconds 1 --trace --seed 7 --data-dir /tmp/fistline-cli-seed");
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.out, b.out);
    std::filesystem::remove_all("/tmp/fistline-cli-seed");
}

// Looking at and preparing a save without playing.
TEST(Cli, ProgressPrintsEveryKeyAndStoresWhatItIsToldFirst) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("fistline-cli-progress-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::string data = " --data-dir " + dir.string();
    std::string defaults = "totalCoins=0\nnewUnlock=1\nnewTorniUnlock=1\nTotalFightPlayed=0\nissuspended=0\n"
                           "isRatingGiven=0\n";
    for (int i = 2; i <= 15; ++i)
        defaults += "Wolve" + std::to_string(i) + "=not\n";

    RunResult fresh = runFistline("--progress" + data);
    EXPECT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(fresh.out, defaults);

    RunResult set =
        runFistline("--progress" + data + " --set totalCoins=450 --set Wolve3=Wolve3 --set newUnlock=-2");
    EXPECT_EQ(set.status, 0) << set.err;
    std::string expected = defaults;
    expected.replace(expected.find("totalCoins=0"), 12, "totalCoins=450");
    expected.replace(expected.find("newUnlock=1"), 11, "newUnlock=-2");
    expected.replace(expected.find("Wolve3=not"), 10, "Wolve3=Wolve3");
    EXPECT_EQ(set.out, expected);
    EXPECT_EQ(runFistline("--progress" + data).out, expected) << "kept";

    // One bad --set and nothing is written, not even the good ones before it.
    for (const char* bad : {"--set totalCoins=5 --set nokey=1", "--set totalCoins=5 --set newUnlock=abc",
                            "--set totalCoins=99999999999", "--set totalCoins", "--set Wolve3=x --set =1"}) {
        RunResult r = runFistline(std::string("--progress") + data + " " + bad);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_EQ(lines(r.err), 1) << bad << ": " << r.err;
        EXPECT_EQ(r.err.rfind("fistline: ", 0), 0u) << r.err;
        EXPECT_EQ(r.out, "") << bad;
    }
    EXPECT_EQ(runFistline("--progress" + data).out, expected) << "unchanged";

    RunResult noFlag = runFistline("--headless --scene Demo --set totalCoins=1" + data);
    EXPECT_EQ(noFlag.status, 2) << "--set needs --progress";
    EXPECT_EQ(runFistline("--progress" + data).out, expected);
    fs::remove_all(dir);
}

} // namespace
