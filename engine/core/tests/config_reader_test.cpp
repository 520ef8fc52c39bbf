// The one-pass reader against the staged reading (cut, tokens, tree) on
// generated text, the line numbers it gives nodes, and its depth cap.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "config_tree_util.h"
#include "engine/core/config_format.h"

using config_test::dumpTree;
using Orvo::XMLNode;

namespace {

// The cut as first written: erase each span and search again a little
// before it. Slow, but plainly right.
void referenceCutSpans(std::wstring& text, const std::wstring& open, const std::wstring& close) {
    std::size_t from = 0;
    while (true) {
        const std::size_t start = text.find(open, from);
        if (start == std::wstring::npos) return;
        const std::size_t end = text.find(close, start);
        if (end == std::wstring::npos) {
            text.erase(start);
            return;
        }
        text.erase(start, end + close.size() - start);
        from = start >= open.size() - 1 ? start - (open.size() - 1) : 0;
    }
}

std::wstring referenceCut(std::wstring text) {
    referenceCutSpans(text, L"<?xml", L"?>");
    referenceCutSpans(text, L"<!--", L"-->");
    return text;
}

// What the staged reading gives for text, "FAILED" without a root tag.
std::wstring stagedDump(const std::wstring& text) {
    const Orvo::XMLTokenList tokens = Orvo::tokenizeConfigText(referenceCut(text));
    if (tokens.empty() || (tokens[0].kind != Orvo::XML_TOKEN_TAG && tokens[0].kind != Orvo::XML_TOKEN_SELF_CLOSING)) {
        return L"FAILED";
    }
    XMLNode node;
    uint32_t index = 0;
    Orvo::buildConfigTree(node, tokens, index);
    return dumpTree(node);
}

// Text of ASCII read from wide text, from UTF-8 and from a UTF-16 file's
// bytes gives the staged reading's tree.
void expectEveryFormReadsAsStaged(const std::wstring& text) {
    const std::wstring expected = stagedDump(text);
    ASSERT_EQ(config_test::parseDump(text), expected) << text;
    XMLNode fromUtf8;
    const bool read = Orvo::loadConfigUtf8Text(fromUtf8, std::string(text.begin(), text.end()));
    ASSERT_EQ(read ? dumpTree(fromUtf8) : std::wstring(L"FAILED"), expected) << text;
    ASSERT_EQ(config_test::parseFileDump(text), expected) << "UTF-16 " << text;
}

// Pieces weighted towards what the format treats specially, so generated
// text is full of tags, values, comments and their broken forms.
const wchar_t* const kReaderTextFragments[] = {
    L"<A>",    L"</A>",   L"<B>", L"</B>",     L"<A/>",  L"<B X=\"1\">", L"<A X=\"a b\" Y=\"2\"/>",
    L"\"|",    L"|\"",    L"|",   L"||",       L"\"",    L"<",           L">",
    L"/",      L"=",      L" ",   L"\t",       L"\n",    L"a",           L"X=\"",
    L"<!--",   L"-->",    L"<!",  L"--",       L"-",     L"<?xml",       L"?>",
    L"<?",     L"xml",    L"?",   L"\"|/A|\"", L"</ A>", L"<>",          L"</>",
    L"\xFEFF", L"\u20AC",
};

TEST(ConfigReader, AgreesWithTheStagedReadingOnGeneratedText) {
    std::mt19937 random(20261214u);
    int rooted = 0;
    for (int round = 0; round < 4000; ++round) {
        std::wstring text;
        for (uint32_t i = random() % 40; i > 0; --i)
            text += kReaderTextFragments[random() % std::size(kReaderTextFragments)];
        ASSERT_EQ(Orvo::cutConfigText(text), referenceCut(text)) << text;
        const std::wstring expected = stagedDump(text);
        ASSERT_EQ(config_test::parseDump(text), expected) << text;
        ASSERT_EQ(config_test::parseFileDump(text), expected) << "UTF-16 " << text;
        if (expected != L"FAILED") ++rooted;
    }
    EXPECT_GT(rooted, 1000);  // the trees, not only the failures, were compared
}

// The pass over a tag looks at four characters at a time (UTF-8: eight
// and sixteen bytes): tags of every length, after every number of
// characters before them, with the '>', the '=', blanks, tabs and slashes
// at every place within the steps, read as the staged reading reads them,
// from wide text, from UTF-8 and from a UTF-16 file's bytes (eight units a
// step); so do tags that the text's end cuts short.
TEST(ConfigReader, TagsOfEveryShapeAgreeWithTheStagedReading) {
    const wchar_t kTagChars[] = {L'a', L'=', L' ', L'\t', L'/', L'"', L'>', L'b'};
    std::mt19937 random(34u);
    for (int round = 0; round < 20000; ++round) {
        std::wstring text = L"<R>" + std::wstring(round % 4, L' ') + L"<";
        for (uint32_t i = random() % (round % 2 == 0 ? 14 : 40); i > 0; --i)
            text += kTagChars[random() % std::size(kTagChars)];
        if (round % 3 != 0) text += L">";
        if (round % 3 == 1) text += L" X</R>";
        ASSERT_NO_FATAL_FAILURE(expectEveryFormReadsAsStaged(text));
    }
}

// A tag's marks are searched sixteen bytes a step, the last step often
// past the tag's '>' or the attribute's end: a blank, '=' or '"' that stands
// there belongs to the text after the tag and must not end the tag's name
// or an attribute. Tags and attributes of 1 to 20 characters, each such
// mark at every distance past them up to a step and a half, and the same
// tags with the text ending right after them (the step then cannot be
// read whole), from wide text, UTF-8 and a UTF-16 file's bytes, read as the
// staged reading reads them.
TEST(ConfigReader, MarksPastATagsEndBelongToTheTextAfterIt) {
    const std::wstring kPast[] = {L" ", L"=", L"\"", L"\"|v|\"", L"a=\"b\""};
    std::vector<std::wstring> texts;
    for (std::size_t size = 1; size <= 20; ++size) {
        const std::wstring word(size, L'N');
        const std::wstring tags[] = {
            L"<" + word + L">",                      // a name only
            L"<A " + word + L"=\"" + word + L"\">",  // an attribute
            L"<A B=\"" + word + L">",                // a value the tag's '>' cuts
            L"<A B=" + word + L">",                  // an '=' without its quotes
            L"<A " + word + L"/>",                   // closing itself after a blank
        };
        for (const std::wstring& tag : tags) {
            for (const std::wstring& past : kPast) {
                for (std::size_t distance = 0; distance <= 24; ++distance) {
                    texts.push_back(L"<R>" + tag + std::wstring(distance, L'x') + past + L"</R>");
                }
            }
            texts.push_back(L"<R>" + tag);
            texts.push_back(L"<R>\n" + tag + L"</R>");
        }
    }
    for (const std::wstring& text : texts) {
        ASSERT_NO_FATAL_FAILURE(expectEveryFormReadsAsStaged(text));
    }
}

// A closing tag ends its node when it holds the bytes the node's name was
// read from (compared a word at a time, the last word over the one before)
// or, failing that, when it decodes to the same name: closers that differ
// from the name in one byte at every place, or are a byte longer or
// shorter, end nothing, for names of 1 to 20 bytes; other bytes that
// decode alike (broken UTF-8 reads as U+FFFD) end it; a node of the same
// name that closes itself is ended by the closer, which then goes on to
// end its parent too. From UTF-8, from wide text and from a UTF-16 file's
// bytes, read as the staged reading reads them.
TEST(ConfigReader, ClosingTagsEndTheNodeOfTheirNameOnly) {
    std::vector<std::pair<std::string, std::string>> cases;  // opener's name, closer's name
    for (std::size_t size = 1; size <= 20; ++size) {
        const std::string name(size, 'N');
        cases.emplace_back(name, name);
        cases.emplace_back(name, name + "N");
        cases.emplace_back(name, name.substr(1));
        for (std::size_t at = 0; at < size; ++at) {
            std::string other = name;
            other[at] = 'M';
            cases.emplace_back(name, other);
        }
    }
    cases.emplace_back(
        "\xC3\x84"
        "BC",
        "\xC3\x84"
        "BC");
    cases.emplace_back(
        "\xC3\x84"
        "BC",
        "\xC3\x85"
        "BC");
    cases.emplace_back("AB\xFF", "AB\xFE");  // both read as "AB" and U+FFFD
    cases.emplace_back("ABCDEFGH\xFF", "ABCDEFGH\xC0");
    cases.emplace_back("ABCDEFGH\xFF", "ABCDEFGH\xFF\xFF");
    for (const auto& [name, closer] : cases) {
        for (const bool innerClosesItself : {false, true}) {
            const std::string text = "<ROOT><" + name + ">\"|v|\"" + (innerClosesItself ? "<" + name + "/>" : "") +
                                     "</" + closer + "><C/></ROOT>";
            const std::wstring wide = platform::os::utf8ToWide(text);
            const std::wstring expected = stagedDump(wide);
            XMLNode fromUtf8;
            ASSERT_TRUE(Orvo::loadConfigUtf8Text(fromUtf8, text)) << text;
            EXPECT_EQ(dumpTree(fromUtf8), expected) << text;
            EXPECT_EQ(config_test::parseDump(wide), expected) << text;
            EXPECT_EQ(config_test::parseFileDump(wide), expected) << "UTF-16 " << text;
            // Ended or not, as its name says.
            const bool ends = platform::os::utf8ToWide(name) == platform::os::utf8ToWide(closer);
            EXPECT_EQ(fromUtf8.children.size(), ends ? 2u : 1u) << text;
        }
    }
}

// Free values one blank apart are read as a run: the next is taken at
// once, for the node the one before went to, unless it may close a node.
// Runs after a node that closes itself, with values that close the node,
// the root or nothing ("/" and another name), with bars inside, cut by
// comments (the text then read in ranges) or by the text's end, with
// other blanks between them, and longer than a node's room inside: read as
// the staged reading reads them, from wide text, UTF-8 and UTF-16.
TEST(ConfigReader, RunsOfValuesGoWhereTheStagedReadingPutsThem) {
    const std::wstring kTexts[] = {
        L"<R> \"|a|\" \"|b|\" \"|c|\" </R>",
        L"<R><A/> \"|a|\" \"|b|\"</R>",
        L"<R><A> \"|a|\" \"|/A|\" \"|b|\" \"|c|\"</A> \"|d|\"</R>",
        L"<R><A> \"|a|\" \"|/B|\" \"|b|\"</A></R>",
        L"<R><A> \"|a|\" \"|/R|\" \"|b|\"</A> \"|c|\"</R>",
        L"<R><A/> \"|/A|\" \"|a|\" \"|b|\"</R>",
        L"<R> \"|a||b|\" \"|c|||\" \"||d|\" \"|e|\"</R>",
        L"<R> \"||\" \"|\" \"|a|\" \"|\"</R>",
        L"<R> \"|a|\" <!-- x --> \"|b|\" \"|c<!-- y -->d|\" \"|e|\"</R>",
        L"<R> \"|a|\" <!--x-->\"|b|\" \"|c|\"<?xml y?> \"|d|\"</R>",
        L"<R> \"|a|\"\t\"|b|\"  \"|c|\"\"|d|\"\n\"|e|\" x \"|f|\"</R>",
        L"<R> \"|a|\" \"|b|\" \"|c",
        L"<R> \"|a|\" \"|b|\" \"",
        L"<R> \"|a|\" \"|b|\" ",
        L"\"|a|\" \"|b|\" <R/>",
        L"<R X=\"1\"/> \"|a|\" \"|b|\"",
        L"<R><A> \"|<B>|\" \"|a|\"</A></R>",
    };
    for (const std::wstring& text : kTexts) {
        ASSERT_NO_FATAL_FAILURE(expectEveryFormReadsAsStaged(text));
    }
    // Runs of 1 to 40 values of 0 to 20 characters (one and two steps of
    // the text's widening), in a node and after one that closes itself.
    for (std::size_t count = 1; count <= 40; ++count) {
        std::wstring run;
        for (std::size_t i = 0; i < count; ++i) run += L" \"|" + std::wstring(i % 21, wchar_t(L'a' + i % 26)) + L"|\"";
        ASSERT_NO_FATAL_FAILURE(expectEveryFormReadsAsStaged(L"<R><A>" + run + L"</A><B/>" + run + L"</R>"));
    }
    // Runs put together from pieces that end, close and cut them.
    const wchar_t* const kPieces[] = {
        L" \"|a|\"",  L" \"|bc|\"", L" \"|/A|\"", L" \"|/R|\"", L" \"|d||e|\"", L"<A>", L"</A>",  L"<A/>",
        L" <!--c-->", L" \"|",      L"|\"",       L" ",         L"\t",          L"\"",  L"<?x?>",
    };
    std::mt19937 random(1217u);
    for (int round = 0; round < 3000; ++round) {
        std::wstring text = L"<R>";
        for (uint32_t i = random() % 30; i > 0; --i) text += kPieces[random() % std::size(kPieces)];
        if (round % 4 != 0) text += L"</R>";
        ASSERT_NO_FATAL_FAILURE(expectEveryFormReadsAsStaged(text));
    }
}

// ------------------------------------------------------------ lines
// ------------------------------------------------------------ lines

// The line of the node at path (child indexes from the root).
uint32_t lineOf(const XMLNode& root, std::initializer_list<int> path) {
    const XMLNode* node = &root;
    for (int index : path) {
        node = node->getChild(L"", index);
        if (!node) return 9999;
    }
    return node->getLine();
}

TEST(ConfigReaderLines, NodesKnowTheLineOfTheirTag) {
    struct Case {
        const char* what;
        const wchar_t* text;
        std::initializer_list<int> path;
        uint32_t line;
    };
    const Case cases[] = {
        {"root on the first line", L"<R>\n<A/>\n</R>", {}, 1},
        {"child below", L"<R>\n<A/>\n</R>", {0}, 2},
        {"root after blank lines", L"\n\n  <R/>", {}, 3},
        {"carriage returns do not count", L"<R>\r\n\r\n<A/></R>", {0}, 3},
        {"line breaks inside a value", L"<R>\"|a\nb\nc|\"<A/></R>", {0}, 3},
        {"line breaks inside a tag", L"<R\nX=\"1\"\n>\n<A/></R>", {0}, 4},
        {"comment over lines", L"<R>\n<!-- one\ntwo\nthree -->\n<A/></R>", {0}, 5},
        {"node right after a comment", L"<R><!--\n\n--><A/></R>", {0}, 3},
        {"declaration over lines", L"<?xml\n\n?><R/>", {}, 3},
        {"declaration inside a comment", L"<R><!-- <?xml\n?> \n --><A/></R>", {0}, 3},
        {"comment formed by cutting a declaration", L"<R><!<?xml\n?>--\n--><A/></R>", {0}, 3},
        {"comment formed by cutting a comment", L"<R><!<!--\n-->--\n--><A/></R>", {0}, 3},
        {"second child after two comments", L"<R>\n<A/><!--\n--><!--\n\n-->\n<B/></R>", {1}, 6},
        {"nested child", L"<R>\n<A>\n\t<B/>\n</A></R>", {0, 0}, 3},
        // Tokens that a comment splits in two: what follows them still
        // counts the comment's lines.
        {"tag split by a comment", L"<R>\n<A<!--\n-->\nX=\"1\"/>\n<B/></R>", {1}, 5},
        {"value split by a comment", L"<R>\"|a<!--\n-->b|\"\n<A/></R>", {0}, 3},
        {"quote and bar split by a comment", L"<R>\"<!--\n-->|v|\"\n\n<A/></R>", {0}, 4},
        {"tag split by a comment after others", L"<R>\n<!--\n-->\n<A/>\n<B<!--\n\n-->/>\n<C/></R>", {2}, 8},
    };
    for (const Case& c : cases) {
        XMLNode root;
        ASSERT_TRUE(Orvo::loadConfigText(root, c.text)) << c.what;
        EXPECT_EQ(lineOf(root, c.path), c.line) << c.what;
        XMLNode fromFile;
        ASSERT_TRUE(Orvo::loadConfigBytes(fromFile, config_test::utf16File(c.text))) << c.what;
        EXPECT_EQ(lineOf(fromFile, c.path), c.line) << "UTF-16 " << c.what;
    }
}

// Line breaks are counted several characters at a time (UTF-8: sixteen
// bytes a step, the last step over the span's end): runs of every length,
// with breaks at every place in them, before a node and inside its
// parent's tag, from memory and with a comment in between, from wide text,
// from UTF-8 and from a UTF-16 file's bytes (eight units a step).
TEST(ConfigReaderLines, BreaksAtEveryPlaceOfARunCount) {
    for (std::size_t length = 0; length < 40; ++length) {
        for (std::size_t breakAt = 0; breakAt <= length; ++breakAt) {
            std::wstring run(length, L' ');
            uint32_t breaks = 0;
            for (std::size_t k = breakAt; k < length; k += 3, ++breaks) run[k] = L'\n';
            for (const bool comment : {false, true}) {
                const std::wstring text = L"<R" + run + L">" + (comment ? L"<!--\n-->" : L"") + run + L"<A/></R>";
                const uint32_t line = 1 + 2 * breaks + (comment ? 1 : 0);
                XMLNode root;
                ASSERT_TRUE(Orvo::loadConfigText(root, text));
                EXPECT_EQ(lineOf(root, {0}), line) << length << " " << breakAt;
                XMLNode fromUtf8;
                ASSERT_TRUE(Orvo::loadConfigUtf8Text(fromUtf8, std::string(text.begin(), text.end())));
                EXPECT_EQ(lineOf(fromUtf8, {0}), line) << "UTF-8 " << length << " " << breakAt;
                XMLNode fromFile;
                ASSERT_TRUE(Orvo::loadConfigBytes(fromFile, config_test::utf16File(text)));
                EXPECT_EQ(lineOf(fromFile, {0}), line) << "UTF-16 " << length << " " << breakAt;
            }
        }
    }
}

TEST(ConfigReaderLines, TextHasNoFileAndCopiesKeepTheSource) {
    XMLNode root;
    ASSERT_TRUE(Orvo::loadConfigText(root, L"<R>\n\n<A/></R>"));
    const XMLNode copy(*root.getChild(L"A"));
    EXPECT_EQ(copy.getFile(), L"");
    EXPECT_EQ(copy.describeSource(), L"line 3");
    XMLNode assigned;
    assigned = root;
    EXPECT_EQ(assigned.getChild(L"A")->getLine(), 3u);
    EXPECT_EQ(XMLNode(L"MADE").describeSource(), L"");
}

// ------------------------------------------------------------ depth

std::wstring nested(uint32_t depth) {
    std::wstring text;
    for (uint32_t i = 0; i < depth; ++i) text += L"<A>";
    return text;
}

TEST(ConfigReaderDepth, NestingUpToTheCapIsRead) {
    XMLNode root;
    ASSERT_TRUE(Orvo::loadConfigText(root, nested(Orvo::CONFIG_MAX_DEPTH) + L"\"|deep|\""));
    const XMLNode* node = &root;
    uint32_t depth = 1;
    while (!node->children.empty()) {
        node = node->children.front().get();
        ++depth;
    }
    EXPECT_EQ(depth, Orvo::CONFIG_MAX_DEPTH);
    ASSERT_EQ(node->getValueCount(), 1u);
    EXPECT_EQ(node->getValue(0)->getValue(), L"deep");
}

TEST(ConfigReaderDepth, DeeperTextIsRefusedWholeAndTheNodeKept) {
    // A hostile file nested far beyond the cap must fail cleanly, not
    // overflow the stack, however the tags are spelled.
    const std::wstring cases[] = {
        nested(Orvo::CONFIG_MAX_DEPTH + 1),
        nested(200000),
        L"<R><B/>" + nested(Orvo::CONFIG_MAX_DEPTH) + L"</R>",
    };
    for (const std::wstring& text : cases) {
        XMLNode node(L"KEEP");
        node.addAttribute(L"X", L"1");
        EXPECT_FALSE(Orvo::loadConfigText(node, text)) << text.size();
        EXPECT_EQ(dumpTree(node), L"KEEP{@X=1}");
    }
}

TEST(ConfigReaderDepth, TokenTreesAreCappedToo) {
    Orvo::XMLTokenList tokens(100000, Orvo::XMLToken{L"A", Orvo::XML_TOKEN_TAG});
    XMLNode node;
    uint32_t index = 0;
    EXPECT_FALSE(Orvo::buildConfigTree(node, tokens, index));

    tokens.resize(Orvo::CONFIG_MAX_DEPTH);
    index = 0;
    XMLNode capped;
    EXPECT_TRUE(Orvo::buildConfigTree(capped, tokens, index));
    EXPECT_EQ(index, tokens.size());
}

// ------------------------------------------------------------ building

TEST(XMLNodeBuilding, AddersReturnTheNewLastItem) {
    XMLNode root(L"R");
    XMLNode& child = root.addChild(L"C");
    child.addAttribute(L"N", 3).setInt(4);
    child.addAttribute(L"S", L"text");
    child.addValue(2.5f);
    root.addChild(std::make_unique<XMLNode>(L"D")).addValue(L"v");
    root.addAttribute(std::make_unique<Orvo::XMLAttribute>(L"Z", true));
    root.addValue(std::make_unique<Orvo::XMLProperty>(L"w"));
    // Null ownership is replaced by an empty item rather than left dangling.
    root.addChild(std::unique_ptr<XMLNode>()).name = L"E";
    EXPECT_EQ(dumpTree(root), L"R{@Z=1 'w' C{@N=4 @S=text '2.5'} D{'v'} E{}}");
}

}  // namespace
