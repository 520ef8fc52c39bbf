#include "engine/core/config_format.h"

#include <gtest/gtest.h>

#include "config_tree_util.h"

using config_test::dumpTree;
using config_test::parseDump;
using Orvo::XMLNode;
using Orvo::XMLToken;
using Orvo::XMLTokenList;

namespace {

struct ParseCase {
    const wchar_t* text;
    const wchar_t* dump;  // "FAILED" when loadConfig returns false
};

void expectParses(const ParseCase* begin, const ParseCase* end) {
    for (const ParseCase* c = begin; c != end; ++c) EXPECT_EQ(parseDump(c->text), c->dump) << "text: " << c->text;
}

#define EXPECT_PARSES(cases) expectParses(std::begin(cases), std::end(cases))

TEST(ConfigParse, BasicElements) {
    const ParseCase cases[] = {
        {L"<CAMERA NAME=\"Main\" FOV=\"45\"> \"|1|\" \"|2|\" <TARGET X=\"0\"/> </CAMERA>",
         L"CAMERA{@NAME=Main @FOV=45 '1' '2' TARGET{@X=0}}"},
        {L"<A>\"|x|\"</A>", L"A{'x'}"},
        {L"<A> text \"|x|\" more </A>", L"A{'x'}"},  // unquoted text is ignored
        {L"<A></A>", L"A{}"},
        {L"<A> </A>", L"A{}"},
        {L"<A>\n\t<B>\n\t\t<C/>\n\t</B>\n\t<B/>\n</A>", L"A{B{C{}} B{}}"},
        {L"\xFEFF<A/>", L"A{}"},  // a byte-order mark is just a character outside a tag
        {L"<A><A><A/></A></A>", L"A{A{A{}}}"},
    };
    EXPECT_PARSES(cases);
}

TEST(ConfigParse, FreeValuesAndBars) {
    const ParseCase cases[] = {
        {L"<A>\"|say \"hi\" <b>x</b>|\"</A>", L"A{'say \"hi\" <b>x</b>'}"},
        {L"<A>\"|line1\nline2|\"</A>", L"A{'line1\nline2'}"},
        {L"<A>\"||\"</A>", L"A{''}"},  // empty value
        {L"<A>\"|a||b|\"</A>", L"A{'a|b'}"},
        {L"<A>\"|a|b|\"</A>", L"A{'ab'}"},
        {L"<A>\"|a|||b|\"</A>", L"A{'a||b'}"},
        {L"<A>\"|a|||\"</A>", L"A{'a||'}"},  // a run before the closing quote loses one bar
        {L"<A>\"|||\"</A>", L"A{'|'}"},
        {L"<A>\"|a\"b|\"</A>", L"A{'a\"b'}"},  // a quote not after a bar stays
        {L"<A>\"|a|\"b|\"</A>", L"A{'a'}"},    // the first bar-quote ends the value
        {L"<A>\"x|\"</A>", L"A{}"},            // a quote not followed by a bar opens nothing
        {L"<A>\"|v</A>", L"A{}"},              // unfinished value, and it swallowed the closing tag
    };
    EXPECT_PARSES(cases);
}

TEST(ConfigParse, AStrayQuoteBeforeATagHidesIt) {
    const ParseCase cases[] = {
        {L"<R>\"<A>\"|v|\"</R>", L"R{'v'}"},
        {L"<R>\"<A/> \"|v|\" </R>", L"R{'v'}"},
        {L"\"<A>", L"FAILED"},
    };
    EXPECT_PARSES(cases);
}

TEST(ConfigParse, Attributes) {
    const ParseCase cases[] = {
        {L"<A X=\"1\"Y=\"2\">", L"A{@X=1 @Y=2}"},
        {L"<A X=\"1\"  Y=\"2\">", L"A{@X=1 @Y=2}"},
        {L"<A X= \"1\">", L"A{@X= \"1}"},  // blanks after "=" belong to the value
        {L"<A X =\"1\">", L"A{@X=1}"},
        {L"<A X=\"a b = c\">", L"A{@X=a b = c}"},
        {L"<A X=\"<\">", L"A{@X=<}"},
        {L"<A X=\"\" Y=\"2\"/>", L"A{@X= @Y=2}"},
        {L"<A X=\"1\" Y=\"2\" Y=\"3\"/>", L"A{@X=1 @Y=2 @Y=3}"},
        {L"<A X=\"1>", L"A{}"},  // no closing quote: dropped
        {L"<A X=\"1\" Y=\"2>", L"A{@X=1}"},
        {L"<A X>", L"A{}"},                  // no equals sign
        {L"<A\tX=\"1\">", L"A\tX=\"1\"{}"},  // a tab does not end the name
        {L"<A\tX=\"1\" Y=\"2\">", L"A\tX=\"1\"{@Y=2}"},
        {L"<A X=\"1\">\"|v|\"</A>", L"A{@X=1 'v'}"},
    };
    EXPECT_PARSES(cases);
}

TEST(ConfigParse, SelfClosingTags) {
    const ParseCase cases[] = {
        {L"<A/>", L"A{}"},
        {L"<A />", L"A{}"},
        {L"<A/\t>", L"A/{}"},  // only the name's last character goes
        {L"<A/ >", L"A/{}"},   // the blank ends the name before the slash
        {L"<A X=\"1\" />", L"A{@X=1}"},
        {L"<R><A/>\"|v|\"</R>", L"R{'v' A{}}"},  // a self-closing node takes no values
        {L"<R><A/><B/></R>", L"R{A{} B{}}"},
        {L"<R><A/></A></R>", L"R{A{}}"},  // the stray closing tag is skipped
        {L"<A/></A>", L"A{}"},
    };
    EXPECT_PARSES(cases);
}

TEST(ConfigParse, ClosingTags) {
    const ParseCase cases[] = {
        {L"<A></A >\"|after|\"", L"A{}"},          // "</A >" closes A too
        {L"<A></B>\"|v|\"</A>", L"A{'v'}"},        // unmatched closing tag skipped
        {L"<A><B>\"|v|\"", L"A{B{'v'}}"},          // missing closing tags end with the text
        {L"<A><B></A>\"|v|\"</B>", L"A{B{'v'}}"},  // B only ends at its own closer
        {L"<A>\"|v|\"<B", L"A{'v'}"},              // unfinished tag at the end
        {L"<A><>\"|v|\"</></A>", L"A{'v'}"},       // unnamed tags are skipped
        {L"<A>\"|v|\"</a></A>", L"A{'v'}"},        // names are case-sensitive
    };
    EXPECT_PARSES(cases);
}

TEST(ConfigParse, CommentsAndDeclarationsAreCut) {
    const ParseCase cases[] = {
        {L"<?xml version=\"1.0\"?><A/>", L"A{}"},
        {L"<!-- head --><A><!-- <B/> --></A>", L"A{}"},
        {L"<A><!-- x </A>", L"A{}"},               // unterminated comment: closing tag gone, still A
        {L"<A><?xml x </A>", L"A{}"},              // the same for a declaration
        {L"<A>\"|a<!--x-->b|\"</A>", L"A{'ab'}"},  // cut inside a value too
        {L"<A X=\"a<!--x-->b\"/>", L"A{@X=ab}"},
        {L"<A><!-- <!-- x --> \"|v|\" --></A>", L"A{'v'}"},  // no nesting: the first end wins
        {L"<A><!-->\"|v|\"</A>", L"A{'v'}"},                 // "-->" may overlap the opener
        {L"<A/><!<?xml?>-- c -->", L"A{}"},                  // declarations go first, then a new opener is found
        {L"<!--x-->", L"FAILED"},
        {L"<?xml?>", L"FAILED"},
    };
    EXPECT_PARSES(cases);
}

TEST(ConfigParse, FailsWithoutARootTag) {
    const ParseCase cases[] = {
        {L"", L"FAILED"},
        {L"   \n\t", L"FAILED"},
        {L"no tags at all", L"FAILED"},
        {L"\"|x|\"<A/>", L"FAILED"},  // a value before any tag
        {L"<!-- only -->", L"FAILED"},
        {L"<A", L"FAILED"},
    };
    EXPECT_PARSES(cases);
}

TEST(ConfigParse, OnlyTheFirstRootIsRead) {
    const ParseCase cases[] = {
        {L"<A/><B/>", L"A{}"},
        {L"<A>\"|1|\"</A><B>\"|2|\"</B>", L"A{'1'}"},
        {L"<A X=\"1\"/><B/>", L"A{@X=1}"},
        // A closing tag first is taken as the root's tag, and never closes.
        {L"</A><B/>", L"/A{B{}}"},
    };
    EXPECT_PARSES(cases);
}

TEST(ConfigLoad, AppendsToTheGivenNodeAndLeavesItOnFailure) {
    XMLNode node(L"OLD");
    node.addAttribute(L"KEEP", L"1");
    node.addChild(L"C0");

    EXPECT_FALSE(Orvo::loadConfig(node, L"\"|x|\"", Orvo::CONFIG_SOURCE_TEXT));
    EXPECT_FALSE(Orvo::loadConfig(node, L"", Orvo::CONFIG_SOURCE_TEXT));
    EXPECT_FALSE(Orvo::loadConfig(node, L"<A/>", 3));
    EXPECT_FALSE(Orvo::loadConfig(node, L"<A/>", -1));
    EXPECT_EQ(dumpTree(node), L"OLD{@KEEP=1 C0{}}");

    EXPECT_TRUE(Orvo::loadConfig(node, L"<NEW X=\"2\">\"|v|\"<C1/></NEW>", Orvo::CONFIG_SOURCE_TEXT));
    EXPECT_EQ(dumpTree(node), L"NEW{@KEEP=1 @X=2 'v' C0{} C1{}}");
}

// ------------------------------------------------------------ the stages

TEST(ConfigCut, RemovesSpansAndUnterminatedTails) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] =
        {
            {L"a<?xml b?>c", L"ac"},
            {L"a<?xml b", L"a"},
            {L"a<!--b-->c<!--d-->e", L"ace"},
            {L"a<!--b", L"a"},
            {L"a<!-->b", L"ab"},
            {L"a-->b?>c", L"a-->b?>c"},
            {L"<!<!--x-->--y-->z", L"z"},  // a cut that joins a new opener is found again
            {L"<?XML x?>", L"<?XML x?>"},  // exact case only
        };
    for (const auto& [text, cut] : cases) EXPECT_EQ(Orvo::cutConfigText(text), cut) << text;
}

TEST(ConfigTokenize, ProducesTagValueAttributeAndSelfClosingTokens) {
    const XMLTokenList tokens = Orvo::tokenizeConfigText(L"<A X=\"1\" Y=\"2\">\"|v|\"<B/></A><C Z=\"3\"/></ C>");
    const XMLTokenList expected = {
        {L"A", 0},  {L"X=\"1\"", 2}, {L"Y=\"2\"", 2}, {L"v", 1}, {L"B", 5},
        {L"/A", 0}, {L"C", 5},       {L"Z=\"3\"", 2}, {L"/", 0},
    };
    ASSERT_EQ(tokens.size(), expected.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i].text, expected[i].text) << i;
        EXPECT_EQ(tokens[i].kind, expected[i].kind) << i;
    }
}

TEST(ConfigTokenize, TagTextKeepsQuotesBarsAndLineBreaks) {
    const XMLTokenList tokens = Orvo::tokenizeConfigText(L"<A\nB<\"|>");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].text, L"A\nB<\"|");
}

TEST(ConfigBuildTree, SkipsUnknownKindsAndStopsAtTheRootsEnd) {
    const XMLTokenList tokens = {
        {L"A", 0}, {L"junk", 3}, {L"X=\"1\"", 2}, {L"more", 4}, {L"v", 1}, {L"/A", 0}, {L"B", 0},
    };
    XMLNode node;
    uint32_t index = 0;
    EXPECT_TRUE(Orvo::buildConfigTree(node, tokens, index));
    EXPECT_EQ(dumpTree(node), L"A{@X=1 'v'}");
    EXPECT_EQ(index, 5u);  // at the closing tag it consumed
}

TEST(ConfigBuildTree, IndexEndsAtTheLastConsumedToken) {
    struct Case {
        XMLTokenList tokens;
        uint32_t start;
        uint32_t end;
        const wchar_t* dump;
    };
    const Case cases[] = {
        {{{L"A", 5}, {L"X=\"1\"", 2}, {L"C", 5}}, 0, 1, L"A{@X=1}"},  // self-closing: before the next tag
        {{{L"A", 5}, {L"/A", 0}}, 0, 0, L"A{}"},
        {{{L"A", 0}, {L"v", 1}}, 0, 2, L"A{'v'}"},  // no closer: past the end
        {{{L"R", 0}, {L"A", 0}, {L"/A", 0}, {L"/R", 0}}, 1, 2, L"A{}"},
    };
    for (const auto& c : cases) {
        XMLNode node;
        uint32_t index = c.start;
        EXPECT_TRUE(Orvo::buildConfigTree(node, c.tokens, index));
        EXPECT_EQ(index, c.end);
        EXPECT_EQ(dumpTree(node), c.dump);
    }
}

TEST(ConfigBuildTree, RefusesAStartThatIsNotATag) {
    const XMLTokenList tokens = {{L"v", 1}, {L"X=\"1\"", 2}};
    for (uint32_t start : {0u, 1u, 2u}) {
        XMLNode node(L"KEEP");
        uint32_t index = start;
        EXPECT_FALSE(Orvo::buildConfigTree(node, tokens, index));
        EXPECT_EQ(index, start);
        EXPECT_EQ(dumpTree(node), L"KEEP{}");
    }
}

}  // namespace
