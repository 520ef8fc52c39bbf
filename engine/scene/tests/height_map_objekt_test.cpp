// The height-map terrain as a scene object: made from its description with
// the object's transform, the interface answered by its terrain, the
// terrain's signals passed on as the object's, bounds from the rebuild, a
// clipmap description's corner turned into the centre, and the companion
// data file moving the object.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/scene/camera.h"
#include "engine/scene/height_map_objekt.h"
#include "engine/scene/objekt_manager.h"
#include "testing/engine_test_support.h"

namespace height_map_objekt_test {

using Orvo::HeightMapObjekt;
using Orvo::XMLNode;
using platform::math::Vector2;
using platform::math::Vector3;

using Ptr = std::unique_ptr<HeightMapObjekt, void (*)(Orvo::BaseObjekt*)>;

// Builds the object straight from description text, without a manager. The pointer holds one
// reference and gives it back through release(), since the object is reference-counted and must
// not be deleted directly. EXPECT is used because ASSERT can't be used in a function that returns
// a value, so a parse error is reported but construction still goes on.
Ptr make(const std::wstring& text) {
    XMLNode node;
    EXPECT_TRUE(Orvo::loadConfigText(node, text));
    return {new HeightMapObjekt(node, nullptr), [](Orvo::BaseObjekt* o) { o->release(); }};
}

class HeightMapObjektTest : public enginetest::EngineTest {
protected:
    void TearDown() override {
        // The flag is static and outlives a test, so it is cleared here even when a case stops
        // early; otherwise later cases would have their positions shifted too.
        Orvo::ObjektManager::heightMapFromClipmap = false;
        EngineTest::TearDown();
    }
};

TEST_F(HeightMapObjektTest, TheObjectAnswersThroughItsTerrain) {
    Ptr land = make(
        LR"(<OBJEKT NAME="Land"><BASE_DATA><POSITION X="10" Y="2"></POSITION><SCALE X="8" Y="1" Z="8"></SCALE>
        </BASE_DATA><HEIGHTMAP_DATA SIZE="4"><HEIGHT_PARAMETER ENABLE="1"><PARAMETER VALUE="3"></PARAMETER>
        </HEIGHT_PARAMETER></HEIGHTMAP_DATA></OBJEKT>)");
    // Going through BaseObjekt first makes this a real run-time lookup, the way code holding only
    // the base pointer finds the height interface.
    Orvo::HeightMap* map = dynamic_cast<Orvo::HeightMap*>(static_cast<Orvo::BaseObjekt*>(land.get()));
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(land->getTerrain().getGridSize(), 5u);
    // Flat at position y + scale y × 3, centred on the position.
    EXPECT_FLOAT_EQ(map->getHeight({0.5f, 0.5f}), 5.0f);
    EXPECT_FLOAT_EQ(map->getHeightAt({10, 0, 0}), 5.0f);
    EXPECT_FLOAT_EQ(map->getHeightXZ({10, 1}), 5.0f);
    Vector2 uv;
    // (12 - 10) / 8 + 0.5 = 0.75 along x, and 2 / 8 + 0.5 = 0.75 along z.
    map->toGridCoords(uv, {12, 0, 2});
    EXPECT_EQ(uv, Vector2(0.75f, 0.75f));
    // Copying yields null, so a caller that clones objects has to expect it here.
    EXPECT_EQ(land->clone(), nullptr);
    float distance = 0.0f;
    // The ray falls straight onto ground at height 5 and still reports no hit.
    EXPECT_FALSE(land->intersectRay({10, 100, 0}, {0, -1, 0}, &distance));

    // The terrain's signals come out as the object's.
    std::vector<Vector3> changed;
    int applied = 0;
    // Declared after the object, so it is destroyed first and has_slots disconnects it before the
    // signals go away.
    struct Listener : sigslot::has_slots<> {
        std::vector<Vector3>* changed;
        int* applied;
        void onVertex(HeightMapObjekt&, const Vector3& p) { changed->push_back(p); }
        void onApplied(HeightMapObjekt&) { ++*applied; }
    } listener;
    listener.changed = &changed;
    listener.applied = &applied;
    land->vertexChanged.connect(&listener, &Listener::onVertex);
    land->heightsApplied.connect(&listener, &Listener::onApplied);
    // On 5 x 5 vertices 0.5 hits vertex (2, 2) exactly, so one signal follows, with height 5 + 2 =
    // 7.
    map->addHeight({0.5f, 0.5f}, 2.0);
    map->applyChanges();
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_FLOAT_EQ(changed[0].y, 7.0f);
    EXPECT_EQ(applied, 1);

    // The bounds are the terrain's after the rebuild: the raised vertex
    // included.
    land->build(0);
    const Orvo::AABB box = *land->getBoundingBox();
    EXPECT_EQ(box.min, land->getTerrain().getBoundingBox().min);
    EXPECT_EQ(box.max, land->getTerrain().getBoundingBox().max);
    EXPECT_FLOAT_EQ(box.max.y, 7.0f);
    EXPECT_FLOAT_EQ(box.min.y, 5.0f);

    // The camera hook selects the level of detail: a far eye sees the
    // root's eight triangles.
    Orvo::LookAtCamera camera(L"Blick");
    const Vector3 far{10, 5000, 0};
    land->calcCameraParams(camera, &far);
    std::vector<uint32_t> indices;
    land->getTerrain().emitTriangles(indices);
    // At full detail the 4 x 4 cells would give 32 triangles.
    EXPECT_EQ(indices.size(), 8u * 3);
}

TEST_F(HeightMapObjektTest, AClipmapCornerBecomesTheCentre) {
    // Must be set before make(), because the constructor does the conversion.
    Orvo::ObjektManager::heightMapFromClipmap = true;
    Ptr land = make(
        LR"(<OBJEKT NAME="Ecke" TYPE="CLIPMAP"><BASE_DATA><POSITION X="100" Y="3" Z="-40"></POSITION>
        <SCALE X="64" Y="1" Z="32"></SCALE></BASE_DATA><HEIGHTMAP_DATA SIZE="4"></HEIGHTMAP_DATA></OBJEKT>)");
    // Half the scale is added on x and z: 100 + 64 / 2 = 132 and -40 + 32 / 2 = -24. The height
    // stays 3.
    EXPECT_EQ(*land->getPosition(), Vector3(132, 3, -24));
    EXPECT_EQ(land->getTerrain().getPosition(), Vector3(132, 3, -24));
    // Grid coordinates are centred there.
    Vector2 uv;
    land->toGridCoords(uv, {132, 0, -24});
    EXPECT_EQ(uv, Vector2(0.5f, 0.5f));
}

TEST_F(HeightMapObjektTest, TheDataFileMovesAndStretchesTheObject) {
    // The process id keeps parallel runs from sharing a file.
    const std::string stem = "height_map_objekt_test_" + std::to_string(::getpid());
    {
        // The inner scope closes the stream, so the text is on disk before the constructor reads
        // it.
        std::ofstream out(stem + ".data");
        out << "<DATA MIN=\"5\" HEIGHT=\"3\"/>";
    }
    // The object's name selects the file, "<name>.data".
    Ptr land = make(L"<OBJEKT NAME=\"" + std::wstring(stem.begin(), stem.end()) +
                    LR"("><BASE_DATA><POSITION X="1" Z="1"></POSITION><SCALE X="4" Y="10" Z="4"></SCALE>
                    </BASE_DATA><HEIGHTMAP_DATA SIZE="4"></HEIGHTMAP_DATA></OBJEKT>)");
    std::remove((stem + ".data").c_str());
    // MIN replaces the y position and HEIGHT the y scale of 10; x and z keep the description's
    // values.
    EXPECT_EQ(*land->getPosition(), Vector3(1, 5, 1));
    EXPECT_EQ(*land->getScale(), Vector3(4, 3, 4));
}

TEST_F(HeightMapObjektTest, WithoutGridEveryQueryAnswersItsDefault) {
    // Two ways to end up without a grid: no height-map element, and a size that is refused.
    for (const wchar_t* data : {L"", L"<HEIGHTMAP_DATA SIZE=\"-3\"></HEIGHTMAP_DATA>"}) {
        Ptr land = make(std::wstring(L"<OBJEKT NAME=\"Leer\"><BASE_DATA><POSITION X=\"4\"></POSITION></BASE_DATA>") +
                        data + L"</OBJEKT>");
        EXPECT_EQ(land->getTerrain().getGridSize(), 0u);
        land->build(0);
        EXPECT_EQ(land->getHeight({0.5f, 0.5f}), 0.0f);
        Vector3 point;
        // The fallback point is the object's own position.
        EXPECT_EQ(land->getSurfacePoint(point, {0.5f, 0.5f}), Vector3(4, 0, 0));
        Vector3 normal;
        land->getNormal(normal, {0.5f, 0.5f}, true);
        EXPECT_EQ(normal, Vector3(0, 1, 0));
        // Edits without a grid have no result to check; they just have to return.
        land->addHeight({0.5f, 0.5f}, 1.0);
        land->applyChanges();
        Orvo::LookAtCamera camera(L"Blick");
        land->calcCameraParams(camera, nullptr);
        // The view box also falls back to the position.
        EXPECT_EQ(land->getViewBox(&camera).min, Vector3(4, 0, 0));
    }
}

}  // namespace height_map_objekt_test
