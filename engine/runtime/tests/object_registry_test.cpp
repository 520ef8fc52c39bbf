// The process-wide keep-alive list: each entry is released once.
#include <gtest/gtest.h>

#include "engine/core/named_object.h"
#include "engine/runtime/object_registry.h"

namespace {

struct DeathWatch : sigslot::has_slots<> {
    int deaths = 0;
    void onDestroyed(Orvo::NamedObject*) { ++deaths; }
};

TEST(ObjectRegistryTest, ReleasesEveryEntryOnce) {
    DeathWatch watch;
    Orvo::ObjectRegistry registry;
    auto* kept = new Orvo::NamedObject(L"kept");
    auto* shared = new Orvo::NamedObject(L"shared");
    kept->destroyed.connect(&watch, &DeathWatch::onDestroyed);
    shared->destroyed.connect(&watch, &DeathWatch::onDestroyed);
    // Both objects are created with a count of one. The extra reference lifts this one to two, so
    // the same releaseAll destroys kept and leaves shared alive with a count of 1.
    shared->addRef();  // someone else holds it too
    registry.add(kept);
    registry.add(shared);
    registry.add(nullptr);
    EXPECT_EQ(registry.getObjects().size(), 2u);

    registry.releaseAll();
    EXPECT_EQ(watch.deaths, 1);
    EXPECT_TRUE(registry.getObjects().empty());
    EXPECT_EQ(shared->getRefCount(), 1);
    // The list is empty by now, so a second pass must change nothing; a stale entry would take the
    // last reference from under its holder.
    registry.releaseAll();
    EXPECT_EQ(shared->getRefCount(), 1);
    shared->release();
    EXPECT_EQ(watch.deaths, 2);
}

}  // namespace
