/*
 * Loads fixture files through the resource loader and the scene manager and checks both outcomes:
 * good content gives objects with their fields and references filled in, bad content gives nothing
 * and a trace line naming file, JSON pointer and reason. ContentProbe is the component most
 * fixtures fill, and the parameterized suites run one table row per test. References that leave
 * their file are looked up among what is already loaded, so those tests first load a scene and
 * mark its survivors. The session tests build their own contexts, to show that folders, caches and
 * layers are not shared.
 */
#include "support/param_names.h"
#include "support/world_fixture.h"

#include "engine/content/reflect.h"
#include "engine/content/scene_manager.h"
#include "engine/scene/template.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

enum class Mode { Slow, Fast };

// A record with a reference of its own, so that resolving has to reach into the elements of a list
// and not only the fields of a component.
struct Hit {
    int damage = 0;
    eng::Ref<eng::SceneObject> who;
    static void reflect(eng::Reflect<Hit>& r) { r.field("damage", &Hit::damage).field("who", &Hit::who); }
};

// One field for each kind of value the fixtures write, among them an enumeration, references to an
// object and to a component, a list of records and a shared template.
struct ContentProbe : eng::Component {
    int count = 0;
    float speed = 0;
    std::string label;
    eng::Vec3 offset{0};
    Mode mode = Mode::Slow;
    eng::Color tint;
    eng::Ref<eng::SceneObject> hand;
    eng::Ref<ContentProbe> other;
    std::vector<Hit> hits;
    // Written in the file as a resource path and loaded along with the component, so a path that
    // names nothing makes the outer file fail too.
    std::shared_ptr<eng::Template> shared;
    static void reflect(eng::Reflect<ContentProbe>& r) {
        r.field("count", &ContentProbe::count)
            .field("speed", &ContentProbe::speed)
            .field("label", &ContentProbe::label)
            .field("offset", &ContentProbe::offset)
            .field("mode", &ContentProbe::mode)
            .field("tint", &ContentProbe::tint)
            .field("hand", &ContentProbe::hand)
            .field("other", &ContentProbe::other)
            .field("hits", &ContentProbe::hits)
            .field("shared", &ContentProbe::shared);
    }
};
// The fixtures name the component by this string, so it must stay in step with their "type"
// entries.
eng::Registration<ContentProbe> regContentProbe("ContentProbe");

} // namespace

// A specialization has to be declared in a namespace that encloses eng, which an unnamed one does
// not, so the unnamed namespace is closed before it and opened again after. The strings are what
// the content writes, in place of the numeric values.
template <> struct eng::EnumNames<Mode> {
    static constexpr std::pair<Mode, const char*> values[] = {{Mode::Slow, "Slow"}, {Mode::Fast, "Fast"}};
};

namespace {

using Content = fltest::WorldTest;

TEST_F(Content, TemplateLoadsFieldsReferencesAndAssets) {
    // The path is relative to the resource folder and has no extension. On failure the result is
    // empty and the traces hold the reason, which is why they are printed.
    auto t = resources().load<eng::Template>("Content/Good");
    ASSERT_TRUE(t) << traces.dump();
    auto* root = t->root.get();
    EXPECT_EQ(root->name, "Fighter");
    EXPECT_EQ(root->tag, "Player");
    auto* p = root->getComponent<ContentProbe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 4);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->label, "hi");
    EXPECT_EQ(p->offset, eng::Vec3(1, 0, -1));
    EXPECT_EQ(p->mode, Mode::Fast);
    // The green channel is a byte of 128 scaled to the range 0 to 1: 128 / 255 is about 0.502, not
    // exactly one half.
    EXPECT_NEAR(p->tint.g, 128.f / 255.f, 1e-6);
    // References inside a template point at the template's own objects, the same ones that find
    // returns.
    EXPECT_EQ(p->hand.get(), root->find("Model/Hand"));
    EXPECT_EQ(p->other.get(), root->find("Model")->getComponent<ContentProbe>());
    ASSERT_EQ(p->hits.size(), 2u);
    EXPECT_EQ(p->hits[0].who.get(), root->find("Model/Hand"));
    // An empty reference tests as false, so this hit names nobody and still loads.
    EXPECT_FALSE(p->hits[1].who);
    ASSERT_TRUE(p->shared);
    EXPECT_EQ(p->shared, resources().load<eng::Template>("Content/Small")); // cached, shared
    EXPECT_FALSE(root->find("Model")->getComponent<ContentProbe>()->enabled());
    EXPECT_FALSE(root->find("Model/Hand")->activeSelf());

    // Templates never run; copies do, with their references pointing into the copy.
    auto* copy = w().instantiate(*t, eng::Vec3(0), eng::Quat(1, 0, 0, 0));
    EXPECT_TRUE(p->started() == false && copy->getComponent<ContentProbe>()->objectPtr() == copy);
    // The reference is redirected to the copy's own hand. Were it still the template's, anything
    // done through it would change the original and with it later copies.
    EXPECT_EQ(copy->getComponent<ContentProbe>()->hand.get(), copy->find("Model/Hand"));
}

TEST_F(Content, CopyOfBuildsOnAnotherTemplate) {
    // The result is one tree: the name, the probe and the child Extra are all found under a single
    // root.
    auto t = resources().load<eng::Template>("Content/Derived");
    ASSERT_TRUE(t) << traces.dump();
    EXPECT_EQ(t->root->name, "Derived");
    ASSERT_NE(t->root->getComponent<ContentProbe>(), nullptr);
    EXPECT_EQ(t->root->getComponent<ContentProbe>()->count, 1);
    EXPECT_NE(t->root->find("Extra"), nullptr);
}

struct BadCase {
    const char* path;
    const char* pointer; // expected JSON pointer in the trace
    const char* reason;  // expected fragment of the reason
};

class BadContent : public fltest::WorldTest, public ::testing::WithParamInterface<BadCase> {};

// The three parts must stand in the same trace line, so separate messages cannot add up to a
// match.
TEST_P(BadContent, YieldsNothingAndTracesFilePointerAndReason) {
    const BadCase& c = GetParam();
    auto t = resources().load<eng::Template>(c.path);
    EXPECT_FALSE(t);
    // Takes what follows the last slash: "Content/bad/Malformed" becomes "Malformed.json".
    std::string file = std::string(c.path).substr(std::string(c.path).rfind('/') + 1) + ".json";
    bool found = false;
    // The words "at " before the pointer and the colon after it bound it on both sides, so /kind
    // cannot match as the start or the end of a longer pointer.
    for (auto& l : traces.lines())
        if (l.text.find(file) != std::string::npos &&
            l.text.find(std::string("at ") + c.pointer + ":") != std::string::npos &&
            l.text.find(c.reason) != std::string::npos)
            found = true;
    EXPECT_TRUE(found) << traces.dump();
}

// Text that cannot be parsed has no inner place to name, so its pointer is just "/". The other
// rows go down to the offending key or value, for instance to dmg in the second record of the list
// hits.
INSTANTIATE_TEST_SUITE_P(
    Files, BadContent,
    ::testing::Values(
        BadCase{"Content/bad/Malformed", "/", "malformed JSON"},
        BadCase{"Content/bad/UnknownType", "/components/0/type", "unknown component type \"NoSuchThing\""},
        BadCase{"Content/bad/UnknownField", "/components/0/cuont", "unknown field"},
        BadCase{"Content/bad/WrongType", "/components/0/count", "expected an integer"},
        BadCase{"Content/bad/Dangling", "/components/0/hand", "missing object \"Model/Nowhere\""},
        BadCase{"Content/bad/DanglingComponent", "/components/0/other", "has no component"},
        BadCase{"Content/bad/UnknownKind", "/kind", "unknown kind \"hologram\""},
        BadCase{"Content/bad/BadEnum", "/components/0/mode", "unknown value \"Ludicrous\""},
        BadCase{"Content/bad/BadAsset", "/components/0/shared", "missing resource \"Content/Missing\""},
        BadCase{"Content/bad/SelfCopy", "/copyOf", "cannot load"},
        BadCase{"Content/bad/BadRecordField", "/components/0/hits/1/dmg", "unknown field"}),
    fltest::NameBy<&BadCase::path>());

TEST_F(Content, MissingFileAndWrongKindYieldNothing) {
    EXPECT_FALSE(resources().load<eng::Template>("Content/NotThere"));
    EXPECT_TRUE(traces.contains("resource \"Content/NotThere\" not found"));
    // Text resources come back as they are, line ends included; the last newline is kept too.
    auto text = resources().loadText("Content/Names");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "first\nsecond\n");
}

TEST_F(Content, PathsOutsideTheContentFolderLoadNothing) {
    // Paths are judged by their form, not only by where they lead. "Content//Good" and
    // "./Content/Good" would reach the existing Content/Good on a file system, but just the plain
    // spelling is accepted.
    for (const char* p : {"../Scenes/Arena", "/etc/passwd", "Content/../../Scenes/Arena", "Content//Good",
                          "./Content/Good", "Content\\Good", "C:/x"}) {
        // Emptied for each path, so a rejection traced for the previous one cannot satisfy the
        // check below.
        traces.clear();
        EXPECT_FALSE(resources().load<eng::Template>(p)) << p;
        EXPECT_FALSE(resources().loadText(p)) << p;
        EXPECT_TRUE(traces.contains("resource path rejected")) << p;
    }
    // A symbolic link that leads out is refused too.
    namespace fs = std::filesystem;
    fs::path link = fs::path(fltest::fixturesDir()) / "Resources/Content/escape.txt";
    // An interrupted run may have left the link behind, and create_symlink throws when the name is
    // taken.
    fs::remove(link);
    fs::create_symlink("/etc/hostname", link);
    traces.clear();
    // The path is well formed, so only following the link shows where it ends. loadText adds the
    // .txt extension itself.
    EXPECT_FALSE(resources().loadText("Content/escape"));
    EXPECT_TRUE(traces.contains("leads outside the content folder"));
    // The link sits in the shared fixture folder and has to go. The checks above are EXPECTs,
    // which carry on after a failure, so this line is still reached.
    fs::remove(link);
}

TEST_F(Content, SceneLoadsWithCrossObjectReferencesAndKeepsSurvivors) {
    auto* keep = w().createObject("Survivor");
    // Marks the object to be kept when a scene replaces the current one; it must be done before
    // the load, while the object still exists.
    w().dontDestroyOnLoad(keep);
    w().createObject("Doomed");
    auto& sm = eng::SceneManager::of(w());
    // Success here means that the scene could be read. The exchange itself waits for the next
    // step, so code that runs between the two still sees the old objects.
    ASSERT_TRUE(sm.loadScene("Arena"));
    EXPECT_EQ(w().findByName("Doomed"), w().findByName("Doomed")); // still here until the next frame
    EXPECT_NE(w().findByName("Doomed"), nullptr);
    w().step();
    EXPECT_EQ(w().findByName("Doomed"), nullptr);
    // The same pointer as before: the survivor is kept in place, not rebuilt, so pointers to it
    // stay valid.
    EXPECT_EQ(w().findByName("Survivor"), keep);
    EXPECT_EQ(sm.activeSceneName(), "Arena");
    auto* a = w().findByName("A")->getComponent<ContentProbe>();
    // A and B are separate roots of the scene. The reference runs from one to a child of the
    // other, so it can be resolved only when both have been built.
    EXPECT_EQ(a->hand.get(), w().findByName("B")->find("Child"));
}

TEST_F(Content, BrokenOrUnknownScenesLeaveTheCurrentOneInPlace) {
    auto& sm = eng::SceneManager::of(w());
    // Unlike loadScene, this variant makes the exchange before it returns, so no step is needed.
    ASSERT_TRUE(sm.loadSceneNow("Arena"));
    // The file is read during the call, so a bad scene is refused at once and no exchange is
    // queued.
    EXPECT_FALSE(sm.loadScene("Broken"));
    EXPECT_TRUE(traces.contains("Broken.json at /objects/0/components/0/count: expected an integer"));
    EXPECT_FALSE(sm.loadScene("Nowhere"));
    // A scene name cannot climb out of its folder, even towards a file that exists and is valid
    // content.
    EXPECT_FALSE(sm.loadScene("../Resources/Content/Good"));
    // A queued exchange would happen in this step; that Arena is still active afterwards shows
    // that none was waiting.
    w().step();
    EXPECT_EQ(sm.activeSceneName(), "Arena");
    EXPECT_NE(w().findByName("A"), nullptr);
}

TEST_F(Content, AsyncLoadReportsProgressAndHoldsActivation) {
    auto& sm = eng::SceneManager::of(w());
    sm.objectsPerFrame = 3; // nine objects: three frames of building
    w().createObject("Old");
    auto op = sm.loadSceneAsync("Arena");
    // Has to be set before the frame that would finish the load, or the new scene would take over
    // as soon as it is built.
    op->allowActivation = false;
    std::vector<float> progress;
    // Three steps build the nine objects and three more only wait for permission.
    for (int i = 0; i < 6; ++i) {
        w().step();
        progress.push_back(op->progress());
    }
    // Building makes up the first nine tenths: 3 of 9 objects give 0.3, 6 give 0.6 and all 9 give
    // 0.9. The last tenth comes with activation, so a load that is held back rests at 0.9.
    std::vector<float> want{0.3f, 0.6f, 0.9f, 0.9f, 0.9f, 0.9f};
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(progress[i], want[i], 1e-6) << i;
    EXPECT_FALSE(op->isDone());
    EXPECT_NE(w().findByName("Old"), nullptr);
    // All the objects are built by now, but they cannot be found in the world until the scene is
    // activated.
    EXPECT_EQ(w().findByName("A"), nullptr);
    // One step after permission does everything at once: the old scene goes, the new one appears
    // and progress reaches 1.
    op->allowActivation = true;
    w().step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.f);
    EXPECT_EQ(w().findByName("Old"), nullptr);
    EXPECT_NE(w().findByName("A"), nullptr);
    EXPECT_EQ(sm.activeSceneName(), "Arena");
}

} // namespace

namespace {

// Names from content are checked when it loads: wired methods, clip events, enumeration values,
// argument kinds and references outside the file.
struct NameCase {
    const char* file; // under tests/fixtures/BadContent
    const char* pointer;
    const char* reason;
};

// Shares the world fixture but reads from a content folder of its own, so the deliberate faults
// stay apart from the good fixtures.
class NameErrors : public fltest::WorldTest, public ::testing::WithParamInterface<NameCase> {
protected:
    // The world fixture asks for its content folder through this virtual function.
    std::string contentRoot() const override { return fltest::fixturesDir() + "/BadContent"; }
};

TEST_P(NameErrors, LoadYieldsNothingAndNamesFilePointerAndReason) {
    const NameCase& c = GetParam();
    std::string f = c.file;
    bool loaded;
    // Cuts the folder and the extension off the file name. "Scenes/" has 7 characters and ".json"
    // 5, so "Scenes/MissingScene.json" keeps 24 - 12 = 12 characters, "MissingScene". For
    // templates "Resources/" has 10, so 15 are dropped and "Names/ButtonTypo" is left.
    if (f.rfind("Scenes/", 0) == 0)
        loaded = eng::SceneManager::of(w()).loadSceneNow(f.substr(7, f.size() - 12));
    else
        loaded = resources().load<eng::Template>(f.substr(10, f.size() - 15)) != nullptr;
    EXPECT_FALSE(loaded);
    // The start of the expected line with the full path of the file. It is matched from the first
    // character, so a line that only mentions the file further on does not count.
    std::string where =
        fmt::format("content error in {}/BadContent/{} at {}: ", fltest::fixturesDir(), c.file, c.pointer);
    bool found = false;
    for (auto& l : traces.lines())
        found |= l.text.rfind(where, 0) == 0 && l.text.find(c.reason) != std::string::npos;
    EXPECT_TRUE(found) << where << c.reason << "\n" << traces.dump();
}

// The pointer stays within the file being loaded. For the clip event it stops at the controller
// field, and the reason goes on with the place of the event, /events/1, and its time.
INSTANTIATE_TEST_SUITE_P(
    Files, NameErrors,
    ::testing::Values(
        NameCase{"Resources/Names/ButtonTypo.json", "/children/0/components/0/onClick/1/method",
                 "no component on \"Menu\" has a method \"ShowMenuu\""},
        NameCase{"Resources/Names/ClipEventTypo.json", "/children/0/components/0/controller",
                 "/events/1 (\"Chek4Hit\" at 0.25 s): no component on \"Model\" has a method \"Chek4Hit\""},
        NameCase{"Resources/Names/DirectionNumber.json", "/components/0/currentDirection",
                 "7 is not a value of the enumeration: Right (-1), Left (1), Up (2), Down (-2)"},
        NameCase{"Resources/Names/DirectionName.json", "/components/0/currentDirection",
                 "unknown value \"Sideways\""},
        NameCase{"Resources/Names/ArgumentKind.json", "/components/1/onClick/0/argument",
                 "ShowMenu takes a string, not an integer"},
        NameCase{"Resources/Names/EnumArgument.json", "/components/1/onClick/1/argument",
                 "\"Sideways\" is not one of SetDirection (Right, Left, Up, Down)"},
        NameCase{"Scenes/MissingSurvivor.json", "/objects/0/components/0/onClick/0/target",
                 "no root survives scene loads"},
        NameCase{"Scenes/MissingScene.json", "/objects/0/components/0/onClick/0/target",
                 "scene \"Menus\" is not loaded"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so the folder and the
        // extension are cut away. The 6 stands for the slash and the five characters of ".json".
        std::string f = info.param.file;
        return f.substr(f.rfind('/') + 1, f.size() - f.rfind('/') - 6);
    });

TEST(Validator, RejectsTheBadFixturesWithOneLinePerError) {
    // popen gives only the standard output, so the shell sends the error stream into it; otherwise
    // messages written there would be lost to the count.
    std::string cmd =
        std::string(FISTLINE_BINARY_DIR) + "/validate_content " + fltest::fixturesDir() + "/BadContent 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::vector<std::string> lines;
    char buf[1024];
    // fgets returns at most 1023 characters at a time, so each line must be shorter than that to
    // be counted once.
    while (fgets(buf, sizeof buf, p)) {
        std::string l = buf;
        // fgets keeps the newline, but the last line may end without one.
        if (!l.empty() && l.back() == '\n') l.pop_back();
        lines.push_back(l);
    }
    // Waits for the program to end and gives its status, so the exit code can be checked only
    // after the output has been read.
    int status = pclose(p);
    EXPECT_NE(status, 0) << "bad content must fail the check";
    // One error line per bad file (each holds one fault), then the summary. Level.json passes: the
    // scene it refers to is loaded first.
    ASSERT_EQ(lines.size(), 9u) << ::testing::PrintToString(lines);
    // The bound leaves out the last line, which is the summary and not an error.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind("content error in ", 0), 0u) << lines[i];
    // Eight files with one error each and the summary make the nine lines above; the other three
    // of the eleven files pass.
    EXPECT_EQ(lines.back(), "11 files checked, 8 with errors");
}

// References across files: another loaded scene, a surviving root, or a search by type and tag.
TEST_F(Content, SceneReachesSurvivorsByPathAndByTypeAndTag) {
    auto& sm = eng::SceneManager::of(w());
    ASSERT_TRUE(sm.loadSceneNow("Lobby")) << traces.dump();
    auto* ui = w().findByName("UIRoot");
    // Must come before Fight is loaded, since replacing the lobby would otherwise take UIRoot with
    // it and leave nothing for the references to find.
    w().dontDestroyOnLoad(ui);
    ASSERT_TRUE(sm.loadSceneNow("Fight")) << traces.dump();
    EXPECT_EQ(w().findByName("Floor"), nullptr) << "the lobby's other objects are gone";
    auto* probe = w().findByName("Wave")->getComponent<ContentProbe>();
    EXPECT_EQ(probe->hand.get(), ui->find("Screens"));
    EXPECT_EQ(probe->other.get(), ui->getComponent<ContentProbe>());
    // A survivor still counts as part of the scene it came from, even after that scene has been
    // replaced.
    EXPECT_EQ(sm.sceneOf(ui), "Lobby");
}

TEST_F(Content, SceneReachesAnotherLoadedSceneAndFailsWhenItIsGone) {
    auto& sm = eng::SceneManager::of(w());
    ASSERT_TRUE(sm.loadSceneNow("Lobby"));
    // Adds the scene next to the lobby instead of replacing it, so the lobby stays the active
    // scene and its objects can be referred to.
    ASSERT_TRUE(sm.loadSceneAdditiveNow("Overlay")) << traces.dump();
    EXPECT_EQ(sm.activeSceneName(), "Lobby");
    auto* probe = w().findByName("Hint")->getComponent<ContentProbe>();
    EXPECT_EQ(probe->hand.get(), w().findByName("Floor"));
    EXPECT_EQ(probe->other.get(), w().findByName("UIRoot")->getComponent<ContentProbe>());

    // Replacing the lobby leaves nothing of it, so the reference cannot resolve: nothing loads.
    ASSERT_TRUE(sm.loadSceneNow("Arena"));
    // The same file loaded a moment ago: whether it loads depends on what is in the world at that
    // time.
    EXPECT_FALSE(sm.loadSceneAdditiveNow("Overlay"));
    EXPECT_TRUE(
        traces.contains("Overlay.json at /objects/0/components/0/hand: scene \"Lobby\" is not loaded"))
        << traces.dump();
    // This reference names no scene, so the reason says that there is nothing outside the file to
    // search, where the overlay's names the lobby.
    EXPECT_FALSE(sm.loadSceneNow("Fight"));
    EXPECT_TRUE(
        traces.contains("Fight.json at /objects/0/components/0/other: nothing outside this file is loaded"))
        << traces.dump();
    // The first Hint went with the scenes that Arena replaced, and the failed second load left no
    // new one.
    EXPECT_EQ(w().findByName("Hint"), nullptr);
}

// A template copied at run time finds what it names outside its file in the world of each copy.
TEST_F(Content, TemplateCopiesFindSurvivorsAndLoadedScenesAfresh) {
    auto& sm = eng::SceneManager::of(w());
    ASSERT_TRUE(sm.loadSceneNow("Lobby"));
    auto* ui = w().findByName("UIRoot");
    w().dontDestroyOnLoad(ui);
    // A template may load although it names things outside its file. The names are kept and looked
    // up only when a copy is made.
    auto wave = resources().load<eng::Template>("Content/Outside/Wave");
    ASSERT_TRUE(wave) << traces.dump();
    EXPECT_FALSE(wave->root->getComponent<ContentProbe>()->hand) << "the template itself refers to nothing";

    // Looks up the outside names in this world. It gives null when one of them is missing, so the
    // result has to be checked before use.
    auto* copy = w().instantiate(*wave);
    ASSERT_NE(copy, nullptr) << traces.dump();
    auto* probe = copy->getComponent<ContentProbe>();
    EXPECT_EQ(probe->hand.get(), ui->find("Screens"));
    EXPECT_EQ(probe->other.get(), ui->getComponent<ContentProbe>());
    ASSERT_EQ(probe->hits.size(), 2u);
    // The lobby is still loaded in this test, so its Floor can be found by naming the scene.
    EXPECT_EQ(probe->hits[0].who.get(), w().findByName("Floor")) << "inside a record of a list";
    EXPECT_EQ(probe->hits[1].who.get(), copy->find("Inside")) << "inside references still go to the copy";

    // A template built on it keeps its references open too.
    auto derived = resources().load<eng::Template>("Content/Outside/Derived");
    ASSERT_TRUE(derived) << traces.dump();
    // The form with a position and a rotation looks up outside names in the same way.
    auto* d = w().instantiate(*derived, eng::Vec3(1, 0, 0), eng::kIdentity);
    ASSERT_NE(d, nullptr) << traces.dump();
    EXPECT_EQ(d->getComponent<ContentProbe>()->hand.get(), ui->find("Screens"));
    EXPECT_EQ(d->find("Extra")->getComponent<ContentProbe>()->hand.get(), w().findByName("Floor"));
    // So does a scene that places a copy of it.
    ASSERT_TRUE(sm.loadSceneAdditiveNow("OutsideCopy")) << traces.dump();
    EXPECT_EQ(w().findByName("Placed")->getComponent<ContentProbe>()->hand.get(), ui->find("Screens"));

    // Each copy looks again: a new surviving root replaces the old one.
    w().destroyImmediate(ui);
    ASSERT_TRUE(sm.loadSceneAdditiveNow("Lobby"));
    auto* fresh = w().findByName("UIRoot");
    w().dontDestroyOnLoad(fresh);
    // The template is not loaded again, so the new target shows that nothing found for an earlier
    // copy is stored in it.
    auto* again = w().instantiate(*wave);
    ASSERT_NE(again, nullptr) << traces.dump();
    EXPECT_EQ(again->getComponent<ContentProbe>()->hand.get(), fresh->find("Screens"));
    EXPECT_EQ(again->getComponent<ContentProbe>()->other.get(), fresh->getComponent<ContentProbe>());
}

// When one is missing, the copy is not made and the error names the file, pointer and reason.
enum class Before { Nothing, LobbyNoSurvivor, LobbyReplaced };
// One row gives the state of the world, what is loaded or copied into it, and the error line that
// must follow.
struct OutsideCase {
    const char* name;
    const char* what; // a template path, or "scene:" and a scene name
    Before before;    // a replaced lobby leaves only its surviving UIRoot
    const char* file; // under tests/fixtures
    const char* pointer;
    const char* reason;
};

class OutsideMissing : public fltest::WorldTest, public ::testing::WithParamInterface<OutsideCase> {};

TEST_P(OutsideMissing, NothingIsMadeAndTheErrorNamesFilePointerAndReason) {
    const OutsideCase& c = GetParam();
    auto& sm = eng::SceneManager::of(w());
    if (c.before != Before::Nothing) {
        ASSERT_TRUE(sm.loadSceneNow("Lobby"));
        if (c.before == Before::LobbyReplaced) {
            // Marked before Arena replaces the lobby. UIRoot then stays while Floor goes, so some
            // outside names resolve and others do not.
            w().dontDestroyOnLoad(w().findByName("UIRoot"));
            ASSERT_TRUE(sm.loadSceneNow("Arena"));
        }
    }
    // Counted after the preparation, so the comparison below concerns only what the failed copy or
    // load might leave behind.
    size_t objects = w().objectCount();
    std::string what = c.what;
    // The prefix has 6 characters: "scene:OutsideCopy" loads the scene "OutsideCopy". Anything
    // else is a template path.
    if (what.rfind("scene:", 0) == 0) {
        EXPECT_FALSE(sm.loadSceneAdditiveNow(what.substr(6)));
    } else {
        auto t = resources().load<eng::Template>(what);
        ASSERT_TRUE(t) << "the template loads; its copies look outside: " << traces.dump();
        // Both forms of instantiate must refuse.
        EXPECT_EQ(w().instantiate(*t), nullptr);
        EXPECT_EQ(w().instantiate(*t, eng::Vec3(0), eng::kIdentity), nullptr);
    }
    EXPECT_EQ(w().objectCount(), objects) << "nothing of the copy is left in the world";
    std::string line =
        fmt::format("content error in {}/{} at {}: {}", fltest::fixturesDir(), c.file, c.pointer, c.reason);
    EXPECT_TRUE(traces.contains(line)) << line << "\n" << traces.dump();
}

// The file named is the one in which the reference is written: copying Derived or loading
// OutsideCopy reports Wave.json for the references that come from Wave. With the lobby replaced
// the reason is a missing object, not a scene that is not loaded, because the surviving UIRoot
// still belongs to the lobby.
INSTANTIATE_TEST_SUITE_P(
    Copies, OutsideMissing,
    ::testing::Values(OutsideCase{"NoSurvivor", "Content/Outside/Wave", Before::LobbyNoSurvivor,
                                  "Resources/Content/Outside/Wave.json", "/components/0/hand",
                                  "no root survives scene loads"},
                      OutsideCase{"NothingLoaded", "Content/Outside/Wave", Before::Nothing,
                                  "Resources/Content/Outside/Wave.json", "/components/0/other",
                                  "nothing outside this file is loaded"},
                      OutsideCase{"SceneGone", "Content/Outside/Wave", Before::LobbyReplaced,
                                  "Resources/Content/Outside/Wave.json", "/components/0/hits/0/who",
                                  "reference to missing object \"Floor\" in scene \"Lobby\""},
                      OutsideCase{"DerivedOwnReference", "Content/Outside/Derived", Before::LobbyReplaced,
                                  "Resources/Content/Outside/Derived.json", "/children/0/components/0/hand",
                                  "reference to missing object \"Floor\" in scene \"Lobby\""},
                      OutsideCase{"DerivedBaseReference", "Content/Outside/Derived", Before::LobbyReplaced,
                                  "Resources/Content/Outside/Wave.json", "/components/0/hits/0/who",
                                  "reference to missing object \"Floor\" in scene \"Lobby\""},
                      OutsideCase{"MethodOnTheTarget", "Content/Outside/Menu", Before::LobbyReplaced,
                                  "Resources/Content/Outside/Menu.json", "/components/0/onClick/0/method",
                                  "no component on \"UIRoot\" has a method \"ShowMenuu\""},
                      OutsideCase{"SceneCopyingTheTemplate", "scene:OutsideCopy", Before::LobbyReplaced,
                                  "Resources/Content/Outside/Wave.json", "/components/0/hits/0/who",
                                  "reference to missing object \"Floor\" in scene \"Lobby\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContentSessions, TwoSessionsKeepTheirOwnFolderCacheAndLayers) {
    namespace fs = std::filesystem;
    // A content folder of our own whose layer table differs from the fixtures'.
    fs::path own = fs::temp_directory_path() / ("fistline-sessions-" + std::to_string(::getpid()));
    fs::create_directories(own / "Resources/Settings");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything reads it.
    std::ofstream(own / "Resources/Settings/Layers.json")
        << R"({"kind": "Layers", "layers": {"0": "Default", "3": "Lava"}})";

    // Each context is a session of its own. Two get the same folder, to separate what depends on
    // the folder from what depends on the session.
    eng::Context fixtures, other, again;
    eng::Resources::of(fixtures).setContentRoot(fltest::fixturesDir());
    eng::Resources::of(other).setContentRoot(own);
    eng::Resources::of(again).setContentRoot(fltest::fixturesDir());
    // Declared after the contexts they use, so they are destroyed before them.
    eng::World a(fixtures), b(other);

    auto small = eng::Resources::of(a).load<eng::Template>("Content/Small");
    ASSERT_TRUE(small);
    EXPECT_FALSE(eng::Resources::of(b).load<eng::Template>("Content/Small"));
    // Same folder, separate sessions: separate caches, and emptying one leaves the other.
    auto theirs = eng::Resources::of(again).load<eng::Template>("Content/Small");
    ASSERT_TRUE(theirs);
    // The same file, loaded once per session, gives two separate templates.
    EXPECT_NE(small, theirs);
    eng::Resources::of(again).clearCache();
    // The same pointer again means that this session still has its entry after the other was
    // emptied.
    EXPECT_EQ(eng::Resources::of(a).load<eng::Template>("Content/Small"), small);

    EXPECT_EQ(eng::Layers::of(a).byName("Environment"), 11);
    // -1 is the answer for a name the session's table does not hold. Slot 11 is known to the
    // fixtures' table alone and Lava only to the other.
    EXPECT_EQ(eng::Layers::of(b).byName("Environment"), -1);
    EXPECT_EQ(eng::Layers::of(b).byName("Lava"), 3);
    EXPECT_EQ(eng::Layers::of(a).byName("Lava"), -1);
    fs::remove_all(own);
}

} // namespace

// A folder laid over the content: what it holds comes first, the rest still comes from the
// content, and its paths are held inside it as the content's are.
TEST(ContentSessions, AnOverlayFolderComesBeforeTheContentAndAddsItsScenes) {
    namespace fs = std::filesystem;
    fs::path over = fs::temp_directory_path() / ("fistline-overlay-" + std::to_string(::getpid()));
    fs::create_directories(over / "Resources/Content");
    fs::create_directories(over / "Scenes");
    // Takes the same path as a template that exists in the fixtures, so the two folders compete
    // for it.
    std::ofstream(over / "Resources/Content/Small.json") << R"({"kind": "template", "name": "Mine"})";
    std::ofstream(over / "Scenes/OnlyHere.json") << R"({"kind": "scene", "objects": []})";
    // A link inside the overlay that leads to real files outside it, so a later refusal cannot be
    // put down to a missing file.
    fs::create_directory_symlink(fs::path(fltest::fixturesDir()) / "Resources", over / "Resources/Out");

    eng::Context session;
    auto& res = eng::Resources::of(session);
    res.setContentRoot(fltest::fixturesDir());
    // Loaded before the overlay is set so that the fixtures' version is already cached; setting
    // the overlay must not let that entry answer the next request.
    auto before = res.load<eng::Template>("Content/Small");
    ASSERT_TRUE(before);
    res.setOverlayRoot(over);
    auto mine = res.load<eng::Template>("Content/Small");
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->root->name, "Mine") << "the overlay's own file, not the cached one";
    EXPECT_TRUE(eng::SceneManager::sceneExists(res, "OnlyHere"));
    EXPECT_TRUE(eng::SceneManager::sceneExists(res, "Lobby")) << "the content's scenes stay";
    auto names = eng::SceneManager::sceneNames(res);
    // The names of both folders are merged into one list in which each of these appears exactly
    // once.
    EXPECT_EQ(std::count(names.begin(), names.end(), "OnlyHere"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Lobby"), 1);
    EXPECT_FALSE(res.resolve("Out/Content/Small", ".json")) << "a link out of the overlay";
    // An empty path takes the overlay away again, and its scenes with it.
    res.setOverlayRoot({});
    EXPECT_FALSE(eng::SceneManager::sceneExists(res, "OnlyHere"));
    // remove_all deletes a symbolic link itself and does not follow it, so the fixtures behind Out
    // are left alone.
    fs::remove_all(over);
}
