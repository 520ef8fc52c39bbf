// Procedural parameter trees read from descriptions (every kind and its
// aliases, INVERT, RANGE lists, DIST defaults, the HEIGHT band, channels),
// layer trees, and the value noise (lattice values, determinism).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/scene/height_map.h"
#include "engine/scene/parameter.h"
#include "engine/scene/value_noise.h"

namespace {

using Orvo::Parameter;
using platform::math::Vector2;
using platform::math::Vector3;
using platform::math::Vector4;

// Builds a parameter tree from description text. The parsed node is a local that ends with this
// call, so the tree must hold what it needs by itself. gtest's ASSERT macros work only in
// functions returning void, so a parse failure is recorded with EXPECT and the tree is still built
// from whatever the node holds.
std::unique_ptr<Parameter> parameterTree(const std::wstring& text) {
    Orvo::XMLNode node;
    EXPECT_TRUE(Orvo::loadConfigText(node, text)) << std::string(text.begin(), text.end());
    return Orvo::createParameter(node);
}

TEST(Parameter, KindsAndAliasesByType) {
    // One description, the point (u, v) it is evaluated at and the scalar it must give there.
    // Combiners of constants don't depend on the point, so their rows use 0, 0.
    struct Case {
        const wchar_t* text;
        float u, v, expected;
    };
    // Some rows worked through: DIST at (0.75, 0.5) lies 0.25 from the centre, half of the falloff
    // distance 0.5, so it is halfway from 1 to 0. The inverted RANGE turns its child's 0.25 into
    // 0.75 and maps that to 0.2 + 0.75 * 0.4 = 0.5. A RANGE without a child acts as if the child
    // were 0, which gives MIN, or MAX when inverted.
    const Case cases[] = {
        // Constants; an unknown or missing TYPE is a constant too.
        {L"<PARAMETER TYPE=\"STATIC\" VALUE=\"0.25\"/>", 0.1f, 0.1f, 0.25f},
        {L"<PARAMETER TYPE=\"STATIC\" VALUE=\"0.25\" INVERT=\"1\"/>", 0.1f, 0.1f, 0.75f},
        {L"<PARAMETER TYPE=\"static\" VALUE=\"0.5\"/>", 0.0f, 0.0f, 0.5f},
        {L"<PARAMETER/>", 0.0f, 0.0f, 1.0f},
        // DIST: value[0] at the centre, value[1] from distance 0.5 out.
        {L"<PARAMETER TYPE=\"DIST\" VALUE=\"1 0\"/>", 0.5f, 0.5f, 1.0f},
        {L"<PARAMETER TYPE=\"DIST\" VALUE=\"1 0\"/>", 0.75f, 0.5f, 0.5f},
        {L"<PARAMETER TYPE=\"DIST\" VALUE=\"1 0\"/>", 0.0f, 0.0f, 0.0f},
        {L"<PARAMETER TYPE=\"DIST\" VALUE=\"1\"/>", 0.5f, 0.5f, 1.0f},
        {L"<PARAMETER TYPE=\"DIST\" CENTER=\"0 0\"/>", 0.0f, 0.0f, 0.0f},
        {L"<PARAMETER TYPE=\"DIST\" CENTER=\"0 0\" VALUE=\"1 0\" FALLOFF=\"0 1\" INVERT=\"1\"/>", 0.5f, 0.0f, 0.5f},
        // Both falloff distances equal: a hard edge there, not 0 / 0.
        {L"<PARAMETER TYPE=\"DIST\" FALLOFF=\"0.3 0.3\" VALUE=\"1 0\"/>", 0.5f, 0.5f, 1.0f},
        {L"<PARAMETER TYPE=\"DIST\" FALLOFF=\"0.3 0.3\" VALUE=\"1 0\"/>", 0.5f, 0.9f, 0.0f},
        // Combiners and their aliases; no children gives the neutral value.
        {L"<PARAMETER TYPE=\"MAX\"><PARAMETER VALUE=\"0.2\"/><PARAMETER VALUE=\"0.7\"/></PARAMETER>", 0, 0, 0.7f},
        {L"<PARAMETER TYPE=\"OR\"><PARAMETER VALUE=\"0.2\"/><PARAMETER VALUE=\"0.7\"/></PARAMETER>", 0, 0, 0.7f},
        {L"<PARAMETER TYPE=\"MIN\"><PARAMETER VALUE=\"0.2\"/><PARAMETER VALUE=\"0.7\"/></PARAMETER>", 0, 0, 0.2f},
        {L"<PARAMETER TYPE=\"AND\"><PARAMETER VALUE=\"0.2\"/><PARAMETER VALUE=\"0.7\"/></PARAMETER>", 0, 0, 0.2f},
        {L"<PARAMETER TYPE=\"MUL\"><PARAMETER VALUE=\"0.5\"/><PARAMETER VALUE=\"0.5\"/></PARAMETER>", 0, 0, 0.25f},
        {L"<PARAMETER TYPE=\"ADD\"><PARAMETER VALUE=\"0.5\"/><PARAMETER VALUE=\"0.75\"/></PARAMETER>", 0, 0, 1.25f},
        {L"<PARAMETER TYPE=\"SUM\" CLAMP=\"1\"><PARAMETER VALUE=\"0.5\"/><PARAMETER VALUE=\"0.75\"/></PARAMETER>", 0, 0,
         1.0f},
        {L"<PARAMETER TYPE=\"SUM\" CLAMP=\"1\" INVERT=\"1\"><PARAMETER VALUE=\"0.5\"/><PARAMETER VALUE=\"0.75\"/>"
         L"</PARAMETER>",
         0, 0, 0.0f},
        {L"<PARAMETER TYPE=\"MAX\"/>", 0, 0, 0.0f},
        {L"<PARAMETER TYPE=\"MIN\"/>", 0, 0, 1.0f},
        {L"<PARAMETER TYPE=\"MUL\" INVERT=\"1\"/>", 0, 0, 0.0f},
        {L"<PARAMETER TYPE=\"SUM\"/>", 0, 0, 0.0f},
        // Nested: the other children of a node are no parameters.
        {L"<PARAMETER TYPE=\"MUL\"><X VALUE=\"0\"/><PARAMETER TYPE=\"MIN\"><PARAMETER VALUE=\"0.5\"/></PARAMETER>"
         L"<PARAMETER VALUE=\"0.5\" INVERT=\"1\"/></PARAMETER>",
         0, 0, 0.25f},
        // RANGE maps the child, INVERT flips the child first, CLAMP clamps.
        {L"<PARAMETER TYPE=\"RANGE\" MIN=\"0.2\" MAX=\"0.6\"><PARAMETER VALUE=\"0.5\"/></PARAMETER>", 0, 0, 0.4f},
        {L"<PARAMETER TYPE=\"RANGE\" MIN=\"0.2\" MAX=\"0.6\" INVERT=\"1\"><PARAMETER VALUE=\"0.25\"/></PARAMETER>", 0,
         0, 0.5f},
        {L"<PARAMETER TYPE=\"RANGE\" MIN=\"0.2\" MAX=\"0.6\" CLAMP=\"1\"><PARAMETER VALUE=\"0.9\"/></PARAMETER>", 0, 0,
         0.6f},
        {L"<PARAMETER TYPE=\"RANGE\" MIN=\"0.2\" MAX=\"0.6\" CLAMP=\"1\"><PARAMETER VALUE=\"0.1\"/></PARAMETER>", 0, 0,
         0.2f},
        {L"<PARAMETER TYPE=\"RANGE\" MIN=\"0.2\" MAX=\"0.6\"/>", 0, 0, 0.2f},
        {L"<PARAMETER TYPE=\"RANGE\" MIN=\"0.2\" MAX=\"0.6\" INVERT=\"1\"/>", 0, 0, 0.6f},
    };
    for (const Case& c : cases) {
        const auto parameter = parameterTree(c.text);
        // The tolerance allows for float rounding in mappings such as 0.2 + 0.5 * 0.4. The wide
        // text is narrowed character by character for the failure message, which is enough because
        // the descriptions are plain ASCII.
        EXPECT_NEAR(parameter->evaluate(c.u, c.v), c.expected, 1e-5f) << std::string(c.text, c.text + wcslen(c.text));
        // A copy is deep and answers the same.
        const auto copy = parameter->clone();
        // Running each row through its copy as well means clone() has to carry over the kind, the
        // children and the INVERT and CLAMP flags; one left behind would change some row's result.
        EXPECT_NEAR(copy->evaluate(c.u, c.v), c.expected, 1e-5f);
    }
}

TEST(Parameter, RangeListsSpreadOverTheComponents) {
    struct Case {
        const wchar_t* min;
        Vector4 expected;
    };
    // The last number given fills the components that are missing: "0.1 0.5" becomes 0.1, 0.5,
    // 0.5, 0.5. A single number therefore applies to all four.
    const Case cases[] = {
        {L"0.2", {0.2f, 0.2f, 0.2f, 0.2f}},
        {L"0.1 0.5", {0.1f, 0.5f, 0.5f, 0.5f}},
        {L"0.1 0.5 0.3", {0.1f, 0.5f, 0.3f, 0.3f}},
        {L"0.1 0.5 0.3 0.9", {0.1f, 0.5f, 0.3f, 0.9f}},
    };
    for (const Case& c : cases) {
        // The node is put together in code and handed to the ParameterRANGE constructor directly,
        // because the test reads the parsed min array, which the Parameter pointer from
        // createParameter doesn't offer without a cast.
        Orvo::XMLNode node(L"PARAMETER");
        node.addAttribute(L"TYPE", L"RANGE");
        node.addAttribute(L"MIN", c.min);
        const Orvo::ParameterRANGE range(node);
        EXPECT_EQ(Vector4(range.min[0], range.min[1], range.min[2], range.min[3]), c.expected);
        // Without a child the four-component form is the minimum vector.
        EXPECT_EQ(range.evaluate4(0, 0), c.expected);
    }
    // The per-component mapping of a vector child.
    const auto mapped = parameterTree(
        L"<PARAMETER TYPE=\"RANGE\" MIN=\"0 1\" MAX=\"1 3\">"
        L"<PARAMETER VECTOR=\"0.5 0.5 1\"/></PARAMETER>");
    // MIN spreads to (0, 1, 1, 1) and MAX to (1, 3, 3, 3). The child's missing fourth component is
    // 0, so the results are 0 + 0.5 * 1 = 0.5, 1 + 0.5 * 2 = 2, 1 + 1 * 2 = 3 and 1 + 0 * 2 = 1.
    EXPECT_EQ(mapped->evaluate4(0, 0), Vector4(0.5f, 2.0f, 3.0f, 1.0f));
}

TEST(Parameter, VectorForms) {
    // VECTOR takes precedence over VALUE in the four-component form, and components it doesn't
    // list are 0, unlike in the RANGE lists, where the last number repeats.
    EXPECT_EQ(parameterTree(L"<PARAMETER VALUE=\"0.3\" VECTOR=\"0.25 0.5\"/>")->evaluate4(0, 0),
              Vector4(0.25f, 0.5f, 0, 0));
    // The missing components are filled with 0 before the inversion, so they come out as 1.
    EXPECT_EQ(parameterTree(L"<PARAMETER VECTOR=\"0.25 0.5\" INVERT=\"1\"/>")->evaluate4(0, 0),
              Vector4(0.75f, 0.5f, 1, 1));
    // Combiners work per component; SUM does not clamp here.
    EXPECT_EQ(parameterTree(L"<PARAMETER TYPE=\"SUM\" CLAMP=\"1\"><PARAMETER VECTOR=\"1 0 0.5 0\"/>"
                            L"<PARAMETER VECTOR=\"1 0.25 0 0\"/></PARAMETER>")
                  ->evaluate4(0, 0),
              Vector4(2.0f, 0.25f, 0.5f, 0.0f));
    // The inversion follows the combination: the maximum is (1, 0.25, 0.5, 0) and each component
    // is then taken from 1.
    EXPECT_EQ(parameterTree(L"<PARAMETER TYPE=\"MAX\" INVERT=\"1\"><PARAMETER VECTOR=\"1 0 0.5 0\"/>"
                            L"<PARAMETER VECTOR=\"0 0.25 0 0\"/></PARAMETER>")
                  ->evaluate4(0, 0),
              Vector4(0.0f, 0.75f, 0.5f, 1.0f));
    // Leaves without a vector form repeat their value.
    EXPECT_EQ(parameterTree(L"<PARAMETER TYPE=\"DIST\" VALUE=\"1 0\"/>")->evaluate4(0.5f, 0.5f), Vector4(1, 1, 1, 1));
}

// A terrain of one slope: height 10 u, normal tilted 45 degrees for u > 0.5.
class SlopeTerrain : public Orvo::HeightMap {
public:
    void setHeightAt(const Vector3&) override {}
    void setHeight(const Vector2&, const double&) override {}
    void adaptHeights(const Vector3&, double, float) override {}
    void addHill(const Vector2&, const Vector2&, double) override {}
    void addHeight(const Vector2&, const double&) override {}
    // Heights follow from u alone, so a test picks a height by choosing u: 0.3 gives 3.
    float getHeight(const Vector2& uv) override { return 10.0f * uv.x; }
    float getHeightAt(const Vector3&) override { return 0.0f; }
    Vector3& getSurfacePoint(Vector3& out, const Vector2&) override { return out; }
    void toGridCoords(Vector2&, const Vector3&) override {}
    // Notes which kind of normal was asked for, then answers with a unit vector: 45 degrees from
    // straight up beyond u = 0.5, straight up at 0.5 and below.
    void getNormal(Vector3& out, const Vector2& uv, bool smooth) override {
        smoothAsked = smooth;
        out = uv.x > 0.5f ? Vector3(0.70710678f, 0.70710678f, 0.0f) : Vector3(0, 1, 0);
    }
    void getNormalAt(Vector3& out, const Vector3&, bool) override { out = {0, 1, 0}; }
    void lockBlendMap() override {}
    void applyChanges() override {}
    // The smooth flag of the latest getNormal call. It starts as false, so true can only come from
    // a caller that asked for the smooth normal.
    bool smoothAsked = false;
};

// Makes the terrain findable under the name GROUND while a test runs; any other name finds
// nothing. The lookup is shared by the whole program and not tied to one fixture object.
class ParameterTerrain : public ::testing::Test {
protected:
    void SetUp() override {
        Orvo::setParameterTerrainLookup(
            [this](const std::wstring& name) -> Orvo::HeightMap* { return name == L"GROUND" ? &terrain : nullptr; });
    }
    // The installed lookup captures this fixture, so it has to be replaced by an empty one before
    // the fixture and its terrain are destroyed; otherwise a later test could call into a dead
    // object.
    void TearDown() override { Orvo::setParameterTerrainLookup({}); }
    SlopeTerrain terrain;
};

TEST_F(ParameterTerrain, HeightBandWithAndWithoutTransition) {
    const auto hard = parameterTree(L"<PARAMETER TYPE=\"HEIGHT\" HEIGHTMAP=\"GROUND\" MIN=\"2\" MAX=\"6\"/>");
    // Heights 0, 2, 3, 6, 8: open at both limits.
    const float expected[] = {0, 0, 1, 0, 0};
    const float us[] = {0.0f, 0.2f, 0.3f, 0.6f, 0.8f};
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(hard->evaluate(us[i], 0.5f), expected[i]) << i;
    // With TRANSITION the band fades in and out inside its limits: the value is the distance to
    // the nearer limit divided by 2. Height 3 gives 1 / 2, height 4 is 2 away from both limits and
    // gives 1, and height 5.5 gives 0.5 / 2.
    const auto soft =
        parameterTree(L"<PARAMETER TYPE=\"HEIGHT\" HEIGHTMAP=\"GROUND\" MIN=\"2\" MAX=\"6\" TRANSITION=\"2\"/>");
    EXPECT_NEAR(soft->evaluate(0.3f, 0), 0.5f, 1e-5f);    // 1 above min
    EXPECT_NEAR(soft->evaluate(0.4f, 0), 1.0f, 1e-5f);    // in the middle
    EXPECT_NEAR(soft->evaluate(0.55f, 0), 0.25f, 1e-5f);  // 0.5 below max
    // Without the terrain: inv(0).
    EXPECT_FLOAT_EQ(parameterTree(L"<PARAMETER TYPE=\"HEIGHT\" HEIGHTMAP=\"NONE\" MIN=\"-1\"/>")->evaluate(0.3f, 0),
                    0.0f);
    // No HEIGHTMAP is named at all, so there is no height to test: the result is 0 before the
    // inversion and 1 after it.
    EXPECT_FLOAT_EQ(parameterTree(L"<PARAMETER TYPE=\"HEIGHT\" INVERT=\"1\"/>")->evaluate(0.3f, 0), 1.0f);
}

TEST_F(ParameterTerrain, NormalMeasuresTheSmoothSlopeInDegrees) {
    const auto steep = parameterTree(L"<PARAMETER TYPE=\"NORMAL\" HEIGHTMAP=\"GROUND\" MIN=\"30\" MAX=\"60\"/>");
    // The slope is the angle between the normal and straight up: 45 degrees here, inside 30 to 60,
    // and 0 degrees at u = 0.25 below, outside the band.
    EXPECT_FLOAT_EQ(steep->evaluate(0.75f, 0.5f), 1.0f);
    // Must come after an evaluation, since only getNormal sets the flag.
    EXPECT_TRUE(terrain.smoothAsked);
    EXPECT_FLOAT_EQ(steep->evaluate(0.25f, 0.5f), 0.0f);
}

TEST(Parameter, MapWithoutTextureAndItsChannels) {
    struct Case {
        const wchar_t* text;
        uint32_t mask, count;
    };
    // A contributes 1 to the mask, R and G together 6, and B 8; without CHANNEL all four are set.
    // Unknown letters are skipped, so "X" alone leaves an empty mask instead of falling back to
    // all. In the last row the attribute alone would give 14 with three channels.
    const Case cases[] = {
        {L"<PARAMETER TYPE=\"MAP\"/>", 15, 4},
        {L"<PARAMETER TYPE=\"MAP\" CHANNEL=\"R G\"/>", 6, 2},
        {L"<PARAMETER TYPE=\"MAP\" CHANNEL=\"B X\"/>", 8, 1},
        {L"<PARAMETER TYPE=\"MAP\" CHANNEL=\"X\"/>", 0, 0},
        // The child wins over the attribute.
        {L"<PARAMETER TYPE=\"MAP\" CHANNEL=\"R G B\"><CHANNEL>\"|A|\"</CHANNEL></PARAMETER>", 1, 1},
    };
    for (const Case& c : cases) {
        Orvo::XMLNode node;
        ASSERT_TRUE(Orvo::loadConfigText(node, c.text));
        const Orvo::ParameterMap map(node);
        EXPECT_EQ(map.getChannelMask(), c.mask);
        EXPECT_EQ(map.getChannelCount(), c.count);
        EXPECT_FALSE(map.hasTexture());
        // With no texture there is nothing to sample, so the value is 0 whatever the mask; INVERT
        // turns that into 1 below.
        EXPECT_FLOAT_EQ(map.evaluate(0.5f, 0.5f), 0.0f);
    }
    EXPECT_FLOAT_EQ(parameterTree(L"<PARAMETER TYPE=\"MAP\" INVERT=\"1\"/>")->evaluate(0.5f, 0.5f), 1.0f);
}

TEST(ValueNoise, LatticeValuesAreZeroOrOne) {
    // Fixed input and output pairs, including negative numbers and both ends of the int32_t range.
    // They catch a changed lattice function that still returns only zeros and ones.
    const std::pair<int32_t, double> table[] = {{0, 0.0},      {1, 0.0},         {2, 1.0},        {3, 0.0},
                                                {57, 1.0},     {-1, 1.0},        {-58, 0.0},      {1000, 1.0},
                                                {123456, 0.0}, {INT32_MIN, 0.0}, {INT32_MAX, 1.0}};
    for (const auto& [n, value] : table) EXPECT_EQ(Orvo::noiseLatticeValue(n), value) << n;
    for (int32_t n = -5000; n < 5000; ++n) {
        const double value = Orvo::noiseLatticeValue(n);
        // ASSERT ends the test at the first bad value, where EXPECT could report thousands.
        ASSERT_TRUE(value == 0.0 || value == 1.0) << n;
    }
}

TEST(ValueNoise, BlendedValuesAndDeterminism) {
    struct Case {
        double x, y, persistence;
        int32_t octaves, seed;
        double expected;
    };
    // The expected numbers pin the exact field, so a change to the smoothing, blending or octave
    // weighting shows up here. The lattice itself holds only 0 and 1; the fractions at whole
    // coordinates come from smoothing.
    const Case cases[] = {
        {0, 0, 0.5, 1, 0, 0.375},  // a lattice point: its smoothed value
        {3, 5, 0.5, 1, 7, 0.4375},
        {0.25, 0.75, 0.5, 1, 0, 0.6247700214724775},
        {1.3, 2.6, 0.5, 3, 42, 0.5223361111802415},
        {10.1, -3.7, 0.7, 4, -5, 0.5175329659851172},
        {0.5, 0.5, 0.5, 2, 1234, 0.8645833333333334},
        // No octave: 0 rather than 0 / 0.
        {0.5, 0.5, 0.5, 0, 1, 0.0},
        {0.5, 0.5, 0.5, -3, 1, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Orvo::perlinNoise2D(c.x, c.y, c.persistence, c.octaves, c.seed), c.expected, 1e-12)
            << c.x << " " << c.y;
    }
    // The same arguments give the same field; values stay in [0, 1].
    bool seedMatters = false;
    for (int i = 0; i < 200; ++i) {
        const double x = i * 0.137, y = i * 0.071;
        const double a = Orvo::perlinNoise2D(x, y, 0.5, 3, 99);
        // Compared exactly, not within a tolerance: a second call must not depend on any state
        // left by the first.
        EXPECT_EQ(a, Orvo::perlinNoise2D(x, y, 0.5, 3, 99));
        EXPECT_GE(a, 0.0);
        EXPECT_LE(a, 1.0);
        // Two seeds may agree at some points, so one difference anywhere along the walk is enough.
        seedMatters |= a != Orvo::perlinNoise2D(x, y, 0.5, 3, 100);
    }
    EXPECT_TRUE(seedMatters);
    // A point beyond the lattice gives 0 rather than overflowing.
    EXPECT_EQ(Orvo::perlinNoise2D(1e300, 0.0, 0.5, 3, 1), 0.0);
    // NaN compares false with every number, so a bounds check has to be written to reject it too;
    // converting it to an integer would be undefined.
    EXPECT_EQ(Orvo::perlinNoise2D(NAN, 0.0, 0.5, 3, 1), 0.0);
}

TEST(Parameter, PerlinReadsItsKeysAndKeepsTheSeedInCopies) {
    const auto noise =
        parameterTree(L"<PARAMETER TYPE=\"PERLIN\" PERSISTANCE=\"0.7\" ANZAHL=\"4\" SEED=\"-5\" SCALE=\"2 0.5\"/>");
    // SCALE multiplies the coordinates before the noise is taken: (5.05, -7.4) becomes (10.1,
    // -3.7), ANZAHL is passed as the octaves. The tolerance covers the float coordinates and
    // result against the double computation.
    EXPECT_NEAR(noise->evaluate(5.05f, -7.4f), Orvo::perlinNoise2D(2.0f * 5.05f, 0.5f * -7.4f, 0.7, 4, -5), 1e-6);
    EXPECT_EQ(noise->clone()->evaluate(0.3f, 0.6f), noise->evaluate(0.3f, 0.6f));
    const auto inverted = parameterTree(L"<PARAMETER TYPE=\"PERLIN\" SEED=\"3\" INVERT=\"1\"/>");
    // The description gives only SEED and INVERT, so this also fixes the defaults: persistence
    // 0.5, 3 octaves and a scale of 1.
    EXPECT_NEAR(inverted->evaluate(0.3f, 0.6f), 1.0 - Orvo::perlinNoise2D(0.3f, 0.6f, 0.5, 3, 3), 1e-6);
    EXPECT_FLOAT_EQ(parameterTree(L"<PARAMETER TYPE=\"PERLIN\" ANZAHL=\"0\"/>")->evaluate(0.3f, 0.6f), 0.0f);
}

TEST(LayerParameter, TreesByLayerAndReplacement) {
    Orvo::XMLNode node;
    ASSERT_TRUE(Orvo::loadConfigText(node,
                                     L"<TEX_PARAMETER><PARAMETER LAYER_ID=\"2\" VALUE=\"0.5\"/>"
                                     L"<PARAMETER VALUE=\"0.25\"/><PARAMETER LAYER_ID=\"-1\"/>"
                                     L"<PARAMETER LAYER_ID=\"100000000\"/></TEX_PARAMETER>"));
    Orvo::LayerParameter layers(node);
    // The count is the highest accepted layer plus one. The tree without LAYER_ID goes to layer 0,
    // while -1 and 100000000 are dropped, so a huge id can't make the list grow to that size.
    ASSERT_EQ(layers.getLayerCount(), 3u);
    EXPECT_FLOAT_EQ(layers.getLayerParameter(0)->evaluate(0, 0), 0.25f);
    EXPECT_EQ(layers.getLayerParameter(1), nullptr);
    EXPECT_FLOAT_EQ(layers.getLayerParameter(2)->evaluate(0, 0), 0.5f);
    // An index past the end gives null, just like the gap at layer 1.
    EXPECT_EQ(layers.getLayerParameter(7), nullptr);
    // A tree shared by two layers: replacing one clears the other.
    auto* shared = new Orvo::ParameterStatic(0.75f, {});
    // The test never deletes the trees it passes in: layers takes them over. Setting index 3 next
    // also extends the list past its three entries.
    layers.setLayerParameter(shared, 1);
    layers.setLayerParameter(shared, 3);
    // Layer 1 still points to the tree being replaced here, so that entry must be cleared along
    // with it or it would dangle.
    layers.setLayerParameter(new Orvo::ParameterStatic(0.125f, {}), 3);
    EXPECT_EQ(layers.getLayerParameter(1), nullptr);
    EXPECT_FLOAT_EQ(layers.getLayerParameter(3)->evaluate(0, 0), 0.125f);
    // Setting the same tree again keeps it.
    Orvo::Parameter* kept = layers.getLayerParameter(3);
    // The new tree is also the old one; releasing the old before storing the new would leave layer
    // 3 with a dead pointer, which the evaluation below would touch.
    layers.setLayerParameter(kept, 3);
    EXPECT_FLOAT_EQ(layers.getLayerParameter(3)->evaluate(0, 0), 0.125f);
}

}  // namespace
