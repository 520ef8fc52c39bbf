// The post effect's description keys, its named value aliases, constant
// arrays and the extra targets it shares through the chain, without a
// device.

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/xml_node.h"
#include "engine/render/post_effect.h"
#include "engine/render/post_effect_chain.h"
#include "engine/render/render_pass.h"
#include "testing/config_test_helpers.h"
#include "testing/log_capture.h"
#include "testing/reset.h"

namespace {

using Orvo::PostEffect;
using platform::math::Matrix;
using platform::math::Vector4;

// The chain's owner: a target size and render passes by name.
class PostTestHost : public Orvo::RenderHost {
public:
    // Reads the public fields, so a test resizes the target by assigning them and then calling
    // onTargetSizeChanged.
    void getRenderTargetSize(uint32_t& w, uint32_t& h) const override {
        w = width;
        h = height;
    }
    // Gives null for a name without a pass and keeps ownership of the ones it returns. "Depth" in
    // the shared targets test is a target with no such pass.
    Orvo::RenderPass* findPass(const std::wstring& name) const override {
        const auto found = passes.find(name);
        return found == passes.end() ? nullptr : found->second.get();
    }
    // Powers of two keep the texel offsets exact in float, so the constant arrays can be compared
    // with plain equality.
    uint32_t width = 1024;
    uint32_t height = 512;
    std::map<std::wstring, std::unique_ptr<Orvo::RenderPass>> passes;
};

// Builds plain effects directly, without the factory, on one chain shared by all effects of a
// test. That sharing is what lets two effects meet in the same table of extra targets.
class PostEffectKeysTest : public ::testing::Test {
protected:
    void SetUp() override { orvo::testing::resetAllForTests(); }
    void TearDown() override {
        // The order matters: an attached effect detaches itself from the chain when destroyed, so
        // the chain must still be there. The reset comes last, once neither is left.
        effects.clear();
        chain.reset();
        orvo::testing::resetAllForTests();
    }

    // A post effect of the given POSTEFFECT text, on the test chain.
    PostEffect& make(const std::wstring& text) {
        Orvo::XMLNode node = orvotest::parse(text);
        EXPECT_EQ(node.name.view(), L"POSTEFFECT");
        // The chain appears with the first effect, so a test that uses it directly has to call
        // make before.
        if (!chain) chain = std::make_unique<Orvo::PostEffectRenderer>(&host);
        // The effect sits behind a pointer, so references from earlier calls survive the growth of
        // the vector.
        effects.push_back(std::make_unique<PostEffect>(node, chain.get(), nullptr));
        return *effects.back();
    }

    // Declared before the chain, which is given its address, so that it is also destroyed after
    // it.
    PostTestHost host;
    std::unique_ptr<Orvo::PostEffectRenderer> chain;
    std::vector<std::unique_ptr<PostEffect>> effects;
};

TEST_F(PostEffectKeysTest, PriorityWordsAndOffsets) {
    // LOW, MED and HIGH stand for 500, 1500 and 2500, and a number after the word is added: "HIGH
    // -2500" is 0. A number alone is an offset from MED, not an absolute priority, so "100" is
    // 1600 and "-200" is 1300. Extra blanks do not matter.
    const std::pair<const wchar_t*, int32_t> cases[] = {
        {L"MED", 1500},  {L"LOW 5", 505},  {L"100", 1600},  {L"HIGH -2500", 0},   {L"HIGH 10", 2510},
        {L"-200", 1300}, {L"LOW -1", 499}, {L"HIGH", 2500}, {L"  LOW   7 ", 507}, {L"med", 1500},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Orvo::postEffectPriorityFromText(text), expected);
        // The same text goes through the PRIORITY attribute, so the parser and the key are held to
        // one result.
        const PostEffect& effect = make(std::wstring(L"<POSTEFFECT NAME=\"P\" PRIORITY=\"") + text + L"\"/>");
        EXPECT_EQ(*effect.getPriority(), expected);
    }
    // Without the key the priority is that of MED.
    EXPECT_EQ(*make(L"<POSTEFFECT NAME=\"P\"/>").getPriority(), 1500);
}

TEST_F(PostEffectKeysTest, ScalarKeysAndDefaults) {
    const PostEffect& plain = make(L"<POSTEFFECT NAME=\"Plain\"/>");
    // The default is the largest unsigned value, so no smaller skip level can reach it.
    EXPECT_EQ(plain.getSkipPriority(), 0xFFFFFFFFu);
    EXPECT_TRUE(plain.getMakeOriginal());
    EXPECT_TRUE(plain.getClearTarget());
    EXPECT_TRUE(plain.isEnabled());
    EXPECT_FALSE(plain.getSetMatrices());
    EXPECT_EQ(plain.getClearColor(), 0xFF000000u);
    EXPECT_FLOAT_EQ(plain.getScaleX(), 1.0f);
    // An unset matrix is all zeros, not the identity.
    EXPECT_EQ(plain.getMatrixByIndex(0), Orvo::zeroPostEffectMatrix());

    // Each flag is set to the opposite of its default, so a key that was ignored would show.
    const PostEffect& set = make(
        L"<POSTEFFECT NAME=\"Set\" EFFECT=\"PostCopy\" SKIP_PRIORITY=\"3\" MAKE_ORIGINAL=\"0\" CLEAR_TARGET=\"0\" "
        L"ENABLE=\"0\" SETMATRICES=\"1\" CLEAR_COLOR=\"0x80102030\">"
        L"<SCALING X=\"0.5\" Y=\"0.25\"/><VEC4_PARAM_2 X=\"1\" W=\"4\"/><FLOAT_PARAM_5 VALUE=\"2.5\"/></POSTEFFECT>");
    EXPECT_EQ(set.getEffectName(), L"PostCopy");
    EXPECT_EQ(set.getSkipPriority(), 3u);
    EXPECT_FALSE(set.getMakeOriginal());
    EXPECT_FALSE(set.getClearTarget());
    EXPECT_FALSE(set.isEnabled());
    EXPECT_TRUE(set.getSetMatrices());
    EXPECT_EQ(set.getClearColor(), 0x80102030u);
    EXPECT_FLOAT_EQ(set.getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(set.getScaleY(), 0.25f);
    // The keys count from 1 and the index from 0: VEC4_PARAM_2 is index 1, and FLOAT_PARAM_5 below
    // is index 4. Components left out are 0.
    const Vector4 v = set.getVectorByIndex(1);
    EXPECT_EQ((std::vector<float>{v.x, v.y, v.z, v.w}), (std::vector<float>{1, 0, 0, 4}));
    EXPECT_FLOAT_EQ(set.getFloatByIndex(4), 2.5f);

    // "-1" wraps to the same value as a missing key.
    EXPECT_EQ(make(L"<POSTEFFECT NAME=\"Never\" SKIP_PRIORITY=\"-1\"/>").getSkipPriority(), 0xFFFFFFFFu);
}

TEST_F(PostEffectKeysTest, MatrixParamNeedsSixteenNumbers) {
    const std::wstring sixteen = L"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16";
    const std::wstring fifteen = L"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15";
    // One number short drops the whole matrix: nothing is filled in part, and the flag stays as
    // SETMATRICES left it.
    const PostEffect& short_ =
        make(L"<POSTEFFECT NAME=\"S\" SETMATRICES=\"0\"><MATRIX_PARAM_2 VALUE=\"" + fifteen + L"\"/></POSTEFFECT>");
    EXPECT_FALSE(short_.getSetMatrices());
    EXPECT_EQ(short_.getMatrixByIndex(1), Orvo::zeroPostEffectMatrix());

    const PostEffect& full =
        make(L"<POSTEFFECT NAME=\"F\" SETMATRICES=\"0\"><MATRIX_PARAM_2 VALUE=\"" + sixteen + L"\"/></POSTEFFECT>");
    // A complete matrix switches the flag on even though SETMATRICES="0" asks for off, since the
    // matrix would otherwise not be handed on.
    EXPECT_TRUE(full.getSetMatrices());
    const Matrix m = full.getMatrixByIndex(1);
    EXPECT_FLOAT_EQ(m(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(m(1, 2), 7.0f);  // row by row
    EXPECT_FLOAT_EQ(m(3, 3), 16.0f);
}

// Every alias kind: what writing one float does, and what a read gives.
TEST_F(PostEffectKeysTest, EveryMappingKind) {
    struct Case {
        const wchar_t* keyword;
        float written;
        bool accepted;
        float read;
        // Where the value landed, read by index (or the scale).
        std::function<float(const PostEffect&)> landed;
    };
    // Makes a reader for one component of one vector. The inner lambda copies index and component
    // because it is called long after this call has returned.
    const auto vec = [](int index, int component) {
        return [=](const PostEffect& e) {
            const Vector4 v = e.getVectorByIndex(index);
            const float c[4] = {v.x, v.y, v.z, v.w};
            return c[component];
        };
    };
    // The scale aliases are rows 6 to 10, and both landedScale and the range test in the loop rely
    // on these positions; a row added before them shifts both. Their readers fold the two factors
    // into one number, x * 10 + y, so a write that also changed the wrong axis would show.
    const Case cases[] = {
        {L"FLOAT", 3.0f, true, 3.0f, [](const PostEffect& e) { return e.getFloatByIndex(2); }},
        {L"VECTOR", 3.0f, false, -1.0f, vec(2, 0)},
        {L"VECTOR_X", 3.0f, true, 3.0f, vec(2, 0)},
        {L"VECTOR_Y", 3.0f, true, 3.0f, vec(2, 1)},
        {L"VECTOR_Z", 3.0f, true, 3.0f, vec(2, 2)},
        {L"VECTOR_W", 3.0f, true, 3.0f, vec(2, 3)},
        {L"SCALE_X", 0.5f, true, 0.5f, [](const PostEffect& e) { return e.getScaleX() * 10 + e.getScaleY(); }},
        {L"SCALE_Y", 0.5f, true, 0.5f, [](const PostEffect& e) { return e.getScaleX() * 10 + e.getScaleY(); }},
        {L"SCALE_XY", 0.5f, true, 0.5f, [](const PostEffect& e) { return e.getScaleX() * 10 + e.getScaleY(); }},
        {L"INV_SCALE_X", 2.0f, true, 2.0f, [](const PostEffect& e) { return e.getScaleX() * 10 + e.getScaleY(); }},
        {L"INV_SCALE_XY", 2.0f, true, 2.0f, [](const PostEffect& e) { return e.getScaleX() * 10 + e.getScaleY(); }},
        {L"MATRIX", 3.0f, false, -1.0f, [](const PostEffect& e) { return e.getMatrixByIndex(2)(0, 0); }},
        {L"M_11", 3.0f, true, 3.0f, [](const PostEffect& e) { return e.getMatrixByIndex(2)(0, 0); }},
        {L"M_23", 3.0f, true, 3.0f, [](const PostEffect& e) { return e.getMatrixByIndex(2)(1, 2); }},
        {L"M_42", 3.0f, true, 3.0f, [](const PostEffect& e) { return e.getMatrixByIndex(2)(3, 1); }},
        {L"ENABLE", 0.5f, true, 1.0f, [](const PostEffect& e) { return e.isEnabled() ? 1.0f : 0.0f; }},
    };
    // The first six zeros only pad the table up to the scale rows. Both factors start at 1:
    // SCALE_X 0.5 gives 5 + 1, SCALE_Y 0.5 gives 10 + 0.5, and INV_SCALE_X 2 stores 1/2 and so
    // gives 5 + 1 again.
    const float landedScale[] = {0, 0, 0, 0, 0, 0, 5.0f + 1.0f, 10.0f + 0.5f, 5.0f + 0.5f, 5.0f + 1.0f, 5.0f + 0.5f};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.keyword);
        // The effect starts disabled so that the ENABLE row has something to change. PARAM_NR is 2
        // in all rows, though the scale and enable aliases have no entry to pick.
        PostEffect& effect = make(std::wstring(L"<POSTEFFECT NAME=\"K\" ENABLE=\"0\"><STRING_MAPPING STRING=\"v\" "
                                               L"MAPPING=\"") +
                                  c.keyword + L"\" PARAM_NR=\"2\"/></POSTEFFECT>");
        ASSERT_EQ(effect.getMappings().size(), 1u);
        // VECTOR and MATRIX name a whole value, so a single float is refused and nothing is
        // written.
        EXPECT_EQ(effect.setFloatParam(L"v", c.written), c.accepted);
        // A refused kind reads -1. ENABLE reads back the flag, so 0.5 written becomes 1.
        EXPECT_FLOAT_EQ(effect.getFloatParam(L"v"), c.read);
        // Scale rows compare the folded number and accepted rows the written value; refused rows
        // must still find the initial 0.
        if (i >= 6 && i <= 10)
            EXPECT_FLOAT_EQ(c.landed(effect), landedScale[i]);
        else if (c.accepted)
            EXPECT_FLOAT_EQ(c.landed(effect), c.keyword == std::wstring(L"ENABLE") ? 1.0f : c.written);
        else
            EXPECT_FLOAT_EQ(c.landed(effect), 0.0f);
    }
    EXPECT_FALSE(make(L"<POSTEFFECT NAME=\"X\"/>").setFloatParam(L"missing", 1.0f));
}

TEST_F(PostEffectKeysTest, EnableAliasSwitchesOnAboveZero) {
    PostEffect& effect =
        make(L"<POSTEFFECT NAME=\"E\"><STRING_MAPPING STRING=\"on\" MAPPING=\"ENABLE\" PARAM_NR=\"0\"/></POSTEFFECT>");
    // The first entry names std::pair so that the element type can be deduced; the bare braces
    // after it follow that type.
    for (const auto& [value, enabled] : {std::pair{0.5f, true}, {0.0f, false}, {2.0f, true}, {-1.0f, false}}) {
        SCOPED_TRACE(value);
        EXPECT_TRUE(effect.setFloatParam(L"on", value));
        EXPECT_EQ(effect.isEnabled(), enabled);
        // The alias gives back the flag, not the number written: 2 reads as 1 and -1 as 0.
        EXPECT_FLOAT_EQ(effect.getFloatParam(L"on"), enabled ? 1.0f : 0.0f);
    }
}

TEST_F(PostEffectKeysTest, WholeVectorsAndMatricesByAlias) {
    // The INITIAL_ attributes are applied while the description is read, so the values are there
    // before any setter is called.
    PostEffect& effect = make(
        L"<POSTEFFECT NAME=\"W\">"
        L"<STRING_MAPPING STRING=\"vec\" MAPPING=\"VECTOR\" PARAM_NR=\"1\" INITIAL_VECTOR=\"1 2 3 4\"/>"
        L"<STRING_MAPPING STRING=\"vy\" MAPPING=\"VECTOR_Y\" PARAM_NR=\"3\"/>"
        L"<STRING_MAPPING STRING=\"mat\" MAPPING=\"MATRIX\" PARAM_NR=\"4\" "
        L"INITIAL_MATRIX=\"1 0 0 0 0 1 0 0 0 0 1 0 7 8 9 1\"/>"
        L"<STRING_MAPPING STRING=\"m34\" MAPPING=\"M_34\" PARAM_NR=\"0\"/>"
        L"<STRING_MAPPING STRING=\"f\" MAPPING=\"FLOAT\" PARAM_NR=\"0\" INITIAL_VALUE=\"0.75\"/></POSTEFFECT>");
    const Vector4 initial = effect.getVectorParam(L"vec");
    EXPECT_EQ((std::vector<float>{initial.x, initial.y, initial.z, initial.w}), (std::vector<float>{1, 2, 3, 4}));
    // Sixteen numbers fill the matrix row by row, so (3, 1) is the fourteenth, the 8.
    EXPECT_FLOAT_EQ(effect.getMatrixParam(L"mat")(3, 1), 8.0f);
    EXPECT_FLOAT_EQ(effect.getFloatParam(L"f"), 0.75f);

    // A component alias takes a whole vector but reads only its component.
    EXPECT_TRUE(effect.setVectorParam(L"vy", {5, 6, 7, 8}));
    // The alias names y, yet z was written too: all four components go in.
    EXPECT_FLOAT_EQ(effect.getVectorByIndex(3).z, 7.0f);
    // Reading a whole vector through a component alias gives the refused value, -1 in each
    // component; such an alias is read with getFloatParam.
    EXPECT_FLOAT_EQ(effect.getVectorParam(L"vy").x, -1.0f);
    // A float entry cannot hold a vector, so the kinds must fit when writing.
    EXPECT_FALSE(effect.setVectorParam(L"f", {1, 1, 1, 1}));
    // An element alias takes a whole matrix; only MATRIX reads one.
    Matrix m = Orvo::zeroPostEffectMatrix();
    // M_34 counts rows and columns from 1, so it is element (2, 3) here.
    m(2, 3) = 9.0f;
    EXPECT_TRUE(effect.setMatrixParam(L"m34", m));
    EXPECT_FLOAT_EQ(effect.getFloatParam(L"m34"), 9.0f);
    EXPECT_FLOAT_EQ(effect.getMatrixParam(L"m34")(0, 0), -1.0f);
    EXPECT_FALSE(effect.setMatrixParam(L"vec", m));
    // An unknown name gives a matrix of -1, the same marker the float and vector reads use.
    EXPECT_FLOAT_EQ(effect.getMatrixParam(L"nothing")(1, 1), -1.0f);
}

TEST_F(PostEffectKeysTest, FirstMappingOfANameWins) {
    const PostEffect& effect = make(
        L"<POSTEFFECT NAME=\"D\">"
        L"<STRING_MAPPING STRING=\"x\" MAPPING=\"FLOAT\" PARAM_NR=\"1\" INITIAL_VALUE=\"4\"/>"
        L"<STRING_MAPPING STRING=\"x\" MAPPING=\"VECTOR_X\" PARAM_NR=\"0\" INITIAL_VALUE=\"9\"/></POSTEFFECT>");
    // The second entry is dropped as a whole. It does not replace the kind, the index or the value
    // of the first.
    ASSERT_EQ(effect.getMappings().size(), 1u);
    EXPECT_EQ(effect.getMappings().at(L"x").kind, Orvo::PE_FLOAT);
    EXPECT_FLOAT_EQ(effect.getFloatByIndex(1), 4.0f);
    EXPECT_FLOAT_EQ(effect.getVectorByIndex(0).x, 0.0f);  // the second's initial value is not applied
}

TEST_F(PostEffectKeysTest, IncompleteOrUnknownMappingsAddNothing) {
    // Three entries each lack one of STRING, MAPPING and PARAM_NR; a missing number is not taken
    // as 0. The other two have words that match no kind, and "float" shows that the case counts.
    const PostEffect& effect = make(
        L"<POSTEFFECT NAME=\"I\">"
        L"<STRING_MAPPING MAPPING=\"FLOAT\" PARAM_NR=\"1\"/>"
        L"<STRING_MAPPING STRING=\"a\" PARAM_NR=\"1\"/>"
        L"<STRING_MAPPING STRING=\"b\" MAPPING=\"FLOAT\"/>"
        L"<STRING_MAPPING STRING=\"c\" MAPPING=\"float\" PARAM_NR=\"1\"/>"
        L"<STRING_MAPPING STRING=\"d\" MAPPING=\"VECTOR_Q\" PARAM_NR=\"1\"/></POSTEFFECT>");
    EXPECT_TRUE(effect.getMappings().empty());
}

// A PARAM_NR outside the five entries would write past the block: refused
// with a log line, and the by-index operations ignore such indices.
TEST_F(PostEffectKeysTest, ParamIndexOutsideTheBlockIsRefused) {
    // Has to exist before make, because the refusals are logged while the description is read.
    Orvo::test::LogCapture log;
    PostEffect& effect = make(
        L"<POSTEFFECT NAME=\"R\">"
        L"<STRING_MAPPING STRING=\"five\" MAPPING=\"FLOAT\" PARAM_NR=\"5\" INITIAL_VALUE=\"1\"/>"
        L"<STRING_MAPPING STRING=\"minus\" MAPPING=\"VECTOR\" PARAM_NR=\"-1\"/>"
        L"<STRING_MAPPING STRING=\"four\" MAPPING=\"FLOAT\" PARAM_NR=\"4\"/></POSTEFFECT>");
    EXPECT_EQ(effect.getMappings().size(), 1u);
    EXPECT_TRUE(effect.getMappings().count(L"four"));
    // A refused alias leaves no trace, so its name behaves like one never declared, and its
    // INITIAL_VALUE is not applied.
    EXPECT_FALSE(effect.setFloatParam(L"five", 1.0f));
    EXPECT_TRUE(log.contains(L"PARAM_NR 5"));
    EXPECT_TRUE(log.contains(L"PARAM_NR -1"));

    // 5 is the first index past the end and -1 the last before the start. The setters are called
    // without a result to check, so the reads afterwards have to show the refusal.
    for (const int32_t index : {-1, 5, 1000}) {
        SCOPED_TRACE(index);
        effect.setFloatByIndex(7.0f, index);
        effect.setVectorByIndex({7, 7, 7, 7}, index);
        effect.setMatrixByIndex(Matrix(), index);
        EXPECT_FLOAT_EQ(effect.getFloatByIndex(index), -1.0f);
        EXPECT_FLOAT_EQ(effect.getVectorByIndex(index).w, -1.0f);
        EXPECT_FLOAT_EQ(effect.getMatrixByIndex(index)(0, 0), -1.0f);
    }
    // None of the writes above may have landed in a neighbouring entry, so all five still hold 0.
    for (int32_t index = 0; index < 5; ++index) EXPECT_FLOAT_EQ(effect.getFloatByIndex(index), 0.0f);
}

// 1 / 0 has no scale to give: writing 0 through an inverse alias is
// refused and leaves the quad's factors as they were; reading the inverse
// of a zero scale is refused too.
TEST_F(PostEffectKeysTest, InverseScaleOfZeroIsRefused) {
    // The factors start at 0.5, not at the default 1, so a refused write that reset them would be
    // noticed.
    PostEffect& effect = make(
        L"<POSTEFFECT NAME=\"Z\"><SCALING X=\"0.5\" Y=\"0.5\"/>"
        L"<STRING_MAPPING STRING=\"inv\" MAPPING=\"INV_SCALE_XY\" PARAM_NR=\"0\"/>"
        L"<STRING_MAPPING STRING=\"sx\" MAPPING=\"SCALE_X\" PARAM_NR=\"0\"/></POSTEFFECT>");
    EXPECT_FALSE(effect.setFloatParam(L"inv", 0.0f));
    EXPECT_FLOAT_EQ(effect.getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(effect.getScaleY(), 0.5f);
    EXPECT_TRUE(effect.setFloatParam(L"inv", 2.0f));
    EXPECT_FLOAT_EQ(effect.getScaleX(), 0.5f);
    // The stored factor is 1/2, and the read inverts it again to give the 2 that was written.
    EXPECT_FLOAT_EQ(effect.getFloatParam(L"inv"), 2.0f);
    // Written directly, 0 is a valid scale. Only the way back through the inverse has no answer,
    // and x alone at 0 is enough for that.
    EXPECT_TRUE(effect.setFloatParam(L"sx", 0.0f));
    EXPECT_FLOAT_EQ(effect.getFloatParam(L"inv"), -1.0f);
}

TEST_F(PostEffectKeysTest, ParamListNamesEveryAlias) {
    const PostEffect& effect = make(
        L"<POSTEFFECT NAME=\"L\"><STRING_MAPPING STRING=\"b\" MAPPING=\"SCALE_XY\" PARAM_NR=\"0\"/>"
        L"<STRING_MAPPING STRING=\"a\" MAPPING=\"M_44\" PARAM_NR=\"1\"/></POSTEFFECT>");
    const std::vector<PostEffect::ParamListEntry> list = effect.getParamList();
    ASSERT_EQ(list.size(), 2u);
    // The list is ordered by alias name, not by the description: "b" is declared first but comes
    // second.
    EXPECT_EQ(list[0].name, L"a");
    // The number of M_44. The elements follow one another row by row from M_11 at 13, so M_44 is
    // 13 + 3 * 4 + 3.
    EXPECT_EQ(list[0].kind, 28);
    EXPECT_EQ(list[1].effectName, L"L");
    EXPECT_EQ(list[1].kind, Orvo::PE_SCALE_XY);
}

TEST_F(PostEffectKeysTest, CloneCopiesTheSettingsNotTheState) {
    PostEffect& effect = make(
        L"<POSTEFFECT NAME=\"C\" PRIORITY=\"LOW\"><FLOAT_PARAM_1 VALUE=\"3\"/>"
        L"<EXTRA_PASS NAME=\"Glow\"/><CONSTANT_FLOATS FILL=\"g_X\"><PARAM X=\"1\"/></CONSTANT_FLOATS>"
        L"<STRING_MAPPING STRING=\"f\" MAPPING=\"FLOAT\" PARAM_NR=\"0\"/>"
        L"<STATIC_TEXTURE NAME=\"S\" TEXTURE_NAME=\"Missing\"/></POSTEFFECT>");
    // Attached before cloning, so that the check on the copy's isAttached below tells the two
    // apart.
    effect.attachToChain();
    ASSERT_EQ(effect.getStaticTextures().size(), 1u);
    Orvo::StaticPostEffectTexture* shared = effect.getStaticTextures()[0];
    // The one reference is the effect's own.
    EXPECT_EQ(shared->getRefCount(), 1);
    std::unique_ptr<PostEffect> copy(effect.clone());
    // The copy shares the static texture, with a reference of its own.
    EXPECT_EQ(copy->getStaticTextures(), std::vector<Orvo::StaticPostEffectTexture*>{shared});
    EXPECT_EQ(shared->getRefCount(), 2);
    EXPECT_EQ(copy->getName(), L"C");
    // LOW without an offset. The priority comes along with the other settings.
    EXPECT_EQ(*copy->getPriority(), 500);
    EXPECT_FLOAT_EQ(copy->getFloatParam(L"f"), 3.0f);
    EXPECT_EQ(copy->getConstants().size(), 1u);
    EXPECT_FALSE(copy->isAttached());
    EXPECT_FALSE(copy->isLoaded());
    // The copy has a block of its own, so the original still reads 3 after this write.
    copy->setFloatParam(L"f", 9.0f);
    EXPECT_FLOAT_EQ(effect.getFloatParam(L"f"), 3.0f);
    // Destroying the copy gives back just its own reference; the texture stays with the original.
    copy.reset();
    EXPECT_EQ(shared->getRefCount(), 1);
    effect.detachFromChain();
}

TEST_F(PostEffectKeysTest, ConstantArraysFollowTheTargetSize) {
    // The first array is given in pixels and turned into texels, the second is taken as written.
    // FILL may be an attribute with one name or an element with several.
    PostEffect& effect = make(
        L"<POSTEFFECT NAME=\"T\"><CONSTANT_FLOATS FILL=\"g_Offsets\" TYPE=\"FLOAT2_TEXEL\">"
        L"<PARAM X=\"64\" Y=\"32\" Z=\"5\"/><PARAM X=\"-128\" Y=\"256\"/></CONSTANT_FLOATS>"
        L"<CONSTANT_FLOATS TYPE=\"FLOAT3\" SET_ALWAYS=\"1\"><FILL>\"|g_A|\" \"|g_B|\"</FILL><PARAM X=\"1\" Y=\"2\" "
        L"Z=\"3\" "
        L"W=\"4\"/></CONSTANT_FLOATS></POSTEFFECT>");
    ASSERT_EQ(effect.getConstants().size(), 2u);
    // These references are kept across the resizes below, where the values are rebuilt inside the
    // same objects.
    const Orvo::PostEffectConstants& texels = *effect.getConstants()[0];
    const Orvo::PostEffectConstants& plain = *effect.getConstants()[1];
    EXPECT_EQ(texels.fillNames, (std::vector<std::string>{"g_Offsets"}));
    EXPECT_FALSE(texels.setAlways);
    // The quotes and bars around each name are stripped, and one array serves both parameters.
    EXPECT_EQ(plain.fillNames, (std::vector<std::string>{"g_A", "g_B"}));
    EXPECT_TRUE(plain.setAlways);

    struct Size {
        uint32_t w, h;
        std::vector<float> texels;
    };
    // Each x is divided by the width and each y by the height: 64 / 1024 = 0.0625 and 256 / 512 =
    // 0.5. Halving the target doubles the offsets. The Z="5" is dropped because this type has two
    // components.
    const Size sizes[] = {
        {1024, 512, {0.0625f, 0.0625f, -0.125f, 0.5f}},
        {512, 256, {0.125f, 0.125f, -0.25f, 1.0f}},
        // A target of no size has no texels: the pixels stay.
        {0, 0, {64.0f, 32.0f, -128.0f, 256.0f}},
    };
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.w);
        host.width = size.w;
        host.height = size.h;
        // Assigning the host's size alone changes nothing in the effect; this call makes it ask
        // again.
        effect.onTargetSizeChanged();
        EXPECT_EQ(texels.values, size.texels);
        EXPECT_EQ(texels.count, 2u);
        // Two floats of four bytes each; the FLOAT3 array has 12 for the same reason.
        EXPECT_EQ(texels.entryBytes, 8u);
        // A type without texels does not depend on the target, and its fourth number, W, is left
        // out.
        EXPECT_EQ(plain.values, (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(plain.entryBytes, 12u);
    }
}

TEST(PostEffectConstantsTest, TypesAndBytesWritten) {
    struct Case {
        const wchar_t* type;
        uint32_t components;
    };
    // HALF is no known type and falls back to a single component.
    for (const Case& c : {Case{L"FLOAT", 1}, Case{L"FLOAT2", 2}, Case{L"FLOAT2_TEXEL", 2}, Case{L"FLOAT3", 3},
                          Case{L"FLOAT4", 4}, Case{L"HALF", 1}}) {
        SCOPED_TRACE(c.type);
        Orvo::XMLNode root = orvotest::parse(std::wstring(L"<CONSTANT_FLOATS FILL=\"g\" TYPE=\"") + c.type +
                                             L"\"><PARAM X=\"1\"/><PARAM X=\"2\"/><PARAM X=\"3\"/></CONSTANT_FLOATS>");
        Orvo::PostEffectConstants constants;
        constants.readConfig(root);
        constants.build(100, 100);
        EXPECT_EQ(constants.components(), c.components);
        // Each PARAM gives a full entry even if it names only X, so three FLOAT4 entries make 12
        // floats.
        EXPECT_EQ(constants.values.size(), 3 * c.components);
    }
    // Three float4 entries into a parameter of two float4: two entries.
    Orvo::PostEffectConstants four;
    // Set directly, without XML: three entries of 16 bytes, 48 in all, for the size checks below.
    four.type = Orvo::PostEffectConstants::FLOAT4;
    four.params.assign(3, Vector4{1, 2, 3, 4});
    four.build(1, 1);
    EXPECT_EQ(four.bytesFor(32), 32u);
    EXPECT_EQ(four.bytesFor(40), 32u);  // whole entries only
    EXPECT_EQ(four.bytesFor(64), 48u);  // never more than there are
    // 8 bytes cannot take even one entry of 16, so nothing is written.
    EXPECT_EQ(four.bytesFor(8), 0u);
}

TEST(PostEffectExtraPassTest, Keys) {
    Orvo::XMLNode root = orvotest::parse(
        L"<A><EXTRA_PASS NAME=\"Glow\" USE_TYPE=\"FORWARD\" SPECIAL_FORMAT=\"D3DFMT_R32F\" HANDLE_NAME=\"g_Glow\" "
        L"CLEAR_COLOR=\"0x00FF0000\"/><EXTRA_PASS NAME=\"B\" USE_TYPE=\"SOMETIMES\"/>"
        L"<EXTRA_PASS NAME=\"C\" USE_TYPE=\"DEFERRED\"/><EXTRA_PASS NAME=\"D\" USE_TYPE=\"NEVER\"/></A>");
    Orvo::PostEffectExtraPass glow, other, deferredOnly, never;
    // Stops here on a wrong count, because the children are dereferenced right after.
    ASSERT_EQ(root.countChildren(L"EXTRA_PASS"), 4u);
    glow.readConfig(*root.getChild(L"EXTRA_PASS", 0));
    other.readConfig(*root.getChild(L"EXTRA_PASS", 1));
    deferredOnly.readConfig(*root.getChild(L"EXTRA_PASS", 2));
    never.readConfig(*root.getChild(L"EXTRA_PASS", 3));
    EXPECT_EQ(glow.name, L"Glow");
    EXPECT_EQ(glow.useType, Orvo::PostEffectExtraPass::FORWARD);
    EXPECT_EQ(glow.format, 114u);  // R32F
    EXPECT_EQ(glow.handleName, "g_Glow");
    EXPECT_EQ(glow.clearColor, 0x00FF0000u);
    // An unknown USE_TYPE means ALWAYS, so a misspelt word keeps the target in both modes.
    EXPECT_EQ(other.useType, Orvo::PostEffectExtraPass::ALWAYS);
    // B names neither a handle nor a format, so this and the next line show the defaults.
    EXPECT_EQ(other.handleName, "g_Textur_EXTRA");
    EXPECT_EQ(other.format, 21u);
    // The uses are 0 or 1 so that they can be added to the target's user counts: DEFERRED counts
    // only there, NEVER in neither.
    EXPECT_EQ((std::pair{deferredOnly.forwardUse(), deferredOnly.deferredUse()}), (std::pair{0, 1}));
    EXPECT_EQ((std::pair{never.forwardUse(), never.deferredUse()}), (std::pair{0, 0}));
}

TEST_F(PostEffectKeysTest, SharedExtraTargetsCountTheirUsers) {
    // The pass must carry the target's name, since that is how the chain finds it through the
    // host.
    host.passes[L"Glow"] = std::make_unique<Orvo::RenderPass>(L"Glow", 0, 0, nullptr);
    Orvo::RenderPass& glowPass = *host.passes[L"Glow"];
    PostEffect& first = make(L"<POSTEFFECT NAME=\"A\"><EXTRA_PASS NAME=\"Glow\"/></POSTEFFECT>");
    PostEffect& second = make(
        L"<POSTEFFECT NAME=\"B\"><EXTRA_PASS NAME=\"Glow\" USE_TYPE=\"FORWARD\"/>"
        L"<EXTRA_PASS NAME=\"Depth\" USE_TYPE=\"DEFERRED\"/></POSTEFFECT>");
    auto& table = chain->getExtraTargets();

    // The result says whether the table gained an entry. "Glow" is new here, while the second call
    // changes neither the table nor the counts.
    EXPECT_TRUE(first.attachToChain());
    EXPECT_FALSE(first.attachToChain());  // once per activation
    // Without USE_TYPE the target is used in both modes, so one effect counts once in each.
    EXPECT_EQ(table.at(L"Glow").forwardUsers, 1);
    EXPECT_EQ(table.at(L"Glow").deferredUsers, 1);
    EXPECT_TRUE(second.attachToChain());  // "Depth" is new
    EXPECT_EQ(table.at(L"Glow").forwardUsers, 2);
    // The second effect uses "Glow" only in forward mode, so the deferred count is still the first
    // one's.
    EXPECT_EQ(table.at(L"Glow").deferredUsers, 1);
    // The entry exists although no forward user needs it; the two counts are kept apart.
    EXPECT_EQ(table.at(L"Depth").forwardUsers, 0);

    // The pass of the target's name is in use exactly while the target is.
    chain->createExtraTargets();
    EXPECT_EQ(glowPass.getUseCount(), 1);
    EXPECT_TRUE(table.at(L"Glow").pass);
    // Creating again must not take a second use, or the pass would stay in use after its last user
    // had gone.
    chain->createExtraTargets();
    EXPECT_EQ(glowPass.getUseCount(), 1);

    EXPECT_FALSE(first.detachFromChain());  // "Glow" keeps a user
    EXPECT_EQ(table.at(L"Glow").forwardUsers, 1);
    // Detaching takes off exactly what attaching added, one in each mode for this effect.
    EXPECT_EQ(table.at(L"Glow").deferredUsers, 0);
    // In deferred mode "Glow" has no user left: its pass is let go.
    chain->setDeferredMode(true);
    EXPECT_FALSE(table.at(L"Glow").pass);
    EXPECT_EQ(glowPass.getUseCount(), 0);
    chain->setDeferredMode(false);
    // Switching back takes the use again without a new call to createExtraTargets.
    EXPECT_EQ(glowPass.getUseCount(), 1);

    // The last user erases the entry and gives the pass's use back.
    EXPECT_TRUE(second.detachFromChain());
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(glowPass.getUseCount(), 0);
    // Already detached, so there is nothing to give back and the counts cannot fall below zero.
    EXPECT_FALSE(second.detachFromChain());
}

TEST_F(PostEffectKeysTest, DestroyingAnAttachedEffectDetachesIt) {
    make(L"<POSTEFFECT NAME=\"A\"><EXTRA_PASS NAME=\"Glow\"/></POSTEFFECT>").attachToChain();
    EXPECT_EQ(chain->getExtraTargets().size(), 1u);
    // The effect was never detached by hand. Its destructor does it, which needs the chain to be
    // alive still.
    effects.clear();
    EXPECT_TRUE(chain->getExtraTargets().empty());
}

TEST_F(PostEffectKeysTest, EqualPrioritiesKeepTheirActivationOrder) {
    // A, C and D all come to 1500, written in three ways: MED, an offset of 0, and 2500 - 1000.
    // Only B differs, with 500.
    PostEffect& a = make(L"<POSTEFFECT NAME=\"A\" PRIORITY=\"MED\"/>");
    PostEffect& b = make(L"<POSTEFFECT NAME=\"B\" PRIORITY=\"LOW\"/>");
    PostEffect& c = make(L"<POSTEFFECT NAME=\"C\" PRIORITY=\"0\"/>");
    PostEffect& d = make(L"<POSTEFFECT NAME=\"D\" PRIORITY=\"HIGH -1000\"/>");
    std::vector<PostEffect*>& list = chain->getEffects();
    // The list is filled directly, without activating the effects, so its order stands for the
    // activation order.
    list = {&a, &b, &c, &d};
    Orvo::sortPostEffects(*chain);
    std::vector<std::wstring> names;
    for (const PostEffect* effect : list) names.push_back(effect->getName());
    // Lower numbers come first. The three equal ones keep the order A, C, D, which needs a stable
    // sort.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"B", L"A", L"C", L"D"}));
    // The list holds bare pointers, so it is emptied before the fixture destroys the effects and
    // then the chain.
    list.clear();
}

TEST_F(PostEffectKeysTest, SkipPriorityAgainstTheSkipLevel) {
    PostEffect& effect = make(L"<POSTEFFECT NAME=\"S\" SKIP_PRIORITY=\"3\"/>");
    PostEffect& never = make(L"<POSTEFFECT NAME=\"N\"/>");
    // Not loaded (no effect manager entry): never renderable.
    effect.setSkipLevel(0);
    EXPECT_FALSE(effect.isRenderable());
    // Setting the level leaves the effect's own priority as it was.
    EXPECT_EQ(effect.getSkipPriority(), 3u);
    // One below the default skip priority, the highest level that still stays under it.
    never.setSkipLevel(0xFFFFFFFEu);
    EXPECT_FALSE(never.isRenderable());
    // A plain effect has no children, so it finds itself by name or nothing.
    EXPECT_EQ(never.findEffect(L"N"), &never);
    EXPECT_EQ(never.findEffect(L"S"), nullptr);
}

TEST(PostEffectKindWordsTest, KeywordsRoundTrip) {
    for (int32_t kind = 0; kind <= Orvo::PE_ENABLE; ++kind) {
        SCOPED_TRACE(kind);
        const std::wstring word = Orvo::postEffectParamKindKeyword(kind);
        // Checked before the way back, because an empty word marks a number without a kind.
        ASSERT_FALSE(word.empty());
        EXPECT_EQ(Orvo::postEffectParamKindFromKeyword(word), kind);
    }
    // Row 2, column 3: 13 + 1 * 4 + 2 = 19.
    EXPECT_EQ(Orvo::postEffectParamKindFromKeyword(L"M_23"), 19);
    // The rows end at 4, so the digits are checked and not just turned into a number past the last
    // element.
    EXPECT_EQ(Orvo::postEffectParamKindFromKeyword(L"M_51"), std::nullopt);
    EXPECT_EQ(Orvo::postEffectParamKindKeyword(30), L"");
}

}  // namespace
