#include "engine/core/ref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/named_object.h"

namespace Orvo {
namespace {

struct Gone : sigslot::has_slots<> {
    void onDestroyed(NamedObject* object) { names.push_back(object->getName()); }
    std::vector<std::wstring> names;
};

struct Item : NamedObject {
    explicit Item(const std::wstring& name) : NamedObject(name) {}
};

class RefTest : public ::testing::Test {
protected:
    Ref<Item> make(const std::wstring& name) {
        Ref<Item> item = makeRef<Item>(name);
        item->destroyed.connect(&gone, &Gone::onDestroyed);
        return item;
    }
    Gone gone;
};

// The count an object ends with decides whether it is deleted once: each
// way of holding it must leave exactly its own share.
TEST_F(RefTest, EveryHoldingGivesBackExactlyItsReference) {
    Ref<Item> a = make(L"A");
    EXPECT_EQ(a->getRefCount(), 1);
    {
        Ref<Item> copy = a;
        Ref<NamedObject> base = a;  // a handle to the base class shares too
        EXPECT_EQ(a->getRefCount(), 3);
        Ref<Item> moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(a->getRefCount(), 3);
    }
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_TRUE(gone.names.empty());

    Ref<Item> other = make(L"B");
    other = a;  // B loses its only holder
    EXPECT_EQ(gone.names, std::vector<std::wstring>{L"B"});
    EXPECT_EQ(a->getRefCount(), 2);
    const auto& same = other;
    other = same;  // assigning to itself keeps the count
    EXPECT_EQ(a->getRefCount(), 2);
    other.reset();
    a.reset();
    EXPECT_EQ(gone.names, (std::vector<std::wstring>{L"B", L"A"}));
}

TEST_F(RefTest, SharingARawObjectAddsAReferenceAndAdoptingDoesNot) {
    Item* raw = new Item(L"RAW");  // starts with the creator's reference
    raw->destroyed.connect(&gone, &Gone::onDestroyed);
    {
        Ref<Item> shared(raw);
        EXPECT_EQ(raw->getRefCount(), 2);
    }
    EXPECT_EQ(raw->getRefCount(), 1);
    Ref<Item> adopted = Ref<Item>::adopt(raw);
    EXPECT_EQ(raw->getRefCount(), 1);

    Item* handedOut = adopted.detach();
    EXPECT_FALSE(adopted);
    EXPECT_TRUE(gone.names.empty());
    EXPECT_EQ(handedOut->release(), 0);
    EXPECT_EQ(gone.names, std::vector<std::wstring>{L"RAW"});

    const Ref<Item> empty;
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(Ref<Item>(nullptr).get(), nullptr);
}

// A list shares each object it holds; copies share them again, and an
// assignment takes the new objects before the old ones go, so an object in
// both lists survives it.
TEST_F(RefTest, AListHoldsOneReferencePerObjectThroughCopiesAndAssignment) {
    Ref<Item> a = make(L"A");
    {
        RefList<Item> list;
        list.push_back(a);
        list.push_back(make(L"B"));  // the list alone holds B
        EXPECT_EQ(a->getRefCount(), 2);
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[1]->getName(), L"B");
        const std::vector<Item*>& plain = list;
        EXPECT_EQ(plain, (std::vector<Item*>{a.get(), list[1]}));

        RefList<Item> copy = list;
        EXPECT_EQ(a->getRefCount(), 3);
        EXPECT_EQ(list[1]->getRefCount(), 2);
        list.clear();
        EXPECT_TRUE(list.empty());
        EXPECT_TRUE(gone.names.empty()) << "the copy still holds B";

        RefList<Item> onlyA;
        onlyA.push_back(a);
        copy = onlyA;  // B's last holder lets go; A stays, shared twice
        EXPECT_EQ(gone.names, std::vector<std::wstring>{L"B"});
        EXPECT_EQ(a->getRefCount(), 3);
        RefList<Item> moved = std::move(copy);
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(a->getRefCount(), 3);
    }
    EXPECT_EQ(a->getRefCount(), 1);
    a.reset();
    EXPECT_EQ(gone.names, (std::vector<std::wstring>{L"B", L"A"}));
}

}  // namespace
}  // namespace Orvo
