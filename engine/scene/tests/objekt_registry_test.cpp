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

// A new object listed with its one reference handed over.
NamedObject* adopted(Registry& registry, const std::wstring& name) {
    auto* object = new NamedObject(name);
    registry.add(object, true);
    return object;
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
    NamedObject* a = adopted(registry, L"a");
    NamedObject* b = adopted(registry, L"b");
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

TEST(ObjektRegistry, RemovalByPointerAndDestructionFindTheirEntriesAmongMany) {
    Registry registry;
    std::vector<NamedObject*> objects;
    for (int i = 0; i < 50; ++i) {
        objects.push_back(adopted(registry, L"o" + std::to_wstring(i)));
    }
    objects[7]->setName(L"renamed");  // followed: its entry moves
    EXPECT_TRUE(registry.remove(objects[7]));
    objects[30]->release();  // destroyed while listed
    EXPECT_TRUE(registry.remove(objects[40]));
    EXPECT_EQ(registry.size(), 47u);
    for (int i = 0; i < 50; ++i) {
        const bool gone = i == 7 || i == 30 || i == 40;
        EXPECT_EQ(registry.get(L"o" + std::to_wstring(i)), gone ? nullptr : objects[i]) << i;
        if (!gone) {
            EXPECT_EQ(objects[i]->getRefCount(), 1) << i;
        }
    }
    EXPECT_EQ(registry.get(L"renamed"), nullptr);
    EXPECT_TRUE(registry.remove(objects[0]));
    EXPECT_TRUE(registry.remove(objects[49]));
    EXPECT_EQ(registry.size(), 45u);
}

// Renamed to a taken name, an object stays under its old one; added again
// once the name is free, it is listed twice.
TEST(ObjektRegistry, AnObjectListedUnderTwoNamesIsFollowedUntilItsLastEntryGoes) {
    Registry registry;
    NamedObject* a = adopted(registry, L"a");
    adopted(registry, L"b");
    a->setName(L"b");
    EXPECT_TRUE(registry.remove(L"b"));
    EXPECT_TRUE(registry.add(a, false));
    EXPECT_EQ(names(registry), (std::vector<std::wstring>{L"a=b", L"b=b"}));
    EXPECT_EQ(a->getRefCount(), 2);
    // By pointer, the first entry in name order goes; the other still follows
    // the object.
    EXPECT_TRUE(registry.remove(a));
    a->setName(L"c");
    EXPECT_EQ(names(registry), (std::vector<std::wstring>{L"c=c"}));

    // Destroyed while listed twice, it leaves both entries.
    NamedObject* d = adopted(registry, L"d");
    d->setName(L"c");
    registry.remove(L"c");  // releases a
    registry.add(d, false);
    EXPECT_EQ(names(registry), (std::vector<std::wstring>{L"c=c", L"d=c"}));
    d->release();
    d->release();
    EXPECT_EQ(registry.size(), 0u);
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
