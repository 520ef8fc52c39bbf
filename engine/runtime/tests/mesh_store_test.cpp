// The mesh store finds meshes by name and gives back its references.
#include <gtest/gtest.h>

#include <vector>

#include "engine/runtime/mesh_store.h"

namespace {

struct Deaths : sigslot::has_slots<> {
    std::vector<std::wstring> names;
    void died(Orvo::NamedObject* object) { names.push_back(object->getName()); }
};

Orvo::NamedObject* makeMesh(const std::wstring& name, Deaths& deaths) {
    auto* mesh = new Orvo::NamedObject();
    mesh->setName(name);
    mesh->destroyed.connect(&deaths, &Deaths::died);
    return mesh;
}

TEST(MeshStoreTest, FindsByExactNameInItsOwnList) {
    Deaths deaths;
    Orvo::MeshStore store;
    Orvo::NamedObject* table = makeMesh(L"Table", deaths);
    Orvo::NamedObject* card = makeMesh(L"Card", deaths);
    store.addMesh(table);
    store.addAnimatedMesh(card);
    store.addMesh(nullptr);
    table->release();
    card->release();
    EXPECT_EQ(store.findMesh(L"Table"), table);
    EXPECT_EQ(store.findMesh(L"table"), nullptr);
    EXPECT_EQ(store.findMesh(L"Card"), nullptr);
    EXPECT_EQ(store.findAnimatedMesh(L"Card"), card);
    EXPECT_EQ(store.getMeshes().size(), 1u);
    EXPECT_TRUE(deaths.names.empty());
}

TEST(MeshStoreTest, ReleaseAllGivesBackMeshesThenAnimatedMeshes) {
    Deaths deaths;
    Orvo::NamedObject* kept = makeMesh(L"Kept", deaths);
    {
        Orvo::MeshStore store;
        store.addAnimatedMesh(makeMesh(L"Animated", deaths));
        store.addMesh(makeMesh(L"Mesh", deaths));
        store.addMesh(kept);
        // The store took its own reference on each; drop the makers' ones
        // except for "Kept".
        store.getAnimatedMeshes()[0]->release();
        store.getMeshes()[0]->release();
        store.releaseAll();
        EXPECT_TRUE(store.getMeshes().empty());
        EXPECT_TRUE(store.getAnimatedMeshes().empty());
        EXPECT_EQ(deaths.names, (std::vector<std::wstring>{L"Mesh", L"Animated"}));
        store.addMesh(kept);
    }
    // Destruction releases what is still held; others' references live on.
    EXPECT_EQ(kept->getRefCount(), 1);
    kept->release();
    EXPECT_EQ(deaths.names.back(), L"Kept");
}

}  // namespace
