// Content the reader or a component cannot hold: each file is an error naming file, JSON pointer
// and reason, and nothing is built. The same files make the validator fail (tests/CMakeLists.txt).
#include "support/param_names.h"
#include "support/world_fixture.h"

#include "engine/content/load_context.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// One broken file and the error it has to give. Each row drives one run of the test below, so
// another bad value needs a fixture file and a row here, but no new code.
struct ImpossibleValue {
    const char* file; // under fixtures/ImpossibleContent
    // Compared as a whole, so it has to name the exact place: /components/0/size/1 is the second
    // number of size in the first component.
    const char* pointer;
    // Searched for within the error's text, so it can stop early: "(it is 3" leaves the rest of
    // the number open.
    const char* reason;
};

// WorldTest is already a GoogleTest fixture, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second Test base class.
class ImpossibleContent : public fltest::WorldTest, public ::testing::WithParamInterface<ImpossibleValue> {
protected:
    std::string contentRoot() const override { return fltest::fixturesDir() + "/ImpossibleContent"; }
};

// Reads the file straight into a LoadContext and not through the world's resources, so the
// collected errors can be examined one by one. Reading and building are separate stages, and
// either may refuse: a doubled key is stopped by the reader, a negative mass only once the values
// are looked at.
TEST_P(ImpossibleContent, AreContentErrorsWithFilePointerAndReason) {
    const ImpossibleValue& b = GetParam();
    std::string file = contentRoot() + "/" + b.file;
    // The context gets the same full path that e.file is compared with below.
    eng::LoadContext c(file);
    // shared_ptr<void> can hold whatever type the document builds. Only whether it is null matters
    // here.
    std::shared_ptr<void> built;
    // If reading fails there is no document, so building is skipped and built stays null, with the
    // reader's errors left in c.
    if (auto doc = eng::Resources::readJson(file, c)) built = eng::Resources::loadDocument(*doc, c);
    EXPECT_FALSE(built);
    bool found = false;
    // File, pointer and reason have to match in one and the same error, not spread over several.
    // Other errors beside it are allowed.
    for (auto& e : c.errors())
        found |= e.file == file && e.pointer == b.pointer && e.text().find(b.reason) != std::string::npos;
    std::string all;
    // Printed when nothing matches, so the log shows what was reported instead.
    for (auto& e : c.errors())
        all += e.text() + "\n";
    EXPECT_TRUE(found) << all;
}

// The number rows fail at different widths. 1e400 is beyond a double, while 1e39 fits a double but
// not a float, which ends near 3.4e38. 18446744073709551615 is beyond signed 64 bits, while
// -3000000000 fits those but not 32 bits, which end at -2147483648. Each child in the deep scene
// adds two levels, its array and its object. Tests are named by pointer, yet several rows share
// one (/components/0/mass occurs three times), and GoogleTest needs distinct names.
INSTANTIATE_TEST_SUITE_P(
    Files, ImpossibleContent,
    ::testing::Values(
        ImpossibleValue{"Resources/Values/HugeNumber.json", "/components/0/mass",
                        "the number 1e400 is out of range"},
        ImpossibleValue{"Resources/Values/FloatOverflow.json", "/components/0/radius",
                        "1e+39 is out of range"},
        ImpossibleValue{"Resources/Values/HugeInteger.json", "/components/0/sortOrder",
                        "integer 18446744073709551615 out of range"},
        ImpossibleValue{"Resources/Values/IntOverflow.json", "/components/0/sortOrder",
                        "integer -3000000000 out of range"},
        ImpossibleValue{
            "Scenes/Deep.json",
            "/objects/0/children/0/children/0/children/0/children/0/children/0/children/0/children/0/"
            "children/0/children/0/children/0/children/0/children/0/children/0/children/0/children/0/"
            "children/0/children/0/children/0/children/0/children/0/children/0/children/0/children/0/"
            "children/0/children/0/children/0/children/0/children/0/children/0/children/0/children/0/"
            "children/0/children/0/children/0/children/0/children/0/children/0/children/0/children/0/"
            "children/0/children/0/children/0/children/0/children/0/children/0/children/0/children/0/"
            "children/0/children/0/children/0/children/0/children/0/children/0/children/0/children/0/"
            "children/0/children/0/children/0/children/0/children/0/children/0/children/0/children/0",
            "nested deeper than 128 levels"},
        // Collider shapes: above 0 and within what the physics keeps precise, each axis on its own.
        ImpossibleValue{"Resources/Values/BoxSize.json", "/components/0/size/1",
                        "must be above 0 and at most 10000 (it is 0)"},
        ImpossibleValue{"Resources/Values/BoxSizeHuge.json", "/components/0/size/2",
                        "must be above 0 and at most 10000 (it is 3"},
        ImpossibleValue{"Resources/Values/CapsuleRadius.json", "/components/0/radius",
                        "must be above 0 and at most 10000 (it is -0.5)"},
        ImpossibleValue{"Resources/Values/CapsuleHeight.json", "/components/0/height",
                        "must be above 0 and at most 10000 (it is 65536)"},
        ImpossibleValue{"Resources/Values/SphereRadius.json", "/components/0/radius",
                        "must be above 0 and at most 10000 (it is 0)"},
        ImpossibleValue{"Resources/Values/ColliderCenter.json", "/components/0/center/0",
                        "must be at least -10000 and at most 10000 (it is -20000)"},
        // Colours: 0 to 1 per channel, in arrays as in "#rrggbb".
        ImpossibleValue{"Resources/Values/ColourAboveOne.json", "/components/0/color/1",
                        "a colour's channels are 0 to 1 (it is 2)"},
        ImpossibleValue{"Resources/Values/ColourNegative.json", "/components/0/backgroundColor/3",
                        "a colour's channels are 0 to 1 (it is -0.5)"},
        ImpossibleValue{"Resources/Values/NegativeMass.json", "/components/0/mass",
                        "a mass cannot be negative"},
        ImpossibleValue{"Resources/Values/FieldOfView.json", "/components/0/fieldOfView",
                        "between 0 and 180"},
        ImpossibleValue{"Resources/Values/ClipPlanes.json", "/components/0/nearClipPlane",
                        "in front of the far one"},
        ImpossibleValue{"Resources/Values/CanvasScale.json", "/components/0/scale", "scale must be above 0"},
        ImpossibleValue{"Resources/Values/JoystickRadius.json", "/components/0/radius",
                        "joystick radius must be above 0"},
        ImpossibleValue{"Resources/Settings/Layers.json", "/layers/9", "\"Player\" is used twice"},
        // Ranges declared with the fields' reflection.
        ImpossibleValue{"Resources/Values/TimeScale.json", "/timeScale",
                        "must be above 0 and at most 100 (it is 0)"},
        ImpossibleValue{"Resources/Values/FrameRate.json", "/framerate",
                        "must be at least 1 and at most 1000"},
        ImpossibleValue{"Resources/Values/Volume.json", "/MusicVolume",
                        "must be at least 0 and at most 1 (it is 2)"},
        ImpossibleValue{"Resources/Values/NearPlane.json", "/components/0/nearClipPlane", "must be above 0"},
        ImpossibleValue{"Resources/Values/LightIntensity.json", "/components/0/intensity",
                        "must be at least 0 (it is -1)"},
        ImpossibleValue{"Resources/Values/Friction.json", "/components/0/friction", "must be at least 0"},
        // The reader: the second "components" would silently drop the first (and its collider).
        ImpossibleValue{"Resources/Values/DuplicateKey.json", "/components",
                        "the key \"components\" appears twice"},
        ImpossibleValue{"Resources/Values/ArrayNumber.json", "/position/1",
                        "the number 1e400 is out of range"},
        ImpossibleValue{"Resources/Values/NulByte.json", "", "a NUL byte at offset 20"},
        ImpossibleValue{"Resources/Values/MeshRadius.json", "/components/0/mesh/radius",
                        "must be above 0 and at most 1000000 (it is 0)"},
        ImpossibleValue{"Resources/Values/MeshSize.json", "/components/0/mesh/size/1",
                        "must be above 0 and at most 1000000 (it is -1)"},
        ImpossibleValue{"Resources/Values/MassZero.json", "/components/0/mass",
                        "a body that moves (not isKinematic) needs a mass above 0"},
        ImpossibleValue{"Resources/Values/ScaleZero.json", "/scale", "a scale must be above 0"},
        ImpossibleValue{"Resources/Values/ScaleNegative.json", "/scale", "a scale must be above 0"},
        ImpossibleValue{"Resources/Values/FarPosition.json", "/position", "a position is at most 1000000"}),
    fltest::NameBy<&ImpossibleValue::pointer>());

// A scene nested far deeper than the limit fails to load instead of overflowing the stack.
TEST_F(ImpossibleContent, DeepSceneFailsToLoad) {
    // The same deep nesting, now asked for by scene name, so the refusal has to come back through
    // the scene manager as a failed load and a trace. This is a TEST_F, so there is no parameter
    // and GetParam must not be called.
    EXPECT_FALSE(eng::SceneManager::of(w()).loadSceneNow("Deep"));
    EXPECT_TRUE(traces.contains("nested deeper than"));
}

} // namespace
