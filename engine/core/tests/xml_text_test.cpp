#include "engine/core/xml_text.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config_tree_util.h"
#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/core/xml_node_pool.h"
#include "platform/os/text.h"

using config_test::dumpTree;
using Orvo::XMLNode;
using Orvo::XMLText;

namespace {

// Every page a test made goes back once its texts are gone and the spare
// page is let go.
std::size_t xmlTextSettledPages() {
    Orvo::releaseSpareXMLTextPage();
    return Orvo::xmlTextPageCount();
}

std::wstring xmlTextSampleText(int items, const std::wstring& tag) {
    std::wstring text = L"<ROOT>\n";
    for (int i = 0; i < items; ++i) {
        const std::wstring n = std::to_wstring(i);
        text += L"<" + tag + L" NAME=\"item" + n + L"\" ID=\"" + n + L"\"> \"|value " + n + L"|\" </" + tag + L">\n";
    }
    return text + L"</ROOT>\n";
}

TEST(XMLText, ReadsLikeAConstWideString) {
    XMLText empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_STREQ(empty.c_str(), L"");
    EXPECT_EQ(empty, L"");

    XMLText text(L"ITEM_NAME");
    EXPECT_EQ(text.size(), 9u);
    EXPECT_STREQ(text.c_str(), L"ITEM_NAME");  // zero-terminated
    EXPECT_EQ(text, L"ITEM_NAME");
    EXPECT_EQ(text, std::wstring(L"ITEM_NAME"));
    EXPECT_EQ(std::wstring(L"ITEM_NAME"), text);
    EXPECT_NE(text, L"ITEM_NAMEX");
    EXPECT_NE(text, L"ITEM_NAM");
    EXPECT_LT(text, L"ITEM_NAMF");
    EXPECT_EQ(text.find(L'_'), 4u);
    EXPECT_EQ(text.find(L"NAME"), 5u);
    EXPECT_EQ(text.substr(5), L"NAME");
    EXPECT_THROW((void)text.substr(10), std::out_of_range);
    EXPECT_EQ(L"<" + text + L">", L"<ITEM_NAME>");
    EXPECT_EQ(text + text, L"ITEM_NAMEITEM_NAME");
    const std::wstring copy = text;
    EXPECT_EQ(copy, L"ITEM_NAME");
    std::wostringstream out;
    out << text;
    EXPECT_EQ(out.str(), L"ITEM_NAME");

    // As a key of a map of wide strings.
    std::map<std::wstring, int> keys{{L"ITEM_NAME", 3}};
    EXPECT_EQ(keys[text], 3);
}

TEST(XMLText, AssigningGivesANewBlockAndCopiesShareTheirs) {
    XMLText original(L"shared text");
    XMLText copy = original;
    EXPECT_TRUE(copy.sharesBlockWith(original));
    original = L"changed";
    EXPECT_EQ(copy, L"shared text");
    EXPECT_EQ(original, L"changed");
    copy += L" and more";
    EXPECT_EQ(copy, L"shared text and more");

    // Text taken from the block being replaced.
    XMLText self(L"abcdef");
    self = self.view().substr(2);
    EXPECT_EQ(self, L"cdef");
    const XMLText& same = self;
    self = same;
    EXPECT_EQ(self, L"cdef");
    self = L"";
    EXPECT_TRUE(self.empty());
    self = static_cast<const wchar_t*>(nullptr);
    EXPECT_TRUE(self.empty());
}

TEST(XMLTextWriter, RepeatedNamesShareOneBlock) {
    XMLNode tree;
    ASSERT_TRUE(Orvo::loadConfigText(tree, xmlTextSampleText(50, L"ITEM")));
    ASSERT_EQ(tree.children.size(), 50u);
    const XMLNode& first = *tree.children.front();
    const XMLNode& last = *tree.children.back();
    XMLNode other;
    ASSERT_TRUE(Orvo::loadConfigText(other, xmlTextSampleText(1, L"ITEM")));
    if (Orvo::xmlPoolInUse()) {  // not under the sanitizer
        EXPECT_TRUE(first.name.sharesBlockWith(last.name));
        EXPECT_TRUE(first.attributes[1]->name.sharesBlockWith(last.attributes[1]->name));
        // Also across readings.
        EXPECT_TRUE(other.children[0]->name.sharesBlockWith(first.name));
    }
    EXPECT_EQ(last.attributes[0]->value, L"item49");
    EXPECT_EQ(last.values[0]->value, L"value 49");
}

// Names too long to be kept for the process are shared through the
// writer's own places for names, made as they first take a name: equal
// ones share a block within a reading, and once the trees are gone every
// page goes back, the places' hold on their names included. From wide
// text, UTF-8 and a UTF-16 file's units, which reach those places their
// own ways.
TEST(XMLTextWriter, LongNamesShareTheirBlockAndLetTheirPagesGo) {
    const std::size_t before = xmlTextSettledPages();
    std::wstring text = L"<ROOT>\n";
    auto longName = [](int i) { return L"N" + std::to_wstring(i) + L"_" + std::wstring(70, L'A' + i % 26); };
    for (int i = 0; i < 100; ++i) {
        text += L"<" + longName(i) + L" " + longName(i) + L"=\"1\"/>\n";
        text += L"<" + longName(i) + L"/>\n";
    }
    text += L"</ROOT>\n";
    {
        std::vector<XMLNode> trees(3);
        ASSERT_TRUE(Orvo::loadConfigText(trees[0], text));
        ASSERT_TRUE(Orvo::loadConfigUtf8Text(trees[1], platform::os::wideToUtf8(text)));
        ASSERT_TRUE(Orvo::loadConfigBytes(trees[2], config_test::utf16File(text)));
        for (const XMLNode& tree : trees) {
            ASSERT_EQ(tree.children.size(), 200u);
            for (int i = 0; i < 100; ++i) {
                const XMLNode& first = *tree.children[2 * i];
                const XMLNode& second = *tree.children[2 * i + 1];
                EXPECT_EQ(first.name, longName(i));
                EXPECT_EQ(first.attributes[0]->name, longName(i));
                EXPECT_EQ(second.name, longName(i));
                if (Orvo::xmlPoolInUse()) {  // not under the sanitizer
                    EXPECT_TRUE(second.name.sharesBlockWith(first.name)) << i;
                    EXPECT_TRUE(first.attributes[0]->name.sharesBlockWith(first.name)) << i;
                }
            }
        }
    }
    EXPECT_EQ(xmlTextSettledPages(), before);
}

// A subtree taken out of a tree that is then freed keeps its text, and
// pages go back once the last text in them is gone.
TEST(XMLTextWriter, TextOutlivesItsTreeAndPagesGoBack) {
    const std::size_t before = xmlTextSettledPages();
    std::unique_ptr<XMLNode> kept;
    XMLText keptValue;
    {
        XMLNode tree;
        ASSERT_TRUE(Orvo::loadConfigText(tree, xmlTextSampleText(3000, L"ENTRY")));
        if (Orvo::xmlPoolInUse()) {
            EXPECT_GT(Orvo::xmlTextPageCount(), before + 1);
        }
        kept = std::move(tree.children[1234]);
        keptValue = tree.children[2999]->values[0]->value;
    }
    EXPECT_EQ(dumpTree(*kept), L"ENTRY{@NAME=item1234 @ID=1234 'value 1234'}");
    EXPECT_EQ(keptValue, L"value 2999");
    if (Orvo::xmlPoolInUse()) {
        EXPECT_GT(xmlTextSettledPages(), before);
    }
    kept.reset();
    keptValue.clear();
    EXPECT_EQ(xmlTextSettledPages(), before);
}

// Small readings one after another fill one page rather than a page each.
TEST(XMLTextWriter, SmallReadingsShareAPage) {
    const std::size_t before = xmlTextSettledPages();
    std::vector<XMLNode> trees(20);
    for (XMLNode& tree : trees) ASSERT_TRUE(Orvo::loadConfigText(tree, L"<A X=\"1\"> \"|some value|\" </A>"));
    if (Orvo::xmlPoolInUse()) {
        EXPECT_EQ(Orvo::xmlTextPageCount(), before + 1);
    }
    for (const XMLNode& tree : trees) EXPECT_EQ(dumpTree(tree), L"A{@X=1 'some value'}");
    trees.clear();
    EXPECT_EQ(xmlTextSettledPages(), before);
}

TEST(XMLTextWriter, TextLongerThanAPageIsReadWhole) {
    const std::wstring longValue(100000, L'x');
    XMLNode tree;
    ASSERT_TRUE(Orvo::loadConfigText(tree, L"<A V=\"" + longValue + L"\"> \"|" + longValue + L"|\" </A>"));
    EXPECT_EQ(tree.attributes[0]->value, longValue);
    EXPECT_EQ(tree.values[0]->value, longValue);
}

// UTF-8 made into text decodes as platform::os::utf8ToWide does, whether
// the bytes after it may be read (then in whole steps of sixteen, where
// ASCII and two-byte characters are decoded together) or not. Two two-byte
// characters at every pair of places of texts up to three steps long (a
// lead as a step's last byte among them), every other kind of sequence and
// broken one after a two-byte character, and random texts of them all; the
// bytes after the text are never ASCII, and never part of it.
TEST(XMLTextWriter, Utf8TextDecodesLikeTheDecoderWhereverItsCharactersStand) {
    Orvo::XMLTextWriter writer;
    auto expectDecoded = [&writer](const std::string& utf8) {
        const std::wstring expected = platform::os::utf8ToWide(utf8);
        // A text that ends in a lead: the byte after it must not complete it.
        for (const char* after : {"",
                                  "\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"
                                  "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"}) {
            const std::string room = utf8 + after;
            const XMLText made = writer.makeUtf8(std::string_view(room.data(), utf8.size()), room.size());
            ASSERT_EQ(made.view(), expected) << testing::PrintToString(utf8) << " readable " << room.size();
        }
    };
    const std::string twoByte[] = {"\xC3\xA4", "\xC2\x80", "\xDF\xBF"};
    for (std::size_t length = 2; length <= 48; ++length) {
        for (std::size_t first = 0; first < length; ++first) {
            for (std::size_t second = first + 2; second + 1 < length; ++second) {
                std::string text;
                for (std::size_t k = 0; k < length; ++k) text += static_cast<char>('a' + k % 26);
                text.replace(second, 2, twoByte[second % 3]);
                text.replace(first, 2, twoByte[first % 3]);
                expectDecoded(text);
            }
        }
    }
    const std::string others[] = {
        "\xE2\x82\xAC",      "\xF0\x9F\x98\x80", "\xEF\xBF\xBD",     "\xC3", "\x80", "\xC0\x80",     "\xC1\xBF",
        "\xE0\x80\x80",      "\xED\xA0\x80",     "\xF4\x90\x80\x80", "\xF5", "\xFF", "\xC3\xC3\xA4", "\xE2\x82",
        std::string(1, '\0')};
    for (const std::string& other : others) {
        for (std::size_t at = 0; at <= 34; ++at) {
            std::string text = "x\xC3\xA4" + std::string(at, 'y') + other + "z\xC3\xB6";
            expectDecoded(text);
            expectDecoded(std::string(at, 'y') + other);
        }
    }
    std::mt19937 random(18122026u);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (uint32_t n = random() % 60; n > 0; --n) {
            const uint32_t pick = random() % 16;
            text += pick < 9    ? std::string(1, static_cast<char>('A' + random() % 26))
                    : pick < 15 ? twoByte[random() % 3]
                                : others[random() % std::size(others)];
        }
        expectDecoded(text);
    }
}

// Trees read on several threads and their copies dropped on others: the
// shared counts of the pages must stay exact.
TEST(XMLTextWriter, TreesReadAndDroppedOnSeveralThreads) {
    const std::size_t before = xmlTextSettledPages();
    constexpr int threadsUsed = 4;
    std::vector<std::unique_ptr<XMLNode>> trees(threadsUsed);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadsUsed; ++t) {
        threads.emplace_back([t, &trees] {
            trees[t] = std::make_unique<XMLNode>();
            Orvo::loadConfigText(*trees[t], xmlTextSampleText(2000, L"T" + std::to_wstring(t)));
        });
    }
    for (std::thread& thread : threads) thread.join();
    threads.clear();
    std::vector<int> wrong(threadsUsed, 0);
    for (int t = 0; t < threadsUsed; ++t) {
        // Each thread copies the tree another thread read, then drops both.
        threads.emplace_back([t, &trees, &wrong] {
            const int other = (t + 1) % threadsUsed;
            std::unique_ptr<XMLNode> tree = std::move(trees[other]);
            XMLNode copy(*tree);
            tree.reset();
            const std::wstring tag = L"T" + std::to_wstring(other);
            for (int i = 0; i < 2000; ++i) {
                const XMLNode& child = *copy.children[static_cast<std::size_t>(i)];
                if (child.name != tag || child.values[0]->value != L"value " + std::to_wstring(i)) ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(threadsUsed, 0));
    EXPECT_EQ(xmlTextSettledPages(), before);
}

}  // namespace
