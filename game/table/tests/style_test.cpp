// Table styles: defaults, the STYLE node reader, the blend of value pairs by
// the style parameter and the style's own node.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "game/table/style/style.h"

namespace {

using platform::math::Color;
using platform::math::Vector2;
using Solitaire::Style;

// EXPECT_TRUE is used because ASSERT_TRUE cannot return from a function with a result. If the text
// does not parse, the failure is recorded and a style is still built from whatever the node holds.
// The node ends with this call, while the style lives on in the test.
std::unique_ptr<Style> readTableStyle(const std::wstring& text) {
    Orvo::XMLNode node;
    EXPECT_TRUE(Orvo::loadConfigText(node, text));
    return std::make_unique<Style>(node);
}

void expectVector(const Vector2& actual, float x, float y) {
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
}

TEST(StyleTest, BuiltInStyleHasEveryDefault) {
    // Built from a name alone, without a node, so every value below is a default that the node
    // reader starts from.
    Style style(L"DEFAULT");
    EXPECT_EQ(style.getName(), L"DEFAULT");
    expectVector(style.pileOffset.current, 1, 1);
    expectVector(style.pileRandomOffset.current, 0, 0);
    EXPECT_FLOAT_EQ(style.pileRandomRotation.current, 0);
    expectVector(style.hintOffset.current, 2, 2);
    EXPECT_EQ(style.markFalloff, 3);
    EXPECT_FLOAT_EQ(style.markMin, 0.2f);
    EXPECT_FLOAT_EQ(style.hintDuration, 1.25f);
    EXPECT_FLOAT_EQ(style.arrangeSpeedAuto, 2);
    EXPECT_FLOAT_EQ(style.arrangeSpeedMove, 0);
    EXPECT_FLOAT_EQ(style.revealWait, 0.75f);
    EXPECT_FLOAT_EQ(style.revealWait2, 0);
    EXPECT_FLOAT_EQ(style.arrangeSpeedMult, 100);
    EXPECT_FLOAT_EQ(style.arrangeMaxLinDist, 100);
    EXPECT_FLOAT_EQ(style.fadeoutRotation, 450);
    EXPECT_TRUE(style.hideExtraCards);
    EXPECT_FALSE(style.useStyleBackground);
    EXPECT_FALSE(style.useAutoCheckAutoFinish);
    EXPECT_EQ(style.shadowDist, (std::array<float, 4>{3, 3, 3, 3}));
    // Colour parts run from 0 to 1, so an alpha byte of 64 is written as 64 / 255.
    EXPECT_EQ(style.shadowColor[1], Color(0, 0, 0, 64.0f / 255.0f));
    EXPECT_EQ(style.shadowRings, (std::array<uint32_t, 2>{1, 1}));
    EXPECT_EQ(style.shadowSamples, (std::array<uint32_t, 2>{8, 8}));
    EXPECT_EQ(style.shading[0], Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(style.flyWin, L"KARTEN_FLY_WIN");
    EXPECT_EQ(style.flyLose, L"KARTEN_FLY_LOSE");
    for (const auto& motion : style.selectMotions) {
        expectVector(motion.offset, 0, 0);
        EXPECT_FLOAT_EQ(motion.speed, 0);
    }
}

TEST(StyleTest, PileOffsetBlendsBetweenItsEnds) {
    auto style = readTableStyle(L"<STYLE NAME=\"S\"><STAPEL VERSCHIEBUNG=\"0 20\" VERSCHIEBUNG_MAX=\"0 40\"/></STYLE>");
    const struct {
        float t;
        float y;
    } cases[] = {{0.0f, 20.0f}, {1.0f, 40.0f}, {0.5f, 30.0f}};
    // One style takes all the parameters in turn. Going from 1 back to 0.5 gives 30 only because
    // each blend starts from the two stored ends and not from the last current value.
    for (const auto& c : cases) {
        style->applyParam(c.t);
        SCOPED_TRACE(c.t);
        expectVector(style->pileOffset.current, 0, c.y);
    }
}

TEST(StyleTest, EndOneAloneLeavesEndZeroAtItsDefault) {
    // The two ends are not treated alike. An end one given alone leaves end zero at its default,
    // while an end zero given alone, as with ROTATION, is used for both ends. A single number for
    // a vector fills x and y, so "5" becomes 5, 5.
    auto style = readTableStyle(
        L"<STYLE NAME=\"S\"><STAPEL VERSCHIEBUNG_MAX=\"5\" RAND_ROTATION_MAX=\"8\"/>"
        L"<TIP VERSCHIEBUNG_MAX=\"6 7\" ROTATION=\"3\"/></STYLE>");
    expectVector(style->pileOffset.at0, 1, 1);
    expectVector(style->pileOffset.at1, 5, 5);
    EXPECT_FLOAT_EQ(style->pileRandomRotation.at0, 0);
    EXPECT_FLOAT_EQ(style->pileRandomRotation.at1, 8);
    expectVector(style->hintOffset.at0, 2, 2);
    expectVector(style->hintOffset.at1, 6, 7);
    EXPECT_FLOAT_EQ(style->hintRotation.at0, 3);
    // Both ends are 3, so the style parameter has no effect on this rotation.
    EXPECT_FLOAT_EQ(style->hintRotation.at1, 3);
}

TEST(StyleTest, ListsFillTheirPlacesFromTheFront) {
    auto style = readTableStyle(
        L"<STYLE NAME=\"S\"><KARTEN SHADOW_DIST=\"1 2 3\" SHADOW_COLOR=\"80FF0000\" SHADOW_BLUR=\"4 5\""
        L" SHADOW_RINGS=\"6\" ABSCHATTUNG=\"FF000000 FFFFFFFF\" MARK_FALLOFF=\"7\" "
        L"USE_STYLE_BACKGROUND=\"2\"/></STYLE>");
    EXPECT_EQ(style->shadowDist, (std::array<float, 4>{1, 2, 3, 3}));
    // The colour text is in the order alpha, red, green, blue: 80FF0000 is full red with an alpha
    // of 128 / 255. The single colour given also fills the second place.
    EXPECT_EQ(style->shadowColor[0], Color(1, 0, 0, 128.0f / 255.0f));
    EXPECT_EQ(style->shadowColor[1], style->shadowColor[0]);
    EXPECT_EQ(style->shadowBlur, (std::array<float, 2>{4, 5}));
    EXPECT_EQ(style->shadowRings, (std::array<uint32_t, 2>{6, 6}));
    // SHADOW_SAMPLES is not in the text, so both places keep their default of 8.
    EXPECT_EQ(style->shadowSamples, (std::array<uint32_t, 2>{8, 8}));
    EXPECT_EQ(style->shading[0], Color(0, 0, 0, 1));
    EXPECT_EQ(style->shading[1], Color(1, 1, 1, 1));
    EXPECT_EQ(style->markFalloff, 7);
    // The flag is given as 2: a value other than 1 can switch it on as well.
    EXPECT_TRUE(style->useStyleBackground);
}

TEST(StyleTest, SelectMotionsSpeedsAndRootKeys) {
    auto style = readTableStyle(
        L"<STYLE NAME=\"S\" PARAM=\"1\" KARTEN_FLY_WIN=\"JUBEL\">"
        L"<STAPEL VERSCHIEBUNG=\"0 10\" VERSCHIEBUNG_MAX=\"0 30\"/>"
        L"<SELECT_ACCEPT VERSCHIEBUNG=\"4\" ROTATION=\"5\" SPEED=\"6\"/>"
        L"<SELECT_HASGOALMOVE VERSCHIEBUNG=\"1 2\"/>"
        L"<SPEEDS ANORDNENSPEED_UNDO=\"9\" AUFDECKEN_WAITTIMER2=\"0.5\"/></STYLE>");
    // The style's own PARAM is applied after reading.
    expectVector(style->pileOffset.current, 0, 30);
    // The fly names are attributes of the STYLE node itself; the one that is not given keeps its
    // default.
    EXPECT_EQ(style->flyWin, L"JUBEL");
    EXPECT_EQ(style->flyLose, L"KARTEN_FLY_LOSE");
    EXPECT_FLOAT_EQ(style->arrangeSpeedUndo, 9);
    EXPECT_FLOAT_EQ(style->revealWait2, 0.5f);
    EXPECT_FLOAT_EQ(style->arrangeSpeed, 1);

    // Motions are looked up by selection state: 4 finds what SELECT_ACCEPT set and, below, 32
    // finds what SELECT_HASGOALMOVE set. The result can be null, so it is checked before use.
    const Solitaire::StyleMotion* accept = style->getSelectMotion(4);
    ASSERT_NE(accept, nullptr);
    expectVector(accept->offset, 4, 4);
    EXPECT_FLOAT_EQ(accept->rotation, 5);
    EXPECT_FLOAT_EQ(accept->speed, 6);
    ASSERT_NE(style->getSelectMotion(32), nullptr);
    expectVector(style->getSelectMotion(32)->offset, 1, 2);
    // Hint states and combinations have no motion of their own.
    for (int32_t state : {0, 3, 64, 128, -1}) EXPECT_EQ(style->getSelectMotion(state), nullptr) << state;
}

TEST(StyleTest, ShadingIndexFromPileDataIsClamped) {
    auto style = readTableStyle(L"<STYLE NAME=\"S\"><KARTEN ABSCHATTUNG=\"FF000000 FFFFFFFF\"/></STYLE>");
    // An index below the range gives the first colour and one above it the last, so pile data with
    // a wild index still yields a colour.
    EXPECT_EQ(style->getShadingColor(-5), Color(0, 0, 0, 1));
    EXPECT_EQ(style->getShadingColor(1), Color(1, 1, 1, 1));
    EXPECT_EQ(style->getShadingColor(32767), Color(1, 1, 1, 1));
}

TEST(StyleTest, WrittenNodeReadsBackToTheSameEnds) {
    auto style = readTableStyle(
        L"<STYLE NAME=\"Holz\"><STAPEL VERSCHIEBUNG=\"0.5 20\" VERSCHIEBUNG_MAX=\"1 40\" RAND_VERSCHIEBUNG=\"2\""
        L" RAND_ROTATION=\"3\" RAND_ROTATION_MAX=\"9\" USE_AUTOCHECKAUTOFINISH=\"1\"/>"
        L"<KARTEN MARK_FALLOFF=\"5\" MARK_MIN=\"0.4\"/>"
        L"<TIP VERSCHIEBUNG=\"1 2\" VERSCHIEBUNG_MAX=\"3 4\" ROTATION=\"5\" ROTATION_MAX=\"6\" "
        L"TIP_DAUER=\"2\"/></STYLE>");
    // The written node goes straight into a second style without passing through a file. The
    // checks compare the two ends of each pair, because the current values are only a blend and
    // could not be turned back into them.
    Orvo::XMLNode written(L"STYLE");
    style->writeConfig(written);
    Style copy(written);
    EXPECT_EQ(copy.getName(), L"Holz");
    expectVector(copy.pileOffset.at0, 0.5f, 20);
    expectVector(copy.pileOffset.at1, 1, 40);
    // RAND_VERSCHIEBUNG was given as the single number 2 and must come back as 2 in both x and y.
    expectVector(copy.pileRandomOffset.at0, 2, 2);
    EXPECT_FLOAT_EQ(copy.pileRandomRotation.at0, 3);
    EXPECT_FLOAT_EQ(copy.pileRandomRotation.at1, 9);
    EXPECT_TRUE(copy.useAutoCheckAutoFinish);
    EXPECT_EQ(copy.markFalloff, 5);
    // Floats travel as attribute text, so a value such as 0.4 has to be written with enough digits
    // to pass the float comparison.
    EXPECT_FLOAT_EQ(copy.markMin, 0.4f);
    expectVector(copy.hintOffset.at0, 1, 2);
    expectVector(copy.hintOffset.at1, 3, 4);
    EXPECT_FLOAT_EQ(copy.hintRotation.at0, 5);
    EXPECT_FLOAT_EQ(copy.hintRotation.at1, 6);
    EXPECT_FLOAT_EQ(copy.hintDuration, 2);
}

}  // namespace
