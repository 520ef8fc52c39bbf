// The name-keyed object registry: references, removal, clearing, renaming
// and destruction while listed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/objekt_registry.h"

namespace {

using Orvo::NamedObject;
using Registry = Orvo::MySingleObjektManager<NamedObject>;

std::vector<std::wstring> names(const Registry& registry) {
    std::vector<std::wstring> out;
    for (const auto& [name, object] : registry.entries()) out.push_back(name + L"=" + object->getName());
    return out;
}

TEST(ObjektRegistry, AddHoldsOneReferenceAndRefusesTakenNames) {
    Registry registry;
    auto* a = new NamedObject(L"a");
    auto* other = new NamedObject(L"a");
    EXPECT_TRUE(registry.add(a, false));
    EXPECT_EQ(a->getRefCount(), 2);
    other->addRef();  // keep it alive to look at it after the refusal
    EXPECT_FALSE(registry.add(other, true));
    EXPECT_EQ(other->getRefCount(), 1);  // the handed-over reference was released
    other->release();
    EXPECT_FALSE(registry.add(nullptr, false));
    EXPECT_EQ(registry.get(L"a"), a);
    EXPECT_EQ(registry.get(L"A"), nullptr);

    // Removal by name and by pointer releases the registry's reference.
    EXPECT_TRUE(registry.remove(L"a"));
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_FALSE(registry.remove(L"a"));
    EXPECT_FALSE(registry.remove(a));
    EXPECT_TRUE(registry.add(a, true));  // adopted: no extra reference
    EXPECT_EQ(a->getRefCount(), 1);
    a->addRef();
    EXPECT_TRUE(registry.remove(a));
    EXPECT_EQ(a->getRefCount(), 1);
    // Once removed, the registry no longer follows it.
    a->setName(L"z");
    EXPECT_EQ(registry.size(), 0u);
    a->release();
}

TEST(ObjektRegistry, RenamingMovesTheEntryOnlyToAFreeName) {
    Registry registry;
    auto* a = new NamedObject(L"a");
    auto* b = new NamedObject(L"b");
    registry.add(a, true);
    registry.add(b, true);
    a->setName(L"c");
    EXPECT_EQ(names(registry), (std::vector<std::wstring>{L"b=b", L"c=c"}));
    // "b" is taken: the entry stays under the old name.
    a->setName(L"b");
    EXPECT_EQ(names(registry), (std::vector<std::wstring>{L"b=b", L"c=b"}));
    EXPECT_EQ(registry.get(L"c"), a);
    std::vector<NamedObject*> found;
    EXPECT_EQ(registry.find(L"", found), 2u);
    EXPECT_EQ(registry.find(L"c", found), 1u);
    EXPECT_EQ(found, (std::vector<NamedObject*>{b, a, a}));
}

TEST(ObjektRegistry, DestroyedObjectsLeaveAndClearReleasesTheRest) {
    Registry registry;
    auto* a = new NamedObject(L"a");
    auto* b = new NamedObject(L"b");
    registry.add(a, false);
    registry.add(b, false);
    // Destroyed while listed (its owner drops both references): the entry goes quietly.
    a->release();
    a->release();
    EXPECT_EQ(registry.get(L"a"), nullptr);
    EXPECT_EQ(registry.size(), 1u);
    registry.clear();
    EXPECT_EQ(registry.size(), 0u);
    EXPECT_EQ(b->getRefCount(), 1);
    b->release();
}

TEST(ObjektRegistry, EmptyEntriesTakeTheNextObjectOfTheirName) {
    Registry registry;
    NamedObject*& slot = registry.getEntry(L"x");
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(registry.size(), 1u);
    std::vector<NamedObject*> found;
    EXPECT_EQ(registry.find(L"", found), 0u);
    auto* x = new NamedObject(L"x");
    EXPECT_TRUE(registry.add(x, true));
    EXPECT_EQ(registry.get(L"x"), x);
    // Removing an empty entry counts as found.
    registry.getEntry(L"y");
    EXPECT_TRUE(registry.remove(L"y"));
}

}  // namespace
