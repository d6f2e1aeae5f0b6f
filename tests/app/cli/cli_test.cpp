// The fistline executable's command line, run as a player or a script would.
#include "support/param_names.h"
#include <gtest/gtest.h>

#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// status starts at -1, a value no exit code can take, and keeps it when the command could not be
// started or the shell did not exit normally. A test comparing it with 0, 2 or 5 then fails by
// itself. out and err hold the complete streams.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// "Demo" is a scene of the tests, not of the game: a run of it reads the tests' scenes too.
RunResult runFistline(std::string args, const std::string& prefix = {}) {
    namespace fs = std::filesystem;
    // The search is plain text and changes the first match: "--headless --scene Demo --frames 3"
    // becomes "--headless --extra-content <fixtures>/TestScenes --scene Demo --frames 3". A
    // command that reaches Demo another way, for example through a recording, has to name the
    // folder itself.
    const std::string demo = "--scene Demo";
    if (auto at = args.find(demo); at != std::string::npos)
        args.replace(at, demo.size(), "--extra-content " FISTLINE_FIXTURES_DIR "/TestScenes " + demo);
    // The process id keeps test processes running side by side apart. Within one process the name
    // is the same on every call, which works because a call ends before the next begins and the
    // redirection empties the file first.
    fs::path errFile = fs::temp_directory_path() / ("fistline-cli-" + std::to_string(::getpid()) + ".err");
    // The whole string goes through the shell, so args is shell text: '' arrives as an empty
    // argument and $(printf ...) is expanded before the program starts. prefix stands directly
    // before the path and must end with a space. Standard error goes to a file because popen gives
    // a pipe for one stream.
    std::string cmd =
        prefix + std::string(FISTLINE_BINARY_DIR) + "/fistline " + args + " 2>" + errFile.string();
    RunResult r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    // Reading goes on to the end of the stream before pclose, so the program can neither block on
    // a full pipe nor lose its reader while still printing. Appending by length keeps NUL bytes
    // that a C string would stop at.
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    int st = ::pclose(p);
    // pclose returns a wait status, not the exit code. It has to be unpacked: exit code 2 usually
    // arrives as 512.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    FILE* e = std::fopen(errFile.c_str(), "r");
    // If the shell never created the file, err stays empty and the checks on its text fail, not
    // the helper.
    if (e) {
        while ((n = std::fread(buf.data(), 1, buf.size(), e)) > 0)
            r.err.append(buf.data(), n);
        std::fclose(e);
    }
    // Removing the file here keeps one run's errors from being read as another's and leaves
    // nothing in the temporary folder.
    fs::remove(errFile);
    return r;
}

// Lines of standard error besides the one-line summary every headless run ends with.
int lines(const std::string& s) {
    int n = 0;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);)
        n += l.find(" s of wall time") == std::string::npos;
    return n;
}

// One refused command line. args is shell text handed to runFistline, so quotes in it are for the
// shell.
struct BadArgs {
    const char* args;
    const char* error; // a fragment of the one line on standard error
};

class BadCommandLine : public ::testing::TestWithParam<BadArgs> {};

// A refusal has to pass four checks: exit code 2, one line on standard error, the program's name
// in front, and the expected fragment somewhere in the text. The fragment is searched for, so a
// case can leave out the parts of a message it does not care about.
TEST_P(BadCommandLine, ExitsTwoWithOneLineSayingWhatIsWrong) {
    const BadArgs& b = GetParam();
    RunResult r = runFistline(b.args);
    EXPECT_EQ(r.status, 2) << b.args;
    EXPECT_EQ(lines(r.err), 1) << b.args << ": " << r.err;
    // rfind with position 0 can match at the very start and nowhere else, so this is a "starts
    // with" test. The same form is used for prefixes further down.
    EXPECT_EQ(r.err.rfind("fistline: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(b.error), std::string::npos) << b.args << ": " << r.err;
}

// Many values sit just past a limit. 9223372036854775808 is 2^63, one more than a signed 64-bit
// number holds, 18446744073709551616 is 2^64, and 1e400 exceeds a double. 86400001 frames is one
// more than 86400 s at 1000 frames a second. "0x10x768" is split at its first x, so the message
// complains about "10x768", not about the width. When a limit or a message changes in the program,
// the matching text here must change with it.
INSTANTIATE_TEST_SUITE_P(
    Cli, BadCommandLine,
    ::testing::Values(
        BadArgs{"--headless --scene NoSuchScene", "unknown scene \"NoSuchScene\" (scenes: 1, Boot, "},
        BadArgs{"--headless --scene ../Scenes/Demo", "unknown scene"},
        BadArgs{"--headless --frames abc", "--frames: \"abc\" is not a whole number"},
        BadArgs{"--headless --frames 0x10", "--frames: \"0x10\" is not a whole number"},
        BadArgs{"--headless --frames -5", "--frames: \"-5\" is not a whole number"},
        BadArgs{"--headless --frames 9223372036854775808", "--frames: 9223372036854775808 is too large"},
        BadArgs{"--headless --seconds inf", "--seconds: \"inf\" is not a finite number"},
        BadArgs{"--headless --seconds nan", "--seconds: \"nan\" is not a finite number"},
        BadArgs{"--headless --seconds 1e400", "--seconds: \"1e400\" is not a finite number"},
        BadArgs{"--headless --seed=-1", "--seed: \"-1\" is not a whole number"},
        BadArgs{"--headless --seed 18446744073709551616", "--seed: 18446744073709551616 is too large"},
        BadArgs{"--headless --fps 0", "--fps: 0 is not from 1 to 1000"},
        BadArgs{"--headless --fps 1001", "--fps: 1001 is too large (at most 1000)"},
        BadArgs{"--headless --autoplay --autoplay-noise 1.5", "--autoplay-noise: 1.5 is not from 0 to 1"},
        BadArgs{"--headless --autoplay --autoplay-noise -0.1", "--autoplay-noise"},
        BadArgs{"--headless --autoplay-level 3", "--autoplay-level goes with --autoplay"},
        BadArgs{"--headless --autoplay --autoplay-level 29",
                "--autoplay-level: 29 is not a level from 1 to 28"},
        BadArgs{"--headless --scene Demo --record /no/such/dir/r.txt",
                "--record: cannot write \"/no/such/dir/r.txt\""},
        BadArgs{"--headless --scene Demo --replay /no/such/file", "--replay: cannot read \"/no/such/file\""},
        BadArgs{"--headless --frames 5 --seconds 1", "excludes"},
        BadArgs{"--headless --scene ''", "--scene: the value is empty"},
        BadArgs{"--headless --replay ''", "--replay: the value is empty"},
        BadArgs{"--headless --watch ''", "--watch: the value is empty"},
        BadArgs{"--headless --data-dir ''", "--data-dir: the value is empty"},
        BadArgs{"--headless --bogus", "bogus"}, BadArgs{"-headless", "unknown option \"-headless\""},
        BadArgs{"--headless -x", "unknown option \"-x\""},
        BadArgs{"--headless --scene Demo --ads fill=sometimes", "fill must be"},
        BadArgs{"--headless --extra-content /no/such/folder",
                "--extra-content: \"/no/such/folder\" is not a folder"},
        BadArgs{"--headless --screenshot-at 5", "--screenshot-at: \"5\" is not FRAME:FILE"},
        BadArgs{"--headless --screenshot-at 0:a.png", "--screenshot-at: the frame must be 1 or more"},
        BadArgs{"--headless --screenshot-at 5:a.png", "--screenshot needs the window"},
        BadArgs{"--headless --window 1024", "--window: \"1024\" is not WIDTHxHEIGHT"},
        BadArgs{"--headless --window 1024x0", "--window: a window is at least 1x1"},
        BadArgs{"--headless --window 0x10x768", "--window: \"10x768\" is not a whole number"},
        BadArgs{"--headless --window 20000x768", "--window: 20000 is too large (at most 16384)"},
        // The game ships no test scene.
        BadArgs{"--headless --scene WindowCheck", "unknown scene \"WindowCheck\""},
        // A level, stage or fighter the game does not have.
        BadArgs{"--headless --level one", "--level: one is not a level from 1 to 28"},
        BadArgs{"--headless --level 0", "--level: 0 is not a level from 1 to 28"},
        BadArgs{"--headless --level 29", "--level: 29 is not a level from 1 to 28"},
        BadArgs{"--headless --level 11 --tournament", "--level: 11 is not a stage from 1 to 10"},
        BadArgs{"--headless --level 0 --tournament", "--level: 0 is not a stage from 1 to 10"},
        BadArgs{"--headless --level 1 --fighter 16",
                "--fighter: unknown fighter 16 (the roster counts from 1)"},
        BadArgs{"--headless --level 1 --fighter 0", "--fighter: unknown fighter 0"},
        BadArgs{"--headless --level 1 --fighter Wolve2", "--fighter: unknown fighter Wolve2"},
        BadArgs{"--headless --tournament", "--tournament goes with --level"},
        BadArgs{"--headless --fighter 2", "--fighter goes with --level"},
        BadArgs{"--headless --level 1 --scene Demo", "--level starts the fight scene; drop --scene"},
        // A run has a sane length, and options that make no sense together are refused.
        BadArgs{"--headless --seconds 1e300",
                "--seconds: 1e300 is more than a run may last (86400 s, a day)"},
        BadArgs{"--headless --frames 86400001", "--frames: 86400001 is too large (at most 86400000)"},
        BadArgs{"--headless --scene Demo --autoplay-noise 0.5", "--autoplay-noise goes with --autoplay"},
        BadArgs{"--headless --scene Demo --check=2",
                "--check is a switch and takes no value (\"--check=2\")"},
        BadArgs{"--progress --scene Demo",
                "--progress shows the saved progress without playing; drop --scene"},
        BadArgs{"--progress --level 1", "--progress shows the saved progress without playing; drop --level"},
        BadArgs{"--progress --replay x.replay", "drop --replay"}),
    fltest::NameBy<&BadArgs::args>());

// A run measured in seconds counts its frames' durations: a pause (Escape in a fight) stops game
// time but not the run.
TEST(Cli, APausedFightStillEndsOnTime) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("fistline-cli-pause-" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id could hold saved progress, so it goes
    // before the run and not just after it.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The stream is a temporary that closes at the end of this statement, so the replay is
    // completely on disk before the program opens it. Escape goes down at frame 60, up at 61, and
    // is not pressed again, so the fight stays paused until the run ends.
    std::ofstream(dir / "esc.replay") << "60 key down Escape\n61 key up Escape\n";
    // timeout ends a run that counts game time and so would never finish while paused. Its own
    // exit code, 124, then fails the status check instead of the test hanging.
    RunResult r = runFistline("--headless --level 1 --seconds 3 --events --replay " +
                                  (dir / "esc.replay").string() + " --data-dir " + (dir / "data").string(),
                              "timeout 30 ");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"event\":\"pause\",\"paused\":true"), std::string::npos) << "it did pause";
    // 3 s at 60 frames a second make 180 frames, while game time stops with the pause at frame 60.
    // Counting from frame 0 that is 61 frames, and 61 / 60 = 1.017 s.
    EXPECT_NE(r.err.find("fistline: 180 frames, 1.017 s of game time"), std::string::npos) << r.err;
    fs::remove_all(dir);
}

TEST(Cli, NumbersAreDecimalAndVersionIsPrinted) {
    // A leading zero is not octal: 010 frames are ten.
    RunResult r =
        runFistline("--headless --scene Demo --frames 010 --trace --data-dir /tmp/fistline-cli-dec");
    EXPECT_EQ(r.status, 0) << r.err;
    // Read as octal, 010 would end the run after 8 frames.
    EXPECT_NE(r.out.find("ended after 10 frames"), std::string::npos) << r.out;
    std::filesystem::remove_all("/tmp/fistline-cli-dec");
    r = runFistline("--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("fistline ", 0), 0u) << r.out;
}

TEST(Cli, HeadlessRunTracesAndSavesProgressPrivately) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("fistline-cli-data-" + std::to_string(::getpid()));
    // The folder is removed and not created again, so the run has to make its own data directory.
    fs::remove_all(dir);
    RunResult r = runFistline("--headless --scene Demo --frames 30 --trace --data-dir " + dir.string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("ended after 30 frames"), std::string::npos) << r.out;
    fs::path db = dir / "progress.db";
    // The asserts stop the test here if the file is missing, because the mode below would
    // otherwise be read from a struct that was never filled in.
    ASSERT_TRUE(fs::exists(db));
    struct stat st {};
    ASSERT_EQ(::stat(db.c_str(), &st), 0);
    // The mask drops the file type and leaves the permission bits. 0600 lets the owner read and
    // write and gives group and others nothing; a file created with the common defaults would show
    // 0644.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    fs::remove_all(dir);
}

TEST(Cli, WithNoDisplayItSaysSoOnStandardErrorOnceAndRunsHeadless) {
    // env drops the variables that X11 and Wayland clients use to find a display, so the test
    // behaves the same on a desktop and on a build machine. --headless is left out on purpose: the
    // fallback is what is being tested.
    RunResult r = runFistline("--frames 3 --data-dir /tmp/fistline-cli-nodisplay",
                              "env -u DISPLAY -u WAYLAND_DISPLAY ");
    EXPECT_EQ(r.status, 0) << r.err;
    // The notice is the single line allowed besides the summary, so a warning repeated by another
    // part of the program fails here.
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("fistline: no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("headless instead"), std::string::npos) << r.err;
    std::filesystem::remove_all("/tmp/fistline-cli-nodisplay");
}

// The keys of the README's table: Esc (a phone's back key) pauses a fight and resumes it, in the
// fight scene with its screens and in a practice stage without; Ctrl+Q quits.
TEST(Cli, EscPausesAndResumesTheFightAndCtrlQQuits) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("fistline-cli-keys-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        // The braces around the stream close the file before the loop below starts the first run.
        // Without them the program could read a replay still sitting in the buffer.
        std::ofstream r(dir / "keys.txt");
        // Each line begins with the frame it applies to. Escape is pressed at 60 to pause and at
        // 120 to resume, with a release between so that the second press is a new one. LeftControl
        // goes down at 180 and is still held when Q goes down at 181.
        r << "0 screen 1280 720 160\n60 key down Escape\n61 key up Escape\n120 key down Escape\n"
             "121 key up Escape\n180 key down LeftControl\n181 key down Q\n";
    }
    for (const char* where : {"--level 1", "--scene Sandbox", "--scene SandboxEnemies"}) {
        // Adds the place to failure messages, which would otherwise look the same for the three
        // runs.
        SCOPED_TRACE(where);
        RunResult r = runFistline(std::string("--headless ") + where + " --frames 400 --events --data-dir " +
                                  (dir / "data").string() + " --replay " + (dir / "keys.txt").string());
        EXPECT_EQ(r.status, 0) << r.err;
        // Frames count from 0, so 61 of them have passed at frame 60, and 61 / 60 = 1.0167 s.
        EXPECT_NE(r.out.find("{\"frame\":60,\"time\":1.0167,\"event\":\"pause\",\"paused\":true}"),
                  std::string::npos)
            << r.out.substr(0, 2000);
        // Sixty frames later the time is still 1.0167, which shows that the frame number advanced
        // while the game's clock did not.
        EXPECT_NE(r.out.find("\"frame\":120,\"time\":1.0167,\"event\":\"pause\",\"paused\":false}"),
                  std::string::npos)
            << "game time stood still while paused";
        // Q goes down at frame 181, the 182nd frame counting from 0. The limit of 400 frames is
        // far off, so a run that ignored the keys would report a different number.
        EXPECT_NE(r.err.find("fistline: 182 frames"), std::string::npos) << "Ctrl+Q ends the run: " << r.err;
    }
    fs::remove_all(dir);
}

// The menus have an audio player: the main menu and the selection screens play their music, and
// the buttons on the way to the fight click.
TEST(Cli, TheMenusPlayTheirMusicAndTheirButtonsClick) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("fistline-cli-menus-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    RunResult r =
        runFistline("--headless --scene Boot --autoplay --autoplay-level 1 --seconds 6 --events --data-dir " +
                    dir.string());
    // The output is already in r, so the folder can go now. The assert below leaves the function
    // on failure and would skip a removal placed at the end.
    fs::remove_all(dir);
    ASSERT_EQ(r.status, 0) << r.err;
    // scene remembers the name from the latest scene event, and later sounds are filed under it.
    // This relies on the events being printed in the order they happen.
    std::string scene;
    std::vector<std::string> heard;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        // Returns the text value of a key in the current line, or an empty string if the key is
        // absent. The 4 added to the key's length covers two quotes, the colon and the quote that
        // opens the value: for name, 8 characters are skipped and the text up to the next quote is
        // taken. It is no JSON parser: an escaped quote would end the value early.
        auto value = [&](const char* key) {
            auto at = line.find(std::string("\"") + key + "\":\"");
            if (at == std::string::npos) return std::string();
            at += std::strlen(key) + 4;
            return line.substr(at, line.find('"', at) - at);
        };
        if (line.find("\"event\":\"scene\"") != std::string::npos) scene = value("name");
        if (line.find("\"event\":\"music\"") != std::string::npos)
            heard.push_back(scene + " music " + value("name"));
        // Sounds in scene "1" are left out because the test is about the screens on the way there.
        // Music is kept whatever the scene. Entries read like "CharacterSelection ButtonStart",
        // with the word music in between for a piece of music.
        if (line.find("\"event\":\"sfx\"") != std::string::npos && scene != "1")
            heard.push_back(scene + " " + value("name"));
    }
    // Compares whole entries, so a sound heard in another scene does not count.
    auto has = [&](const std::string& s) { return std::find(heard.begin(), heard.end(), s) != heard.end(); };
    EXPECT_TRUE(has("StartLoading music MenuMusic"));
    EXPECT_TRUE(has("CharacterSelection music MenuMusic"));
    EXPECT_TRUE(has("CharacterSelection ButtonStart"));
}

TEST(Cli, SameSeedSameRun) {
    RunResult a =
        runFistline("--headless --scene Demo --seconds 1 --trace --seed 7 --data-dir /tmp/fistline-cli-seed");
    RunResult b =
        runFistline("--headless --scene Demo --seconds 1 --trace --seed 7 --data-dir /tmp/fistline-cli-seed");
    EXPECT_EQ(a.status, 0);
    // The traces are compared byte for byte, so one event at another time or with another value
    // fails the test. The wall time, which differs between runs, is printed on standard error and
    // does not disturb this.
    EXPECT_EQ(a.out, b.out);
    std::filesystem::remove_all("/tmp/fistline-cli-seed");
}

// Looking at and preparing a save without playing.
TEST(Cli, ProgressPrintsEveryKeyAndStoresWhatItIsToldFirst) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("fistline-cli-progress-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // Starts with a space so that it can be appended to whatever command line comes before it.
    const std::string data = " --data-dir " + dir.string();
    // The text is compared as a whole, so the order of the keys matters as much as their values. A
    // key added to the saved progress has to be added here at its place in the output.
    std::string defaults = "totalCoins=0\nnewUnlock=1\nnewTorniUnlock=1\nTotalFightPlayed=0\nissuspended=0\n"
                           "isRatingGiven=0\n";
    // Adds Wolve2=not up to Wolve15=not. There is no Wolve1 line.
    for (int i = 2; i <= 15; ++i)
        defaults += "Wolve" + std::to_string(i) + "=not\n";

    RunResult fresh = runFistline("--progress" + data);
    EXPECT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(fresh.out, defaults);

    RunResult set =
        runFistline("--progress" + data + " --set totalCoins=450 --set Wolve3=Wolve3 --set newUnlock=-2");
    EXPECT_EQ(set.status, 0) << set.err;
    std::string expected = defaults;
    // The numbers are the lengths of the text being replaced: "totalCoins=0" has 12 characters,
    // "newUnlock=1" has 11 and "Wolve3=not" has 10. A wrong length would eat into the newline or
    // leave a digit behind. The search for "newUnlock=1" cannot hit newTorniUnlock, whose name
    // differs after "new".
    expected.replace(expected.find("totalCoins=0"), 12, "totalCoins=450");
    expected.replace(expected.find("newUnlock=1"), 11, "newUnlock=-2");
    expected.replace(expected.find("Wolve3=not"), 10, "Wolve3=Wolve3");
    // The same command that stores the values also prints them, so its output must already show
    // the new state.
    EXPECT_EQ(set.out, expected);
    // A new process prints the same text, so the values came from the file and not from the memory
    // of the run that set them.
    EXPECT_EQ(runFistline("--progress" + data).out, expected) << "kept";

    // One bad --set and nothing is written, not even the good ones before it.
    for (const char* bad : {"--set totalCoins=5 --set nokey=1", "--set totalCoins=5 --set newUnlock=abc",
                            "--set totalCoins=99999999999", "--set totalCoins", "--set Wolve3=x --set =1"}) {
        // The cases cover an unknown key, a word and an oversized number where a number belongs, a
        // setting without an equals sign, and one with an empty key. Some put another setting
        // first, to catch a program that stores as it reads.
        RunResult r = runFistline(std::string("--progress") + data + " " + bad);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_EQ(lines(r.err), 1) << bad << ": " << r.err;
        EXPECT_EQ(r.err.rfind("fistline: ", 0), 0u) << r.err;
        // Standard output stays empty, so a script reading it cannot mistake a refused command for
        // a printed save.
        EXPECT_EQ(r.out, "") << bad;
    }
    // totalCoins must still be 450. A value of 5 would mean that the first setting was written
    // before the second was refused.
    EXPECT_EQ(runFistline("--progress" + data).out, expected) << "unchanged";

    RunResult noFlag = runFistline("--headless --scene Demo --set totalCoins=1" + data);
    EXPECT_EQ(noFlag.status, 2) << "--set needs --progress";
    EXPECT_EQ(runFistline("--progress" + data).out, expected);
    fs::remove_all(dir);
}

} // namespace

// Failures reach standard error whatever --trace says; {dir} is a fresh folder for the case.
struct Failure {
    // Used both as the test's name and in its folder's name. GoogleTest wants such names unique
    // within the suite and made of letters and digits.
    const char* name;
    // Shell text in which {dir} and {fixtures} are filled in by the test, since neither path is
    // known when the table is written.
    const char* args;
    // 2 where the program gives up, 0 where it reports the trouble and carries on.
    int status;
    const char* error; // a fragment of standard error
    // How many lines to expect as lines() counts them, so the summary of a headless run is not
    // included.
    int errLines;
    // Sets up the files the case needs in the empty folder before the program runs; null when
    // there is nothing to set up. It is a plain function pointer, so the lambdas in the table
    // cannot capture and have to work from dir.
    void (*prepare)(const std::filesystem::path& dir);
};

class FailuresOnStandardError : public ::testing::TestWithParam<Failure> {};

// The folder is made and prepared first, then the placeholders are filled in, then the program
// runs once. The same replacements are applied to the command and to the expected text, because
// the messages quote full paths.
TEST_P(FailuresOnStandardError, AreReportedOnceWithWhatAndWhere) {
    namespace fs = std::filesystem;
    const Failure& f = GetParam();
    // With the case's name in the path, files prepared for one failure cannot turn up in another,
    // even within one process.
    fs::path dir = fs::temp_directory_path() / ("fistline-cli-fail-" + std::to_string(::getpid()) + f.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (f.prepare) f.prepare(dir);
    std::string args = f.args;
    // Starts from the front after each replacement until no placeholder is left. 5 is the length
    // of "{dir}", so "--data-dir {dir}/data" gets the folder's path in place of the braces. The
    // loop ends because the path put in does not contain the placeholder itself.
    for (size_t at; (at = args.find("{dir}")) != std::string::npos;)
        args.replace(at, 5, dir.string());
    // 10 is the length of "{fixtures}".
    for (size_t at; (at = args.find("{fixtures}")) != std::string::npos;)
        args.replace(at, 10, FISTLINE_FIXTURES_DIR);
    RunResult r = runFistline(args);
    EXPECT_EQ(r.status, f.status) << args << "\n" << r.err;
    EXPECT_EQ(lines(r.err), f.errLines) << r.err;
    std::string error = f.error;
    // An expected text such as "{dir}/progress.db is a symbolic link" becomes the exact path this
    // run was given, so the test also checks that the message names the right file.
    for (size_t at; (at = error.find("{dir}")) != std::string::npos;)
        error.replace(at, 5, dir.string());
    for (size_t at; (at = error.find("{fixtures}")) != std::string::npos;)
        error.replace(at, 10, FISTLINE_FIXTURES_DIR);
    EXPECT_NE(r.err.find(error), std::string::npos) << r.err;
    fs::remove_all(dir);
}

// Replaces whatever the file held. It does not create folders, so a case that writes deeper inside
// its folder has to make the directories first.
void writeFile(const std::filesystem::path& p, const char* text) {
    std::FILE* f = std::fopen(p.c_str(), "w");
    std::fputs(text, f);
    std::fclose(f);
}

// Most cases keep saved progress in {dir}/data, apart from what they prepare, while those about
// the store itself point --data-dir at the prepared folder. An extra content folder mirrors the
// game's layout, so {dir}/ov/Resources/GameSettings.json is read as the game's settings. Trouble
// in settings or waves is a warning with exit code 0; a scene, store, recording or replay that
// cannot be used ends with 2, except a damaged database, which is moved aside.
INSTANTIATE_TEST_SUITE_P(Cli, FailuresOnStandardError,
                         ::testing::Values(
                             Failure{"SceneErrors",
                                     "--headless --frames 1 --data-dir {dir}/data --content-dir "
                                     "{fixtures}/BrokenGame --scene ZeroBox",
                                     2,
                                     "ZeroBox.json at /objects/0/components/0/size/1: must be above 0 and "
                                     "at most 10000 (it is 0)",
                                     3, nullptr},
                             Failure{"BrokenSettings",
                                     "--headless --frames 1 --data-dir {dir}/data --content-dir "
                                     "{fixtures}/BrokenGame --scene Empty",
                                     0, "warning: content error in {fixtures}", 1, nullptr},
                             // A content error the game copes with is still told, as the validator tells it.
                             Failure{"FieldRuleBroken",
                                     "--headless --frames 1 --data-dir {dir}/data --content-dir "
                                     "{fixtures}/BrokenGame --scene FieldRule",
                                     0,
                                     "fistline: warning: content error in "
                                     "{fixtures}/BrokenGame/Scenes/FieldRule.json at "
                                     "/objects/0/components/0/MaxHp: MaxHp must be above 0",
                                     2, nullptr},
                             // A level whose wave file is cut short plays without its waves, and says so.
        Failure{"TruncatedWaveFile", "--headless --level 1 --frames 5 --data-dir {dir}/data --extra-content {dir}/ov",
                0, "fistline: warning: content error in {dir}/ov/Resources/Waves/Wave1.json at /: malformed JSON", 1,
                [](const std::filesystem::path& d) {
                    std::filesystem::create_directories(d / "ov" / "Resources" / "Waves");
                    // The text stops inside the children array, so no part of it can be used and
                    // the error is placed at /, the document as a whole.
                    writeFile(d / "ov" / "Resources" / "Waves" / "Wave1.json", "{\"kind\": \"template\", \"children\": [");
                }},
        // Broken settings are told once, however many parts of the game load them, and the game
        // goes on with a new record's values.
        Failure{"BrokenGameSettings", "--headless --level 1 --frames 5 --data-dir {dir}/data --extra-content {dir}/ov",
                0, "fistline: warning: content error in {dir}/ov/Resources/GameSettings.json at /: malformed JSON", 1,
                [](const std::filesystem::path& d) {
                    std::filesystem::create_directories(d / "ov" / "Resources");
                    // Ends right after a colon, where a value has to follow. Several parts of the
                    // game may load these settings, but the case allows one line.
                    writeFile(d / "ov" / "Resources" / "GameSettings.json", "{\"kind\": \"GameSettings\", \"timeScale\": ");
                }},
        Failure{"GameSettingsOutOfRange",
                "--headless --level 1 --frames 5 --data-dir {dir}/data --extra-content {dir}/ov", 0,
                "fistline: warning: content error in {dir}/ov/Resources/GameSettings.json at /SFXVolume: must be at "
                "least 0 and at most 1 (it is 3)",
                1,
                [](const std::filesystem::path& d) {
                    std::filesystem::create_directories(d / "ov" / "Resources");
                    // Well-formed JSON with one value outside 0 to 1, so the error points at
                    // /SFXVolume. Compare the case before it, where the text cannot be parsed and
                    // the error is at /.
                    writeFile(d / "ov" / "Resources" / "GameSettings.json",
                              "{\"kind\": \"GameSettings\", \"SFXVolume\": 3}");
                }},
        Failure{"BrokenStoreSettings", "--headless --level 1 --frames 5 --data-dir {dir}/data --extra-content {dir}/ov",
                0,
                "fistline: warning: content error in {dir}/ov/Resources/Settings/Store.json at /gameLink: expected a "
                "string, found an integer",
                1,
                [](const std::filesystem::path& d) {
                    std::filesystem::create_directories(d / "ov" / "Resources" / "Settings");
                    // The right key with the wrong type: an integer where a string is expected.
                    writeFile(d / "ov" / "Resources" / "Settings" / "Store.json",
                              "{\"kind\": \"StoreSettings\", \"gameLink\": 5}");
                }},
        Failure{"StoreSettingsNotJson", "--headless --scene StartLoading --frames 5 --data-dir {dir}/data --extra-content {dir}/ov",
                0, "fistline: warning: content error in {dir}/ov/Resources/Settings/Store.json at /: malformed JSON", 1,
                [](const std::filesystem::path& d) {
                    std::filesystem::create_directories(d / "ov" / "Resources" / "Settings");
                    // Not JSON from its first character. This case starts in the StartLoading
                    // scene, so the warning is checked on a path that does not begin with a fight.
                    writeFile(d / "ov" / "Resources" / "Settings" / "Store.json", "gameLink = nowhere");
                }},
        Failure{"DataDirIsAFile",
                                     "--headless --scene Demo --frames 1 --data-dir {dir}/file", 2,
                                     "fistline: saved progress: the data directory", 1,
                                     [](const std::filesystem::path& d) { writeFile(d / "file", "x"); }},
                             Failure{"DataDirCannotBeCreated",
                                     "--headless --scene Demo --frames 1 --data-dir {dir}/file/sub", 2,
                                     "cannot create the data directory", 1,
                                     [](const std::filesystem::path& d) { writeFile(d / "file", "x"); }},
                             Failure{
                                 "ProgressSetAside", "--headless --scene Demo --frames 1 --data-dir {dir}", 0,
                                 "progress.db is damaged or not an SQLite database: file is not a database "
                                 "(code 26); it was "
                                 "moved "
                                 "to {dir}/progress.db.damaged-",
                                 1,
                                 [](const std::filesystem::path& d) {
                                     // The text lacks the header of an SQLite database, which
                                     // SQLite reports as code 26. The expected message stops at
                                     // "damaged-", so what follows in the new name is left open.
                                     writeFile(d / "progress.db", "not a database at all");
                                 }},
                             // --progress reports a store it cannot open instead of printing defaults, and a
                             // file set aside as a run does.
                             Failure{"ProgressCommandStoreIsADirectory", "--progress --data-dir {dir}", 2,
                                     "fistline: saved progress: {dir}/progress.db is not a regular file", 1,
                                     [](const std::filesystem::path& d) {
                                         // A directory takes the place of the store, so the path
                                         // exists but cannot be opened as a file.
                                         std::filesystem::create_directory(d / "progress.db");
                                     }},
                             Failure{"ProgressCommandStoreIsALink", "--progress --data-dir {dir}", 2,
                                     "fistline: saved progress: {dir}/progress.db is a symbolic link", 1,
                                     [](const std::filesystem::path& d) {
                                         // The target is a real file, so the refusal must come
                                         // from the link itself and not from a link that leads
                                         // nowhere.
                                         writeFile(d / "elsewhere", "x");
                                         std::filesystem::create_symlink(d / "elsewhere", d / "progress.db");
                                     }},
                             Failure{"ProgressCommandStoreIsAFifo", "--progress --data-dir {dir}", 2,
                                     "fistline: saved progress: {dir}/progress.db is not a regular file", 1,
                                     [](const std::filesystem::path& d) {
                                         ::mkfifo((d / "progress.db").c_str(), 0600);
                                     }},
                             Failure{"ProgressCommandStoreUnderAFile", "--progress --data-dir {dir}/file/sub",
                                     2, "fistline: saved progress: cannot create the data directory", 1,
                                     [](const std::filesystem::path& d) { writeFile(d / "file", "x"); }},
                             Failure{"ProgressCommandSetsAside", "--progress --data-dir {dir}", 0,
                                     "fistline: warning: the saved progress {dir}/progress.db is damaged", 1,
                                     [](const std::filesystem::path& d) {
                                         // The same damaged content as in ProgressSetAside, now
                                         // met by --progress. It still exits with 0.
                                         writeFile(d / "progress.db", "not a database at all");
                                     }},
                             // A recording that cannot be written is an error with its reason.
                             Failure{"RecordToADevice",
                                     "--headless --scene Demo --frames 3 --data-dir {dir}/data --record "
                                     "/dev/full",
                                     2, "fistline: --record: \"/dev/full\" is not a regular file", 1,
                                     nullptr},
                             Failure{"RecordToAFifo",
                                     "--headless --scene Demo --frames 3 --data-dir {dir}/data --record "
                                     "{dir}/fifo",
                                     2, "fistline: --record: \"{dir}/fifo\" is not a regular file", 1,
                                     [](const std::filesystem::path& d) {
                                         ::mkfifo((d / "fifo").c_str(), 0600);
                                     }},
                             Failure{
                                 "RecordToADirectory",
                                 "--headless --scene Demo --frames 3 --data-dir {dir}/data --record {dir}", 2,
                                 "fistline: --record: \"{dir}\" is not a regular file", 1, nullptr},
                             // A recording's own session lines are wrong at their line, not in an option.
                             Failure{"ReplayLevelOutOfRange", "--headless --replay {dir}/r.replay --data-dir {dir}/data",
                                     2,
                                     "fistline: --replay {dir}/r.replay:2: 99 is not a level from 1 to 28", 1,
                                     [](const std::filesystem::path& d) {
                                         writeFile(d / "r.replay", "# level\nsession level 99\n");
                                     }},
                             Failure{"ReplayFighterUnknown",
                                     "--headless --replay {dir}/r.replay --data-dir {dir}/data", 2,
                                     "fistline: --replay {dir}/r.replay:2: unknown fighter 77", 1,
                                     [](const std::filesystem::path& d) {
                                         writeFile(d / "r.replay", "session level 1\nsession fighter 77\n");
                                     }},
                             // A FIFO nobody writes to is given up on, not waited for.
                             Failure{"ReplayFromAFifoNobodyWrites",
                                     "--headless --replay {dir}/fifo --data-dir {dir}/data", 2,
                                     "fistline: --replay: nothing came through the pipe \"{dir}/fifo\" "
                                     "within 3 s",
                                     1,
                                     [](const std::
                                            filesystem::path& d) { ::mkfifo((d / "fifo").c_str(), 0600); }},
                             // Content that would block or fill memory is refused before it is read.
                             Failure{"SceneIsAFifo",
                                     "--headless --frames 1 --data-dir {dir}/data --extra-content {dir}/c "
                                     "--scene "
                                     "Fifo",
                                     2, "Fifo.json at /: not a regular file", 2,
                                     [](const std::filesystem::path& d) {
                                         std::filesystem::create_directories(d / "c" / "Scenes");
                                         ::mkfifo((d / "c" / "Scenes" / "Fifo.json").c_str(), 0600);
                                     }},
                             Failure{"SceneIsHuge",
                                     "--headless --frames 1 --data-dir {dir}/data --extra-content {dir}/c "
                                     "--scene "
                                     "Huge",
                                     2, "Huge.json at /: the file is larger than 16777216 bytes", 2,
                                     [](const std::filesystem::path& d) {
                                         std::filesystem::create_directories(d / "c" / "Scenes");
                                         // 17u << 20 is 17825792 spaces, 17825794 bytes with the
                                         // brackets, against a limit of 16777216. The content is a
                                         // valid empty array, so the size is the thing to refuse
                                         // and not the syntax.
                                         std::ofstream(d / "c" / "Scenes" / "Huge.json")
                                             << "[" << std::string(17u << 20, ' ') << "]";
                                     }},
                             Failure{"ProgressCommandRefusesTextThatIsNotUtf8",
                                     "--progress --data-dir {dir} --set \"Wolve2=$(printf '\\377')\"", 2,
                                     "fistline: --set: the value of Wolve2 is not UTF-8 text", 1, nullptr}),
                         [](const ::testing::TestParamInfo<Failure>& i) {
                             // Shows the case by name in test listings, where GoogleTest would
                             // otherwise print an index.
                             return std::string(i.param.name);
                         });

// A fight whose progress cannot be saved: the player is told once, the run's exit status says so,
// and what was saved before is all there once the file can be written again.
struct Unsaved {
    const char* name;
    // Makes the store in dir/data unwritable after saving totalCoins=100 there; false when that
    // cannot be done here (the case is skipped). undo makes it writable again, cleanup removes
    // what the case set up.
    bool (*block)(const std::filesystem::path& dir, std::function<void()>& undo,
                  std::function<void()>& cleanup);
    // A fragment of standard error naming the cause, so that a save failing for some other reason
    // does not pass the test.
    const char* reason;
};

class UnsavedProgress : public ::testing::TestWithParam<Unsaved> {};

// True when the command exits with 0; a command that is missing or not permitted gives false,
// which callers use to skip. The redirection is added at the end and silences the last command, so
// pass one command at a time.
bool shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Uses the program itself to create the store, so the file has the layout a player's would have.
// It must run before the store is made unwritable.
bool saveCoins(const std::filesystem::path& dir) {
    return runFistline("--progress --set totalCoins=100 --data-dir " + (dir / "data").string()).status == 0;
}

// The order matters: block the store, fight, unblock it, look at what was kept, fight again, then
// clean up. The second fight shows that the first one failed to save because of the block and not
// because it was lost.
TEST_P(UnsavedProgress, IsToldOnceAndTheExitStatusSaysSo) {
    namespace fs = std::filesystem;
    const Unsaved& u = GetParam();
    fs::path dir =
        fs::temp_directory_path() / ("fistline-cli-unsaved-" + std::to_string(::getpid()) + u.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string data = " --data-dir " + (dir / "data").string();
    // Both start empty. block must set undo when it returns true, since it is called without a
    // check; cleanup may stay empty.
    std::function<void()> undo, cleanup;
    const bool blocked = u.block(dir, undo, cleanup);
    if (blocked) {
        // Autoplay fights without a player, and 90 s leave time for the fight to end and its
        // result to be saved.
        RunResult r = runFistline("--headless --level 1 --autoplay --seconds 90" + data);
        // The store has to be writable again before the second fight below, and before the folder
        // is removed, since an immutable file cannot be deleted.
        undo();
        // 5 is a code of its own: the run went through, unlike the errors ending in 2, but its
        // progress was not stored.
        EXPECT_EQ(r.status, 5) << r.err;
        size_t told = 0;
        // Moving on by one character after a match makes the next search find the next message.
        // The closing line checked below says "progress unsaved", so it does not add to the count.
        for (size_t at = 0; (at = r.err.find("progress could not be saved", at)) != std::string::npos; ++at)
            ++told;
        EXPECT_EQ(told, 1u) << r.err;
        EXPECT_NE(r.err.find(u.reason), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("fistline: the run ended with progress unsaved: "), std::string::npos) << r.err;
        // What was saved before the fight is there; the fight itself was never acknowledged.
        EXPECT_EQ(runFistline("--progress" + data).out.rfind("totalCoins=100\nnewUnlock=1\n", 0), 0u);
        RunResult again = runFistline("--headless --level 1 --autoplay --seconds 90" + data);
        EXPECT_EQ(again.status, 0) << again.err;
        // The search includes the newline, so a value such as 10 would not be mistaken for 1.
        EXPECT_EQ(runFistline("--progress" + data).out.find("newUnlock=1\n"), std::string::npos)
            << "the won level is saved once the store can be written";
    }
    // Runs even when the case is skipped, because block may have mounted a disk before a later
    // step failed. It must come before remove_all, which cannot delete a folder that is still a
    // mount point.
    if (cleanup) cleanup();
    fs::remove_all(dir);
    // GTEST_SKIP returns from the function, so it has to stay last, after the cleaning up.
    if (!blocked) GTEST_SKIP() << u.name << " cannot be set up here";
}

INSTANTIATE_TEST_SUITE_P(
    Cli, UnsavedProgress,
    ::testing::Values(
        Unsaved{"ImmutableFile",
                [](const std::filesystem::path& dir, std::function<void()>& undo, std::function<void()>&) {
                    // Kept as a string and copied into undo, which runs after this function has
                    // returned.
                    const std::string db = (dir / "data" / "progress.db").string();
                    // The coins come first because chattr needs an existing file. The immutable
                    // flag stops root as well, which permission bits would not, but setting it
                    // takes privileges and a file system that supports it; otherwise the case is
                    // skipped.
                    if (!saveCoins(dir) || !shell("chattr +i " + db)) return false;
                    undo = [db] { shell("chattr -i " + db); };
                    return true;
                },
                "cannot be written: Operation not permitted"},
        // A reader holds the log, so that every save needs room the full disk lacks.
        Unsaved{"DiskFullDuringTheFight",
                [](const std::filesystem::path& dir, std::function<void()>& undo,
                   std::function<void()>& cleanup) {
                    // A disk of 256 KiB in memory can be filled quickly without touching the real
                    // one. Mounting needs privileges, so an ordinary user sees the case skipped.
                    if (!shell("mount -t tmpfs -o size=256k tmpfs " + dir.string())) return false;
                    // Set right after the mount, so the returns below leave the unmounting to the
                    // test.
                    cleanup = [dir] { shell("umount " + dir.string()); };
                    sqlite3* reader = nullptr;
                    // The store must exist before the reader opens it, or there would be no
                    // entries table to read. BEGIN alone takes no lock in SQLite; the SELECT is
                    // what starts the read transaction that keeps the log from being started over.
                    if (!saveCoins(dir) ||
                        sqlite3_open((dir / "data" / "progress.db").c_str(), &reader) != SQLITE_OK ||
                        sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM entries;", nullptr, nullptr,
                                     nullptr) != SQLITE_OK) {
                        // SQLite wants the handle closed even after a failed open, and closing a
                        // null one does nothing, so this serves each of the failures above.
                        sqlite3_close(reader);
                        return false;
                    }
                    // With no count, dd writes until the disk is full and then fails, so its
                    // result is not looked at.
                    shell("dd if=/dev/zero of=" + (dir / "fill").string() + " bs=4k");
                    // From here on the open reader belongs to undo. The pointer and the path are
                    // copied, since the locals are gone by the time it runs.
                    undo = [dir, reader] {
                        // Room is made first, then the read transaction ends and the connection
                        // closes. An open connection would keep the disk busy and make the later
                        // unmounting fail.
                        std::filesystem::remove(dir / "fill");
                        sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
                        sqlite3_close(reader);
                    };
                    return true;
                },
                "database or disk is full"}),
    [](const ::testing::TestParamInfo<Unsaved>& i) { return std::string(i.param.name); });

namespace {

// The disk fills while a fight is recorded: the recording is an error with its reason, and the
// fight's progress is saved all the same (the data folder is on another disk).
TEST(Cli, ARecordingThatCannotBeWrittenFailsAndTheFightIsStillSaved) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("fistline-cli-record-full-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // disk becomes the mount point, while the data directory beside it stays on the ordinary disk.
    // That is what lets the recording fail and the save succeed in the same run.
    fs::create_directories(dir / "disk");
    if (!shell("mount -t tmpfs -o size=64k tmpfs " + (dir / "disk").string())) {
        // Must come before the skip, which returns at once.
        fs::remove_all(dir);
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    // 15 blocks of 4 KiB fill 60 of the 64 KiB. The 4 KiB left let a recording be started but do
    // not hold a whole fight.
    shell("dd if=/dev/zero of=" + (dir / "disk" / "fill").string() + " bs=4k count=15");
    RunResult r =
        runFistline("--headless --level 1 --autoplay --seconds 60 --data-dir " + (dir / "data").string() +
                    " --record " + (dir / "disk" / "fight.replay").string());
    // Nothing below needs the recording itself, and the folder cannot be removed while the disk is
    // mounted in it.
    shell("umount " + (dir / "disk").string());
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("fistline: --record: cannot write \"" + (dir / "disk" / "fight.replay").string() +
                         "\": No space left on device"),
              std::string::npos)
        << r.err;
    // One fight counted as played shows that the progress was stored although the run ended with
    // 2.
    EXPECT_NE(
        runFistline("--progress --data-dir " + (dir / "data").string()).out.find("TotalFightPlayed=1\n"),
        std::string::npos);
    fs::remove_all(dir);
}

// A text stored before texts had to be UTF-8 is recorded as valid JSON.
TEST(Cli, AStoredTextThatIsNotUtf8IsRecordedSafely) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("fistline-cli-record-text-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // Lets the program create the store, so that the entries table is there for the direct insert
    // below.
    ASSERT_EQ(runFistline("--progress --data-dir " + dir.string()).status, 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "progress.db").c_str(), &db), SQLITE_OK);
    // The bytes are 57, the letter W, and ff, which cannot occur in UTF-8. The cast stores them as
    // text without checking. Going past the program is necessary because --set refuses such a
    // value.
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO entries VALUES ('Wolve2', CAST(x'57ff' AS TEXT))", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // Closed before the program opens the same file, so that no second connection stands in its
    // way.
    sqlite3_close(db);
    const fs::path rec = dir / "fight.replay";
    RunResult r = runFistline("--headless --scene Demo --frames 3 --data-dir " + dir.string() + " --record " +
                              rec.string());
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream in(rec);
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // ef bf bd is the UTF-8 form of U+FFFD, the replacement character. The W is kept and the bad
    // byte becomes that character, so the quoted text is valid.
    EXPECT_NE(text.find("progress text Wolve2 \"W\xef\xbf\xbd\"\n"), std::string::npos) << text;
    // The scene comes from the recording, so "--scene Demo" is not on the command line and
    // runFistline adds no folder. The tests' scenes are named here instead. Exit code 0 shows that
    // the program can read back the text it wrote.
    RunResult again =
        runFistline("--headless --extra-content " FISTLINE_FIXTURES_DIR "/TestScenes --replay " +
                    rec.string() + " --data-dir " + dir.string());
    EXPECT_EQ(again.status, 0) << again.err;
    fs::remove_all(dir);
}

} // namespace
