#include "engine/core/xml_node_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "config_tree_util.h"
#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"

using config_test::dumpTree;
using Orvo::XMLAttribute;
using Orvo::XMLNode;
using Orvo::XMLProperty;

namespace {

// A text of `groups` tags, each with attributes, free values and a
// self-closing child: enough objects to fill many pages of every size.
std::wstring nodePoolSampleText(int groups, int seed) {
    std::wstring text = L"<ROOT SEED=\"" + std::to_wstring(seed) + L"\">\n";
    for (int i = 0; i < groups; ++i) {
        const std::wstring n = std::to_wstring(i);
        text += L"<ITEM NAME=\"item" + n + L"\" ID=\"" + n + L"\"> \"|value " + n + L"|\" \"|second " + n +
                L"|\" <POS X=\"" + n + L"\" Y=\"" + std::to_wstring(seed) + L"\"/> </ITEM>\n";
    }
    return text + L"</ROOT>\n";
}

// What nodePoolSampleText reads into, built by hand.
std::wstring nodePoolExpectedDump(int groups, int seed) {
    std::wstring out = L"ROOT{@SEED=" + std::to_wstring(seed);
    for (int i = 0; i < groups; ++i) {
        const std::wstring n = std::to_wstring(i);
        out += L" ITEM{@NAME=item" + n + L" @ID=" + n + L" 'value " + n + L"' 'second " + n + L"' POS{@X=" + n +
               L" @Y=" + std::to_wstring(seed) + L"}}";
    }
    return out + L"}";
}

TEST(XMLNodePool, FreedTreesGiveEveryPageBack) {
    const std::size_t before = Orvo::xmlPoolPageCount();
    {
        XMLNode tree;
        ASSERT_TRUE(Orvo::loadConfigText(tree, nodePoolSampleText(5000, 7)));
        if (Orvo::xmlPoolInUse()) {
            EXPECT_GT(Orvo::xmlPoolPageCount(), before);
        }
        XMLNode copy(tree);
        EXPECT_EQ(dumpTree(copy), nodePoolExpectedDump(5000, 7));
        // Dropping part of a tree keeps the rest readable.
        tree.children.erase(tree.children.begin(), tree.children.begin() + 2500);
        tree.children.resize(10);
        EXPECT_EQ(dumpTree(*tree.children[9]),
                  L"ITEM{@NAME=item2509 @ID=2509 'value 2509' 'second 2509' "
                  L"POS{@X=2509 @Y=7}}");
    }
    EXPECT_EQ(Orvo::xmlPoolPageCount(), before);
}

// Pages emptied by a freed tree wait, a few at most, for the next reading,
// which takes them before asking the heap; they can be handed back.
TEST(XMLNodePool, EmptiedPagesAreKeptForTheNextReadingAndCanBeHandedBack) {
    if (!Orvo::xmlPoolInUse()) GTEST_SKIP() << "objects go to the general heap in this build";
    Orvo::releaseSpareXMLObjectPages();
    EXPECT_EQ(Orvo::xmlPoolSparePageCount(), 0u);
    {
        XMLNode tree;
        ASSERT_TRUE(Orvo::loadConfigText(tree, nodePoolSampleText(5000, 3)));
    }
    const std::size_t kept = Orvo::xmlPoolSparePageCount();
    EXPECT_GT(kept, 0u);
    EXPECT_LE(kept, 4u);
    {
        // Larger than what the last reading left of its page.
        XMLNode next;
        ASSERT_TRUE(Orvo::loadConfigText(next, nodePoolSampleText(300, 3)));
        EXPECT_LT(Orvo::xmlPoolSparePageCount(), kept);
        EXPECT_EQ(dumpTree(next), nodePoolExpectedDump(300, 3));
    }
    Orvo::releaseSpareXMLObjectPages();
    EXPECT_EQ(Orvo::xmlPoolSparePageCount(), 0u);
}

// A value of a type beyond the tree's own, counting its destruction.
int gNodePoolCountedValuesGone = 0;
struct NodePoolCountedValue : XMLProperty {
    NodePoolCountedValue() : XMLProperty(L"counted") {}
    ~NodePoolCountedValue() override { ++gNodePoolCountedValuesGone; }
};

// A whole tree goes at once: read objects, objects made in code (an
// attribute kept among the values, a derived value), a long chain of
// nodes, and text shared with a copy that outlives the tree. Every object
// goes exactly once, the copy keeps its text, and all pages of objects and
// text are back once the copy goes too.
TEST(XMLNodePool, FreeingAWholeTreeReleasesEveryKindOfItem) {
    Orvo::releaseSpareXMLTextPage();
    const std::size_t poolBefore = Orvo::xmlPoolPageCount();
    const std::size_t textBefore = Orvo::xmlTextPageCount();
    gNodePoolCountedValuesGone = 0;
    std::unique_ptr<XMLNode> kept;
    {
        XMLNode tree;
        ASSERT_TRUE(Orvo::loadConfigText(tree, nodePoolSampleText(3000, 4)));
        XMLNode& first = *tree.children[0];
        first.addValue(std::make_unique<XMLAttribute>(L"AS_VALUE", L"held"));
        first.addValue(std::make_unique<NodePoolCountedValue>());
        XMLNode* link = &tree.addChild(L"CHAIN");
        for (int i = 0; i < 100000; ++i) link = &link->addChild(L"LINK");
        link->addAttribute(L"END", L"here");
        kept = std::make_unique<XMLNode>(*tree.children[1234]);
        EXPECT_TRUE(kept->children[0]->attributes[0]->value.sharesBlockWith(
            tree.children[1234]->children[0]->attributes[0]->value));
        tree.clear();
        EXPECT_TRUE(tree.children.empty() && tree.attributes.empty() && tree.name.empty());
        EXPECT_EQ(gNodePoolCountedValuesGone, 1);
    }
    EXPECT_EQ(gNodePoolCountedValuesGone, 1);
    EXPECT_EQ(dumpTree(*kept), L"ITEM{@NAME=item1234 @ID=1234 'value 1234' 'second 1234' POS{@X=1234 @Y=4}}");
    kept.reset();
    Orvo::releaseSpareXMLTextPage();
    EXPECT_EQ(Orvo::xmlPoolPageCount(), poolBefore);
    EXPECT_EQ(Orvo::xmlTextPageCount(), textBefore);
}

// Objects of all three kinds made and released in a scrambled order: a
// block handed out twice or a broken free list shows as a changed name.
TEST(XMLNodePool, InterleavedLifetimesKeepEveryObjectIntact) {
    std::mt19937 random(11u);
    std::vector<std::unique_ptr<XMLProperty>> properties;
    std::vector<std::unique_ptr<XMLNode>> nodes;
    std::vector<std::wstring> propertyNames;
    std::vector<std::wstring> nodeNames;
    int made = 0;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 4000; ++i, ++made) {
            // A name too long for the string's own buffer, so its text is on the heap too.
            const std::wstring name = L"object number " + std::to_wstring(made);
            switch (made % 3) {
            case 0:
                properties.push_back(std::make_unique<XMLProperty>(name));
                propertyNames.push_back(name);
                break;
            case 1:
                properties.push_back(std::make_unique<XMLAttribute>(L"A", name));
                propertyNames.push_back(name);
                break;
            default:
                nodes.push_back(std::make_unique<XMLNode>(name));
                nodeNames.push_back(name);
                break;
            }
        }
        // Release a random half of each kind.
        auto dropHalf = [&](auto& objects, std::vector<std::wstring>& names) {
            for (std::size_t k = 0; k < objects.size() / 2; ++k) {
                const std::size_t at = random() % objects.size();
                std::swap(objects[at], objects.back());
                std::swap(names[at], names.back());
                objects.pop_back();
                names.pop_back();
            }
        };
        dropHalf(properties, propertyNames);
        dropHalf(nodes, nodeNames);
        for (std::size_t k = 0; k < properties.size(); ++k) ASSERT_EQ(properties[k]->value, propertyNames[k]);
        for (std::size_t k = 0; k < nodes.size(); ++k) ASSERT_EQ(nodes[k]->name, nodeNames[k]);
    }
}

// Blocks of one size taken in batches across several pages, released in
// short runs with held blocks between them, then taken again: no block is
// handed out while held, held blocks keep what was written into them, and
// every page goes once all are back.
TEST(XMLNodePool, BatchedTakingAndReleasingKeepHeldBlocksApart) {
    constexpr std::size_t size = 200;  // a few hundred to a page
    const std::size_t before = Orvo::xmlPoolPageCount();
    std::vector<void*> held;
    std::vector<std::size_t> stamps;
    auto take = [&](std::size_t count) {
        while (count > 0) {
            void* blocks[64];
            const std::size_t n = std::min<std::size_t>(count, 64);
            ASSERT_EQ(Orvo::allocateXMLObjects(size, blocks, n), n);
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t stamp = 1000 + held.size();
                std::memcpy(blocks[i], &stamp, sizeof stamp);
                std::memcpy(static_cast<char*>(blocks[i]) + size - sizeof stamp, &stamp, sizeof stamp);
                held.push_back(blocks[i]);
                stamps.push_back(stamp);
            }
            count -= n;
        }
    };
    auto expectIntact = [&] {
        EXPECT_EQ(std::set<void*>(held.begin(), held.end()).size(), held.size());
        for (std::size_t i = 0; i < held.size(); ++i) {
            std::size_t first = 0;
            std::size_t last = 0;
            std::memcpy(&first, held[i], sizeof first);
            std::memcpy(&last, static_cast<char*>(held[i]) + size - sizeof last, sizeof last);
            ASSERT_EQ(first, stamps[i]) << i;
            ASSERT_EQ(last, stamps[i]) << i;
        }
    };

    take(1000);
    expectIntact();
    {
        Orvo::XMLObjectReleaser releaser;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < held.size(); ++i) {
            if (i % 3 == 0) {
                held[kept] = held[i];
                stamps[kept++] = stamps[i];
            } else {
                releaser.release(held[i], size);
            }
        }
        held.resize(kept);
        stamps.resize(kept);
    }
    expectIntact();
    take(700);
    expectIntact();
    {
        Orvo::XMLObjectReleaser releaser;
        for (auto block = held.rbegin(); block != held.rend(); ++block) releaser.release(*block, size);
    }
    EXPECT_EQ(Orvo::xmlPoolPageCount(), before);
}

// Trees read, copied and dropped on several threads at once.
TEST(XMLNodePool, TreesOnSeveralThreadsStayApart) {
    const std::size_t before = Orvo::xmlPoolPageCount();
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int pass = 0; pass < 5; ++pass) {
                XMLNode tree;
                if (!Orvo::loadConfigText(tree, nodePoolSampleText(800, t))) ++wrong[t];
                auto copy = std::make_unique<XMLNode>(tree);
                tree.clear();
                if (dumpTree(*copy) != nodePoolExpectedDump(800, t)) ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    EXPECT_EQ(Orvo::xmlPoolPageCount(), before);
}

}  // namespace
