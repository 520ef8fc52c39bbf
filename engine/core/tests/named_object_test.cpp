/*
 * Checks the base object that carries an ID, a name, a reference count and the signals destroyed
 * and nameChanged, together with the findByName lookup over containers of pointers. Watcher
 * records what the signals deliver; Follower is itself a named object, so it serves as sender and
 * receiver at once. The tests follow an object through construction, copying, renaming, reading
 * and writing its XML node, and destruction, either by its last release or by its owner. IDs come
 * from a running counter shared by all objects, so the order in which a test creates objects
 * matters where it compares IDs.
 */
#include "engine/core/named_object.h"

#include "engine/core/xml_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Orvo {
namespace {

// Records what the signals of named objects report. While a destroyed
// notification runs, the object must still be readable as a NamedObject.
struct Watcher : sigslot::has_slots<> {
    // Name and ID are copied out because the pointer is useless once the object is gone. The
    // signal also comes from plain NamedObjects, that is from the base destructor, when the
    // members of a derived class no longer exist; a slot may use only the base part.
    void onDestroyed(NamedObject* object) {
        destroyedNames.push_back(object->getName());
        destroyedIds.push_back(object->getID());
    }
    void onNameChanged(NamedObject* object, const std::wstring& newName, const std::wstring& oldName) {
        renamed.push_back(object);
        names.push_back(newName + L"<-" + oldName);
        // Read back from the object to show that the new name is already stored when the signal
        // fires. Only the latest emission is kept.
        nameAtEmission = object->getName();
    }

    std::vector<std::wstring> destroyedNames;
    std::vector<uint32_t> destroyedIds;
    std::vector<NamedObject*> renamed;
    std::vector<std::wstring> names;
    std::wstring nameAtEmission;
};

// A derived object, as registries hold them.
struct Thing : NamedObject {
    explicit Thing(const std::wstring& name) : NamedObject(name) {}
    // Owns heap memory, so a deletion through the base class has to run the derived destructor to
    // free it.
    std::vector<int> payload = std::vector<int>(16, 7);
};

// A named object that listens to another one, as scene objects do.
struct Follower : NamedObject {
    // Can be connected without a further base class because NamedObject itself is a signal
    // receiver.
    void onDestroyed(NamedObject*) { ++calls; }
    int calls = 0;
};

TEST(NamedObjectTest, DefaultObjectsGetConsecutiveIdsAndTheirIdAsName) {
    // The declarators are initialised from left to right, so a, b and c take their IDs in that
    // order.
    NamedObject a, b, c;
    EXPECT_EQ(b.getID(), a.getID() + 1);
    EXPECT_EQ(c.getID(), b.getID() + 1);
    for (const NamedObject* object : {&a, &b, &c}) EXPECT_EQ(object->getName(), std::to_wstring(object->getID()));
    // The creator already holds one reference; there is no need for an addRef after construction.
    EXPECT_EQ(a.getRefCount(), 1);

    NamedObject named(L"Named");
    EXPECT_EQ(named.getName(), L"Named");
    // An object with a name of its own uses up an ID as well.
    EXPECT_EQ(named.getID(), c.getID() + 1);
}

TEST(NamedObjectTest, NameFromNode) {
    struct Case {
        const wchar_t* label;
        std::vector<std::pair<std::wstring, std::wstring>> attributes;
        // The fallback name is the object's ID, which is unknown until the object is built, so the
        // table can only flag that it is expected.
        bool expectId;
        std::wstring expected;
    };
    // What counts is whether the attribute is present: an empty NAME gives an empty name, and only
    // a missing one falls back to the ID.
    const std::vector<Case> cases = {
        {L"no NAME", {{L"OTHER", L"x"}}, true, L""},
        {L"lower-case key does not count", {{L"name", L"x"}}, true, L""},
        {L"empty NAME", {{L"NAME", L""}}, false, L""},
        {L"NAME", {{L"NAME", L"Stapel 1"}}, false, L"Stapel 1"},
        {L"first NAME wins", {{L"NAME", L"first"}, {L"NAME", L"second"}}, false, L"first"},
    };
    for (const Case& c : cases) {
        XMLNode node(L"OBJECT");
        for (const auto& [key, value] : c.attributes) node.addAttribute(key, value);
        NamedObject object(node);
        const std::wstring expected = c.expectId ? std::to_wstring(object.getID()) : c.expected;
        EXPECT_EQ(object.getName(), expected) << c.label;
    }
}

TEST(NamedObjectTest, CopyHasNewIdSameNameAndNoConnections) {
    Watcher watcher;
    auto source = std::make_unique<Follower>();
    source->setName(L"Source");
    source->destroyed.connect(&watcher, &Watcher::onDestroyed);
    source->nameChanged.connect(&watcher, &Watcher::onNameChanged);
    auto watched = std::make_unique<NamedObject>(L"Watched");
    watched->destroyed.connect(source.get(), &Follower::onDestroyed);

    // In sigslot a copied signal or receiver takes its connections along, so the copy constructor
    // has to start both afresh. Otherwise the copy would report to the source's watcher and hear
    // the source's senders.
    auto copy = std::make_unique<Follower>(*source);
    EXPECT_EQ(copy->getName(), L"Source");
    // Greater, not one more, because the watched object created in between took an ID too.
    EXPECT_GT(copy->getID(), source->getID());
    EXPECT_EQ(copy->getRefCount(), 1);

    copy->setName(L"Copy");
    EXPECT_TRUE(watcher.names.empty());

    // The copy does not listen to what its source listens to.
    watched.reset();
    EXPECT_EQ(source->calls, 1);
    EXPECT_EQ(copy->calls, 0);

    // A second watcher tells the two destructions apart: the copy's end must reach only this one,
    // the source's end only the first.
    Watcher copyWatcher;
    copy->destroyed.connect(&copyWatcher, &Watcher::onDestroyed);
    copy.reset();
    EXPECT_TRUE(watcher.destroyedNames.empty());
    EXPECT_EQ(copyWatcher.destroyedNames, std::vector<std::wstring>{L"Copy"});

    source.reset();
    EXPECT_EQ(watcher.destroyedNames, std::vector<std::wstring>{L"Source"});
}

TEST(NamedObjectTest, AssignmentCopiesTheNameOnly) {
    Watcher watcher;
    NamedObject target(L"Target");
    NamedObject source(L"Source");
    // Raises the source's count to 2, so a count copied by the assignment would show up in the
    // target.
    source.addRef();
    target.nameChanged.connect(&watcher, &Watcher::onNameChanged);
    const uint32_t id = target.getID();

    target = source;
    EXPECT_EQ(target.getName(), L"Source");
    EXPECT_EQ(target.getID(), id);
    EXPECT_EQ(target.getRefCount(), 1);
    // Unlike setName, the assignment changes the name without a signal, although the watcher is
    // connected.
    EXPECT_TRUE(watcher.names.empty());

    target.setName(L"Again");  // still connected
    EXPECT_EQ(watcher.names.size(), 1u);
}

TEST(NamedObjectTest, LastReleaseDeletesAfterEveryDestroyedSlotHasRun) {
    Watcher first, second;
    Thing* thing = new Thing(L"Karte");
    // Read in advance, since the object no longer exists when the ID is compared.
    const uint32_t id = thing->getID();
    thing->destroyed.connect(&first, &Watcher::onDestroyed);
    thing->destroyed.connect(&second, &Watcher::onDestroyed);

    thing->addRef();
    thing->addRef();
    EXPECT_EQ(thing->getRefCount(), 3);
    EXPECT_EQ(thing->release(), 2);
    EXPECT_EQ(thing->release(), 1);
    EXPECT_TRUE(first.destroyedNames.empty());

    // The count goes from 1 to 0 and the object deletes itself, so thing must not be touched after
    // this line.
    EXPECT_EQ(thing->release(), 0);
    for (const Watcher* watcher : {&first, &second}) {
        EXPECT_EQ(watcher->destroyedNames, std::vector<std::wstring>{L"Karte"});
        EXPECT_EQ(watcher->destroyedIds, std::vector<uint32_t>{id});
    }
}

// A holder that releases its reference when told of the destruction hits a
// count of 0; that release must do nothing.
TEST(NamedObjectTest, ReleaseOnCountZeroDoesNothing) {
    struct Holder : sigslot::has_slots<> {
        void onDestroyed(NamedObject* object) {
            // Read before the release below, so it shows the count as the slot finds it.
            countSeen = object->getRefCount();
            result = object->release();
        }
        // Starts at -1 so that the expected 0 also proves that the slot ran.
        int32_t countSeen = -1;
        int32_t result = -1;
    };
    Holder holder;
    NamedObject* object = new NamedObject(L"Tex");
    object->destroyed.connect(&holder, &Holder::onDestroyed);
    // This release takes the count to 0 and starts the deletion, during which the slot releases
    // again. If that inner call went on counting or deleted once more, the object would be
    // destroyed twice.
    object->release();
    EXPECT_EQ(holder.countSeen, 0);
    EXPECT_EQ(holder.result, 0);
}

TEST(NamedObjectTest, SetNameEmitsNewAndOldNameEvenWhenEqual) {
    Watcher watcher;
    NamedObject object(L"Alt");
    object.nameChanged.connect(&watcher, &Watcher::onNameChanged);

    object.setName(L"Neu");
    EXPECT_EQ(watcher.nameAtEmission, L"Neu");
    // Setting the same name is not filtered out, so a receiver cannot take the signal as proof of
    // a change and must compare the two names itself.
    object.setName(L"Neu");
    EXPECT_EQ(watcher.names, (std::vector<std::wstring>{L"Neu<-Alt", L"Neu<-Neu"}));
    EXPECT_EQ(watcher.renamed, (std::vector<NamedObject*>{&object, &object}));
}

TEST(NamedObjectTest, ReadConfigTakesNameWithoutSignal) {
    Watcher watcher;
    NamedObject object(L"Before");
    object.nameChanged.connect(&watcher, &Watcher::onNameChanged);

    XMLNode without(L"OBJECT");
    // Without a NAME the current name stays. The constructor from a node behaves differently and
    // falls back to the ID.
    object.readConfig(without);
    EXPECT_EQ(object.getName(), L"Before");

    XMLNode with(L"OBJECT");
    with.addAttribute(L"NAME", L"After");
    object.readConfig(with);
    EXPECT_EQ(object.getName(), L"After");
    EXPECT_TRUE(watcher.names.empty());
}

TEST(NamedObjectTest, WriteConfigAppendsNameEvenWhenPresent) {
    NamedObject object(L"Mine");
    XMLNode node(L"OBJECT");
    node.addAttribute(L"NAME", L"Older");
    object.writeConfig(node);

    // writeConfig does not look for an existing NAME but adds a second one behind it. A lookup
    // returns the first, so the older value still wins when such a node is read.
    ASSERT_EQ(node.attributes.size(), 2u);
    EXPECT_EQ(node.attributes[1]->name, L"NAME");
    EXPECT_EQ(node.attributes[1]->getValue(), L"Mine");
    EXPECT_EQ(node.findAttribute(L"NAME")->getValue(), L"Older");

    // A round trip therefore needs a node without a NAME.
    XMLNode fresh(L"OBJECT");
    object.writeConfig(fresh);
    NamedObject readBack(fresh);
    EXPECT_EQ(readBack.getName(), L"Mine");
}

// As a receiver, a named object leaves every signal it listens to when it
// goes, so the watched object's later destruction does not reach it.
TEST(NamedObjectTest, DestroyedListenerIsDisconnected) {
    auto watched = std::make_unique<NamedObject>(L"Watched");
    auto follower = std::make_unique<Follower>();
    watched->destroyed.connect(follower.get(), &Follower::onDestroyed);
    // The receiver's destructor has to remove its connection from the watched object. If it
    // stayed, the next line would call a slot on freed memory. The first half has no expectation;
    // it only has to run through.
    follower.reset();
    watched.reset();

    // The other order: the watched object goes first and the follower hears it.
    Follower survivor;
    auto another = std::make_unique<NamedObject>(L"Another");
    another->destroyed.connect(&survivor, &Follower::onDestroyed);
    another.reset();
    EXPECT_EQ(survivor.calls, 1);
}

TEST(NamedObjectTest, LessByNameComparesCodeUnits) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool less;
    };
    const Case cases[] = {
        {L"a", L"b", true}, {L"b", L"a", false}, {L"ab", L"abc", true},   {L"abc", L"ab", false},   {L"a", L"a", false},
        {L"", L"a", true},  {L"B", L"a", true},  {L"z", L"\u00e9", true}, {L"\u00e9", L"z", false},
    };
    for (const Case& c : cases) {
        NamedObject a(c.a), b(c.b);
        EXPECT_EQ(NamedObject::lessByName(&a, &b), c.less) << c.a << L" < " << c.b;
    }

    Thing x(L"x"), y(L"y"), z(L"z");
    std::vector<Thing*> sorted = {&z, &x, &y};
    // The comparison takes base pointers; the Thing pointers convert to them, so a registry of
    // derived objects can be sorted directly.
    std::stable_sort(sorted.begin(), sorted.end(), &NamedObject::lessByName);
    EXPECT_EQ(sorted, (std::vector<Thing*>{&x, &y, &z}));
}

TEST(FindByNameTest, FirstExactMatchOrNull) {
    Thing first(L"Pik"), second(L"Pik"), other(L"Herz");
    // The null entry stands before the matches, so the lookup must step over it to find them.
    const std::vector<Thing*> list = {&other, nullptr, &first, &second};

    struct Case {
        const wchar_t* key;
        Thing* expected;
    };
    // The match is exact: differences in case, a mere prefix and a trailing space all miss.
    const Case cases[] = {
        {L"Pik", &first}, {L"Herz", &other}, {L"pik", nullptr}, {L"Pi", nullptr}, {L"Pik ", nullptr}, {L"", nullptr},
    };
    for (const Case& c : cases) {
        Thing* found = findByName(list, c.key);  // keeps the list's own pointer type
        EXPECT_EQ(found, c.expected) << c.key;
    }

    EXPECT_EQ(findByName(std::vector<NamedObject*>{}, L"Pik"), nullptr);
    // The order is reversed against the creation order, so the answer follows the container and
    // not the ID. A std::list also shows that the lookup needs no index access.
    const std::list<NamedObject*> baseList = {&second, &first};
    EXPECT_EQ(findByName(baseList, L"Pik"), &second);
}

TEST(FindByNameTest, NameWithEmbeddedZeroMustMatchInFull) {
    // The length is given explicitly because a string built from the bare literal would end at the
    // zero. A comparison that stopped there would wrongly find this object under "ab".
    Thing withZero(std::wstring(L"ab\0c", 4));
    const std::vector<Thing*> list = {&withZero};
    EXPECT_EQ(findByName(list, L"ab"), nullptr);
    EXPECT_EQ(findByName(list, std::wstring(L"ab\0c", 4)), &withZero);
}

}  // namespace
}  // namespace Orvo
