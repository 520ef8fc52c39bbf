// Tree fields without a device: grid and random placement on a terrain
// found by name, the cumulative shares of the tree types with seeded rand,
// the drawn rotations, sizes and winds, the 16 x 16 cells, the billboard
// slices, the camera box and hook, and placings that could never end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/scene/baum_objekt.h"
#include "engine/scene/camera.h"
#include "engine/scene/height_map.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/tests/ramp_terrain.h"
#include "platform/gfx/types.h"
#include "platform/os/crt_random.h"
#include "testing/cpu_time.h"
#include "testing/log_capture.h"

namespace {

using Orvo::BaumObjekt;
using Orvo::XMLNode;
using platform::math::Vector2;
using platform::math::Vector3;

using SlopeTerrain = scenetest::RampTerrain;

class BaumObjektTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const wchar_t* name : {L"BAUM_A", L"BAUM_B"}) {
            // Only the name counts here; no device makes the image.
            auto* texture = new Orvo::Texture2D();
            texture->setName(name);
            Orvo::TextureManager::getInstance()->addTexture(texture, true);
        }
        manager.add(new SlopeTerrain(L"Hang"), true);
    }
    void TearDown() override {
        if (field) field->release();
        manager.clear();
        Orvo::TextureManager::resetForTests();
    }

    // A field from the TREE_DATA text, built once.
    BaumObjekt& make(const std::wstring& treeData, bool build = true) {
        XMLNode node;
        EXPECT_TRUE(Orvo::loadConfigText(node, L"<OBJEKT NAME=\"Wald\" TYPE=\"TREE\">" + treeData + L"</OBJEKT>"));
        if (field) field->release();
        field = new BaumObjekt(node, &manager);
        if (build) field->build(0);
        return *field;
    }

    Orvo::ObjektManager manager;
    BaumObjekt* field = nullptr;
};

const wchar_t* kOneType = L"<BAUM_TYP TEXTUR=\"BAUM_A\"/>";
// Rotation 10..20, size (1, 2, 3)..(3, 6, 9), wind 0..(1, 2, 3, 4).
const wchar_t* kRangedType =
    L"<BAUM_TYP TEXTUR=\"BAUM_A\"><ROTATION MIN=\"10\" MAX=\"20\"/>"
    L"<MIN_SIZE X=\"1\" Y=\"2\" Z=\"3\"/><MAX_SIZE X=\"3\" Y=\"6\" Z=\"9\"/>"
    L"<WIND_MIN X=\"0\" Y=\"0\" PHASE=\"0\" AMPLITUDE=\"0\"/>"
    L"<WIND_MAX X=\"1\" Y=\"2\" PHASE=\"3\" AMPLITUDE=\"4\"/></BAUM_TYP>";

TEST_F(BaumObjektTest, GridPlacesTheSquareBelowTheWantedCountAndNeverOnTheFarEdge) {
    BaumObjekt& trees =
        make(std::wstring(L"<TREE_DATA TERRAINNAME=\"Hang\" MAXANZAHL=\"10\">") + kOneType + L"</TREE_DATA>");
    const std::vector<BaumObjekt::Tree> all = trees.getAllTrees();
    ASSERT_EQ(all.size(), 9u);
    std::set<std::pair<int, int>> spots;
    for (const BaumObjekt::Tree& tree : all) {
        const int i = int(std::lround(tree.position.x * 3.0f / 100.0f)),
                  j = int(std::lround(tree.position.z * 3.0f / 100.0f));
        EXPECT_NEAR(tree.position.x, 100.0f * i / 3.0f, 1e-3f);
        EXPECT_NEAR(tree.position.z, 100.0f * j / 3.0f, 1e-3f);
        EXPECT_NEAR(tree.position.y, tree.position.x / 10.0f, 1e-4f) << "on the terrain's surface";
        EXPECT_LT(i, 3);
        EXPECT_LT(j, 3);
        spots.insert({i, j});
    }
    EXPECT_EQ(spots.size(), 9u);
    EXPECT_TRUE(trees.isBuilt());
}

TEST_F(BaumObjektTest, CellsHoldEveryTreeOnceWithinTheirBoxesAndMakeTheObjectBox) {
    BaumObjekt& trees = make(std::wstring(L"<TREE_DATA TERRAINNAME=\"Hang\" MAXANZAHL=\"400\">") +
                             L"<BAUM_TYP TEXTUR=\"BAUM_A\"><MIN_SIZE X=\"1\" Y=\"4\" Z=\"1\"/>"
                             L"<MAX_SIZE X=\"2\" Y=\"8\" Z=\"2\"/></BAUM_TYP></TREE_DATA>");
    const auto& cells = trees.getCells();
    // A 20 x 20 grid over 16 x 16 cells: no cell is empty, none is kept
    // empty, and a tree on a shared border goes to the first cell only.
    ASSERT_FALSE(cells.empty());
    EXPECT_LE(cells.size(), 256u);
    std::size_t count = 0;
    Orvo::AABB merged = cells.front().box;
    for (const auto& cell : cells) {
        EXPECT_FALSE(cell.trees.empty());
        EXPECT_TRUE(cell.visible);
        for (const BaumObjekt::Tree& tree : cell.trees) {
            EXPECT_TRUE(cell.box.containsBox(Orvo::AABB(tree.position - tree.size, tree.position + tree.size)));
        }
        merged.merge(cell.box);
        count += cell.trees.size();
    }
    EXPECT_EQ(count, 400u);
    const Orvo::AABB* box = trees.getBoundingBox();
    EXPECT_EQ(box->min, merged.min);
    EXPECT_EQ(box->max, merged.max);
    EXPECT_GE(box->max.y, 10.0f * 19.0f / 20.0f + 4.0f);
}

// The cells as sixteen by sixteen boxes over the field, each taking in turn
// the trees it holds that no cell before it took.
std::vector<std::vector<Vector3>> cellsOneBoxAtATime(const std::vector<BaumObjekt::Tree>& trees) {
    Orvo::AABB all(trees.front().position - trees.front().size, trees.front().position + trees.front().size);
    for (const auto& tree : trees) all.merge(Orvo::AABB(tree.position - tree.size, tree.position + tree.size));
    std::vector<bool> taken(trees.size(), false);
    std::vector<std::vector<Vector3>> cells;
    for (uint32_t i = 0; i < 16; ++i)
        for (uint32_t j = 0; j < 16; ++j) {
            const Orvo::AABB box(all.getPoint({float(i) / 16u, 0.0f, float(j) / 16u}),
                                 all.getPoint({float(i + 1) / 16u, 1.0f, float(j + 1) / 16u}));
            std::vector<Vector3> cell;
            for (std::size_t t = 0; t < trees.size(); ++t) {
                if (taken[t] || !box.containsPoint(trees[t].position)) continue;
                taken[t] = true;
                cell.push_back(trees[t].position);
            }
            if (!cell.empty()) cells.push_back(cell);
        }
    return cells;
}

TEST_F(BaumObjektTest, TreesOnTheBordersOfCellsGoToTheFirstCellThatHoldsThem) {
    // 17 x 17 trees without size: the rows and columns lie on the cells'
    // borders (a cell's width is the trees' spacing).
    for (const wchar_t* type : {L"<BAUM_TYP TEXTUR=\"BAUM_A\"><MIN_SIZE X=\"0\" Y=\"0\" Z=\"0\"/>"
                                L"<MAX_SIZE X=\"0\" Y=\"0\" Z=\"0\"/></BAUM_TYP>",
                                L"<BAUM_TYP TEXTUR=\"BAUM_A\"><MIN_SIZE X=\"1\" Y=\"4\" Z=\"1\"/>"
                                L"<MAX_SIZE X=\"2\" Y=\"8\" Z=\"2\"/></BAUM_TYP>"}) {
        BaumObjekt& trees =
            make(std::wstring(L"<TREE_DATA TERRAINNAME=\"Hang\" MAXANZAHL=\"289\">") + type + L"</TREE_DATA>");
        const std::vector<std::vector<Vector3>> expected = cellsOneBoxAtATime(trees.getAllTrees());
        std::vector<std::vector<Vector3>> cells;
        for (const auto& cell : trees.getCells()) {
            cells.emplace_back();
            for (const auto& tree : cell.trees) cells.back().push_back(tree.position);
        }
        EXPECT_EQ(cells, expected);
        EXPECT_EQ(trees.getAllTrees().size(), 289u);
    }
}

TEST_F(BaumObjektTest, SharesAreCumulativeOverTheTypesWithTexturesAndPickByTheDraw) {
    // The middle type names no texture: it is dropped and does not count.
    BaumObjekt& trees = make(
        L"<TREE_DATA TERRAINNAME=\"Hang\" MAXANZAHL=\"0\">"
        L"<BAUM_TYP TEXTUR=\"BAUM_A\" PROP=\"1\"/><BAUM_TYP TEXTUR=\"FEHLT\" PROP=\"50\"/>"
        L"<BAUM_TYP TEXTUR=\"BAUM_B\" PROP=\"3\"/></TREE_DATA>");
    ASSERT_EQ(trees.getTreeTypes().size(), 2u);
    EXPECT_FLOAT_EQ(trees.getTreeTypes()[0].probability, 0.25f);
    EXPECT_FLOAT_EQ(trees.getTreeTypes()[1].probability, 1.0f);
    EXPECT_EQ(trees.getTreeTypes()[1].index, 1);
    int first = 0;
    for (uint32_t seed = 1; seed < 200; ++seed) {
        platform::os::crtSrand(seed * 100003u);
        const double r = platform::os::crtRand() / 32767.0;
        platform::os::crtSrand(seed * 100003u);
        const BaumObjekt::TreeType* type = trees.pickTreeType();
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->index, r <= 0.25 ? 0 : 1) << r;
        first += type->index == 0;
    }
    EXPECT_GT(first, 20);
    EXPECT_LT(first, 80);
}

TEST_F(BaumObjektTest, RotationSizeAndWindAreDrawnWithinTheirRangesAtOneFractionPerTree) {
    platform::os::crtSrand(5);
    BaumObjekt& trees = make(std::wstring(L"<TREE_DATA TERRAINNAME=\"Hang\" MAXANZAHL=\"50\" RANDOM=\"1\">") +
                             kRangedType + L"</TREE_DATA>");
    const auto all = trees.getAllTrees();
    ASSERT_EQ(all.size(), 50u);
    std::set<float> fractions;
    for (const BaumObjekt::Tree& tree : all) {
        EXPECT_GE(tree.rotation, 10.0f);
        EXPECT_LE(tree.rotation, 20.0f);
        const float f = (tree.size.x - 1.0f) / 2.0f;
        EXPECT_NEAR((tree.size.y - 2.0f) / 4.0f, f, 1e-5f);
        EXPECT_NEAR((tree.size.z - 3.0f) / 6.0f, f, 1e-5f);
        EXPECT_NEAR(tree.wind.y, 2.0f * tree.wind.x, 1e-5f);
        EXPECT_NEAR(tree.wind.w, 4.0f * tree.wind.x, 1e-5f);
        EXPECT_GE(tree.position.x, 0.0f);
        EXPECT_LE(tree.position.x, 100.0f);
        fractions.insert(f);
    }
    EXPECT_GT(fractions.size(), 40u) << "each tree draws its own size";

    // The same seed plants the same field; the next build draws anew.
    platform::os::crtSrand(5);
    trees.build(0);
    const auto again = trees.getAllTrees();
    ASSERT_EQ(again.size(), all.size());
    EXPECT_EQ(again.front().position, all.front().position);
    trees.build(0);
    EXPECT_FALSE(trees.getAllTrees().front().position == all.front().position);
}

TEST_F(BaumObjektTest, FirstTreeDrawsTypeRotationSizeAndWindInTurn) {
    // One tree on the grid, so no draw places it. The generator seeded
    // with 1 gives 41, 18467, 6334, 26500: the type, then rotation
    // 20 + 18467 / 32767 x (10 - 20), then size min + (1 - 6334 / 32767) x
    // (max - min), then wind with 1 - 26500 / 32767.
    platform::os::crtSrand(1);
    BaumObjekt& trees =
        make(std::wstring(L"<TREE_DATA TERRAINNAME=\"Hang\" MAXANZAHL=\"1\">") + kRangedType + L"</TREE_DATA>");
    const auto all = trees.getAllTrees();
    ASSERT_EQ(all.size(), 1u);
    const BaumObjekt::Tree& tree = all.front();
    EXPECT_NEAR(tree.rotation, 14.364147f, 1e-4f);
    EXPECT_NEAR(tree.size.x, 2.6133915f, 1e-5f);
    EXPECT_NEAR(tree.size.y, 5.2267830f, 1e-5f);
    EXPECT_NEAR(tree.size.z, 7.8401746f, 1e-5f);
    EXPECT_NEAR(tree.wind.x, 0.1912595f, 1e-5f);
    EXPECT_NEAR(tree.wind.w, 4.0f * 0.1912595f, 1e-5f);
    EXPECT_EQ(tree.type, 0.0f);
}

TEST_F(BaumObjektTest, FadingAndShadowKeys) {
    struct Case {
        const wchar_t* attributes;
        bool blend, scale;
        float shadow;
    };
    const Case cases[] = {{L"", true, false, 0.0f},
                          {L"FADING=\"0\"", false, false, 0.0f},
                          {L"FADING=\"1\"", true, true, 0.0f},
                          {L"FADING=\"1 0\" SHADOW_RECEIVE=\"0.25\"", true, false, 0.75f}};
    for (const Case& c : cases) {
        BaumObjekt& trees = make(std::wstring(L"<TREE_DATA ") + c.attributes + L"/>");
        EXPECT_EQ(trees.blend, c.blend) << c.attributes;
        EXPECT_EQ(trees.scale, c.scale) << c.attributes;
        EXPECT_FLOAT_EQ(trees.shadow, c.shadow) << c.attributes;
    }
}

TEST_F(BaumObjektTest, NoTreesWithoutCountTerrainOrUsableType) {
    const std::wstring cases[] = {
        std::wstring(L"<TREE_DATA TERRAINNAME=\"Hang\" MAXANZAHL=\"0\">") + kOneType + L"</TREE_DATA>",
        std::wstring(L"<TREE_DATA TERRAINNAME=\"Nirgends\" MAXANZAHL=\"9\">") + kOneType + L"</TREE_DATA>",
        std::wstring(L"<TREE_DATA MAXANZAHL=\"9\">") + kOneType + L"</TREE_DATA>",
        L"<TREE_DATA TERRAINNAME=\"Hang\" MAXANZAHL=\"9\"><BAUM_TYP TEXTUR=\"FEHLT\"/></TREE_DATA>",
    };
    for (const std::wstring& data : cases) {
        Orvo::test::LogCapture log;
        BaumObjekt& trees = make(data);
        EXPECT_TRUE(trees.getCells().empty()) << std::string(data.begin(), data.end());
        EXPECT_TRUE(trees.getAllTrees().empty());
        EXPECT_EQ(trees.getBoundingBox()->min, Vector3(0, 0, 0));
        EXPECT_EQ(trees.getBoundingBox()->max, Vector3(0, 0, 0));
    }
}

TEST_F(BaumObjektTest, TypesWithoutPositiveShareEndThePlacingWithNoTrees) {
    // Shares of 0 cannot be made cumulative: every pick would come back
    // empty and the placing would wait for a type forever.
    for (const wchar_t* shares : {L"0\"/><BAUM_TYP TEXTUR=\"BAUM_B\" PROP=\"0", L"-1"}) {
        Orvo::test::LogCapture log;
        BaumObjekt& trees = make(std::wstring(L"<TREE_DATA TERRAINNAME=\"Hang\" MAXANZAHL=\"16\">"
                                              L"<BAUM_TYP TEXTUR=\"BAUM_A\" PROP=\"") +
                                 shares + L"\"/></TREE_DATA>");
        EXPECT_TRUE(trees.getAllTrees().empty());
        EXPECT_TRUE(trees.getCells().empty());
        EXPECT_NE(log.text().find(L"positive share"), std::wstring::npos);
    }
}

TEST_F(BaumObjektTest, SizesThatAreNotFiniteLeaveTheFieldEmptyWithALogLine) {
    // An infinite size makes the field's bounds no number, so no tree lies
    // within a cell: the field stays empty instead of reading a cell that
    // is not there.
    for (const wchar_t* size : {L"1e400", L"-1e400"}) {
        Orvo::test::LogCapture log;
        BaumObjekt& trees = make(std::wstring(L"<TREE_DATA TERRAINNAME=\"Hang\" MAXANZAHL=\"4\">"
                                              L"<BAUM_TYP TEXTUR=\"BAUM_A\"><MIN_SIZE X=\"") +
                                 size + L"\"/><MAX_SIZE X=\"" + size + L"\"/></BAUM_TYP></TREE_DATA>");
        EXPECT_TRUE(trees.getCells().empty()) << size;
        EXPECT_TRUE(trees.getAllTrees().empty());
        EXPECT_EQ(trees.getBoundingBox()->min, Vector3(0, 0, 0));
        EXPECT_EQ(trees.getBoundingBox()->max, Vector3(0, 0, 0));
        EXPECT_TRUE(log.contains(L"\"Wald\": no tree lies within the field's bounds")) << log.text();
    }
}

TEST_F(BaumObjektTest, RandomPlacingGivesUpWhenTheParameterAcceptsNothing) {
    // Eight trees wanted: after 100001 failures fewer than 8 / 4 stand, so
    // the placing stops there, having drawn two numbers per failure.
    platform::os::crtSrand(3);
    for (int k = 0; k < 2 * 100001; ++k) platform::os::crtRand();
    const int expectedNext = platform::os::crtRand();
    platform::os::crtSrand(3);
    const std::wstring refuseAll = L"<PARAMETER TYPE=\"STATIC\" VALUE=\"0\"/>";
    BaumObjekt& trees = make(std::wstring(L"<TREE_DATA TERRAINNAME=\"Hang\" MAXANZAHL=\"8\" RANDOM=\"1\">") + kOneType +
                             refuseAll + L"</TREE_DATA>");
    EXPECT_TRUE(trees.getAllTrees().empty());
    EXPECT_EQ(platform::os::crtRand(), expectedNext);

    // With fewer than four wanted the give-up rule alone would never end
    // the loop: the failures are bounded and said.
    Orvo::test::LogCapture log;
    const Orvo::test::ThreadCpuStopwatch work;
    make(std::wstring(L"<TREE_DATA TERRAINNAME=\"Hang\" MAXANZAHL=\"2\" RANDOM=\"1\">") + kOneType + refuseAll +
         L"</TREE_DATA>");
    EXPECT_TRUE(field->getAllTrees().empty());
    EXPECT_NE(log.text().find(L"too few points"), std::wstring::npos);
    EXPECT_LT(work.seconds(), 30.0);
}

TEST_F(BaumObjektTest, TreeAndSliceCountsPastTheirBoundsAreCutWithALogLine) {
    // Both forms: two thousand million random points, and a grid of the
    // square root of that on a side.
    for (const wchar_t* form : {L" RANDOM=\"1\"", L""}) {
        Orvo::test::LogCapture log;
        BaumObjekt& trees = make(std::wstring(L"<TREE_DATA TERRAINNAME=\"Hang\" MAXANZAHL=\"2000000000\" "
                                              L"SLICES=\"100000000\"") +
                                 form + L">" + kOneType + L"</TREE_DATA>");
        EXPECT_EQ(trees.getAllTrees().size(), 65536u) << form;
        EXPECT_FALSE(trees.getCells().empty());
        EXPECT_EQ(trees.getVertices().size(), std::size_t(BaumObjekt::BATCH_SIZE) * 64 * 8) << "64 slices a tree";
        EXPECT_TRUE(log.contains(L"\"Wald\": MAXANZAHL 2000000000 cut to 65536")) << log.text();
        EXPECT_TRUE(log.contains(L"\"Wald\": SLICES 100000000 cut to 64")) << log.text();
    }
}

TEST_F(BaumObjektTest, ParameterChoosesTheGridPoints) {
    // DIST: 1 at the centre falling to 0 from distance 0.3: only the grid
    // points near (0.5, 0.5) stand.
    BaumObjekt& trees = make(std::wstring(L"<TREE_DATA TERRAINNAME=\"Hang\" MAXANZAHL=\"100\">") + kOneType +
                             L"<PARAMETER TYPE=\"DIST\" CENTER=\"0.5 0.5\" FALLOFF=\"0 0.3\" VALUE=\"1 0\"/>"
                             L"</TREE_DATA>");
    const auto all = trees.getAllTrees();
    ASSERT_FALSE(all.empty());
    EXPECT_LT(all.size(), 100u);
    for (const BaumObjekt::Tree& tree : all) {
        EXPECT_LT(std::hypot(tree.position.x - 50.0f, tree.position.z - 50.0f), 30.0f);
    }
}

TEST_F(BaumObjektTest, BillboardSlicesAreCrossedQuadsForEveryBatchSlot) {
    BaumObjekt& trees = make(L"<TREE_DATA TERRAINNAME=\"Hang\" SLICES=\"3\"/>", false);
    trees.placeTrees();
    trees.createGeometry();
    const auto& vertices = trees.getVertices();
    const auto& indices = trees.getIndices();
    ASSERT_EQ(vertices.size(), std::size_t(BaumObjekt::BATCH_SIZE) * 3 * 8);
    ASSERT_EQ(indices.size(), std::size_t(BaumObjekt::BATCH_SIZE) * 3 * 12);
    const float pi = 3.14159265f;
    for (int l = 0; l < 3; ++l) {
        const float angle = float(l) * pi / 3.0f;
        const BaumObjekt::Vertex& front = vertices[8 * l];
        // Front normal (0, 0, 1) turned by 0, 60 and 120 degrees about y
        // as a y rotation turns a row vector: (sin, 0, cos).
        EXPECT_NEAR(front.normal[0], std::sin(angle), 1e-5f) << l;
        EXPECT_NEAR(front.normal[2], std::cos(angle), 1e-5f) << l;
        EXPECT_NEAR(vertices[8 * l + 4].normal[0], -std::sin(angle), 1e-5f) << l;
        EXPECT_NEAR(vertices[8 * l + 4].normal[2], -std::cos(angle), 1e-5f) << l;
        // The front quad's right foot (0.5, 0, 0.01) turns the same way.
        const float x = 0.5f, z = 0.01f;
        EXPECT_NEAR(vertices[8 * l + 1].position[0], x * std::cos(angle) + z * std::sin(angle), 1e-5f) << l;
        EXPECT_NEAR(vertices[8 * l + 1].position[2], -x * std::sin(angle) + z * std::cos(angle), 1e-5f) << l;
        EXPECT_FLOAT_EQ(vertices[8 * l + 3].position[1], 1.0f);
        EXPECT_FLOAT_EQ(vertices[8 * l + 3].texCoord[0], 1.0f);
        EXPECT_FLOAT_EQ(vertices[8 * l + 3].texCoord[1], 0.0f);
    }
    // The second batch slot: third coordinate 1, indices from 8 * slices.
    EXPECT_FLOAT_EQ(vertices[24].texCoord[2], 1.0f);
    const uint32_t expected[12] = {24, 25, 26, 25, 27, 26, 28, 30, 29, 29, 30, 31};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(indices[36 + k], expected[k]) << k;
    EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), uint32_t(vertices.size() - 1));
    EXPECT_FALSE(trees.isGeometryReady()) << "no device, no buffers";
}

TEST_F(BaumObjektTest, CameraBoxAndDistanceHook) {
    BaumObjekt& trees =
        make(std::wstring(L"<TREE_DATA TERRAINNAME=\"Hang\" MAXANZAHL=\"16\">") + kOneType + L"</TREE_DATA>");
    ASSERT_GT(trees.getCells().size(), 1u);
    Orvo::LookAtCamera camera(L"Blick");
    camera.setNearFar(1.0, 1000.0);
    camera.setEyePosition({50.0f, 200.0f, 50.0f});
    camera.setLookAt({50.0f, 0.0f, 50.0f});
    camera.setUp({0.0f, 0.0f, 1.0f});
    const Orvo::AABB seen = trees.getBoundingBox(camera);
    EXPECT_LE(seen.min.x, 1.0f);
    EXPECT_GE(seen.max.x, 74.0f);

    // Looking away from the field: a box of no size at the eye.
    camera.setLookAt({50.0f, 400.0f, 50.0f});
    const Orvo::AABB away = trees.getBoundingBox(camera);
    EXPECT_EQ(away.min, Vector3(50.0f, 200.0f, 50.0f));
    EXPECT_EQ(away.max, away.min);

    // Fading on and every cell beyond the cull distance: all cells hidden,
    // the field itself stays in range.
    trees.distanceFading = true;
    trees.fadeDistances[2] = trees.fadeDistances[3] = 50.0f;
    trees.calcCameraParams(camera, nullptr);
    for (const auto& cell : trees.getCells()) EXPECT_FALSE(cell.visible);
    EXPECT_TRUE(trees.isInRange());
    camera.setEyePosition({0.0f, 5.0f, 0.0f});
    trees.calcCameraParams(camera, nullptr);
    EXPECT_TRUE(trees.getCells().front().visible);
    EXPECT_FALSE(trees.getCells().back().visible);
}

TEST_F(BaumObjektTest, TheFactoryMakesTreeFields) {
    XMLNode node;
    ASSERT_TRUE(Orvo::loadConfigText(node, L"<OBJEKT NAME=\"Forst\" TYPE=\"TREE\"></OBJEKT>"));
    Orvo::BaseObjekt* made = Orvo::ObjektManager::createObjekt(node, &manager);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<BaumObjekt*>(made), nullptr);
    EXPECT_EQ(made->clone(), nullptr);
    made->release();
}

}  // namespace
