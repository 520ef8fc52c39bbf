/*
 * Checks how a tooltip set reads its attributes, which text it returns, when its textRequested
 * signal is sent and when two sets count as equal. makeSet parses a single TOOLTIP node and builds
 * the set from it, so a case is just a string of attributes. The fixture first loads a language
 * table with the one id HELLO for the tests that ask for texts; the equality test asks for none
 * and does without it.
 */
#include "engine/gui/gui_tooltip_param.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/config_format.h"
#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "engine/gui/gui_window.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"

namespace {

using namespace Orvo;

Ref<GUITooltipParam> makeSet(const std::wstring& attributes) {
    XMLNode node;
    EXPECT_TRUE(loadConfigText(node, L"<TOOLTIP " + attributes + L"/>"));
    return Ref<GUITooltipParam>::adopt(new GUITooltipParam(node));
}

// Counts the calls and changes the text through the reference, so a test sees both that the signal
// came and that getText returns the changed text.
struct Rewriter : sigslot::has_slots<sigslot::single_threaded> {
    int calls = 0;
    void onText(GUIWindow&, GUITooltipParam&, std::wstring& text) {
        ++calls;
        text += L"!";
    }
};

class TooltipParamTest : public ::testing::Test {
protected:
    void SetUp() override {
        XMLNode texts;
        // The marks "| and |" around the text are not part of it: getText returns Hello.
        ASSERT_TRUE(
            loadConfigText(texts, LR"(<R DEF_LANGUAGE="EN"><TEXT NAME="HELLO" LANG="EN">"|Hello|"</TEXT></R>)"));
        OrvoEngine::getInstance()->getLanguageManager()->loadTexts(texts);
    }
};

TEST_F(TooltipParamTest, KeysAndTextSources) {
    // Without attributes a set is in text-id mode, has id 0 and no timer, and is enabled.
    // TIMER="0" counts as a timer but -0.5 does not, a TOOLTIP_ID that is no number reads as 0,
    // and TEXT wins over TEXT_ID.
    const struct {
        const wchar_t* attributes;
        bool usesTextId;
        uint32_t tooltipId;
        bool hasTimer;
        bool enabled;
    } cases[] = {
        {L"", true, 0, false, true},
        {L"TEXT_ID=\"HELLO\" TIMER=\"0\"", true, 0, true, true},
        {L"TEXT=\"literal\" TEXT_ID=\"HELLO\" TOOLTIP_ID=\"3\"", false, 3, false, true},
        {L"TOOLTIP_ID=\"x\" TIMER=\"-0.5\" ENABLED=\"0\"", true, 0, false, false},
    };
    for (const auto& c : cases) {
        Ref<GUITooltipParam> set = makeSet(c.attributes);
        EXPECT_EQ(set->usesTextId(), c.usesTextId) << std::wstring(c.attributes).size();
        EXPECT_EQ(set->getTooltipId(), c.tooltipId);
        EXPECT_EQ(set->hasTimer(), c.hasTimer);
        EXPECT_EQ(set->isEnabled(), c.enabled);
    }
    EXPECT_EQ(makeSet(L"TEXT_ID=\"HELLO\"")->getText(), L"Hello");
    EXPECT_EQ(makeSet(L"TEXT_ID=\"HELLO\" TEXT=\"literal\"")->getText(), L"literal");
    // An unknown id gives an empty text.
    EXPECT_EQ(makeSet(L"TEXT_ID=\"MISSING\"")->getText(), L"");

    Ref<GUITooltipParam> set = makeSet(L"TEXT_ID=\"HELLO\"");
    // A text set later wins over the text id, but the id itself is kept.
    set->setText(L"own");
    EXPECT_EQ(set->getText(), L"own");
    EXPECT_EQ(set->getTextId(), L"HELLO");
}

TEST_F(TooltipParamTest, ListenersRewriteOnlyForAnOwnedSetAndCopiesStartUnconnected) {
    auto owner = Ref<GUIWindow>::adopt(new GUIWindow(std::wstring(L"owner")));
    Ref<GUITooltipParam> set = makeSet(L"TEXT=\"tip\"");
    Rewriter rewriter;
    set->textRequested.connect(&rewriter, &Rewriter::onText);
    EXPECT_EQ(set->getText(), L"tip");  // no owner: no signal
    EXPECT_EQ(rewriter.calls, 0);
    set->setOwner(owner.get());
    EXPECT_EQ(set->getText(), L"tip!");

    // The copy takes over text and owner but no connection: its text comes back without the "!"
    // and the count stays at the 1 from the original.
    auto copy = Ref<GUITooltipParam>::adopt(new GUITooltipParam(*set));
    EXPECT_EQ(copy->getOwner(), owner.get());
    EXPECT_EQ(copy->getText(), L"tip");
    EXPECT_EQ(rewriter.calls, 1);
}

// The first pair is equal although the texts differ, because the text ids match. In the last pair
// one set is literal and the other is not, so the matching id does not help.
TEST(GUITooltipParam, EqualityComparesLiteralSetsByTextIdAndTooltipId) {
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        bool equal;
    } cases[] = {
        {L"TEXT=\"x\" TEXT_ID=\"A\"", L"TEXT=\"y\" TEXT_ID=\"A\"", true},
        {L"TEXT=\"x\" TOOLTIP_ID=\"1\"", L"TEXT=\"x\" TOOLTIP_ID=\"2\"", false},
        {L"TEXT_ID=\"A\"", L"TEXT_ID=\"A\"", false},  // text-id sets never count as the same
        {L"TEXT=\"x\" TEXT_ID=\"A\"", L"TEXT_ID=\"A\"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(*makeSet(c.a) == *makeSet(c.b), c.equal) << c.equal;
}

}  // namespace
