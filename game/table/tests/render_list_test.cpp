// The table render list: depth order and the references its entries hold.
#include <gtest/gtest.h>

#include "game/table/render/render_list.h"

namespace {

TEST(RenderListTest, SortIsStableByDepthAndEntriesHoldReferences) {
    Solitaire::RenderObjekt a(std::wstring(L"A")), b(std::wstring(L"B")), c(std::wstring(L"C"));
    {
        Solitaire::RenderList list(7);
        list.add(a, 2.0f);
        list.add(b, 1.0f);
        list.add(c, 2.0f);
        list.add(a, 1.0f);
        EXPECT_EQ(a.getRefCount(), 3);
        list.sort();
        const wchar_t* expected[] = {L"B", L"A", L"A", L"C"};
        const float depths[] = {1.0f, 1.0f, 2.0f, 2.0f};
        ASSERT_EQ(list.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(list.getEntries()[i].object->getName(), expected[i]) << i;
            EXPECT_EQ(list.getEntries()[i].depth, depths[i]) << i;
        }
        // Equal depths keep the order they were added in: B before the
        // second A, the first A before C.
        EXPECT_EQ(list.getEntries()[1].object.get(), &a);
        EXPECT_EQ(list.getStamp(), 7u);
    }
    EXPECT_EQ(a.getRefCount(), 1);
    EXPECT_EQ(a.getDepth(), Solitaire::RenderObjekt::FARTHEST_DEPTH);
}

}  // namespace
