/*
 * Exercises a list that owns its items by pointer, keeps up to two of them inside itself and goes
 * to the heap beyond that. Probe items count their making and their destruction in two globals, so
 * a leak or a double deletion shows up as a wrong count. The fixture zeroes these counts before a
 * test, and the looping tests zero them again for each case. The totals are checked only after the
 * block holding the lists has closed. The last test puts the same ownership rules to work on real
 * nodes.
 */
#include "engine/core/xml_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config_tree_util.h"
#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"

using Orvo::XMLList;

namespace {

// An item that notes how often each id was destroyed.
std::map<int, int> gXmlListProbeGone;
int gXmlListProbeMade = 0;

struct XmlListProbe {
    explicit XmlListProbe(int i) : id(i) { ++gXmlListProbeMade; }
    // With copying ruled out, the list can only pass pointers along, and an id stands for one
    // object throughout a case.
    XmlListProbe(const XmlListProbe&) = delete;
    XmlListProbe& operator=(const XmlListProbe&) = delete;
    ~XmlListProbe() { ++gXmlListProbeGone[id]; }
    int id;
};

// Two items inside, as the node's values and children keep.
using XmlListProbes = XMLList<XmlListProbe, 2>;

// Ids run on from firstId without gaps: xmlListFilled(3, 100) holds 100, 101 and 102. Items a test
// adds itself need ids outside that run, because the final count relies on distinct ids.
XmlListProbes xmlListFilled(int count, int firstId = 0) {
    XmlListProbes list;
    for (int i = 0; i < count; ++i) list.push_back(std::make_unique<XmlListProbe>(firstId + i));
    return list;
}

// The ids in order; -1 for a null place.
std::vector<int> xmlListIds(const XmlListProbes& list) {
    std::vector<int> ids;
    for (const auto& item : list) ids.push_back(item ? item->id : -1);
    return ids;
}

// Every item made so far was destroyed exactly once.
void expectEveryProbeGoneOnce() {
    // The map has one entry per destroyed id, so its size equals the number made only if nothing
    // leaked. Two items plus an inserted one with id 10 give 3 made and the keys 0, 1 and 10.
    EXPECT_EQ(static_cast<int>(gXmlListProbeGone.size()), gXmlListProbeMade);
    for (const auto& [id, times] : gXmlListProbeGone) EXPECT_EQ(times, 1) << "item " << id;
}

class XMLListTest : public ::testing::Test {
protected:
    void SetUp() override {
        gXmlListProbeGone.clear();
        gXmlListProbeMade = 0;
    }
};

// Edits of a list of `count` items (ids 0..count-1), inside (count <= 2)
// and on the heap: which ids stay, in order, and which were deleted.
TEST_F(XMLListTest, EditsKeepOrderAndDeleteExactlyTheRemovedItems) {
    struct Case {
        const char* label;
        int count;
        std::function<void(XmlListProbes&)> edit;
        std::vector<int> kept;
        std::vector<int> gone;
    };
    // In the case that pushes an item of the list itself, two items already fill the inside room,
    // so push_back has to grow while its argument still refers to the first place of the old
    // storage. Item 0 must end up last and leave a null behind, hence -1, 1, 0 with nothing
    // deleted.
    const Case cases[] = {
        {"push inside", 2, [](XmlListProbes&) {}, {0, 1}, {}},
        {"push past the inside room", 9, [](XmlListProbes&) {}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {}},
        {"erase first inside", 2, [](XmlListProbes& l) { l.erase(l.begin()); }, {1}, {0}},
        {"erase last inside", 2, [](XmlListProbes& l) { l.erase(l.begin() + 1); }, {0}, {1}},
        {"erase middle on heap", 5, [](XmlListProbes& l) { l.erase(l.begin() + 2); }, {0, 1, 3, 4}, {2}},
        {"erase range on heap",
         6,
         [](XmlListProbes& l) { l.erase(l.begin() + 1, l.begin() + 4); },
         {0, 4, 5},
         {1, 2, 3}},
        {"erase empty range", 3, [](XmlListProbes& l) { l.erase(l.begin() + 1, l.begin() + 1); }, {0, 1, 2}, {}},
        {"erase all", 4, [](XmlListProbes& l) { l.erase(l.begin(), l.end()); }, {}, {0, 1, 2, 3}},
        {"erase-remove of odd ids",
         7,
         [](XmlListProbes& l) {
             // With ids 0 to 6, remove_if moves 2, 4 and 6 forward; 1 and 3 are deleted when
             // another item is moved over them, 5 only by the erase of the tail. Each place is
             // tested before it is moved from, so the predicate meets no null.
             l.erase(std::remove_if(l.begin(), l.end(), [](const auto& p) { return p->id % 2 == 1; }), l.end());
         },
         {0, 2, 4, 6},
         {1, 3, 5}},
        {"pop back", 3, [](XmlListProbes& l) { l.pop_back(); }, {0, 1}, {2}},
        {"clear on heap", 5, [](XmlListProbes& l) { l.clear(); }, {}, {0, 1, 2, 3, 4}},
        {"resize down", 5, [](XmlListProbes& l) { l.resize(1); }, {0}, {1, 2, 3, 4}},
        {"resize up adds nulls", 1, [](XmlListProbes& l) { l.resize(4); }, {0, -1, -1, -1}, {}},
        {"insert at the front, growing",
         2,
         [](XmlListProbes& l) { l.insert(l.begin(), std::make_unique<XmlListProbe>(10)); },
         {10, 0, 1},
         {}},
        {"emplace a raw pointer in the middle",
         3,
         [](XmlListProbes& l) { l.emplace(l.begin() + 1, new XmlListProbe(10)); },
         {0, 10, 1, 2},
         {}},
        {"move the last item to the front",
         4,
         [](XmlListProbes& l) { std::rotate(l.begin(), l.end() - 1, l.end()); },
         {3, 0, 1, 2},
         {}},
        {"push an item of the list itself while growing",
         2,
         [](XmlListProbes& l) { l.push_back(std::move(l.front())); },
         {-1, 1, 0},
         {}},
        {"sort",
         5,
         [](XmlListProbes& l) {
             std::sort(l.begin(), l.end(), [](const auto& a, const auto& b) { return a->id > b->id; });
         },
         {4, 3, 2, 1, 0},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases reuse ids from 0, so counts left by the case before would spoil this one.
        SetUp();
        {
            XmlListProbes list = xmlListFilled(c.count);
            c.edit(list);
            EXPECT_EQ(xmlListIds(list), c.kept);
            EXPECT_EQ(list.size(), c.kept.size());
            EXPECT_EQ(std::distance(list.begin(), list.end()), static_cast<std::ptrdiff_t>(c.kept.size()));
            EXPECT_GE(list.capacity(), list.size());
            std::vector<int> gone;
            // The list is still alive here, so the map holds just what the edit deleted. It yields
            // ids in ascending order, which is why the expected ids are sorted.
            for (const auto& [id, times] : gXmlListProbeGone) gone.push_back(id);
            EXPECT_EQ(gone, c.gone);
            // Reverse order and const access see the same items.
            const XmlListProbes& view = list;
            std::vector<int> backwards;
            for (auto it = view.rbegin(); it != view.rend(); ++it) backwards.push_back(*it ? (*it)->id : -1);
            EXPECT_TRUE(std::equal(backwards.rbegin(), backwards.rend(), c.kept.begin(), c.kept.end()));
        }
        expectEveryProbeGoneOnce();
    }
}

// Moves hand over the same objects, inside and on the heap, leave the
// source empty and usable, and delete what the target held before.
TEST_F(XMLListTest, MovesHandOverTheItemsAndDeleteTheTargetsOldOnes) {
    for (const int count : {0, 1, 2, 3, 9}) {
        SCOPED_TRACE(count);
        SetUp();
        {
            XmlListProbes source = xmlListFilled(count);
            // Addresses are noted before the move, since equal ids alone would not prove that the
            // very same objects arrived.
            std::vector<const XmlListProbe*> objects;
            for (const auto& item : source) objects.push_back(item.get());

            XmlListProbes built(std::move(source));
            EXPECT_TRUE(source.empty());
            EXPECT_EQ(source.isInline(), true);
            EXPECT_EQ(built.isInline(), count <= 2);
            ASSERT_EQ(built.size(), objects.size());
            for (std::size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(built[i].get(), objects[i]);

            // Three old items put the target on the heap before it is assigned to, and ids from
            // 100 keep them apart from the moved ones. They must be gone right after the
            // assignment, not only when the block ends.
            XmlListProbes assigned = xmlListFilled(3, 100);
            assigned = std::move(built);
            EXPECT_TRUE(built.empty());
            for (int id = 100; id < 103; ++id) EXPECT_EQ(gXmlListProbeGone[id], 1);
            ASSERT_EQ(assigned.size(), objects.size());
            for (std::size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(assigned.at(i).get(), objects[i]);

            // A moved-from list takes new items again.
            source.push_back(std::make_unique<XmlListProbe>(200));
            source.swap(assigned);
            EXPECT_EQ(xmlListIds(assigned), std::vector<int>{200});
            EXPECT_EQ(source.size(), objects.size());
        }
        expectEveryProbeGoneOnce();
    }
}

TEST_F(XMLListTest, ReserveGivesExactlyTheRoomAskedForBeyondTheInsideRoom) {
    XmlListProbes list;
    list.reserve(2);
    EXPECT_TRUE(list.isInline());
    EXPECT_EQ(list.capacity(), 2u);
    list.push_back(std::make_unique<XmlListProbe>(0));
    list.reserve(5);
    EXPECT_FALSE(list.isInline());
    EXPECT_EQ(list.capacity(), 5u);
    EXPECT_EQ(xmlListIds(list), std::vector<int>{0});
    // Access is checked against the size of 1, not against the capacity of 5.
    EXPECT_THROW(list.at(1), std::out_of_range);
}

// A list given the list of one of its own items: the items handed over
// survive the deletion of the item they came from.
TEST_F(XMLListTest, NodeTakesTheChildrenOfItsOwnChild) {
    // The third case moves four children that lie on the heap into a node with two inside; the
    // fourth moves two inside children into a node whose own three are on the heap. G and H belong
    // to the old list and go with it.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"<A><B><C/></B></A>", L"A{C{}}"},
        {L"<A><B><C/><D/></B></A>", L"A{C{} D{}}"},
        {L"<A><B><C/><D/><E/><F/></B><G/></A>", L"A{C{} D{} E{} F{}}"},
        {L"<A><B><C/><D/></B><G/><H/></A>", L"A{C{} D{}}"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(Orvo::toNarrow(text));
        Orvo::XMLNode tree;
        ASSERT_TRUE(Orvo::loadConfigText(tree, text));
        // The list on the right lives in a node that the list on the left owns. Deleting the old
        // children first would destroy the source before its items were taken.
        tree.children = std::move(tree.children[0]->children);
        EXPECT_EQ(config_test::dumpTree(tree), expected);
    }
}

}  // namespace
