// Trees read into a reading's own pages: what outlives the reading, nodes
// taken out of or deleted from a read tree, edits written back, damaged
// text; and the reader's look-up of names by their bytes and its one-pass
// search of a tag's attribute marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "config_tree_util.h"
#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/core/xml_node_pool.h"
#include "platform/os/text.h"

using config_test::dumpTree;
using Orvo::XMLNode;

namespace {

// `groups` items, each a node with attributes, values and a child: a few
// hundred objects fill a page.
std::string readingArenaSample(int groups, const std::string& tag = "ITEM") {
    std::string text = "<ROOT V=\"1\">\n";
    for (int i = 0; i < groups; ++i) {
        const std::string n = std::to_string(i);
        text += "\t<" + tag + " NAME=\"item" + n + "\" ID=\"" + n + "\">\"|value " + n + "|\"<POS X=\"" + n + "\"/></" +
                tag + ">\n";
    }
    return text + "</ROOT>\n";
}

std::wstring readingArenaItemDump(int i, const std::wstring& tag = L"ITEM") {
    const std::wstring n = std::to_wstring(i);
    return tag + L"{@NAME=item" + n + L" @ID=" + n + L" 'value " + n + L"' POS{@X=" + n + L"}}";
}

// Pages of objects in use and kept, once the pages kept for the next
// reading (objects and text) are handed back.
std::size_t readingArenaPagesInUse() {
    Orvo::releaseSpareXMLObjectPages();
    Orvo::releaseSpareXMLTextPage();
    return Orvo::xmlPoolPageCount();
}

TEST(ReadingArena, ATreeOutlivesItsReadingAndLaterReadingsShareItsPage) {
    const std::size_t before = readingArenaPagesInUse();
    auto first = std::make_unique<XMLNode>();
    ASSERT_TRUE(Orvo::loadConfigUtf8Text(*first, readingArenaSample(3)));
    // Small readings after it go on in the page the first one left.
    std::vector<XMLNode> later(50);
    for (std::size_t i = 0; i < later.size(); ++i) {
        ASSERT_TRUE(Orvo::loadConfigUtf8Text(later[i], readingArenaSample(2, "T" + std::to_string(i))));
    }
    if (Orvo::xmlPoolInUse()) {
        EXPECT_LE(Orvo::xmlPoolPageCount(), before + 3);
    }
    first.reset();
    for (std::size_t i = 0; i < later.size(); ++i) {
        const std::wstring tag = L"T" + std::to_wstring(i);
        ASSERT_EQ(dumpTree(later[i]),
                  L"ROOT{@V=1 " + readingArenaItemDump(0, tag) + L" " + readingArenaItemDump(1, tag) + L"}");
    }
    later.clear();
    EXPECT_EQ(readingArenaPagesInUse(), before);
}

// Nodes taken out of a read tree (one from each stretch of its pages) live
// on after the tree, while other readings take pages; deleting nodes and
// attributes from the middle leaves the rest as it was.
TEST(ReadingArena, NodesTakenOutOrDeletedFromTheMiddleLeaveTheRestIntact) {
    const std::size_t before = readingArenaPagesInUse();
    constexpr int groups = 3000;
    std::vector<std::pair<int, std::unique_ptr<XMLNode>>> taken;
    {
        XMLNode tree;
        ASSERT_TRUE(Orvo::loadConfigUtf8Text(tree, readingArenaSample(groups)));
        ASSERT_EQ(tree.children.size(), std::size_t(groups));
        for (int i = 0; i < groups; i += 251) taken.emplace_back(i, std::move(tree.children[std::size_t(i)]));
        // From the middle: every third remaining item, and an attribute.
        int kept = 0;
        std::vector<int> left;
        for (int i = 0; i < groups; ++i) {
            if (i % 251 != 0 && i % 3 != 0) left.push_back(i);
        }
        tree.children.erase(std::remove_if(tree.children.begin(), tree.children.end(),
                                           [](const std::unique_ptr<XMLNode>& child) {
                                               return !child || child->findAttribute(L"ID")->getInt() % 3 == 0;
                                           }),
                            tree.children.end());
        ASSERT_EQ(tree.children.size(), left.size());
        for (const int i : left) ASSERT_EQ(dumpTree(*tree.children[std::size_t(kept++)]), readingArenaItemDump(i));
        XMLNode& middle = *tree.children[left.size() / 2];
        const std::wstring n = std::to_wstring(left[left.size() / 2]);
        middle.attributes.erase(middle.attributes.begin());
        EXPECT_EQ(dumpTree(middle), L"ITEM{@ID=" + n + L" 'value " + n + L"' POS{@X=" + n + L"}}");
    }
    // Other readings take the freed pages; the taken nodes keep theirs.
    for (int round = 0; round < 3; ++round) {
        XMLNode other;
        ASSERT_TRUE(Orvo::loadConfigUtf8Text(other, readingArenaSample(groups, "OTHER")));
    }
    for (const auto& [i, node] : taken) ASSERT_EQ(dumpTree(*node), readingArenaItemDump(i));
    if (Orvo::xmlPoolInUse()) {
        EXPECT_GT(readingArenaPagesInUse(), before);
    }
    // Released on another thread, as a loader's tree may be.
    std::thread([&] { taken.clear(); }).join();
    EXPECT_EQ(readingArenaPagesInUse(), before);
}

// A read tree edited in code (items deleted, moved between nodes, added,
// renamed) writes the same bytes as a copy of it made node by node, and
// reads back as the edited tree.
TEST(ReadingArena, EditedTreesWriteBackAsTheyStand) {
    XMLNode tree;
    ASSERT_TRUE(Orvo::loadConfigUtf8Text(tree, readingArenaSample(400)));
    tree.children.erase(tree.children.begin() + 100, tree.children.begin() + 150);
    tree.children[0]->children.push_back(std::move(tree.children[1]));
    tree.children.erase(tree.children.begin() + 1);
    tree.children[2]->addChild(L"NEW").addAttribute(L"K", 5);
    tree.children[3]->name = L"RENAMED";
    tree.children[4]->values.clear();
    tree.children[5]->findAttribute(L"NAME")->setValue(L"changed");

    XMLNode copy(tree);
    std::string written;
    std::string copyWritten;
    Orvo::appendConfigUTF16(tree, written, 0);
    Orvo::appendConfigUTF16(copy, copyWritten, 0);
    EXPECT_EQ(written, copyWritten);

    std::wstring text;
    for (std::size_t i = 0; i + 1 < written.size(); i += 2) {
        text += static_cast<wchar_t>(static_cast<unsigned char>(written[i]) | static_cast<unsigned char>(written[i + 1])
                                                                                  << 8);
    }
    XMLNode reread;
    ASSERT_TRUE(Orvo::loadConfigText(reread, text));
    EXPECT_EQ(dumpTree(reread), dumpTree(tree));
    EXPECT_EQ(dumpTree(*tree.children[0]->children.back()), readingArenaItemDump(1));
}

// What a change to a read tree took out of it, to outlive the tree.
struct TakenFromReadTree {
    std::vector<std::unique_ptr<XMLNode>> nodes;
    std::vector<Orvo::XMLText> texts;
    std::vector<XMLNode> trees;
    std::wstring dump() const {
        std::wstring out;
        for (const auto& node : nodes) out += dumpTree(*node) + L";";
        for (const auto& text : texts) out += text.str() + L";";
        for (const auto& tree : trees) out += dumpTree(tree) + L";";
        return out;
    }
};

// A root with an attribute and a value, a group whose children the reader
// put on the heap, items whose attributes and values it put in room of its
// own pages, and a node with an empty attribute value.
std::string changedTreeSample(const std::string& group) {
    std::string text = "<ROOT V=\"1\">\"|root value|\"<" + group + ">\n";
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        text += "\t<ITEM NAME=\"item" + n + "\" ID=\"" + n + "\" A=\"a\" B=\"b\">\"|value " + n +
                "|\" \"|2|\" \"|3|\"<POS X=\"" + n + "\"/></ITEM>\n";
    }
    return text + "</" + group + "><E A=\"\"/></ROOT>\n";
}

// A read tree changed in one way (its texts replaced, items moved out, in
// or between trees, lists grown past the room the reader gave them, the
// root's own lists changed) and then taken apart, whether with its pages
// or object by object: what was taken out of it reads as it did, after
// later readings took the freed pages, and once that goes too every page of
// objects and of text is back. Under the sanitizer the same changes show
// any object or text left behind or released twice.
TEST(ReadingArena, ReadTreesChangedInAnyWayGoWhole) {
    using Change = std::function<void(XMLNode & tree, TakenFromReadTree & taken)>;
    // Items are reached through the look-ups, which change nothing: a
    // change to a text is then all the tree sees of it.
    auto group = [](XMLNode& tree) { return tree.getChild(L"GROUP"); };
    auto item = [&](XMLNode& tree, int i) { return group(tree)->getChild(L"", i); };
    const std::vector<std::pair<const char*, Change>> changes = {
        {"nothing changed, copies of its texts and nodes kept",
         [&](XMLNode& tree, TakenFromReadTree& taken) {
             taken.texts.push_back(item(tree, 3)->getValue(0)->value);
             taken.texts.push_back(item(tree, 3)->name);
             const XMLNode& read = *item(tree, 4);
             taken.nodes.push_back(std::make_unique<XMLNode>(read));
         }},
        {"a value replaced", [&](XMLNode& tree, TakenFromReadTree&) { item(tree, 3)->getValue(0)->setValue(L"new"); }},
        {"an attribute's name replaced",
         [&](XMLNode& tree, TakenFromReadTree&) { item(tree, 3)->findAttribute(L"NAME")->name = L"RENAMED"; }},
        {"an empty value set",
         [&](XMLNode& tree, TakenFromReadTree&) { tree.children[1]->findAttribute(L"A")->setValue(L"set"); }},
        {"a node's name cleared", [&](XMLNode& tree, TakenFromReadTree&) { item(tree, 3)->name.clear(); }},
        {"a value split and joined",
         [&](XMLNode& tree, TakenFromReadTree&) {
             Orvo::XMLValueList words = item(tree, 3)->getValue(0)->getList(L' ');
             words.insertItem(new Orvo::XMLProperty(L"more"), 0);
         }},
        {"a text moved out",
         [&](XMLNode& tree, TakenFromReadTree& taken) {
             taken.texts.push_back(std::move(item(tree, 3)->findAttribute(L"NAME")->value));
         }},
        {"a node moved out",
         [&](XMLNode& tree, TakenFromReadTree& taken) { taken.nodes.push_back(std::move(group(tree)->children[5])); }},
        {"a node's content moved out",
         [&](XMLNode& tree, TakenFromReadTree& taken) {
             taken.nodes.push_back(std::make_unique<XMLNode>(std::move(*item(tree, 5))));
         }},
        {"an attribute released from its list",
         [&](XMLNode& tree, TakenFromReadTree& taken) {
             std::unique_ptr<Orvo::XMLAttribute> attribute(item(tree, 3)->attributes[1].release());
             taken.texts.push_back(attribute->value);
         }},
        {"a node made in code added",
         [&](XMLNode& tree, TakenFromReadTree&) { item(tree, 3)->addChild(L"NEW").addAttribute(L"K", 5); }},
        {"a list grown past the reader's room",
         [&](XMLNode& tree, TakenFromReadTree&) {
             for (int i = 0; i < 100; ++i) group(tree)->addChild(L"MORE");
         }},
        {"lists grown past the room of the reader's page",
         [&](XMLNode& tree, TakenFromReadTree&) {
             for (int i = 0; i < 40; ++i) item(tree, 3)->addAttribute(L"MORE", i);
             item(tree, 4)->values.reserve(50);
         }},
        {"a list in the room of the reader's page moved out",
         [&](XMLNode& tree, TakenFromReadTree& taken) {
             taken.nodes.push_back(std::make_unique<XMLNode>(L"HOLDER"));
             taken.nodes.back()->attributes = std::move(item(tree, 3)->attributes);
             taken.nodes.back()->values.swap(item(tree, 4)->values);
         }},
        {"items erased",
         [&](XMLNode& tree, TakenFromReadTree&) { group(tree)->children.erase(group(tree)->children.begin() + 2); }},
        {"a node cleared", [&](XMLNode& tree, TakenFromReadTree&) { item(tree, 3)->clear(); }},
        {"a node assigned over",
         [&](XMLNode& tree, TakenFromReadTree&) {
             *item(tree, 3) = *item(tree, 7);
             *item(tree, 4) = XMLNode(L"MADE");
         }},
        {"two nodes swapped", [&](XMLNode& tree, TakenFromReadTree&) { std::swap(*item(tree, 3), *item(tree, 9)); }},
        {"a node moved to another read tree",
         [&](XMLNode& tree, TakenFromReadTree& taken) {
             taken.trees.emplace_back();
             ASSERT_TRUE(Orvo::loadConfigUtf8Text(taken.trees.back(), changedTreeSample("OTHER")));
             auto& others = taken.trees.back().children[0]->children;
             others[1]->children.push_back(std::move(group(tree)->children[6]));
             group(tree)->children[6] = std::move(others[2]);
             others.erase(others.begin() + 2);
         }},
        {"the root's item replaced",
         [&](XMLNode& tree, TakenFromReadTree&) { tree.children[1] = std::make_unique<XMLNode>(L"MADE"); }},
        {"the root's item erased", [&](XMLNode& tree, TakenFromReadTree&) { tree.values.clear(); }},
        {"the root's item given back in its place",
         [&](XMLNode& tree, TakenFromReadTree&) {
             XMLNode* held = tree.children[1].release();
             tree.children[1].reset(held);
         }},
        {"the root's item added", [&](XMLNode& tree, TakenFromReadTree&) { tree.addAttribute(L"W", 2); }},
        {"the whole tree moved",
         [&](XMLNode& tree, TakenFromReadTree& taken) { taken.trees.push_back(std::move(tree)); }},
        {"read again into the same node",
         [&](XMLNode& tree, TakenFromReadTree&) {
             ASSERT_TRUE(Orvo::loadConfigUtf8Text(tree, changedTreeSample("AGAIN")));
         }},
    };
    const std::size_t before = readingArenaPagesInUse();
    const std::size_t textPagesBefore = Orvo::xmlTextPageCount();
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        TakenFromReadTree taken;
        std::wstring takenDump;
        Orvo::XMLText probe;
        {
            XMLNode tree;
            ASSERT_TRUE(Orvo::loadConfigUtf8Text(tree, changedTreeSample("GROUP")));
            // A copy of a text the changes touch, held to the end: the
            // page it shares with the tree's other texts then goes with it,
            // not before.
            probe = item(tree, 3)->getValue(0)->value;
            change(tree, taken);
            takenDump = taken.dump();
            tree.clear();
            EXPECT_EQ(dumpTree(tree), L"{}");
        }
        for (int round = 0; round < 2; ++round) {
            XMLNode other;
            ASSERT_TRUE(Orvo::loadConfigUtf8Text(other, changedTreeSample("LATER")));
        }
        EXPECT_EQ(taken.dump(), takenDump);
        taken = {};
        EXPECT_EQ(readingArenaPagesInUse(), before);
        EXPECT_EQ(Orvo::xmlTextPageCount(), textPagesBefore + (Orvo::xmlPoolInUse() ? 1 : 0));
        EXPECT_EQ(probe, L"value 3");
        probe.clear();
        EXPECT_EQ(Orvo::xmlTextPageCount(), textPagesBefore);
    }
}

// Lists that outgrow their room while the reading moves on to new pages
// (each child of the group fills much of a page): the room they leave
// behind in earlier pages stops counting there, and every page goes back
// with the tree, whether it goes as read or after a change.
TEST(ReadingArena, ListsOutgrowingRoomInEarlierPagesLeaveNoPageBehind) {
    const std::size_t before = readingArenaPagesInUse();
    std::string text = "<ROOT><GROUP>";
    std::wstring expected = L"ROOT{GROUP{";
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        text += "<C" + n;
        expected += (i ? L" C" : L"C") + std::to_wstring(i) + L"{";
        for (int a = 0; a < 300; ++a) {
            text += " A" + std::to_string(a) + "=\"" + n + "\"";
            expected += (a ? L" @A" : L"@A") + std::to_wstring(a) + L"=" + std::to_wstring(i);
        }
        text += ">";
        for (int v = 0; v < 12; ++v) {
            text += "\"|" + std::to_string(v) + "|\"";
            expected += L" '" + std::to_wstring(v) + L"'";
        }
        text += "</C" + n + ">";
        expected += L"}";
    }
    text += "</GROUP></ROOT>";
    expected += L"}}";
    for (int changed = 0; changed < 2; ++changed) {
        SCOPED_TRACE(changed);
        {
            XMLNode tree;
            ASSERT_TRUE(Orvo::loadConfigUtf8Text(tree, text));
            XMLNode wide;
            ASSERT_TRUE(Orvo::loadConfigText(wide, platform::os::utf8ToWide(text)));
            // Compared whole: the dumps are too long to print.
            ASSERT_TRUE(dumpTree(tree) == expected);
            ASSERT_TRUE(dumpTree(wide) == expected);
            if (changed) {
                tree.children[0]->children[5]->addValue(L"more");
                wide.children[0]->children.erase(wide.children[0]->children.begin());
            }
        }
        EXPECT_EQ(readingArenaPagesInUse(), before);
    }
}

// Every cut of a text (an unfinished tag, value or attribute, or a tree
// cut off in the middle), read as UTF-8 and as wide text: both agree, and
// whatever was read goes back whole.
TEST(ReadingArena, DamagedTextReadsLikeItsWideFormAndLeavesNothingBehind) {
    const std::size_t before = readingArenaPagesInUse();
    const std::string sample = readingArenaSample(6) + "<!-- after -->";
    for (std::size_t cut = 0; cut <= sample.size(); ++cut) {
        const std::string part = sample.substr(0, cut);
        XMLNode fromUtf8;
        XMLNode fromWide;
        const bool read = Orvo::loadConfigText(fromWide, platform::os::utf8ToWide(part));
        ASSERT_EQ(Orvo::loadConfigUtf8Text(fromUtf8, part), read) << cut;
        ASSERT_EQ(dumpTree(fromUtf8), dumpTree(fromWide)) << cut;
    }
    // Text nested past the depth cap is refused, and what was made of it
    // goes back too.
    std::string deep;
    for (uint32_t i = 0; i <= Orvo::CONFIG_MAX_DEPTH; ++i) deep += "<D A=\"1\">";
    XMLNode refused(L"KEEP");
    EXPECT_FALSE(Orvo::loadConfigUtf8Text(refused, deep));
    EXPECT_EQ(dumpTree(refused), L"KEEP{}");
    EXPECT_EQ(readingArenaPagesInUse(), before);
}

// Names are looked up by their first bytes (up to 24) and their size:
// names of every size around that, names that differ only past it or only
// in one byte of a word, multi-byte names across it, and a name that ends
// the text, all read as their wide forms do, from UTF-8 and from a UTF-16
// file's bytes (up to twelve units in the key).
TEST(ConfigNameLookUp, NamesOfEverySizeReadAsTheirWideForm) {
    std::vector<std::string> names;
    for (std::size_t size = 1; size <= 30; ++size) {
        names.push_back(std::string(size, 'N'));
        names.push_back(std::string(size - 1, 'N') + "M");  // differs in its last byte only
        names.push_back("M" + std::string(size - 1, 'N'));
    }
    names.push_back(std::string(24, 'S') + "A");
    names.push_back(std::string(24, 'S') + "B");  // the same first 24 bytes
    names.push_back(std::string(22, 'S') + "\xC3\xA4");
    names.push_back(std::string(23, 'S') + "\xC3\xA4");  // a character across the 24th byte
    names.push_back(std::string(7, 'S') + "\xE2\x82\xAC");
    // More names of one size and one first word than the look-up has
    // places, so that some of them meet in one: they differ in the second
    // or third word only.
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(1000 + i);
        names.push_back("SAMEHEAD" + n + "xxxx");               // 16 bytes
        names.push_back("SAMEHEADSAMEHEAD" + n + "xxxx");       // 24 bytes
        names.push_back("SAMEHEADSAMEHEADSAMEHEAD" + n + "x");  // past the key
    }
    std::string text = "<R>";
    for (std::size_t round = 0; round < 2; ++round) {  // the second round finds them all known
        for (const std::string& name : names) text += "<" + name + " " + name + "=\"" + name + "\"/>";
    }
    text += "</R>";
    for (const std::string& sample : {text, std::string("<ABCDEFGHIJKL/>"), std::string("<A B=\"1\"/>")}) {
        XMLNode fromUtf8;
        XMLNode fromWide;
        XMLNode fromUtf16;
        ASSERT_TRUE(Orvo::loadConfigUtf8Text(fromUtf8, sample));
        ASSERT_TRUE(Orvo::loadConfigText(fromWide, platform::os::utf8ToWide(sample)));
        ASSERT_TRUE(Orvo::loadConfigBytes(fromUtf16, config_test::utf16File(platform::os::utf8ToWide(sample))));
        EXPECT_EQ(dumpTree(fromUtf8), dumpTree(fromWide));
        EXPECT_EQ(dumpTree(fromUtf16), dumpTree(fromWide));
    }
    XMLNode tree;
    ASSERT_TRUE(Orvo::loadConfigUtf8Text(tree, text));
    ASSERT_EQ(tree.children.size(), 2 * names.size());
    for (std::size_t i = 0; i < tree.children.size(); ++i) {
        const std::wstring name = platform::os::utf8ToWide(names[i % names.size()]);
        ASSERT_EQ(tree.children[i]->name, name) << i;
        ASSERT_EQ(tree.children[i]->attributes[0]->name, name) << i;
    }
}

// Names kept for the process are found again in later readings by the
// bytes they were read from, apart for UTF-8, UTF-16 and wide text: the
// bytes of the wide "K" read as UTF-8 are a name of four characters, read
// as UTF-16 one of two.
TEST(ConfigNameLookUp, LaterReadingsFindKeptNamesByTheBytesOfTheirOwnKindOfText) {
    const std::string utf8Name("K\0\0\0", 4);
    const std::wstring utf8Read(L"K\0\0\0", 4);
    const std::string utf8Text = "<" + utf8Name + " " + utf8Name + "=\"1\"/>";
    const std::wstring utf16Read(L"K\0", 2);
    const std::string utf16Text = config_test::utf16File(L"<" + utf16Read + L" " + utf16Read + L"=\"1\"/>");
    for (int round = 0; round < 3; ++round) {
        XMLNode fromUtf8;
        XMLNode fromWide;
        XMLNode fromUtf16;
        if (round != 0) {
            ASSERT_TRUE(Orvo::loadConfigBytes(fromUtf16, utf16Text));
        }
        // The first round reads the UTF-8 text first, the second the wide.
        if (round != 1) {
            ASSERT_TRUE(Orvo::loadConfigUtf8Text(fromUtf8, utf8Text));
        }
        ASSERT_TRUE(Orvo::loadConfigText(fromWide, L"<K K=\"1\"><K/></K>"));
        if (round == 1) {
            ASSERT_TRUE(Orvo::loadConfigUtf8Text(fromUtf8, utf8Text));
        }
        if (round == 0) {
            ASSERT_TRUE(Orvo::loadConfigBytes(fromUtf16, utf16Text));
        }
        EXPECT_EQ(fromUtf16.name, utf16Read) << round;
        ASSERT_EQ(fromUtf16.attributes.size(), 1u);
        EXPECT_EQ(fromUtf16.attributes[0]->name, utf16Read) << round;
        EXPECT_EQ(fromUtf8.name, utf8Read) << round;
        ASSERT_EQ(fromUtf8.attributes.size(), 1u);
        EXPECT_EQ(fromUtf8.attributes[0]->name, utf8Read) << round;
        EXPECT_EQ(fromWide.name, L"K") << round;
        ASSERT_EQ(fromWide.attributes.size(), 1u);
        EXPECT_EQ(fromWide.attributes[0]->name, L"K") << round;
        ASSERT_EQ(fromWide.children.size(), 1u);
        EXPECT_EQ(fromWide.children[0]->name, L"K") << round;
    }
}

// A thread keeps the names it met in earlier readings by their bytes, two
// in each place of its table: the names of many files, more than the table
// has places, read file by file and then again in another order (names
// that lost their place to others, names found in either of a place's
// two), each come back as the very name, the same block as before, and as
// their wide form reads it.
TEST(ConfigNameLookUp, NamesOfManyFilesAreFoundAgainByLaterReadings) {
    constexpr int FILES = 30;
    constexpr int NAMES = 100;  // each file's own, 3,000 in all
    std::vector<std::vector<std::string>> names(FILES);
    std::vector<std::string> texts;
    for (int f = 0; f < FILES; ++f) {
        std::string text = "<File" + std::to_string(f) + ">";
        for (int i = 0; i < NAMES; ++i) {
            // Of one to three words, so that every way of the look-up meets them.
            const std::string n = std::to_string(f * NAMES + i);
            const std::string name = i % 3 == 0 ? "K" + n : i % 3 == 1 ? "KeptName" + n : "KeptNameKeptName" + n;
            names[f].push_back(name);
            text += "<" + name + " " + name + "=\"" + n + "\"/>";
        }
        texts.push_back(text + "</File" + std::to_string(f) + ">");
    }
    std::vector<std::unique_ptr<XMLNode>> first(FILES);
    for (int f = 0; f < FILES; ++f) {
        first[f] = std::make_unique<XMLNode>();
        ASSERT_TRUE(Orvo::loadConfigUtf8Text(*first[f], texts[f]));
    }
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < FILES; ++k) {
            const int f = round == 0 ? FILES - 1 - k : (k * 7) % FILES;
            XMLNode again;
            ASSERT_TRUE(Orvo::loadConfigUtf8Text(again, texts[f]));
            XMLNode wide;
            ASSERT_TRUE(Orvo::loadConfigText(wide, platform::os::utf8ToWide(texts[f])));
            EXPECT_EQ(dumpTree(again), dumpTree(wide)) << f;
            ASSERT_EQ(again.children.size(), static_cast<std::size_t>(NAMES));
            for (int i = 0; i < NAMES; ++i) {
                const XMLNode& child = *again.children[i];
                const std::wstring name = platform::os::utf8ToWide(names[f][i]);
                ASSERT_EQ(child.name, name) << f << " " << i;
                ASSERT_EQ(child.attributes.size(), 1u);
                ASSERT_EQ(child.attributes[0]->name, name) << f << " " << i;
                if (Orvo::xmlPoolInUse()) {  // not under the sanitizer, which keeps no name
                    EXPECT_TRUE(child.name.sharesBlockWith(first[f]->children[i]->name)) << f << " " << i;
                    EXPECT_TRUE(child.attributes[0]->name.sharesBlockWith(child.name)) << f << " " << i;
                }
            }
        }
    }
}

// Tags on both sides of 64 bytes (the attributes' marks were once found
// as bits within them), with an attribute across the 64th byte and marks
// just past it, read as their wide forms do.
TEST(ConfigTagAttributes, TagsAroundTheSixtyFourthByteReadAsTheirWideForm) {
    std::vector<std::string> samples;
    for (std::size_t pad = 40; pad <= 72; ++pad) {
        const std::string filler(pad, 'x');
        samples.push_back("<R " + filler + "=\"1\" B=\"2\"/>");
        samples.push_back("<R A=\"" + filler + "\" B=\"2\" C=\"3\"/>");
        samples.push_back("<R A=\"1\" " + filler + " B=\"2\"/>");
        samples.push_back("<R A=\"" + filler + "\"=\"2\"/>");
        samples.push_back("<R A=\"1\" /" + filler + "=\"2\"></R>");
        samples.push_back("<R><" + filler + " /" + filler + "=\"1\"></R>");
    }
    for (const std::string& sample : samples) {
        XMLNode fromUtf8;
        XMLNode fromWide;
        const bool read = Orvo::loadConfigText(fromWide, platform::os::utf8ToWide(sample));
        ASSERT_EQ(Orvo::loadConfigUtf8Text(fromUtf8, sample), read) << sample;
        EXPECT_EQ(dumpTree(fromUtf8), dumpTree(fromWide)) << sample;
    }
}

// A node whose tag has more attributes than the node keeps inside gets
// room for as many as the tag has '=' (those inside values too): tags of
// every length around the sixteen-byte steps of the UTF-8 count and past
// its 127 steps (2032 bytes), and runs of '=' long enough to overflow a
// byte's count, read as UTF-8 and as wide text alike.
TEST(ConfigTagAttributes, LongTagsGiveTheirNodeRoomForEachEqualsSign) {
    std::mt19937 random(7u);
    for (int round = 0; round < 400; ++round) {
        const int attributes = round < 300 ? 4 + round % 40 : 120 + round;
        std::string tag = "<T";
        std::size_t equals = 0;
        for (int a = 0; a < attributes; ++a) {
            // The last rounds: a value all of '=' fills every byte's
            // count of the UTF-8 step.
            std::string value(round >= 390 && a == 1 ? 4000 + round : random() % 6, 'v');
            for (char& c : value) {
                if (round >= 390 || random() % 4 == 0) c = '=';
            }
            equals += static_cast<std::size_t>(std::count(value.begin(), value.end(), '=')) + 1;
            tag += std::string(1 + random() % 2, ' ') + "A" + std::to_string(a) + "=\"" + value + "\"";
        }
        tag += std::string(random() % 3, ' ') + (round % 2 ? "/>" : "></T>");
        const std::string text = "<R>" + tag + "</R>";
        XMLNode fromUtf8;
        XMLNode fromWide;
        ASSERT_TRUE(Orvo::loadConfigUtf8Text(fromUtf8, text));
        ASSERT_TRUE(Orvo::loadConfigText(fromWide, platform::os::utf8ToWide(text)));
        ASSERT_EQ(fromUtf8.children.size(), 1u);
        const XMLNode& read = *fromUtf8.children[0];
        ASSERT_EQ(read.attributes.size(), std::size_t(attributes)) << tag;
        EXPECT_EQ(read.attributes.capacity(), equals) << tag;
        EXPECT_EQ(fromWide.children[0]->attributes.capacity(), equals) << tag;
        ASSERT_TRUE(dumpTree(fromUtf8) == dumpTree(fromWide)) << tag;
    }
}

}  // namespace
