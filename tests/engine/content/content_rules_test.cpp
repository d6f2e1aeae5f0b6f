// Reading content at its edges: rotations, inactive objects in templates, references of the wrong
// type, vectors of the wrong length, the place named by an error, layers and the resource cache.
#include "support/world_fixture.h"

#include "engine/content/object_loader.h"
#include "engine/content/reflect.h"
#include "engine/scene/template.h"

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

namespace {

// A plain record rather than a component: it only describes its fields through reflect, and serves
// as the element type of a list so that an error inside a list element can be provoked.
struct Mark {
    int value = 0;
    static void reflect(eng::Reflect<Mark>& r) { r.field("value", &Mark::value); }
};

// Has no fields to read, so the tests use it as the component of another type: it is what a
// reference to a RulesProbe must not accept, and its counter shows when a sleeping child is woken.
struct RulesOther : eng::Component {
    int awakes = 0;
    void awake() override { ++awakes; }
};
// The string is the name that the JSON in these tests writes under "type"; change it and each text
// that names RulesOther has to change with it.
eng::Registration<RulesOther> otherReg("RulesOther");

// Carries a field for each kind of value these tests feed in: rotation, vectors of three lengths,
// colour, list of records, and references to one component type, to any component and to an
// object.
struct RulesProbe : eng::Component {
    // The constructor takes w first, so this is the identity. The JSON form puts w last: the same
    // rotation is written [0, 0, 0, 1].
    eng::Quat turn{1, 0, 0, 0};
    eng::Vec2 size{0};
    eng::Vec3 offset{0};
    eng::Vec4 box{0};
    eng::Color tint;
    std::vector<Mark> marks;
    eng::Ref<RulesProbe> probe;
    eng::Ref<eng::Component> any;
    eng::Ref<eng::SceneObject> target;
    int awakes = 0;
    void awake() override { ++awakes; }
    static void reflect(eng::Reflect<RulesProbe>& r) {
        r.field("turn", &RulesProbe::turn)
            .field("size", &RulesProbe::size)
            .field("offset", &RulesProbe::offset)
            .field("box", &RulesProbe::box)
            .field("tint", &RulesProbe::tint)
            .field("marks", &RulesProbe::marks)
            .field("probe", &RulesProbe::probe)
            .field("any", &RulesProbe::any)
            .field("target", &RulesProbe::target);
    }
};
eng::Registration<RulesProbe> probeReg("RulesProbe");

class ContentRules : public fltest::WorldTest {
protected:
    // Builds a tree from JSON text; errors stay in ctx.
    std::unique_ptr<eng::SceneObject> build(const std::string& text) {
        // A new context for each call, so the errors of an earlier build cannot be mistaken for
        // those of this one; the tests that build in a loop depend on it.
        ctx = std::make_unique<eng::LoadContext>("T.json", &resources());
        auto root = eng::buildObject(nlohmann::json::parse(text), *ctx);
        // References are resolved once the whole tree stands, because a component on the root may
        // name a child that is read after it. A build that gave no root has nothing to resolve.
        if (root) ctx->resolve(root.get());
        return root;
    }
    // The pointer must match in full while the reason only has to contain the given words, so a
    // test fixes the exact place but not the whole message. Call build() first: ctx is null until
    // then.
    bool hasError(const std::string& pointer, const std::string& reason) const {
        for (auto& e : ctx->errors())
            if (e.pointer == pointer && e.reason.find(reason) != std::string::npos) return true;
        return false;
    }
    // Text for failure messages. It says "no errors" for an empty list, so that a test which
    // expected an error does not fail with a blank explanation.
    std::string errors() const {
        std::string out;
        for (auto& e : ctx->errors())
            out += e.text() + "\n";
        return out.empty() ? "no errors" : out;
    }
    std::unique_ptr<eng::LoadContext> ctx;
};

// ---- rotations ----

TEST_F(ContentRules, QuaternionsAreWrittenXYZWAndEulerAnglesInDegrees) {
    // Sine and cosine of 45 degrees. Turning +z by 45 degrees about y gives (sin 45, 0, cos 45),
    // which is (h, 0, h).
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* rotation;
        eng::Vec3 forward; // where local +z ends up
    };
    // The number of elements selects the reading: four are a quaternion, three are Euler angles.
    // [0, 2, 0, 2] has length 2.828, and dividing by it gives 0.7071 twice, the same quarter turn
    // about y as the first case.
    for (const Case& k : {Case{"[0, 0.7071068, 0, 0.7071068]", {1, 0, 0}},  // 90 degrees about y
                          Case{"[0, 0, 0, 1]", {0, 0, 1}},                  // identity
                          Case{"[0.7071068, 0, 0, 0.7071068]", {0, -1, 0}}, // 90 degrees about x
                          Case{"[0, 2, 0, 2]", {1, 0, 0}},                  // normalized
                          Case{"[0, 90, 0]", {1, 0, 0}}, Case{"[0, 45, 0]", {h, 0, h}}}) {
        SCOPED_TRACE(k.rotation);
        // The same text is placed twice, as the object's own rotation and as the component's
        // field, so both ways of reading a rotation are held to the same rules. Doubled braces
        // come out of fmt as single ones.
        auto root = build(fmt::format(
            R"({{"rotation": {0}, "components": [{{"type": "RulesProbe", "turn": {0}}}]}})", k.rotation));
        ASSERT_TRUE(ctx->ok()) << errors();
        for (eng::Quat q : {root->transform().localRotation(), root->getComponent<RulesProbe>()->turn}) {
            // Comparing where the rotation takes a vector, not its four numbers, accepts q and -q
            // alike, since both stand for the same rotation.
            eng::Vec3 f = q * eng::Vec3(0, 0, 1);
            EXPECT_NEAR(f.x, k.forward.x, 1e-4);
            EXPECT_NEAR(f.y, k.forward.y, 1e-4);
            EXPECT_NEAR(f.z, k.forward.z, 1e-4);
        }
    }
    // A quaternion of length zero has no direction to normalize, so it is refused instead of being
    // divided by zero.
    build(R"({"rotation": [0, 0, 0, 0]})");
    EXPECT_TRUE(hasError("/rotation", "length zero")) << errors();
}

// ---- inactive objects in templates ----

TEST_F(ContentRules, InactiveObjectsInATemplateStayAsleepInEachCopyUntilActivated) {
    // Only "Off" is marked inactive. "Under" carries no flag of its own, so it tells an object's
    // own state apart from the state it gets from its parent.
    auto root = build(R"({"name": "Root", "components": [{"type": "RulesProbe"}], "children": [
        {"name": "Off", "active": false, "components": [{"type": "RulesProbe"}],
         "children": [{"name": "Under", "components": [{"type": "RulesOther"}]}]}]})");
    ASSERT_TRUE(ctx->ok()) << errors();
    // The template takes ownership of the tree and root is null from here on; the original is
    // reached through t.root.
    eng::Template t("T", std::move(root));
    EXPECT_EQ(t.root->getComponent<RulesProbe>()->awakes, 0); // templates never run
    // Active objects are awake by the time instantiate returns: the root's counter is checked
    // below before a frame has run.
    eng::SceneObject* copy = w().instantiate(t);
    eng::SceneObject* off = copy->find("Off");
    eng::SceneObject* under = copy->find("Off/Under");
    ASSERT_TRUE(off && under);
    EXPECT_FALSE(off->activeSelf());
    EXPECT_FALSE(off->activeInHierarchy());
    // The object's own flag is still on, yet the inactive parent keeps it asleep. Code that asks
    // whether an object runs needs activeInHierarchy, not activeSelf.
    EXPECT_TRUE(under->activeSelf());
    EXPECT_FALSE(under->activeInHierarchy());
    EXPECT_EQ(copy->getComponent<RulesProbe>()->awakes, 1);
    EXPECT_EQ(off->getComponent<RulesProbe>()->awakes, 0);
    EXPECT_EQ(under->getComponent<RulesOther>()->awakes, 0);
    // Looking up by name in the world passes over objects that are inactive in the hierarchy; the
    // same call finds this one after activation.
    EXPECT_EQ(w().findByName("Under"), nullptr);
    // Running frames shows that the sleeping object is not just waiting for its first update to be
    // woken.
    w().runFrames(2);
    EXPECT_EQ(off->getComponent<RulesProbe>()->awakes, 0);
    // Activation takes effect inside the call and reaches down: both Off and its child Under have
    // been woken once before the next frame.
    off->setActive(true);
    EXPECT_EQ(off->getComponent<RulesProbe>()->awakes, 1);
    EXPECT_EQ(under->getComponent<RulesOther>()->awakes, 1);
    EXPECT_EQ(w().findByName("Under"), under);
    // The template itself is untouched, and a second copy starts asleep again.
    EXPECT_FALSE(t.root->find("Off")->activeSelf());
    EXPECT_FALSE(w().instantiate(t)->find("Off")->activeInHierarchy());
}

// ---- references ----

struct RefCase {
    // Used as the test's name, so it must be unique in the table and made of letters, digits and
    // underscores.
    const char* name;
    const char* field;   // the field and its value
    const char* pointer; // nullptr: resolves
    const char* reason;
};

// GoogleTest finds this by argument lookup and prints the case by its name; without it the
// parameter would be shown as raw bytes.
void PrintTo(const RefCase& k, std::ostream* os) { *os << k.name; }

class References : public ContentRules, public ::testing::WithParamInterface<RefCase> {};

TEST_P(References, MustFindAComponentOfTheFieldsType) {
    const RefCase& k = GetParam();
    // The case's text becomes one more field of the root's probe. Hand holds a RulesOther and then
    // a RulesProbe, while Foot holds only a RulesOther, so the choice of object decides whether a
    // fitting component exists.
    auto root =
        build(fmt::format(R"({{"name": "Root", "components": [{{"type": "RulesProbe", {}}}], "children": [
        {{"name": "Hand", "components": [{{"type": "RulesOther"}}, {{"type": "RulesProbe"}}]}},
        {{"name": "Foot", "components": [{{"type": "RulesOther"}}]}}]}})",
                          k.field));
    // Rows without a pointer are the ones that must load with no error at all.
    if (!k.pointer) {
        EXPECT_TRUE(ctx->ok()) << errors();
        return;
    }
    EXPECT_TRUE(hasError(k.pointer, k.reason)) << errors();
}

// A named component must both exist on the object and fit the field. Hand does hold a RulesOther,
// yet a field of type Ref<RulesProbe> refuses it, while Ref<Component> takes the one on Foot. A
// field that refers to an object refuses any component name, even one the object has.
INSTANTIATE_TEST_SUITE_P(
    Content, References,
    ::testing::Values(
        RefCase{"FieldTypeFound", R"("probe": {"ref": "Hand"})", nullptr, nullptr},
        RefCase{"NamedTypeFound", R"("probe": {"ref": "Hand", "component": "RulesProbe"})", nullptr, nullptr},
        RefCase{"NamedBaseFound", R"("any": {"ref": "Foot", "component": "RulesOther"})", nullptr, nullptr},
        RefCase{"FieldTypeMissing", R"("probe": {"ref": "Foot"})", "/components/0/probe",
                "of the field's type"},
        RefCase{"NamedTypeIsNotTheFieldsType", R"("probe": {"ref": "Hand", "component": "RulesOther"})",
                "/components/0/probe", "no component RulesOther"},
        RefCase{"NamedTypeAbsent", R"("any": {"ref": "Foot", "component": "RulesProbe"})",
                "/components/0/any", "no component RulesProbe"},
        RefCase{"ObjectFieldNamesAComponent", R"("target": {"ref": "Hand", "component": "RulesOther"})",
                "/components/0/target", "names no component"},
        RefCase{"MissingObject", R"("target": {"ref": "Hand/Nope"})", "/components/0/target",
                "missing object"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContentRules, AReferenceNamingTheRightTypePicksThatComponent) {
    // Hand lists its RulesOther first, so a lookup that took the first component without regard to
    // type would give a wrong answer for both fields.
    auto root = build(R"({"components": [{"type": "RulesProbe", "probe": {"ref": "Hand"},
        "any": {"ref": "Hand", "component": "RulesProbe"}}],
        "children": [{"name": "Hand", "components": [{"type": "RulesOther"}, {"type": "RulesProbe"}]}]})");
    ASSERT_TRUE(ctx->ok()) << errors();
    auto* p = root->getComponent<RulesProbe>();
    auto* handProbe = root->find("Hand")->getComponent<RulesProbe>();
    EXPECT_EQ(p->probe.get(), handProbe);
    EXPECT_EQ(p->any.get(), handProbe); // not the first component of the object
}

// A path goes down one child per segment, taking the first child of that name; "." and empty
// segments stay where they are.
TEST_F(ContentRules, APathTakesTheFirstChildOfEachNameSegmentBySegment) {
    // Several objects share the names Arm and Hand, so only the tag can tell which one a path
    // reached. "./Arm//Hand/" splits into ".", "Arm", "", "Hand" and "", of which just Arm and
    // Hand move down.
    struct Case {
        const char* path;
        const char* expected; // the tag of the object found
    } cases[] = {{"Arm", "first arm"},
                 {"Arm/Hand", "first hand"},
                 {"Arm/./Hand", "first hand"},
                 {"./Arm//Hand/", "first hand"},
                 {"Arm/Hand/Finger", "finger"}};
    for (auto c : cases) {
        SCOPED_TRACE(c.path);
        auto root =
            build(fmt::format(R"({{"components": [{{"type": "RulesProbe", "target": {{"ref": "{}"}}}}],
            "children": [
              {{"name": "Arm", "tag": "first arm", "children": [
                {{"name": "Hand", "tag": "first hand", "children": [{{"name": "Finger", "tag": "finger"}}]}},
                {{"name": "Hand", "tag": "second hand"}}]}},
              {{"name": "Arm", "tag": "second arm", "children": [{{"name": "Hand", "tag": "other hand"}}]}}]}})",
                              c.path));
        ASSERT_TRUE(ctx->ok()) << errors();
        eng::SceneObject* found = root->getComponent<RulesProbe>()->target.get();
        // Stops here on an empty reference, since the next line reads through the pointer.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->tag, c.expected);
    }
}

// ---- values and the places errors name ----

struct ValueCase {
    const char* name;
    const char* json; // an object description
    const char* pointer;
    const char* reason;
};

void PrintTo(const ValueCase& k, std::ostream* os) { *os << k.name; }

class BadValues : public ContentRules, public ::testing::WithParamInterface<ValueCase> {};

// The returned tree is ignored: what counts is the error left in ctx, and that its pointer leads
// to the faulty value itself.
TEST_P(BadValues, AreReportedAtTheirExactPlace) {
    const ValueCase& k = GetParam();
    build(k.json);
    EXPECT_TRUE(hasError(k.pointer, k.reason)) << errors();
}

// A vector of the wrong length is reported at the field, a bad element at its index, as in
// offset/1. In a JSON pointer "~" is written "~0" and "/" is written "~1", so the key a/b~c
// becomes a~1b~0c. The tilde must be escaped first: the key ~1 becomes ~01, whereas left as it is
// it would read back as a slash.
INSTANTIATE_TEST_SUITE_P(
    Content, BadValues,
    ::testing::Values(
        ValueCase{"Vec3TooShort", R"({"components": [{"type": "RulesProbe", "offset": [1, 2]}]})",
                  "/components/0/offset", "array of 3 numbers"},
        ValueCase{"Vec3TooLong", R"({"components": [{"type": "RulesProbe", "offset": [1, 2, 3, 4]}]})",
                  "/components/0/offset", "array of 3 numbers"},
        ValueCase{"Vec2TooLong", R"({"components": [{"type": "RulesProbe", "size": [1, 2, 3]}]})",
                  "/components/0/size", "array of 2 numbers"},
        ValueCase{"Vec4TooShort", R"({"components": [{"type": "RulesProbe", "box": [1, 2, 3]}]})",
                  "/components/0/box", "array of 4 numbers"},
        ValueCase{"RotationOfTwo", R"({"rotation": [1, 2]})", "/rotation", "Euler degrees"},
        ValueCase{"RotationOfFive", R"({"components": [{"type": "RulesProbe", "turn": [0, 0, 0, 1, 0]}]})",
                  "/components/0/turn", "Euler degrees"},
        ValueCase{"ColourOfFive", R"({"components": [{"type": "RulesProbe", "tint": [1, 1, 1, 1, 1]}]})",
                  "/components/0/tint", "expected a colour"},
        ValueCase{"PositionOfTwo", R"({"position": [1, 2]})", "/position", "array of 3 numbers"},
        ValueCase{"ScaleOfFour", R"({"scale": [1, 2, 3, 4]})", "/scale", "array of 3 numbers"},
        ValueCase{"NotANumberInAVector", R"({"components": [{"type": "RulesProbe", "offset": [1, "a", 3]}]})",
                  "/components/0/offset/1", "expected a number"},
        ValueCase{
            "RecordInAList",
            R"({"components": [{"type": "RulesProbe", "marks": [{"value": 1}, {"value": 2}, {"value": "x"}]}]})",
            "/components/0/marks/2/value", "expected an integer"},
        ValueCase{"ComponentOfAChild",
                  R"({"children": [{"name": "A"}, {"name": "B", "components": [{"type": "RulesOther"},
                      {"type": "RulesProbe", "offset": true}]}]})",
                  "/children/1/components/1/offset", "array of 3 numbers"},
        ValueCase{"SlashAndTildeEscaped", R"({"components": [{"type": "RulesProbe", "a/b~c": 1}]})",
                  "/components/0/a~1b~0c", "unknown field"},
        ValueCase{"TildeBeforeOne", R"({"components": [{"type": "RulesProbe", "~1": 1}]})",
                  "/components/0/~01", "unknown field"},
        ValueCase{"UnknownKeyOfAChild", R"({"children": [{"name": "A", "x/y": 1}]})", "/children/0/x~1y",
                  "unknown key"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- layers ----

TEST_F(ContentRules, AnObjectsLayerIsANameOrASlotFrom0To31) {
    struct Case {
        const char* layer;
        int expect; // -1: refused
    };
    // The range has to be checked before the number is narrowed. 4294967304 is 2^32 + 8 and
    // -4294967288 is -2^32 + 8, so both would turn into the valid slot 8 in 32 bits. 2.0 is
    // refused because JSON reads it as a floating-point number, not an integer.
    for (const Case& k : {Case{"0", 0}, Case{"31", 31}, Case{"\"Enemy\"", 9}, Case{"32", -1}, Case{"-1", -1},
                          Case{"4294967304", -1}, Case{"-4294967288", -1}, Case{"2.0", -1},
                          Case{"\"Nowhere\"", -1}, Case{"true", -1}}) {
        SCOPED_TRACE(k.layer);
        auto root = build(fmt::format(R"({{"layer": {}}})", k.layer));
        if (k.expect >= 0) {
            EXPECT_TRUE(ctx->ok()) << errors();
            EXPECT_EQ(root->layer(), k.expect);
        } else {
            // Stops the test when nothing was reported, because front() on an empty list is
            // undefined.
            ASSERT_FALSE(ctx->ok());
            EXPECT_EQ(ctx->errors().front().pointer, "/layer");
        }
    }
}

TEST_F(ContentRules, TheLayerTableNamesSlotsFrom0To31Only) {
    struct Case {
        const char* slot;
        bool ok;
    };
    // Slots are object keys here, so they arrive as text and must be parsed. "07" is refused
    // although its value would be in range, and 4294967296, which is 2^32, would wrap to slot 0 if
    // it were cut to 32 bits.
    for (const Case& k : {Case{"0", true}, Case{"31", true}, Case{"32", false}, Case{"-1", false},
                          Case{"07", false}, Case{"x", false}, Case{"4294967296", false}}) {
        SCOPED_TRACE(k.slot);
        // A context of its own for each slot, so the check looks at the errors of this table
        // alone.
        eng::LoadContext c("Layers.json");
        auto doc =
            nlohmann::json::parse(fmt::format(R"({{"kind": "Layers", "layers": {{"{}": "Name"}}}})", k.slot));
        eng::Resources::loadDocument(doc, c);
        EXPECT_EQ(c.ok(), k.ok);
        if (!k.ok) {
            ASSERT_FALSE(c.errors().empty());
            // The pointer repeats the key as it was written, not a parsed number, so even "x" can
            // be located.
            EXPECT_EQ(c.errors().front().pointer, std::string("/layers/") + k.slot);
        }
    }
}

// ---- the resource cache ----

TEST_F(ContentRules, ACachedResourceAskedForAsAnotherKindIsRefused) {
    // This first load fills the cache; the refusals that follow are about an entry already held as
    // a template.
    auto t = resources().load<eng::Template>("Content/Small");
    ASSERT_TRUE(t) << traces.dump();
    EXPECT_FALSE(resources().load<eng::SceneObject>("Content/Small")); // no such kind at all
    // Drops what the previous request traced, so the message looked for below can only come from
    // loadErased.
    traces.clear();
    // A kind that exists but is not this file's.
    auto layers = eng::Resources::kindByName("Layers");
    ASSERT_NE(layers, nullptr);
    // Asks with a type known only at run time, taken from the kind's entry, where load<T> would
    // need it at compile time.
    EXPECT_FALSE(resources().loadErased("Content/Small", layers->type, nullptr));
    EXPECT_TRUE(traces.contains("is a template, not a Layers")) << traces.dump();
    // The template stays cached as what it is.
    EXPECT_EQ(resources().load<eng::Template>("Content/Small"), t);
    // Asked the wrong way first, the right way still loads.
    resources().clearCache();
    // With the cache empty this request meets the file itself instead of a cached entry. Its
    // failure must not be remembered against the path, or the correct request after it would fail
    // too.
    EXPECT_FALSE(resources().loadErased("Content/Small", layers->type, nullptr));
    EXPECT_TRUE(resources().load<eng::Template>("Content/Small"));
}

} // namespace
