// The object manager: the factory by TYPE, scene files through the
// registry into the scene graph, the OBJ_ console commands with their
// replies and files, the last-loaded list that never reaches a freed
// object, and the editor driven through the input states' signals.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/console_command.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/input/direct_input_state.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/scene/camera.h"
#include "engine/scene/camera_manager.h"
#include "engine/scene/coords_objekt.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/tests/user_folder_support.h"
#include "platform/input/key_codes.h"
#include "testing/engine_test_support.h"
#include "testing/log_capture.h"

namespace {

using Orvo::BaseObjekt;
using Orvo::ObjektManager;
using Orvo::XMLNode;
using platform::math::Quaternion;
using platform::math::Vector3;
namespace dik = platform::input;

std::vector<std::wstring>& buildLog() {
    static std::vector<std::wstring> log;
    return log;
}

// A box of half size 1 (times the scale) that a ray hits where it meets
// the box.
class BoxKind : public BaseObjekt {
public:
    BoxKind(XMLNode& node, ObjektManager* owner, const wchar_t* kindName)
        : BaseObjekt(node, owner), kind(kindName), fromClipmap(ObjektManager::heightMapFromClipmap) {}
    BoxKind(const BoxKind& other) : BaseObjekt(other), kind(other.kind), phases(other.phases) {}
    BaseObjekt* clone() const override { return new BoxKind(*this); }
    int32_t getKind() const override { return phases; }
    void build(const int32_t& phase) override { buildLog().push_back(getName() + L":" + std::to_wstring(phase)); }
    void calcBoundingBox() override {
        const Vector3 p = getEffectivePosition(), s = *getScale();
        boundingBox = Orvo::AABB(p - s, p + s);
    }
    void calcBoundingSphere() override {}
    bool intersectRay(const Vector3& origin, const Vector3& direction, float* distance) override {
        const Orvo::AABB& box = *refreshBoundingBox();
        float near = -1e30f, far = 1e30f;
        const float o[3] = {origin.x, origin.y, origin.z}, d[3] = {direction.x, direction.y, direction.z};
        const float lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
        for (int i = 0; i < 3; ++i) {
            if (d[i] == 0.0f) {
                if (o[i] < lo[i] || o[i] > hi[i]) return false;
                continue;
            }
            float t0 = (lo[i] - o[i]) / d[i], t1 = (hi[i] - o[i]) / d[i];
            if (t0 > t1) std::swap(t0, t1);
            near = std::max(near, t0);
            far = std::min(far, t1);
        }
        if (near > far || far < 0) return false;
        *distance = near;
        return true;
    }

    std::wstring kind;
    int32_t phases = 1;
    bool fromClipmap = false;
};

const bool kindsRegistered = [] {
    ObjektManager::registerKind(L"MESH", [](XMLNode& n, ObjektManager* o) { return new BoxKind(n, o, L"MESH"); });
    ObjektManager::registerKind(L"HEIGHTMAP",
                                [](XMLNode& n, ObjektManager* o) { return new BoxKind(n, o, L"HEIGHTMAP"); });
    ObjektManager::registerKind(L"STREET", [](XMLNode& n, ObjektManager* o) {
        auto* street = new BoxKind(n, o, L"STREET");
        street->phases = 2;
        return street;
    });
    return true;
}();

XMLNode parse(const std::wstring& text) {
    XMLNode root;
    EXPECT_TRUE(Orvo::loadConfigText(root, text));
    return root;
}

class ObjektManagerTest : public scenetest::UserFolderTest {
protected:
    void SetUp() override {
        UserFolderTest::SetUp();
        ASSERT_TRUE(kindsRegistered);
        engine = Orvo::OrvoEngine::getInstance();
        objekte = engine->getObjektManager();
        graph = engine->getSceneGraph();
        ASSERT_TRUE(objekte && graph);
        buildLog().clear();
    }
    std::vector<BaseObjekt*> load(const std::wstring& text) {
        XMLNode root = parse(text);
        return objekte->loadScene(root);
    }
    // A scene file on disk for OBJ_LoadFile.
    std::wstring sceneFile(const std::string& name, const std::wstring& text) {
        XMLNode root = parse(text);
        const std::wstring path = (tempDir() / name).wstring();
        EXPECT_TRUE(Orvo::saveConfig(root, path));
        return path;
    }
    std::vector<std::wstring> inGraph() {
        std::vector<BaseObjekt*> all;
        graph->getRoot().collectAll(all);
        std::vector<std::wstring> names;
        for (BaseObjekt* o : all) names.push_back(o->getName());
        std::sort(names.begin(), names.end());
        return names;
    }
    XMLNode readUserFile(const std::string& name) {
        XMLNode root;
        EXPECT_TRUE(Orvo::loadConfig(root, user->engine(name), Orvo::CONFIG_SOURCE_FILE)) << name;
        return root;
    }
    // A camera at the origin looking along +z, made active.
    Orvo::LookAtCamera* activeCamera() {
        auto* camera = new Orvo::LookAtCamera(L"editor");
        camera->setAspect(1.0f);
        camera->setFov(90.0);
        camera->setNearFar(0.1, 1000.0);
        camera->setEyePosition({0, 0, 0});
        camera->setLookAt({0, 0, 1});
        Orvo::CameraManager* cameras = Orvo::CameraManager::getInstance();
        cameras->addCamera(camera);
        camera->release();
        run(L"CAM_setActiveCamera editor");
        return camera;
    }

    Orvo::OrvoEngine* engine = nullptr;
    ObjektManager* objekte = nullptr;
    Orvo::SceneGraph* graph = nullptr;
};

TEST_F(ObjektManagerTest, FactoryMakesTheKindOfTheType) {
    struct Case {
        const wchar_t* node;
        const wchar_t* kind;
        // The log line of a TYPE that names no kind; none without TYPE.
        const wchar_t* logged;
    };
    const Case cases[] = {
        {L"<OBJEKT></OBJEKT>", L"MESH", nullptr},
        {L"<OBJEKT NAME=\"Kiste\" TYPE=\"mesh\"></OBJEKT>", L"MESH", L"Scene object \"Kiste\": unknown TYPE \"mesh\""},
        {L"<OBJEKT TYPE=\"HEIGHTMAP\"></OBJEKT>", L"HEIGHTMAP", nullptr},
        {L"<OBJEKT TYPE=\"STREET\"></OBJEKT>", L"STREET", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        XMLNode node = parse(c.node);
        Orvo::test::LogCapture log;
        BaseObjekt* made = ObjektManager::createObjekt(node, objekte);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(static_cast<BoxKind*>(made)->kind, c.kind);
        if (c.logged)
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
        else
            EXPECT_EQ(log.text().find(L"TYPE"), std::wstring::npos) << log.text();
        made->release();
    }
    // CLIPMAP makes a height-map terrain exactly while the scene file asks.
    XMLNode clipmap = parse(L"<OBJEKT TYPE=\"CLIPMAP\"></OBJEKT>");
    ObjektManager::makeClipmap2Heightmap = true;
    BaseObjekt* terrain = ObjektManager::createObjekt(clipmap, objekte);
    EXPECT_EQ(static_cast<BoxKind*>(terrain)->kind, L"HEIGHTMAP");
    EXPECT_TRUE(static_cast<BoxKind*>(terrain)->fromClipmap);
    terrain->release();
    ObjektManager::makeClipmap2Heightmap = false;
    XMLNode coords = parse(
        LR"(<OBJEKT TYPE="COORDS" NAME="COORDS"><COORDS_DATA>
        <WORLD_X NAME="wx"><BASE_DATA><POSITION X="5"></POSITION></BASE_DATA></WORLD_X>
        <MOVE NAME="move"></MOVE></COORDS_DATA></OBJEKT>)");
    auto* gizmo = dynamic_cast<Orvo::CoordsObjekt*>(ObjektManager::createObjekt(coords, objekte));
    ASSERT_NE(gizmo, nullptr);
    ASSERT_NE(gizmo->getPart(Orvo::CoordsObjekt::WORLD_X), nullptr);
    ASSERT_NE(gizmo->getPart(Orvo::CoordsObjekt::MOVE), nullptr);
    EXPECT_EQ(gizmo->getPart(Orvo::CoordsObjekt::SCALE), nullptr);
    // Moving the gizmo moves every part with it; the bounds are those of
    // the axis parts only.
    gizmo->setPosition({1, 2, 3});
    EXPECT_EQ(*gizmo->getPart(Orvo::CoordsObjekt::MOVE)->getPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(*gizmo->getPart(Orvo::CoordsObjekt::WORLD_X)->getPosition(), Vector3(1, 2, 3));
    const Orvo::AABB box = *gizmo->refreshBoundingBox();
    EXPECT_EQ(box.min, Vector3(0, 1, 2));
    EXPECT_EQ(box.max, Vector3(2, 3, 4));
    // A copy owns copies of its parts, each held once; each gizmo gives
    // back exactly its own.
    BaseObjekt* copy = gizmo->clone();
    auto* copied = static_cast<Orvo::CoordsObjekt*>(copy);
    EXPECT_NE(copied->getPart(Orvo::CoordsObjekt::MOVE), gizmo->getPart(Orvo::CoordsObjekt::MOVE));
    struct Deaths : sigslot::has_slots<> {
        void onDestroyed(Orvo::NamedObject* part) { gone.push_back(part); }
        std::vector<Orvo::NamedObject*> gone;
    } deaths;
    std::vector<Orvo::NamedObject*> parts;
    for (const Orvo::CoordsObjekt* owner : {gizmo, copied}) {
        for (Orvo::CoordsObjekt::Part part : {Orvo::CoordsObjekt::WORLD_X, Orvo::CoordsObjekt::MOVE}) {
            BaseObjekt* held = owner->getPart(part);
            EXPECT_EQ(held->getRefCount(), 1);
            held->destroyed.connect(&deaths, &Deaths::onDestroyed);
            parts.push_back(held);
        }
    }
    copy->release();
    EXPECT_EQ(deaths.gone, (std::vector<Orvo::NamedObject*>{parts[2], parts[3]}));
    gizmo->release();
    EXPECT_EQ(deaths.gone, (std::vector<Orvo::NamedObject*>{parts[2], parts[3], parts[0], parts[1]}));
    // Only the handles: the box stays at the position with no size.
    XMLNode handles = parse(L"<OBJEKT TYPE=\"COORDS\"><COORDS_DATA><MOVE></MOVE></COORDS_DATA></OBJEKT>");
    BaseObjekt* bare = ObjektManager::createObjekt(handles, objekte);
    bare->setPosition({4, 4, 4});
    EXPECT_EQ(bare->refreshBoundingBox()->min, Vector3(4, 4, 4));
    EXPECT_EQ(bare->refreshBoundingBox()->max, Vector3(4, 4, 4));
    EXPECT_EQ(bare->refreshBoundingSphere()->radius, 0.0f);
    bare->release();
}

TEST(ObjektKindsTest, TheEngineBringsEveryKindTheSceneFilesName) {
    std::vector<std::wstring> types;
    for (const auto& [type, maker] : Orvo::engineObjektKinds()) {
        EXPECT_TRUE(maker) << testing::PrintToString(type);
        types.push_back(type);
    }
    const std::vector<std::wstring> expected{L"ANI_MESH", L"CLIPMAP",    L"COORDS", L"HEIGHTMAP", L"ICE",  L"IMESH",
                                             L"MESH",     L"REFLECTION", L"STREET", L"SUN",       L"TREE", L"WATER"};
    EXPECT_EQ(types, expected);
}

TEST_F(ObjektManagerTest, SceneFilesRegisterBuildAndInsert) {
    const std::vector<BaseObjekt*> loaded = load(
        LR"(<SCENE MAKE_CLIPMAP_2_HEIGHTMAP="1" HEIGHTMAP_EFFECT="terrain">
        <OBJEKT NAME="Kiste"><BASE_DATA><POSITION X="1"></POSITION></BASE_DATA></OBJEKT>
        <OBJEKT NAME="Kiste"><BASE_DATA><POSITION X="2"></POSITION></BASE_DATA></OBJEKT>
        <OBJEKT NAME="Strasse" TYPE="STREET"></OBJEKT>
        <OBJEKT NAME="Versteckt"><BASE_DATA INSERT_IN_SCENEGRAPH="0"></BASE_DATA></OBJEKT>
        <OBJEKT NAME="Gerufen"><BASE_DATA INSERT_IN_SCENEGRAPH="0"></BASE_DATA></OBJEKT>
        <OBJEKT NAME="Beides"></OBJEKT>
        <OBJEKT NAME="Draussen"></OBJEKT>
        <ADD_2_SCENEGRAPH>"|Gerufen|" "|Beides|"</ADD_2_SCENEGRAPH>
        <DONTADD_2_SCENEGRAPH>"|Beides|" "|Draussen|"</DONTADD_2_SCENEGRAPH>
        <CREATE_PHYSX>"|Kiste|"</CREATE_PHYSX>
    </SCENE>)");
    std::vector<std::wstring> names;
    for (BaseObjekt* o : loaded) names.push_back(o->getName());
    // The second Kiste lost to the first.
    EXPECT_EQ(names,
              (std::vector<std::wstring>{L"Kiste", L"Strasse", L"Versteckt", L"Gerufen", L"Beides", L"Draussen"}));
    EXPECT_EQ(objekte->get(L"Kiste")->getPosition()->x, 1.0f);
    EXPECT_EQ(objekte->size(), 6u);
    // Every object finishes phase 0 before any starts phase 1.
    EXPECT_EQ(buildLog(), (std::vector<std::wstring>{L"Kiste:0", L"Strasse:0", L"Versteckt:0", L"Gerufen:0",
                                                     L"Beides:0", L"Draussen:0", L"Kiste:1", L"Strasse:1",
                                                     L"Versteckt:1", L"Gerufen:1", L"Beides:1", L"Draussen:1"}));
    EXPECT_EQ(inGraph(), (std::vector<std::wstring>{L"Beides", L"Gerufen", L"Kiste", L"Strasse"}));
    EXPECT_TRUE(ObjektManager::makeClipmap2Heightmap);
    EXPECT_EQ(ObjektManager::heightmapEffect, L"terrain");
    // A file without the attribute turns the switch off; the effect stays.
    load(L"<SCENE></SCENE>");
    EXPECT_FALSE(ObjektManager::makeClipmap2Heightmap);
    EXPECT_EQ(ObjektManager::heightmapEffect, L"terrain");

    std::vector<BaseObjekt*> found;
    EXPECT_EQ(objekte->find(L"", found), 6u);
    found.clear();
    EXPECT_EQ(objekte->find(L"ss", found), 2u);

    struct Angle {
        platform::math::Vector2 direction;
        float degrees;
    };
    for (const Angle& a : {Angle{{0, -1}, 270.0f}, Angle{{-1, 0}, 180.0f}, Angle{{1, 1}, 45.0f}, Angle{{0, 1}, 90.0f}})
        EXPECT_NEAR(ObjektManager::getDirectionAngle(a.direction), a.degrees, 1e-4f);
}

// Kiste at the origin and O2 two to its right: the scene of the command tests.
const wchar_t* const kKisteAndO2 =
    LR"(<SCENE><OBJEKT NAME="Kiste"></OBJEKT>
        <OBJEKT NAME="O2"><BASE_DATA><POSITION X="2"></POSITION></BASE_DATA></OBJEKT></SCENE>)";

TEST_F(ObjektManagerTest, ConsoleCommandsReply) {
    load(kKisteAndO2);
    struct Case {
        const wchar_t* line;
        const wchar_t* reply;
    };
    const Case cases[] = {
        {L"OBJ_SetPosition Kiste 1 2", L"Objekt auf Position 0 0 0"},
        {L"OBJ_SetPosition Kiste 1 2 3", L"Objekt auf Position 1 2 3"},
        {L"OBJ_SetPosition Fehlt 1 2 3", L"Objekt nicht gefunden!"},
        {L"OBJ_SetScale Kiste 2 2 0.5", L"Objekt skaliert auf 2 2 0.5"},
        {L"obj_SetRotationQuaternion Kiste 0 0 0 2", L"Objekt rotiert auf x: 0 y: 0 z: 0 w: 1"},
        {L"OBJ_SetRotationEuler Kiste 0 0 0", L"Objekt rotiert auf Heading: 0 Attitude: 0 Bank: 0"},
        {L"OBJ_SetRotationYawPitchRoll Kiste 0 30 0", L"Objekt rotiert auf Yaw: 0 Pitch: 30 Roll: 0"},
        {L"OBJ_SetScale Fehlt 2 2 0.5", L"Objekt nicht gefunden!"},
        {L"obj_SetRotationQuaternion Fehlt 0 0 0 2", L"Objekt nicht gefunden!"},
        {L"OBJ_SetRotationEuler Fehlt 0 0 0", L"Objekt nicht gefunden!"},
        {L"OBJ_SetRotationYawPitchRoll Fehlt 0 30 0", L"Objekt nicht gefunden!"},
        {L"OBJ_Clone Fehlt Kopie", L"Objekt nicht gefunden!"},
        {L"OBJ_Clone Kiste O2", L"Objekt existiert bereits!"},
        {L"OBJ_Clone Kiste Kopie", L"Objekt kopiert!"},
        {L"OBJ_Remove Kopie Fehlt", L"Kopie Objekt entfernt!\nFehlt nicht gefunden!"},
        {L"OBJ_SetEditMode Velo", L"Editormode: Velocity"},
        {L"OBJ_SetEditMode fliegen", L""},
        {L"OBJ_SetAxisMode y z", L"gesetzt!"},
        {L"OBJ_EditCopyTransforms O2", L"kein zu bearbeitendes Objekt!"},
        {L"OBJ_SetEditObject Fehlt", L"Objekt nicht gefunden!"},
        {L"OBJ_EditCloneOld Neu", L"kein zu bearbeitendes Objekt!"},
        {L"OBJ_EditCloneSaveOld Neu", L"kein zu bearbeitendes Objekt!"},
        {L"OBJ_SetEditObject Kiste", L"Objekt wird bearbeitet!"},
        {L"OBJ_EditCopyTransforms Fehlt", L"Objekt nicht gefunden!"},
        {L"OBJ_EditCloneNTimes Fehlt 2", L"Objekt nicht gefunden!"},
        {L"OBJ_EditCloneArray Fehlt 1 2 0 x world", L"Objekt nicht gefunden!"},
        {L"OBJ_EditCopyTransforms O2", L"gesetzt!"},
        {L"OBJ_EditCloneArray Kiste 1 2",
         L"OBJ_EditCloneArray O1 N FAK OFFSETFAK [X/Y/Z] world/cam/lokal; kopiert das Objekt und fügt es Nmal in "
         L"lokaler X/Y/Z Richtung ein"},
        {L"OBJ_ToggleLicht Fehlt 1", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.line), c.reply) << c.line;
    EXPECT_EQ(objekte->getAxisMask(), 6u);
    EXPECT_EQ(objekte->getEditMode(), 6);
    EXPECT_EQ(objekte->getEditKind(), 4);
    EXPECT_EQ(objekte->get(L"Kopie"), nullptr);
    EXPECT_EQ(*objekte->get(L"Kiste")->getPosition(), Vector3(2, 0, 0));

    // Copies in a row: Kiste at 0, O2 two to the right, copies at 4, 6, 8.
    objekte->get(L"Kiste")->setPosition({0, 0, 0});
    EXPECT_EQ(run(L"OBJ_EditCloneNTimes Kiste 3 O2"), L"erstellt!");
    std::vector<float> xs;
    for (const auto& [name, object] : objekte->entries()) {
        if (name.starts_with(L"Kiste_INSTANZ_")) xs.push_back(object->getPosition()->x);
    }
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{4, 6, 8}));
    EXPECT_EQ(objekte->get(L"Kiste")->getInstances().size(), 3u);
    EXPECT_EQ(run(L"OBJ_EditCloneArray Kiste 2 1 0 x world"), L"erstellt!");
    EXPECT_EQ(objekte->get(L"Kiste")->getInstances().size(), 5u);

    // Completion: names by prefix; the mode words; a second name after the file.
    EXPECT_EQ(complete(L"OBJ_SetEditObject Kiste_").size(), 5u);
    EXPECT_EQ(complete(L"OBJ_SetPosition O"), (std::vector<std::wstring>{L"OBJ_SetPosition O2"}));
    EXPECT_EQ(complete(L"OBJ_SetEditMode mo"),
              (std::vector<std::wstring>{L"OBJ_SetEditMode mouse_local_space", L"OBJ_SetEditMode move",
                                         L"OBJ_SetEditMode move_cam_space"}));
    EXPECT_EQ(complete(L"OBJ_SaveObject f.xml O"), (std::vector<std::wstring>{L"OBJ_SaveObject f.xml O2"}));
}

TEST_F(ObjektManagerTest, CopyCountsPastTheBoundAreCutAndTheReplySaysSo) {
    load(kKisteAndO2);
    struct Case {
        const wchar_t* line;
        std::wstring asked;
    };
    // 2147483647 copies after O2 counted their places past the int range.
    const Case cases[] = {{L"OBJ_EditCloneNTimes Kiste 100000000", L"100000000"},
                          {L"OBJ_EditCloneNTimes Kiste 2147483647 O2", L"2147483647"},
                          {L"OBJ_EditCloneArray Kiste 100000000 1 0 x world", L"100000000"}};
    for (const Case& c : cases) {
        Orvo::test::LogCapture log;
        const std::size_t before = objekte->get(L"Kiste")->getInstances().size();
        EXPECT_EQ(run(c.line), L"erstellt!\nAnzahl " + c.asked + L" auf 10000 gekürzt, mehr Kopien nicht auf einmal!");
        EXPECT_EQ(objekte->get(L"Kiste")->getInstances().size(), before + 10000) << c.line;
        EXPECT_TRUE(log.contains(L" Kiste: " + c.asked + L" copies asked for, 10000 made")) << log.text();
    }
    float farthest = 0.0f;
    for (const auto& [id, copy] : objekte->get(L"Kiste")->getInstances())
        farthest = std::max(farthest, copy->getPosition()->x);
    EXPECT_EQ(farthest, 2.0f * 10001) << "the row after O2 ends at its 10000th copy";
    EXPECT_EQ(run(L"OBJ_EditCloneNTimes Kiste 2"), L"erstellt!") << "counts within the bound as before";
}

TEST_F(ObjektManagerTest, SaveCommandsWriteBelowTheUserFolderAndSayWhatHappened) {
    load(
        LR"(<SCENE><OBJEKT NAME="Kiste"><BASE_DATA><POSITION X="1" Y="2" Z="3"></POSITION></BASE_DATA></OBJEKT>
        </SCENE>)");
    EXPECT_EQ(run(L"OBJ_SaveObjectTransform t.xml Kiste Fehlt"),
              L"Kiste  wird gespeichert!\nFehlt nicht gefunden!\nDaten gespeichert!");
    XMLNode transforms = readUserFile("t.xml");
    EXPECT_EQ(transforms.name.str(), L"TRANSFORMS");
    ASSERT_EQ(transforms.countChildren(L"INSTANZ"), 1u);
    const XMLNode& entry = *transforms.getChild(L"INSTANZ");
    EXPECT_EQ(entry.findAttribute(L"NAME")->copyValue(), L"Kiste");
    EXPECT_EQ(entry.getChild(L"POSITION")->findAttribute(L"Z")->getFloat(), 3.0f);
    EXPECT_EQ(entry.getChild(L"ROTATION_QUAT")->findAttribute(L"W")->getFloat(), 1.0f);
    EXPECT_EQ(entry.getChild(L"SCALE")->findAttribute(L"X")->getFloat(), 1.0f);

    // A file that cannot be written is not reported as saved.
    EXPECT_EQ(run(L"OBJ_SaveObjectTransform fehlt/t.xml Kiste"), L"Kiste  wird gespeichert!\nDaten nicht gespeichert!");
    EXPECT_EQ(run(L"OBJ_SaveObject fehlt/o.xml Kiste"), L"\nObjekt nicht gespeichert!");
    // Names that leave the user's folder are refused; nothing is written.
    const std::filesystem::path outside = tempDir() / "outside.xml";
    for (const std::wstring& name : {std::wstring(L"../outside.xml"), outside.wstring()}) {
        for (const wchar_t* command : {L"OBJ_SaveObject", L"OBJ_SaveObjectTransform",
                                       L"OBJ_SaveObjectTransform_Instances", L"OBJ_SaveObject_Instances"})
            EXPECT_EQ(run(command + (L" " + name) + L" Kiste"), L"Dateiname nicht erlaubt!") << command << name;
        EXPECT_EQ(run(L"OBJ_SaveAllVisibleObjects " + name), L"Dateiname nicht erlaubt!") << name;
    }
    EXPECT_FALSE(std::filesystem::exists(outside));

    // Instances: the master's description, then one OBJEKT per instance
    // (mode 7 is neither 1 nor 2).
    run(L"OBJ_Clone Kiste K1");
    run(L"OBJ_Clone Kiste K2");
    EXPECT_EQ(run(L"OBJ_SaveObject_Instances i.xml K1 7"), L"Kiste 3 werden gespeichert!\nObjekte gespeichert!");
    EXPECT_EQ(readUserFile("i.xml").countChildren(L"OBJEKT"), 3u);
    EXPECT_EQ(run(L"OBJ_SaveObject_Instances i.xml Fehlt"), L"Fehlt nicht gefunden!");
    EXPECT_EQ(run(L"OBJ_SaveObjectTransform_Instances ti.xml K2"), L"Kiste 2 werden gespeichert!\nDaten gespeichert!");
    EXPECT_EQ(readUserFile("ti.xml").getChild(L"INSTANZEN")->countChildren(L"INSTANZ"), 2u);
    // Everything in a scene graph, each instance as its own OBJEKT, except
    // the one left out.
    graph->addObject(objekte->get(L"K1"), true);
    graph->addObject(objekte->get(L"K2"), true);
    EXPECT_EQ(run(L"OBJ_SaveAllVisibleObjects all.xml 2 K2"), L"\nObjekte gespeichert!");
    XMLNode all = readUserFile("all.xml");
    ASSERT_EQ(all.countChildren(L"OBJEKT"), 1u);
    EXPECT_EQ(all.getChild(L"OBJEKT")->findAttribute(L"NAME")->copyValue(), L"K1");

    // Mode 0: per group an arrangement of the instances in a scene graph.
    EXPECT_EQ(run(L"OBJ_SaveAllVisibleObjects arr.xml"), L"\nObjekte gespeichert!");
    XMLNode arrangements = readUserFile("arr.xml");
    ASSERT_EQ(arrangements.countChildren(L"OBJEKT_ANORDNUNG"), 1u);
    const XMLNode& arrangement = *arrangements.getChild(L"OBJEKT_ANORDNUNG");
    EXPECT_EQ(arrangement.getChild(L"SRC_OBJECT")->findAttribute(L"NAME")->copyValue(), L"Kiste");
    EXPECT_EQ(arrangement.getChild(L"INSTANZEN")->countChildren(L"INSTANZ"), 2u);

    // The edit object's transform is saved under its own name, made one
    // plain file name even when the name holds a way out.
    objekte->get(L"K1")->setName(L"..\\..\\weg");
    run(L"OBJ_SetEditObject ..\\..\\weg");
    EXPECT_EQ(run(L"OBJ_EditCloneSaveOld Neu"), L"gespeichert, kopiert, hinzugefügt Bearbeitungmodus: Move");
    EXPECT_TRUE(std::filesystem::exists(user->path("____weg")));
    EXPECT_EQ(objekte->getEditObjekt(), objekte->get(L"Neu"));
    EXPECT_EQ(objekte->getEditMode(), 1);
    EXPECT_EQ(run(L"OBJ_EditCloneOld Neu"), L"kopieren fehlgeschlagen");
}

TEST_F(ObjektManagerTest, LastLoadedObjectsAreNeverReachedAfterTheyAreFreed) {
    const std::wstring file = sceneFile("szene.xml",
                                        LR"(<SCENE>
        <OBJEKT NAME="A"></OBJEKT><OBJEKT NAME="B"></OBJEKT><OBJEKT NAME="C"></OBJEKT></SCENE>)");
    int destroyed = 0;
    struct Counter : sigslot::has_slots<> {
        int* count;
        void onDestroyed(Orvo::NamedObject*) { ++*count; }
    } counter;
    counter.count = &destroyed;
    auto follow = [&] {
        for (const wchar_t* name : {L"A", L"B", L"C"})
            if (BaseObjekt* o = objekte->get(name)) o->destroyed.connect(&counter, &Counter::onDestroyed);
    };

    // Loaded, added to the graph and deleted at once: the objects go, and
    // the graph never receives them.
    EXPECT_EQ(run(L"OBJ_LoadFile " + file + L" 1 0 1"), L"3 Objekte geladen");
    EXPECT_EQ(objekte->size(), 0u);
    EXPECT_TRUE(inGraph().empty());
    EXPECT_EQ(run(L"OBJ_Remove_Last_Loaded"), L"0 Objekte entfernt");

    // One of them removed by hand first: the rest go, the removed one is
    // not touched again.
    EXPECT_EQ(run(L"OBJ_LoadFile " + file + L" 1"), L"3 Objekte geladen");
    follow();
    EXPECT_EQ(inGraph(), (std::vector<std::wstring>{L"A", L"B", L"C"}));
    EXPECT_EQ(run(L"OBJ_Remove B"), L"B Objekt entfernt!");
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(inGraph(), (std::vector<std::wstring>{L"A", L"C"}));
    EXPECT_EQ(run(L"OBJ_Remove_Last_Loaded"), L"2 Objekte entfernt");
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(objekte->size(), 0u);
    EXPECT_TRUE(inGraph().empty());

    // Clearing the registry empties the list too.
    run(L"OBJ_LoadFile " + file);
    objekte->clear();
    EXPECT_EQ(run(L"OBJ_Remove_Last_Loaded"), L"0 Objekte entfernt");
    // A file that cannot be read answers nothing and changes nothing; the
    // log says which file it was.
    Orvo::test::LogCapture log;
    EXPECT_EQ(run(L"OBJ_LoadFile fehlt.xml"), L"");
    EXPECT_TRUE(log.contains(L"OBJ_LoadFile: the scene file \"fehlt.xml\" cannot be read, nothing loaded\n"))
        << log.text();
}

TEST_F(ObjektManagerTest, MouseModeBringsTheGizmoIntoTheGraphAndTakesItOut) {
    load(
        LR"(<SCENE><OBJEKT NAME="COORDS" TYPE="COORDS"><BASE_DATA INSERT_IN_SCENEGRAPH="0"></BASE_DATA>
        <COORDS_DATA><MOVE></MOVE></COORDS_DATA></OBJEKT></SCENE>)");
    EXPECT_TRUE(inGraph().empty());
    EXPECT_EQ(run(L"OBJ_SetEditMouseMode 1"), L"gesetzt!");
    EXPECT_TRUE(objekte->getMouseMode());
    EXPECT_EQ(inGraph(), (std::vector<std::wstring>{L"COORDS"}));
    EXPECT_EQ(run(L"OBJ_SetEditMouseMode 0"), L"gesetzt!");
    EXPECT_TRUE(inGraph().empty());
    // clear resets the editor.
    run(L"OBJ_SetEditMouseMode 1");
    run(L"OBJ_SetEditObject COORDS");
    run(L"OBJ_SetEditMode rotate");
    run(L"OBJ_SetAxisMode x");
    objekte->clear();
    EXPECT_EQ(objekte->getEditObjekt(), nullptr);
    EXPECT_FALSE(objekte->getMouseMode());
    EXPECT_EQ(objekte->getEditMode(), 0);
    EXPECT_EQ(objekte->getAxisMask(), 7u);
}

TEST_F(ObjektManagerTest, CompletionNeverSwitchesALight) {
    load(
        LR"(<SCENE><OBJEKT NAME="Laterne"><BASE_DATA><LIGHT_PARAMS AUTO_SWITCH_LIGHTS="0">
        <LIGHT_ATTACH NAME="a"></LIGHT_ATTACH></LIGHT_PARAMS></BASE_DATA></OBJEKT></SCENE>)");
    BaseObjekt* lamp = objekte->get(L"Laterne");
    run(L"OBJ_ToggleLicht Laterne 1");
    ASSERT_TRUE(lamp->getLightAttachPoints()[0]->isOn());
    EXPECT_EQ(complete(L"OBJ_ToggleLicht Lat"), (std::vector<std::wstring>{L"OBJ_ToggleLicht Laterne"}));
    EXPECT_TRUE(lamp->getLightAttachPoints()[0]->isOn());
    EXPECT_EQ(objekte->get(L"Laterne"), lamp);
    run(L"OBJ_ToggleLicht Laterne 0");
    EXPECT_FALSE(lamp->getLightAttachPoints()[0]->isOn());
}

class ObjektEditorTest : public ObjektManagerTest {
protected:
    void SetUp() override {
        ObjektManagerTest::SetUp();
        Orvo::DirectInputState& input = Orvo::DirectInputInterface::getDirectInputState();
        keys = &input.keyState;
        mouse = &input.mouseState;
        // In front of the camera (which looks along +z through the centre).
        load(
            LR"(<SCENE><OBJEKT NAME="Vorne"><BASE_DATA><POSITION Z="10"></POSITION></BASE_DATA></OBJEKT>
            <OBJEKT NAME="Seite"><BASE_DATA><POSITION X="50" Z="10"></POSITION></BASE_DATA></OBJEKT></SCENE>)");
        camera = activeCamera();
        run(L"OBJ_SetEditMouseMode 1");
    }
    void press(Orvo::OrvoMouseButton button) {
        mouse->raw.buttons[size_t(button)] = 0x80;
        mouse->onButtonDown(*mouse, button);
    }
    void release(Orvo::OrvoMouseButton button) {
        mouse->raw.buttons[size_t(button)] = 0;
        mouse->onButtonUp(*mouse, button);
    }
    void click(Orvo::OrvoMouseButton button) {
        press(button);
        release(button);
    }
    void move(float dx, float dy, float wheel = 0.0f) {
        mouse->lastDeltaX = dx;
        mouse->lastDeltaY = dy;
        mouse->wheelDelta = wheel;
        mouse->onAxisMoved(*mouse, dx != 0 ? Orvo::X_MOVED : Orvo::Y_MOVED);
    }
    void key(unsigned char code, std::initializer_list<unsigned char> held = {}) {
        for (unsigned char h : held) keys->keys[h] = 0x80;
        keys->onKeyDown(*keys, code);
        for (unsigned char h : held) keys->keys[h] = 0;
    }

    Orvo::KeyState* keys = nullptr;
    Orvo::MouseState* mouse = nullptr;
    Orvo::LookAtCamera* camera = nullptr;
};

TEST_F(ObjektEditorTest, ClicksPickAndMiddleClicksCycleTheKinds) {
    // A click on the object in front selects it.
    click(Orvo::MOUSE_LEFT);
    EXPECT_EQ(objekte->getEditObjekt(), objekte->get(L"Vorne"));
    // With the console open a click adds the name to the console line and
    // keeps the selection.
    Orvo::TypedConsoleCommand typed(L"OBJ_SetEditObject");
    engine->setCurrentLine(&typed);
    engine->setConsoleOpen(true);
    run(L"OBJ_SetEditObject Seite");
    click(Orvo::MOUSE_LEFT);
    EXPECT_EQ(objekte->getEditObjekt(), objekte->get(L"Seite"));
    EXPECT_EQ(typed.getLine(), L"OBJ_SetEditObject Vorne");
    engine->setConsoleOpen(false);
    engine->setCurrentLine(nullptr);
    run(L"OBJ_SetEditObject Vorne");
    // A drag is no click.
    press(Orvo::MOUSE_LEFT);
    move(8, 0);
    move(0, 8);
    release(Orvo::MOUSE_LEFT);
    EXPECT_EQ(objekte->getEditObjekt(), objekte->get(L"Vorne"));
    EXPECT_GE(objekte->getDragDistance(), 10.0f);

    // Middle clicks: None → Move → Scale (plane 2) → Rotate (plane 0) → Velo → None.
    run(L"OBJ_SetEditMode none");
    struct Step {
        int32_t kind, plane;
    };
    const Step steps[] = {{1, 0}, {2, 2}, {3, 0}, {4, 0}, {0, 0}};
    for (const Step& step : steps) {
        run(L"OBJ_SetAxisMode x");
        click(Orvo::MOUSE_MIDDLE);
        EXPECT_EQ(objekte->getEditKind(), step.kind);
        EXPECT_EQ(objekte->getDragPlane(), step.plane);
        // Entering Scale, Rotate or Velo resets the mask to all three axes.
        EXPECT_EQ(objekte->getAxisMask(), step.kind >= 2 ? 7u : 1u) << step.kind;
    }
    // Positional axis keys: X, then Z for y and Y for z.
    run(L"OBJ_SetAxisMode none");
    key(dik::DIK_X);
    EXPECT_EQ(objekte->getAxisMask(), 1u);
    key(dik::DIK_Z);
    EXPECT_EQ(objekte->getAxisMask(), 3u);
    key(dik::DIK_Y);
    EXPECT_EQ(objekte->getAxisMask(), 7u);
    // With Shift in Move mode they choose the drag plane.
    run(L"OBJ_SetEditMode move");
    key(dik::DIK_Z, {dik::DIK_LSHIFT});
    EXPECT_EQ(objekte->getDragPlane(), 1);
    EXPECT_EQ(objekte->getAxisMask(), 7u);

    // A click on empty space drops the edit object and the mode.
    objekte->get(L"Vorne")->setPosition({0, 50, 20});
    click(Orvo::MOUSE_LEFT);
    EXPECT_EQ(objekte->getEditObjekt(), nullptr);
    EXPECT_EQ(objekte->getEditKind(), 0);
}

TEST_F(ObjektEditorTest, DragsMoveAndScaleCtrlVCopies) {
    click(Orvo::MOUSE_LEFT);
    BaseObjekt* vorne = objekte->get(L"Vorne");
    ASSERT_EQ(objekte->getEditObjekt(), vorne);
    // Move on the vertical plane facing the camera: a drag moves the
    // object by the drag; the centre ray meets it where it was grabbed.
    run(L"OBJ_SetEditMode move");
    key(dik::DIK_Z, {dik::DIK_LSHIFT});
    ASSERT_EQ(objekte->getDragPlane(), 1);
    press(Orvo::MOUSE_LEFT);
    vorne->setPosition({0, 1, 10});
    move(0, 1);
    release(Orvo::MOUSE_LEFT);
    EXPECT_NEAR(vorne->getPosition()->y, 0.0f, 1e-3f);

    // Scale whose grab fell back to the object's own position: no
    // distance to scale by, so the scale stays (never infinite or NaN).
    run(L"OBJ_SetEditMode scale");
    press(Orvo::MOUSE_LEFT);
    move(5, 0);
    release(Orvo::MOUSE_LEFT);
    EXPECT_EQ(*vorne->getScale(), Vector3(1, 1, 1));

    // Rotate in the object's frame: the x movement turns about y (yaw),
    // 8 units at 0.125 degrees each; without the y bit it does nothing.
    run(L"OBJ_SetEditMode rotate");
    run(L"OBJ_SetAxisMode x z");
    press(Orvo::MOUSE_LEFT);
    move(8, 0);
    EXPECT_EQ(vorne->getRotation(), Quaternion(0, 0, 0, 1));
    run(L"OBJ_SetAxisMode x y z");
    move(8, 0);
    release(Orvo::MOUSE_LEFT);
    const Quaternion yaw = platform::math::quaternionRotationYawPitchRoll(1.0f * 0.0174532924f, 0, 0);
    EXPECT_NEAR(vorne->getRotation().y, yaw.y, 1e-6f);
    EXPECT_NEAR(vorne->getRotation().w, yaw.w, 1e-6f);
    vorne->setRotationQuaternion({0, 0, 0, 1});

    // Left Ctrl + V copies the edit object into "<master>_INSTANZ_<id>",
    // which becomes the edit object in the scene graph; the editor keeps
    // its mode (rotating here).
    const int32_t modeBefore = objekte->getEditMode(), kindBefore = objekte->getEditKind();
    ASSERT_NE(modeBefore, 1);
    key(dik::DIK_V, {dik::DIK_LCONTROL});
    BaseObjekt* copy = objekte->getEditObjekt();
    ASSERT_NE(copy, vorne);
    EXPECT_EQ(copy->getName(), L"Vorne_INSTANZ_" + std::to_wstring(copy->getID()));
    EXPECT_EQ(copy->getInstanceMaster(), vorne);
    EXPECT_NE(copy->getSceneGraph(), nullptr);
    EXPECT_EQ(objekte->getEditMode(), modeBefore);
    EXPECT_EQ(objekte->getEditKind(), kindBefore);
    // Removing the edit object leaves the editor without one.
    run(L"OBJ_Remove " + copy->getName());
    EXPECT_EQ(objekte->getEditObjekt(), nullptr);
    // Mouse mode off: the mouse does nothing.
    run(L"OBJ_SetEditMouseMode 0");
    click(Orvo::MOUSE_LEFT);
    EXPECT_EQ(objekte->getEditObjekt(), nullptr);
}

// Ctrl+V copies with the mouse editor off as well; a copy of a copy is
// named after the master the copies share.
TEST_F(ObjektEditorTest, CtrlVCopiesWithTheMouseEditorOff) {
    run(L"OBJ_SetEditMouseMode 0");
    run(L"OBJ_SetEditObject Vorne");
    BaseObjekt* vorne = objekte->get(L"Vorne");
    ASSERT_EQ(objekte->getEditObjekt(), vorne);
    const size_t before = objekte->size();
    key(dik::DIK_V, {dik::DIK_LCONTROL});
    BaseObjekt* copy = objekte->getEditObjekt();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, vorne);
    EXPECT_EQ(copy->getName(), L"Vorne_INSTANZ_" + std::to_wstring(copy->getID()));
    EXPECT_EQ(objekte->get(copy->getName()), copy);
    EXPECT_NE(copy->getSceneGraph(), nullptr);
    EXPECT_EQ(objekte->size(), before + 1);

    key(dik::DIK_V, {dik::DIK_LCONTROL});
    BaseObjekt* second = objekte->getEditObjekt();
    ASSERT_NE(second, copy);
    EXPECT_EQ(second->getName(), L"Vorne_INSTANZ_" + std::to_wstring(second->getID()));
    EXPECT_EQ(second->getInstanceMaster(), vorne);
    EXPECT_EQ(objekte->size(), before + 2);
    // V alone copies nothing.
    key(dik::DIK_V);
    EXPECT_EQ(objekte->getEditObjekt(), second);
    EXPECT_EQ(objekte->size(), before + 2);
}

}  // namespace
