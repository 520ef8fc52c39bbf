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

}  // namespace
}  // namespace Orvo
