/*
 * Tests keyed values from their JSON text to the sampled result: curves, colour gradients and
 * vector keys. The helpers read a text through the same codecs that component fields use, and the
 * tables and tests then evaluate the value at chosen times. A small registered component carries a
 * curve and a gradient, to show that both survive loading and cloning and that a bad value is
 * reported with its place in the JSON.
 */
#include "support/param_names.h"
#include "support/world_fixture.h"

#include "engine/anim/clip.h"
#include "engine/anim/curve.h"
#include "engine/anim/gradient.h"
#include "engine/content/object_loader.h"
#include "engine/content/reflect.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using eng::Color;
using eng::Curve;
using eng::Gradient;
using eng::json;

namespace {

// Uses an expectation because a GoogleTest assertion cannot return from a function that has a
// result. A text that fails to parse as a curve marks the test as failed and the test goes on with
// whatever the codec left in v.
Curve curve(const char* text) {
    eng::LoadContext c("test");
    Curve v;
    eng::Codec<Curve>::read(json::parse(text), v, c);
    EXPECT_TRUE(c.ok()) << c.errors().front().text();
    return v;
}

Gradient gradient(const char* text) {
    eng::LoadContext c("test");
    Gradient v;
    eng::Codec<Gradient>::read(json::parse(text), v, c);
    EXPECT_TRUE(c.ok()) << c.errors().front().text();
    return v;
}

struct CurvePoint {
    const char* curve;
    float t;
    float value;
};

void PrintTo(const CurvePoint& k, std::ostream* os) { *os << k.curve << " at " << k.t; }

class CurveEval : public ::testing::TestWithParam<CurvePoint> {};

TEST_P(CurveEval, Evaluates) {
    const CurvePoint& k = GetParam();
    EXPECT_NEAR(curve(k.curve).evaluate(k.t), k.value, 1e-5) << k.curve << " at " << k.t;
}

// A key is time, value, arriving tangent, leaving tangent, the last two optional. Smoothstep at
// 0.25 is 3 * 0.0625 - 2 * 0.015625 = 0.15625. On the peak's first half the end slope is 1 and the
// middle one 0, so at 0.5 the value is 0.125 * 1 + 0.5 * 1 = 0.625.
INSTANTIATE_TEST_SUITE_P(
    Curves, CurveEval,
    ::testing::Values(
        CurvePoint{"0.5", -3, 0.5f}, CurvePoint{"0.5", 7, 0.5f},
        // Two plain keys: a straight ramp, held flat beyond both ends.
        CurvePoint{"[[0, 0], [1, 2]]", 0.5f, 1}, CurvePoint{"[[0, 0], [1, 2]]", 0.25f, 0.5f},
        CurvePoint{"[[0, 0], [1, 2]]", -1, 0}, CurvePoint{"[[0, 0], [1, 2]]", 5, 2},
        // Flat tangents: ease in and out (smoothstep).
        CurvePoint{"[[0, 0, 0, 0], [1, 1, 0, 0]]", 0.25f, 0.15625f},
        // Only the leaving tangent of the first key: h10(0.5) * 2.
        CurvePoint{"[[0, 0, 0, 2], [1, 0, 0, 0]]", 0.5f, 0.25f},
        // A peak: the middle key gets a flat tangent from its neighbours; the ends their one-sided slope.
        CurvePoint{"[[0, 0], [1, 1], [2, 0]]", 0.5f, 0.625f}, CurvePoint{"[[0, 0], [1, 1], [2, 0]]", 1, 1},
        CurvePoint{"[[0, 0], [1, 1], [2, 0]]", 1.5f, 0.625f},
        // Keys hit exactly, over a span other than 1.
        CurvePoint{"[[0.5, 3], [2.5, -1, 0, 0]]", 2.5f, -1},
        CurvePoint{"[[0.5, 3], [2.5, -1, 0, 0]]", 0.5f, 3}),
    [](const ::testing::TestParamInfo<CurvePoint>& i) {
        // Several cases share the time 0.5, so the time alone could not tell them apart; the index
        // is passed along with it.
        return fltest::caseName(i.index, "at " + std::to_string(i.param.t));
    });

TEST(CurveKeys, EmptyIsZeroAndSetKeysRejectsDisorder) {
    Curve c;
    EXPECT_EQ(c.evaluate(1), 0);
    // Times must strictly increase, so two keys at time 1 count as disorder. The call returns
    // false and the curve stays empty as it was.
    EXPECT_FALSE(c.setKeys({{1, 0, 0, 0}, {1, 1, 0, 0}}));
    EXPECT_TRUE(c.empty());
    // The arguments are two points, (0, 1) and (2, 3), so halfway at time 1 the value is 2.
    EXPECT_NEAR(Curve::linear(0, 1, 2, 3).evaluate(1), 2, 1e-6);
}

TEST(Gradient, BlendsColourAndAlphaSeparatelyAndClamps) {
    // Neither key gives an alpha, so the gradient is opaque all along.
    Gradient g = gradient(R"([[0, "#ff0000"], [1, "#0000ff"]])");
    Color mid = g.evaluate(0.5f);
    EXPECT_NEAR(mid.r, 0.5f, 1e-5);
    EXPECT_NEAR(mid.g, 0, 1e-5);
    EXPECT_NEAR(mid.b, 0.5f, 1e-5);
    EXPECT_NEAR(mid.a, 1, 1e-5);
    EXPECT_EQ(g.evaluate(-2), Color::rgba(1, 0, 0, 1));
    EXPECT_EQ(g.evaluate(3), Color::rgba(0, 0, 1, 1));

    // The fourth hex pair is alpha: it runs from 0 to 1 here, which makes 0.25 at time 0.25.
    Gradient fade = gradient(R"([[0, "#ffffff00"], [1, [1, 1, 1, 1]]])");
    EXPECT_NEAR(fade.evaluate(0.25f).a, 0.25f, 1e-5);

    Gradient split =
        gradient(R"({"colors": [[0.2, [0, 1, 0]], [0.6, [0, 0, 1]]], "alphas": [[0, 1], [1, 0]]})");
    // Colour and alpha use different spans. Colour is (0.4 - 0.2) / (0.6 - 0.2) = 0.5 of the way
    // from green to blue, while alpha has gone 0.4 of the way from 1 to 0 and stands at 0.6.
    Color c = split.evaluate(0.4f);
    EXPECT_NEAR(c.g, 0.5f, 1e-5);
    EXPECT_NEAR(c.b, 0.5f, 1e-5);
    EXPECT_NEAR(c.a, 0.6f, 1e-5);
    EXPECT_NEAR(split.evaluate(0.1f).g, 1, 1e-5); // before the first colour key: held

    // Without keys a gradient gives opaque white, unlike an empty curve, which gives 0.
    EXPECT_EQ(Gradient().evaluate(0.3f), Color::rgba(1, 1, 1, 1));
}

struct BadValue {
    const char* field; // "curve" or "colors"
    const char* value;
    const char* pointer;
    const char* reason;
};

void PrintTo(const BadValue& k, std::ostream* os) { *os << k.field << " = " << k.value; }

class BadFieldValue : public ::testing::TestWithParam<BadValue> {};

// A component with both kinds of field, as game components carry them.
class Shaker : public eng::Component {
public:
    Curve curve;
    Gradient colors;
    static void reflect(eng::Reflect<Shaker>& r) {
        r.field("curve", &Shaker::curve).field("colors", &Shaker::colors);
    }
};
// Makes the class known under this name before any test runs; the JSON in both tests below finds
// it through its "type".
static eng::Registration<Shaker> shakerReg("AnimTestShaker");

TEST(Fields, CurvesAndGradientsAreComponentFieldsAndCopy) {
    eng::LoadContext c("test");
    auto comp = eng::buildComponent(
        json::parse(
            R"({"type": "AnimTestShaker", "curve": [[0, 0], [0.5, 1]], "colors": [[0, "#000000"], [1, "#ffffff"]]})"),
        c);
    ASSERT_TRUE(c.ok()) << c.errors().front().text();
    // Cloning goes through the type info, without naming the class, so it shows that the reflected
    // type copies both fields. The curve rises from 0 to 1 over 0.5, hence 0.5 at time 0.25.
    auto copy = comp->typeInfo()->clone(*comp);
    auto* s = static_cast<Shaker*>(copy.get());
    EXPECT_NEAR(s->curve.evaluate(0.25f), 0.5f, 1e-5);
    EXPECT_NEAR(s->colors.evaluate(0.5f).r, 0.5f, 1e-5);
}

TEST_P(BadFieldValue, IsReportedWithItsPlace) {
    const BadValue& k = GetParam();
    eng::LoadContext c("test.json");
    json j = {{"type", "AnimTestShaker"}, {k.field, json::parse(k.value)}};
    // The returned component is ignored, as only the recorded errors are judged.
    eng::buildComponent(j, c);
    ASSERT_FALSE(c.ok());
    // Here the first error must be the expected one, which is stricter than searching the whole
    // list.
    EXPECT_EQ(c.errors().front().pointer, k.pointer);
    EXPECT_NE(c.errors().front().reason.find(k.reason), std::string::npos) << c.errors().front().reason;
}

// Within a gradient key, /0 is the time and /1 the colour, so the pointer tells which half is
// wrong. The three-digit "#fff" is refused, and a misspelt key is reported under its own name.
INSTANTIATE_TEST_SUITE_P(
    Fields, BadFieldValue,
    ::testing::Values(BadValue{"curve", R"([[0, 0], [0, 1]])", "/curve/1", "increasing time"},
                      BadValue{"curve", R"([[0, 0, 1]])", "/curve/0", "a curve key is"},
                      BadValue{"curve", R"("steep")", "/curve", "expected a curve"},
                      BadValue{"colors", R"([[1.5, "#ffffff"]])", "/colors/0/0", "outside 0..1"},
                      BadValue{"colors", R"([[0, "#fff"]])", "/colors/0/1", "bad colour"},
                      BadValue{"colors", R"({"colours": []})", "/colors/colours", "unknown key"}),
    fltest::NameBy<&BadValue::pointer>());

TEST(Keys, LinearAndSmoothSampling) {
    eng::Vec3Keys k;
    k.times = {0, 1};
    k.values = {eng::Vec3(0), eng::Vec3(4, 0, 0)};
    // A quarter of the way to 4 is 1 when linear; smooth sampling puts the same time through
    // smoothstep first, giving 0.625. Past the last key the value is held.
    EXPECT_NEAR(k.sample(0.25f, eng::KeyInterpolation::Linear).x, 1, 1e-5);
    EXPECT_NEAR(k.sample(0.25f, eng::KeyInterpolation::Smooth).x, 4 * 0.15625f, 1e-5);
    EXPECT_NEAR(k.sample(2, eng::KeyInterpolation::Smooth).x, 4, 1e-5);
}

} // namespace
