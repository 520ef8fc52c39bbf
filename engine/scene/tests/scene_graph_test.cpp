// The scene graph: adding and removing objects and following their moves,
// octree cells (built by hand: the graph itself makes none) with queries
// against a camera's frustum, the render order, instance lists, the sun's
// light handed on, and the SG_ console commands.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/console_command.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/scene/base_objekt.h"
#include "engine/scene/camera.h"
#include "engine/scene/camera_manager.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/tests/listed_cube.h"
#include "testing/engine_test_support.h"
#include "testing/console_test_helpers.h"

namespace {

using consoletest::complete;
using consoletest::run;

using Orvo::AABB;
using Orvo::BaseObjekt;
using Orvo::OctreeNode;
using Orvo::SceneGraph;
using platform::math::Vector3;
using platform::math::Vector4;
using scenetest::listedCube;
using scenetest::parsedNode;

// A cube of the given half size around the object's position.
class BoxObjekt : public BaseObjekt {
public:
    BoxObjekt(const std::wstring& name, const Vector3& position, float halfSize) : BaseObjekt(name), half(halfSize) {
        setPosition(position);
    }
    void calcBoundingBox() override {
        const Vector3 p = getEffectivePosition();
        boundingBox = AABB(p - Vector3(half, half, half), p + Vector3(half, half, half));
    }
    void calcBoundingSphere() override {}
    bool supportsInstancing() const override { return instancing; }
    void setLightParams(const Vector3& direction, const Vector4&, const Vector4&) override {
        ++lightCalls;
        lastLightDir = direction;
    }

    float half;
    bool instancing = false;
    int lightCalls = 0;
    Vector3 lastLightDir;
};

std::vector<std::wstring> names(const std::vector<BaseObjekt*>& list) {
    std::vector<std::wstring> out;
    for (const BaseObjekt* object : list) out.push_back(object ? object->getName() : L"(null)");
    return out;
}

class SceneGraphTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine = Orvo::OrvoEngine::getInstance();
        graph = engine->getSceneGraph();
        objekte = engine->getObjektManager();
        ASSERT_NE(graph, nullptr);
        ASSERT_NE(objekte, nullptr);
    }
    // Made and listed in the object manager, which keeps it alive.
    BoxObjekt* make(const std::wstring& name, const Vector3& position = {}, float half = 1.0f) {
        auto* object = new BoxObjekt(name, position, half);
        EXPECT_TRUE(objekte->add(object, true));
        return object;
    }
    // A look-at camera with a 90 degree field of view and aspect 1 from the
    // eye towards +z, kept by the camera manager.
    Orvo::LookAtCamera* camera(const std::wstring& name, const Vector3& eye, double nearValue, double farValue) {
        auto* made = new Orvo::LookAtCamera(name);
        made->setAspect(1.0f);
        made->setFov(90.0);
        made->setNearFar(nearValue, farValue);
        made->setEyePosition(eye);
        made->setLookAt(eye + Vector3(0, 0, 1));
        Orvo::CameraManager::getInstance()->addCamera(made);
        made->release();
        return made;
    }
    std::vector<std::wstring> visible(const Orvo::Camera& cam) {
        std::vector<BaseObjekt*> list;
        graph->getVisibleObjects(cam, list);
        return names(list);
    }
    // Gives the root a real region, [-10, 10] on every axis, and its eight
    // octants as children: child i has the upper half in x for bit 0, in y
    // for bit 1, in z for bit 2.
    void splitRoot() {
        OctreeNode& root = graph->getRoot();
        root.box = AABB({-10, -10, -10}, {10, 10, 10});
        root.hasChildren = true;
        for (int i = 0; i < 8; ++i) {
            const Vector3 low((i & 1) ? 0.0f : -10.0f, (i & 2) ? 0.0f : -10.0f, (i & 4) ? 0.0f : -10.0f);
            root.children[i] = std::make_unique<OctreeNode>(AABB(low, low + Vector3(10, 10, 10)), &root);
        }
    }
    OctreeNode* child(int i) { return graph->getRoot().children[i].get(); }

    Orvo::OrvoEngine* engine = nullptr;
    SceneGraph* graph = nullptr;
    Orvo::ObjektManager* objekte = nullptr;
};

TEST_F(SceneGraphTest, ObjectsComeAndGoAndAMoveGoesToTheEnd) {
    BoxObjekt* a = make(L"a");
    BoxObjekt* b = make(L"b");
    make(L"c");
    const Orvo::LookAtCamera* cam = camera(L"cam", {0, 0, -20}, 1, 100);
    struct Case {
        const wchar_t* line;
        const wchar_t* reply;
    };
    const Case adds[] = {
        {L"SG_addObject a", L"Objekt hinzugefügt!"},    {L"sg_addobject b", L"Objekt hinzugefügt!"},
        {L"SG_addObject c", L"Objekt hinzugefügt!"},    {L"SG_addObject a", L"Objekt hinzugefügt!"},
        {L"SG_addObject x", L"Objekt nicht gefunden!"}, {L"SG_removeObject x", L"Objekt nicht gefunden!"},
    };
    for (const Case& c : adds) EXPECT_EQ(run(c.line), c.reply) << c.line;
    // Added twice, listed once.
    EXPECT_EQ(visible(*cam), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    EXPECT_EQ(graph->getRoot().ownCount, 3);
    EXPECT_EQ(a->getSceneGraph(), graph);
    EXPECT_EQ(a->getOctreeNode(), &graph->getRoot());

    b->setPosition({1, 0, 0});
    EXPECT_EQ(visible(*cam), (std::vector<std::wstring>{L"a", L"c", L"b"}));
    // No change, no move.
    a->setPosition(*a->getPosition());
    EXPECT_EQ(visible(*cam), (std::vector<std::wstring>{L"a", L"c", L"b"}));

    EXPECT_EQ(run(L"SG_removeObject c"), L"Objekt entfernt!");
    EXPECT_EQ(visible(*cam), (std::vector<std::wstring>{L"a", L"b"}));
    // Removed with its connections: a move no longer brings it back.
    objekte->get(L"c")->setPosition({2, 0, 0});
    EXPECT_EQ(visible(*cam), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(objekte->get(L"c")->getSceneGraph(), nullptr);
    EXPECT_EQ(objekte->get(L"c")->getOctreeNode(), nullptr);

    // Destroyed while in the graph: it leaves quietly.
    objekte->remove(L"a");
    EXPECT_EQ(visible(*cam), (std::vector<std::wstring>{L"b"}));
    EXPECT_EQ(graph->getRoot().ownCount, 1);
}

TEST_F(SceneGraphTest, ObjectsLeavingInAScatteredOrderLeaveTheOthersInTheirs) {
    // Removed, destroyed and moved in a scattered order, enough for the
    // emptied places to be closed up several times: the graph hands out the
    // list kept here by hand.
    const Orvo::LookAtCamera* cam = camera(L"cam", {0, 0, -20}, 1, 100);
    std::vector<BaseObjekt*> kept;
    for (int k = 0; k < 300; ++k) {
        BoxObjekt* object = make(L"o" + std::to_wstring(k));
        graph->addObject(object, true);
        kept.push_back(object);
    }
    for (std::size_t step = 0; !kept.empty(); ++step) {
        const std::size_t k = (step * 37 + 11) % kept.size();
        BaseObjekt* chosen = kept[k];
        kept.erase(kept.begin() + std::ptrdiff_t(k));
        if (step % 4 == 0) {
            chosen->setPosition(*chosen->getPosition() + Vector3(0.5f, 0, 0));
            kept.push_back(chosen);
        } else if (step % 4 == 1) {
            graph->removeObject(chosen, true);
            EXPECT_EQ(chosen->getOctreeNode(), nullptr);
        } else {
            objekte->remove(chosen->getName());
        }
        if (step % 25 == 0 || kept.size() < 3) {
            std::vector<BaseObjekt*> all;
            graph->getRoot().collectAll(all);
            ASSERT_EQ(names(all), names(kept)) << step;
            EXPECT_EQ(visible(*cam), names(kept)) << step;
            EXPECT_EQ(graph->getRoot().ownCount, int32_t(kept.size()));
        }
    }
    // What the root does not hold it does not find; an object inserted
    // twice leaves from its last place first.
    OctreeNode& root = graph->getRoot();
    BoxObjekt* a = make(L"a");
    BoxObjekt* b = make(L"b");
    EXPECT_FALSE(root.remove(a));
    root.insert(a);
    root.insert(b);
    root.insert(a);
    EXPECT_EQ(names(root.objects.inOrder()), (std::vector<std::wstring>{L"a", L"b", L"a"}));
    EXPECT_TRUE(root.remove(a));
    EXPECT_EQ(names(root.objects.inOrder()), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_TRUE(root.remove(a));
    EXPECT_FALSE(root.remove(a));
    EXPECT_EQ(names(root.objects.inOrder()), (std::vector<std::wstring>{L"b"}));
    EXPECT_TRUE(root.remove(b));
}

TEST_F(SceneGraphTest, AnObjectOutlivingItsGraphCanJoinAnother) {
    BoxObjekt* object = make(L"survivor");
    {
        SceneGraph first;
        first.addObject(object, true);
        EXPECT_EQ(object->getSceneGraph(), &first);
    }
    // The gone graph's node must not keep it out of the next graph, nor be
    // searched when it leaves that one.
    EXPECT_EQ(object->getOctreeNode(), nullptr);
    EXPECT_EQ(object->getSceneGraph(), nullptr);
    graph->addObject(object, true);
    EXPECT_EQ(object->getOctreeNode(), &graph->getRoot());
    graph->removeObject(object, true);
    EXPECT_EQ(graph->getRoot().ownCount, 0);
}

TEST_F(SceneGraphTest, TheRootAloneHandsOutEverythingWhateverTheCameraSees) {
    // Its region is the empty box at the origin: inside or outside, the
    // root's objects come back untested and in order.
    make(L"near", {0, 0, -10});
    make(L"behind", {0, 0, -50});
    for (const wchar_t* name : {L"near", L"behind"}) graph->addObject(objekte->get(name), true);
    const auto* seesOrigin = camera(L"front", {0, 0, -20}, 1, 100);
    const auto* missesOrigin = camera(L"past", {0, 0, 5}, 1, 100);
    const std::vector<std::wstring> all{L"near", L"behind"};
    EXPECT_EQ(visible(*seesOrigin), all);
    EXPECT_EQ(visible(*missesOrigin), all);
}

TEST_F(SceneGraphTest, InsertRemoveAndMoveAcrossCells) {
    splitRoot();
    OctreeNode& root = graph->getRoot();
    // The root keeps its first object (threshold 1) and then passes objects
    // to the first octant that contains their box.
    struct Insert {
        const wchar_t* name;
        Vector3 position;
        int moveWithCamera;
        OctreeNode* expected;
    };
    const Insert inserts[] = {
        {L"first", {5, 5, 5}, 0, &root},       {L"upper", {5, 5, 5}, 0, child(7)},
        {L"lower", {-5, -5, -5}, 0, child(0)}, {L"across", {0, 0, 0}, 0, &root},  // straddles every octant
        {L"free", {5, -5, 5}, 1, &root},     // follows the camera: never passed down
        {L"outside", {50, 0, 0}, 0, &root},  // no octant holds it
        {L"edge", {9, 9, -9}, 0, child(3)},  // bounds inclusive: [8, 10] in x and y
    };
    for (const Insert& c : inserts) {
        BoxObjekt* object = make(c.name, c.position);
        object->moveWithCamera = c.moveWithCamera;
        graph->addObject(object, true);
        EXPECT_EQ(object->getOctreeNode(), c.expected) << c.name;
    }
    EXPECT_EQ(root.ownCount, 4);
    EXPECT_EQ(root.descendantCount, 3);
    for (int i : {0, 3, 7}) EXPECT_EQ(child(i)->ownCount, 1) << i;

    std::vector<BaseObjekt*> all;
    root.collectAll(all);
    EXPECT_EQ(names(all),
              (std::vector<std::wstring>{L"first", L"across", L"free", L"outside", L"lower", L"edge", L"upper"}));

    // Leaving its cell: out of the node and in again from the root.
    BaseObjekt* upper = objekte->get(L"upper");
    upper->setPosition({-5, 5, -5});
    EXPECT_EQ(upper->getOctreeNode(), child(2));
    EXPECT_EQ(child(7)->ownCount, 0);
    EXPECT_EQ(root.descendantCount, 3);
    // Moving within its cell: stays, at the end of the cell's list.
    BaseObjekt* lower = objekte->get(L"lower");
    graph->addObject(make(L"lower2", {-6, -6, -6}), true);
    EXPECT_EQ(names(child(0)->objects.inOrder()), (std::vector<std::wstring>{L"lower", L"lower2"}));
    lower->setPosition({-4, -4, -4});
    EXPECT_EQ(lower->getOctreeNode(), child(0));
    EXPECT_EQ(names(child(0)->objects.inOrder()), (std::vector<std::wstring>{L"lower2", L"lower"}));
    // A free object moving far stays in its node.
    objekte->get(L"free")->setPosition({500, 0, 0});
    EXPECT_EQ(objekte->get(L"free")->getOctreeNode(), &root);

    // Removing from a cell and destroying in a cell keep the counts.
    graph->removeObject(lower, true);
    EXPECT_EQ(lower->getOctreeNode(), nullptr);
    EXPECT_EQ(child(0)->ownCount, 1);
    objekte->remove(L"lower2");
    EXPECT_EQ(child(0)->ownCount, 0);
    EXPECT_EQ(root.descendantCount, 2);
    EXPECT_FALSE(root.remove(lower));
}

TEST_F(SceneGraphTest, QueriesTestCellsAndObjectsAgainstTheFrustum) {
    splitRoot();
    // From (0, 0, -20) towards +z with the far plane at 15: everything with
    // z in [-19, -5] is seen (the sides are wide enough for the whole cube).
    const Orvo::LookAtCamera* cam = camera(L"cam", {0, 0, -20}, 1, 15);
    struct Object {
        const wchar_t* name;
        Vector3 position;
        int moveWithCamera;
    };
    const Object objects[] = {
        {L"rootFar", {0, 0, 5}, 0},    // the root's first object, straddling and unseen
        {L"seen", {5, 5, -8}, 0},      // octant 3, which the far plane cuts: tested, seen
        {L"beyond", {5, 5, -2}, 0},    // octant 3, past the far plane
        {L"seen2", {6, 6, -7}, 0},     // octant 3, seen
        {L"upper", {5, 5, 5}, 0},      // octant 7, wholly outside: never looked at
        {L"free", {0, 0, 50}, 1},      // in the root, follows the camera: always handed out
        {L"rootSeen", {0, 0, -5}, 0},  // in the root, cut by the far plane: seen
    };
    for (const Object& o : objects) {
        BoxObjekt* object = make(o.name, o.position);
        object->moveWithCamera = o.moveWithCamera;
        graph->addObject(object, true);
    }
    EXPECT_EQ(cam->isBoxVisible(graph->getRoot().box), 1);
    EXPECT_EQ(cam->isBoxVisible(child(3)->box), 1);
    EXPECT_EQ(cam->isBoxVisible(child(7)->box), 0);
    // Cells first, then the root's own; tested lists run from last to first.
    EXPECT_EQ(visible(*cam), (std::vector<std::wstring>{L"seen2", L"seen", L"rootSeen", L"free"}));

    // A camera that sees the whole cube takes every cell untested, in order.
    const Orvo::LookAtCamera* wide = camera(L"wide", {0, 0, -40}, 1, 100);
    EXPECT_EQ(wide->isBoxVisible(graph->getRoot().box), 2);
    EXPECT_EQ(visible(*wide),
              (std::vector<std::wstring>{L"seen", L"beyond", L"seen2", L"upper", L"rootFar", L"free", L"rootSeen"}));
}

TEST_F(SceneGraphTest, RenderOrderPriorityThenEffectThenFarToNear) {
    // Two stand-in effects; only their identity counts.
    alignas(8) static char effectStore[2][8];
    auto* e1 = reinterpret_cast<Orvo::Effect*>(&effectStore[0]);
    auto* e2 = reinterpret_cast<Orvo::Effect*>(&effectStore[1]);
    struct ObjectSetup {
        const wchar_t* name;
        int32_t priority;
        Orvo::Effect* effect;
        bool transparent;
        double distance;
    };
    struct Case {
        const char* label;
        std::vector<ObjectSetup> list;
        std::vector<std::wstring> expected;
    };
    const Case cases[] = {
        {"opaque objects sharing an effect come together, in their order",
         {{L"x", 0, e1, false, 0}, {L"y", 0, e2, false, 0}, {L"z", 0, e1, false, 0}},
         {L"x", L"z", L"y"}},
        {"transparent far to near, priority first",
         {{L"t4", 0, nullptr, true, 4}, {L"t9", 0, nullptr, true, 9}, {L"p1", 1, nullptr, true, 1}},
         {L"p1", L"t9", L"t4"}},
        {"opaque before transparent whatever the distance",
         {{L"t", 0, nullptr, true, 100}, {L"o", 0, e2, false, 1}},
         {L"o", L"t"}},
        {"rising priority; a negative one after every positive one but before no priority",
         {{L"none", 0, e1, false, 0}, {L"neg", -1, e1, false, 0}, {L"p5", 5, e1, false, 0}, {L"p2", 2, e1, false, 0}},
         {L"p2", L"p5", L"neg", L"none"}},
        {"equal keys keep their order",
         {{L"b", 0, nullptr, true, 4}, {L"a", 0, nullptr, true, 4}, {L"c", 3, e1, true, 4}, {L"d", 3, e2, false, 0}},
         {L"c", L"d", L"b", L"a"}},
    };
    for (const Case& c : cases) {
        std::vector<BaseObjekt*> list;
        for (const ObjectSetup& s : c.list) {
            BoxObjekt* object = make(s.name);
            object->priority = s.priority;
            object->effect = s.effect;
            object->transparent = s.transparent;
            *object->getCameraDistance() = s.distance;
            list.push_back(object);
        }
        SceneGraph::sort(list);
        EXPECT_EQ(names(list), c.expected) << c.label;
    }
}

TEST_F(SceneGraphTest, RenderListKeepsOnlyObjectsOfThePass) {
    BoxObjekt* on = make(L"on");
    make(L"off");
    BoxObjekt* late = make(L"late");
    Orvo::XMLNode rules;
    ASSERT_TRUE(Orvo::loadConfigText(rules, L"<RENDERPASSES DEFAULT=\"1\"><SHADOW ENABLED=\"0\"/></RENDERPASSES>"));
    on->getPassRules().readConfig(rules);
    late->getPassRules().readConfig(rules);
    late->transparent = true;
    for (const wchar_t* name : {L"late", L"off", L"on"}) graph->addObject(objekte->get(name), true);
    const auto* cam = camera(L"cam", {0, 0, -20}, 1, 100);

    const std::vector<std::wstring> main{L"MAIN"};
    const std::vector<std::wstring> shadow{L"SHADOW"};
    std::vector<BaseObjekt*> list;
    graph->getRenderList(*cam, list, &main, true);
    EXPECT_EQ(names(list), (std::vector<std::wstring>{L"on", L"late"}));
    list.clear();
    graph->getRenderList(*cam, list, &shadow, false);
    EXPECT_TRUE(list.empty());
    graph->getRenderList(*cam, list, nullptr, false);
    EXPECT_EQ(names(list), (std::vector<std::wstring>{L"late", L"off", L"on"}));
}

TEST_F(SceneGraphTest, InstanceListsGatherUnderTheirMasters) {
    BoxObjekt* master = make(L"m");
    BoxObjekt* one = make(L"i1");
    BoxObjekt* two = make(L"i2");
    BoxObjekt* single = make(L"single");
    master->instancing = true;
    EXPECT_TRUE(master->addInstance(one));
    EXPECT_TRUE(one->addInstance(two));  // joins the group of one's root master
    EXPECT_FALSE(master->addInstance(two));
    EXPECT_FALSE(two->addInstance(master));
    EXPECT_FALSE(master->addInstance(nullptr));
    EXPECT_EQ(one->getInstanceMaster(), master);
    EXPECT_EQ(two->getInstanceMaster(), master);

    const uint32_t frame = graph->getInstanceFrameId();
    std::vector<BaseObjekt*> list{single, master, one, two};
    graph->createInstanceList(list);
    EXPECT_EQ(names(list), (std::vector<std::wstring>{L"m", L"single"}));
    EXPECT_EQ(names(master->getInstanceList()), (std::vector<std::wstring>{L"m", L"i1", L"i2"}));
    // The next frame starts the instance list again.
    list = {two, one};
    graph->createInstanceList(list);
    EXPECT_EQ(names(list), (std::vector<std::wstring>{L"m"}));
    EXPECT_EQ(names(master->getInstanceList()), (std::vector<std::wstring>{L"i2", L"i1"}));
    EXPECT_EQ(graph->getInstanceFrameId(), frame + 2);
    // A master without instancing leaves its group in the list.
    master->instancing = false;
    list = {one, master};
    graph->createInstanceList(list);
    EXPECT_EQ(names(list), (std::vector<std::wstring>{L"i1", L"m"}));
}

TEST_F(SceneGraphTest, DestroyedMembersLeaveTheInstanceListAndTheRestKeepTheirOrder) {
    BoxObjekt* master = make(L"m");
    master->instancing = true;
    std::vector<BaseObjekt*> list;
    for (const wchar_t* name : {L"i1", L"i2", L"i3", L"i4", L"i5"}) {
        BoxObjekt* member = make(name);
        master->addInstance(member);
        list.push_back(member);
    }
    std::swap(list[0], list[4]);  // drawn in the order the camera met them
    graph->createInstanceList(list);
    ASSERT_EQ(names(master->getInstanceList()), (std::vector<std::wstring>{L"i5", L"i2", L"i3", L"i4", L"i1"}));
    // Members destroyed from the middle, the front and the end.
    for (const wchar_t* name : {L"i3", L"i5", L"i1"}) objekte->remove(name);
    EXPECT_EQ(names(master->getInstanceList()), (std::vector<std::wstring>{L"i2", L"i4"}));
    EXPECT_EQ(master->getInstances().size(), 2u);
    // A member destroyed before the next addition is gone from the list it
    // joins.
    objekte->remove(L"i2");
    master->addToInstanceList(objekte->get(L"i4"));
    EXPECT_EQ(names(master->getInstanceList()), (std::vector<std::wstring>{L"i4", L"i4"}));
    // Both entries of a member listed twice go with it.
    objekte->remove(L"i4");
    master->addToInstanceList(master);
    EXPECT_EQ(names(master->getInstanceList()), (std::vector<std::wstring>{L"m"}));
    EXPECT_TRUE(master->getInstances().empty());
}

TEST_F(SceneGraphTest, ADestroyedMasterHandsItsGroupOn) {
    BoxObjekt* master = make(L"m");
    BoxObjekt* one = make(L"i1");
    BoxObjekt* two = make(L"i2");
    BoxObjekt* lone = make(L"lone");
    master->addInstance(one);
    master->addInstance(two);
    BoxObjekt* pairMaster = make(L"pm");
    pairMaster->addInstance(lone);

    objekte->remove(L"m");
    EXPECT_EQ(one->getInstanceMaster(), one);
    EXPECT_EQ(two->getInstanceMaster(), one);
    EXPECT_EQ(one->getInstances().size(), 1u);
    // The last member left alone is its own master again, not masterless.
    objekte->remove(L"pm");
    EXPECT_EQ(lone->getInstanceMaster(), lone);
    // And a destroyed member leaves its master's group.
    objekte->remove(L"i2");
    EXPECT_TRUE(one->getInstances().empty());
    EXPECT_EQ(one->getInstanceMaster(), one);
}

TEST_F(SceneGraphTest, LightGoesToTheFirstObjectOncePerChange) {
    Orvo::SunLightSystem& sun = graph->getSunLightSystem();
    Orvo::BaseTexture* sky = listedCube(L"Himmel");
    Orvo::BaseTexture* background = listedCube(L"Hinten");
    Orvo::BaseTexture* environment = listedCube(L"Umgebung");
    // No environment map: the sky stands in, also for an empty list.
    sun.readConfig(parsedNode(L"<SUN SKY_MAP=\"Himmel\" BACKGROUND_MAP=\"Hinten\"/>"));
    graph->setLightParams({});
    EXPECT_EQ(BaseObjekt::getSkyMap(), sky);
    EXPECT_EQ(BaseObjekt::getBackgroundMap(), background);
    EXPECT_EQ(BaseObjekt::getEnvironmentMap(), sky);
    sun.readConfig(parsedNode(L"<SUN ENVIRONMENT_MAP=\"Umgebung\"/>"));
    graph->setLightParams({});
    EXPECT_EQ(BaseObjekt::getEnvironmentMap(), environment);

    BoxObjekt* first = make(L"first");
    BoxObjekt* second = make(L"second");
    const std::vector<BaseObjekt*> list{first, second};
    graph->setLightParams(list);
    graph->setLightParams(list);
    EXPECT_EQ(first->lightCalls, 1);
    EXPECT_EQ(second->lightCalls, 0);
    const uint32_t counter = graph->getLightCounter();
    sun.setLight({1, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 1});
    EXPECT_EQ(graph->getLightCounter(), counter + 1);
    graph->setLightParams(list);
    EXPECT_EQ(first->lightCalls, 2);
    EXPECT_EQ(first->lastLightDir, Vector3(1, 0, 0));
    // A new first object is told the current light at once.
    graph->setLightParams({second, first});
    EXPECT_EQ(second->lightCalls, 1);
    EXPECT_EQ(BaseObjekt::getSkyMap(), sky);
    BaseObjekt::setSharedMaps(nullptr, nullptr, nullptr);
}

TEST_F(SceneGraphTest, AGoneGraphLeavesNoneOfItsMapsToTheObjects) {
    Orvo::BaseTexture* sky = listedCube(L"Himmel");
    auto other = std::make_unique<Orvo::SceneGraph>();
    other->getSunLightSystem().readConfig(parsedNode(L"<SUN SKY_MAP=\"Himmel\"/>"));
    other->setLightParams({});
    ASSERT_EQ(BaseObjekt::getEnvironmentMap(), sky);
    other.reset();
    EXPECT_EQ(BaseObjekt::getSkyMap(), nullptr);
    EXPECT_EQ(BaseObjekt::getEnvironmentMap(), nullptr);
    // Another graph's maps stay when one without them goes.
    graph->getSunLightSystem().readConfig(parsedNode(L"<SUN SKY_MAP=\"Himmel\"/>"));
    graph->setLightParams({});
    std::make_unique<Orvo::SceneGraph>().reset();
    EXPECT_EQ(BaseObjekt::getSkyMap(), sky);
    BaseObjekt::setSharedMaps(nullptr, nullptr, nullptr);
}

TEST_F(SceneGraphTest, ListingCommandsAndCompletion) {
    EXPECT_EQ(run(L"SG_getVisibleObjectNames nobody"), L"Camera nicht gefunden");
    EXPECT_EQ(run(L"SG_getVisibleObjectNames NULL"), L"Camera nicht gefunden");
    EXPECT_EQ(run(L"SG_getAllObjectNames"), L"");
    make(L"alpha", {1.5f, -2, 0});
    make(L"beta", {0, 0, 10});
    make(L"gamma", {0, 0, 0.25f});
    make(L"other", {0, 0, 0});
    for (const wchar_t* name : {L"alpha", L"beta", L"gamma"}) run(std::wstring(L"SG_addObject ") + name);
    // Not measured yet: all at distance 0, in graph order.
    EXPECT_EQ(run(L"SG_getAllObjectNames"), L"alpha Pos: 1.5 -2 0\nbeta Pos: 0 0 10\ngamma Pos: 0 0 0.25\n");

    camera(L"front", {0, 0, -20}, 1, 100);
    const std::wstring farFirst = L"beta Pos: 0 0 10\ngamma Pos: 0 0 0.25\nalpha Pos: 1.5 -2 0\n";
    EXPECT_EQ(run(L"SG_getVisibleObjectNames front"), farFirst);
    EXPECT_EQ(run(L"SG_getVisibleObjectNames Front"), L"Camera nicht gefunden");
    EXPECT_EQ(run(L"SG_getVisibleObjectNames NULL"), L"Camera nicht gefunden");
    ASSERT_EQ(run(L"CAM_setActiveCamera front"), L"Camera ist Aktiv!");
    EXPECT_EQ(run(L"SG_getVisibleObjectNames NULL"), farFirst);
    // The distances stay measured for the full listing.
    EXPECT_EQ(run(L"SG_getAllObjectNames"), farFirst);
    // Seen from behind, the order turns round.
    camera(L"back", {0, 0, 30}, 1, 100);
    EXPECT_EQ(run(L"SG_getVisibleObjectNames back"), L"alpha Pos: 1.5 -2 0\ngamma Pos: 0 0 0.25\nbeta Pos: 0 0 10\n");

    struct Completion {
        const wchar_t* line;
        std::vector<std::wstring> expected;
    };
    // The console puts the command before each candidate.
    const Completion completions[] = {
        {L"SG_removeObject ", {L"SG_removeObject alpha", L"SG_removeObject beta", L"SG_removeObject gamma"}},
        {L"SG_removeObject g", {L"SG_removeObject gamma"}},
        {L"SG_addObject ", {L"SG_addObject alpha", L"SG_addObject beta", L"SG_addObject gamma", L"SG_addObject other"}},
        {L"SG_addObject o", {L"SG_addObject other"}},
        {L"SG_getAllObjectNames a", {}},
    };
    for (const Completion& c : completions) EXPECT_EQ(complete(c.line), c.expected) << c.line;
}

}  // namespace
