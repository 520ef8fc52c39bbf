// The scene object base: its description with every key, the transform
// setters and read-outs, copies and their instancing group, the light
// attach points switched by hand, by the scene graph and by time, sounds,
// and a camera cycling through an object's camera attach points.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/runtime/sound/playing_sound_cue.h"
#include "engine/scene/base_objekt.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/scene_lights.h"
#include "platform/os/crt_random.h"
#include "testing/engine_test_support.h"

namespace {

using Orvo::BaseObjekt;
using Orvo::XMLNode;
using platform::math::Matrix;
using platform::math::Quaternion;
using platform::math::Vector3;

// The smallest concrete object the tests can build. It supplies the clone and bounding volume
// methods, and puts a recorder in front of playSound, so that tests can count requested sounds
// even when no sound bank exists and nothing is heard.
class PlainObjekt : public BaseObjekt {
public:
    using BaseObjekt::BaseObjekt;
    // Only the base part is copied. The list of played names starts empty in a copy, so a clone
    // does not inherit the sounds requested from its source.
    PlainObjekt(const PlainObjekt& other) : BaseObjekt(other) {}
    // The caller receives a new object with a reference of its own and has to give it back with
    // release().
    BaseObjekt* clone() const override { return new PlainObjekt(*this); }
    // The box is built around the effective position, not the stored one, so it moves with an
    // object that follows the camera. An object at (5, 0, 0) gets the box (4, -1, -1) to (6, 1,
    // 1); the distance fading test depends on this size.
    void calcBoundingBox() override {
        const Vector3 p = getEffectivePosition();
        boundingBox = Orvo::AABB(p - Vector3(1, 1, 1), p + Vector3(1, 1, 1));
    }
    void calcBoundingSphere() override {}
    // The name is recorded before the base decides whether it can play, so a request that returns
    // null still counts.
    Orvo::Ref<Orvo::PlayingSoundCue> playSound(const std::wstring& name, const BaseObjekt* requester) override {
        played.push_back(name);
        return BaseObjekt::playSound(name, requester);
    }
    std::vector<std::wstring> played;
};

// Parses a description. The check is an EXPECT because ASSERT cannot be used in a function that
// returns a value; after a parse error the test is marked failed but goes on with whatever the
// root holds.
XMLNode node(const std::wstring& text) {
    XMLNode root;
    EXPECT_TRUE(Orvo::loadConfigText(root, text));
    return root;
}

// Builds an object from text. The deleter calls release() instead of delete because objects are
// reference counted, and the pointer stands for the one reference the constructor made. The
// description is a local that is gone on return, while the object lives on.
std::unique_ptr<PlainObjekt, void (*)(PlainObjekt*)> make(const std::wstring& text) {
    XMLNode description = node(text);
    return {new PlainObjekt(description, nullptr), [](PlainObjekt* o) { o->release(); }};
}

void expectNear(const Vector3& got, const Vector3& want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// Compares component by component. A quaternion and its negation describe the same rotation but
// would fail here, so expected values must carry the sign the code produces.
void expectNear(const Quaternion& got, const Quaternion& want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
    EXPECT_NEAR(got.w, want.w, tolerance);
}

// The renderer's side of the lights: one template per name, copies counted.
class FakeLight : public Orvo::SceneLight {
public:
    explicit FakeLight(const std::wstring& name) : SceneLight(name) {}
    // Only the name goes into the copy. Its attach point starts as null until setAttachPoint is
    // called, which lets a test tell a bound copy from an unbound one.
    SceneLight* clone() const override { return new FakeLight(getName()); }
    void setAttachPoint(Orvo::AttachPoint* at) override { point = at; }
    Orvo::AttachPoint* point = nullptr;
};

// Installs itself as the light host for its own lifetime. A test must declare it before the
// objects whose lights it serves: locals are destroyed in reverse order, so the objects can still
// take their lights out of the active list while the host exists.
class FakeLightHost : public Orvo::SceneLightHost {
public:
    FakeLightHost() { Orvo::setSceneLightHost(this); }
    // The host is unregistered before the template is released, so no lookup can reach a lamp that
    // is already gone.
    ~FakeLightHost() override {
        Orvo::setSceneLightHost(nullptr);
        lamp->release();
    }
    // Hands out the shared template without adding a reference. A name other than LAMP, such as
    // FEHLT, gives null, which is how the tests play a missing template.
    Orvo::SceneLight* findLightTemplate(const std::wstring& name) override {
        return name == lamp->getName() ? lamp : nullptr;
    }
    // Adding a light twice leaves one entry, so the size of the list is the number of different
    // lights that are on.
    void addLight(Orvo::SceneLight* light) override {
        if (std::find(active.begin(), active.end(), light) == active.end()) active.push_back(light);
    }
    void removeLight(Orvo::SceneLight* light) override { std::erase(active, light); }
    // The host owns the first reference to the template and drops it in its destructor. The active
    // list below holds plain pointers and owns nothing, so it does not disturb the reference
    // counts a test checks.
    FakeLight* lamp = new FakeLight(L"LAMP");
    std::vector<Orvo::SceneLight*> active;
};

TEST(BaseObjektDescription, KeysAndDefaults) {
    // Without BASE_DATA: the origin, no rotation, unit scale, opaque, the
    // "DEFAULT" attach point, lights switched automatically and off.
    auto plain = make(L"<OBJEKT NAME=\"Kiste\"></OBJEKT>");
    EXPECT_EQ(plain->getName(), L"Kiste");
    expectNear(*plain->getPosition(), {0, 0, 0});
    expectNear(*plain->getScale(), {1, 1, 1});
    expectNear(plain->getRotation(), {0, 0, 0, 1});
    EXPECT_EQ(plain->alpha, 1.0f);
    EXPECT_FALSE(plain->isTransparent());
    ASSERT_EQ(plain->getCameraAttachPointCount(), 1u);
    EXPECT_EQ(plain->getCameraAttachPoint(0)->getName(), L"DEFAULT");
    EXPECT_EQ(plain->getCameraAttachPoint(1), nullptr);
    EXPECT_TRUE(plain->autoSwitch);
    EXPECT_FALSE(plain->lightsOn);
    EXPECT_TRUE(plain->insertInSceneGraph);

    // One row: the FAR_DIST attribute, the four distances expected from it and whether fading is
    // expected to be on.
    struct Case {
        const wchar_t* baseData;
        float fade[4];
        bool fading;
    };
    // The largest finite float, used as the distance where no limit was given.
    const float big = 3.4028235e38f;
    // The first number switches fading and the rest are distances. Two distances fill the last two
    // slots and leave the first two at 0; three or four fill from the front. Slots without a value
    // at the far end stay at the largest float, as in the row "1", which fades but has no limit.
    const Case fades[] = {
        {L"FAR_DIST=\"1 10 20\"", {0, 0, 10, 20}, true},
        {L"FAR_DIST=\"1 5 10 15 20\"", {5, 10, 15, 20}, true},
        {L"FAR_DIST=\"0 5 10 15\"", {5, 10, 15, big}, false},
        {L"FAR_DIST=\"1\"", {0, 0, big, big}, true},
    };
    for (const Case& c : fades) {
        auto o = make(std::wstring(L"<OBJEKT><BASE_DATA ") + c.baseData + L"></BASE_DATA></OBJEKT>");
        SCOPED_TRACE(c.baseData);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(o->fadeDistances[i], c.fade[i]);
        EXPECT_EQ(o->distanceFading, c.fading);
        // Distance fading counts as transparent.
        EXPECT_EQ(o->isTransparent(), c.fading);
    }

    auto full = make(
        LR"(<OBJEKT NAME="Voll">
        <BASE_DATA TRANSPARENT="0" ALPHA="0.25" MASK_COLOR="FF00FF00" BILLBOARD="2" MOVE_WITH_CAMERA="1"
                   PRIORITY="-3" INSERT_IN_SCENEGRAPH="0" EFFECT="unbekannt">
            <RENDERPASSES DEFAULT="1"><SHADOW ENABLED="0"></SHADOW></RENDERPASSES>
            <POSITION X="1" Y="2" Z="3"></POSITION>
            <SCALE X="2"></SCALE>
            <ROTATION YAW="90"></ROTATION>
            <ROTATION_QUAT X="0" Y="0" Z="0" W="2"></ROTATION_QUAT>
            <LIGHT_PARAMS LIGHTS_ON="1" AUTO_SWITCH_LIGHTS="0" LIGHT_TYPE="101">
                <LIGHT_ATTACH NAME="L1" LIGHT_NAME="LAMP" LIGHT_ON="20" LIGHT_OFF="4 1"></LIGHT_ATTACH>
                <LIGHT_ATTACH NAME="L2"></LIGHT_ATTACH>
            </LIGHT_PARAMS>
            <CAMERA_ATTACH NAME="VORNE"></CAMERA_ATTACH>
            <CAMERA_ATTACH NAME="HINTEN"></CAMERA_ATTACH>
        </BASE_DATA>
        <TEXTURES USE_STANDARD_ENV="1"></TEXTURES>
        <SOUNDS><SOUND NAME="klick" SOUNDBANK="bank" CUE_NAME="cue"></SOUND><SOUND></SOUND></SOUNDS>
        <AMBIENT_SOUNDS ANZ_SOUNDS_MIN="2" ANZ_SOUNDS_MAX="5">"|klick|" "|wind|"</AMBIENT_SOUNDS>
    </OBJEKT>)");
    EXPECT_EQ(full->alpha, 0.25f);
    // TRANSPARENT is 0 here, yet an alpha of 0.25 is enough to make the object count as
    // transparent.
    EXPECT_TRUE(full->isTransparent());
    // Pairs of FF become 1 and pairs of 00 become 0. The array does not follow the order of the
    // digits, since that would put a 1 first.
    const float* mask = full->getMaskColor();
    EXPECT_EQ(mask[0], 0.0f);
    EXPECT_EQ(mask[1], 1.0f);
    EXPECT_EQ(mask[2], 0.0f);
    EXPECT_EQ(mask[3], 1.0f);
    EXPECT_EQ(full->billboard, 2);
    EXPECT_EQ(full->moveWithCamera, 1);
    EXPECT_EQ(full->priority, -3);
    EXPECT_FALSE(full->insertInSceneGraph);
    // An effect name that cannot be resolved leaves the bundle null; the rest of the description
    // is still read.
    EXPECT_EQ(full->getEffectBundle(), nullptr);
    // SHADOW is turned off by its own entry, while COLOR has none and falls back to DEFAULT="1".
    EXPECT_FALSE(full->isEnabledInPass({L"SHADOW"}));
    EXPECT_TRUE(full->isEnabledInPass({L"COLOR"}));
    expectNear(*full->getPosition(), {1, 2, 3});
    expectNear(full->getEffectivePosition(), {1, 2, 3});
    // Only X given: the other axes are 0, a flat object.
    expectNear(*full->getScale(), {2, 0, 0});
    // The quaternion node wins over ROTATION and is normalised.
    expectNear(full->getRotation(), {0, 0, 0, 1});
    EXPECT_TRUE(full->lightsOn);
    EXPECT_FALSE(full->autoSwitch);
    // The digits of LIGHT_TYPE are read as binary flags: 101 is 4 + 0 + 1 = 5.
    EXPECT_EQ(full->lightType, 5u);
    ASSERT_EQ(full->getLightAttachPoints().size(), 2u);
    const BaseObjekt::LightAttachPoint& l1 = *full->getLightAttachPoints()[0];
    EXPECT_EQ(l1.getLightName(), L"LAMP");
    EXPECT_EQ(l1.getOnTime(), 20.0f);
    // In "4 1" the first number is the time and the second its spread. A freshly loaded point
    // reports the plain 4; the spread comes into play when the object is copied.
    EXPECT_EQ(l1.getOffTime(), 4.0f);
    // A point without times gets on at 3.5 and off at 1.5, a window that runs past the end of the
    // day.
    EXPECT_EQ(full->getLightAttachPoints()[1]->getOnTime(), 3.5f);
    EXPECT_EQ(full->getLightAttachPoints()[1]->getOffTime(), 1.5f);
    // CAMERA_ATTACH children replace "DEFAULT".
    ASSERT_EQ(full->getCameraAttachPointCount(), 2u);
    EXPECT_EQ(full->getCameraAttachPoint(0)->getName(), L"VORNE");
    EXPECT_EQ(full->getCameraAttachPoint(1)->getName(), L"HINTEN");
    EXPECT_TRUE(full->useStandardEnv);
    // A SOUND element without attributes still makes an entry, so the positions in the list match
    // those in the description.
    ASSERT_EQ(full->getSounds().size(), 2u);
    EXPECT_EQ(full->getSounds()[0]->getName(), L"klick");
    EXPECT_EQ(full->getSounds()[0]->getSoundbank(), L"bank");
    EXPECT_EQ(full->getSounds()[0]->getCueName(), L"cue");
    EXPECT_EQ(full->getSounds()[1]->getSoundbank(), L"");
    // The quotes and bars around the names are stripped and their order is kept.
    EXPECT_EQ(full->getAmbientSoundNames(), (std::vector<std::wstring>{L"klick", L"wind"}));
    EXPECT_EQ(full->ambientMin, 2);
    EXPECT_EQ(full->ambientMax, 5);

    // ROTATION_EULER alone: heading 90 turns about y.
    auto euler = make(L"<OBJEKT><BASE_DATA><ROTATION_EULER HEADING=\"90\"></ROTATION_EULER></BASE_DATA></OBJEKT>");
    // A quaternion holds the half angle: sine and cosine of 45 degrees are both 0.7071068, here in
    // y and w.
    expectNear(euler->getRotation(), {0, 0.7071068f, 0, 0.7071068f});
    // ROTATION_EULER over ROTATION, whatever the order in the file.
    auto both = make(
        L"<OBJEKT><BASE_DATA><ROTATION_EULER BANK=\"0\"></ROTATION_EULER><ROTATION YAW=\"90\"></ROTATION>"
        L"</BASE_DATA></OBJEKT>");
    // YAW 90 would have given 0.7071068 in y and w. The identity shows that the Euler node won
    // although it stands first and only names a bank of 0.
    expectNear(both->getRotation(), {0, 0, 0, 1});
}

TEST(BaseObjektTransform, SettersSignalOnlyRealChangesAndMoveTheAttachPoints) {
    auto o = make(L"<OBJEKT NAME=\"K\"></OBJEKT>");
    int moved = 0, changed = 0;
    // Counts the signals. The members are pointers because a local class cannot use the local
    // variables around it. The base has_slots disconnects in its destructor, and the counter is
    // declared after the object, so it disconnects while the object still lives.
    struct Counter : sigslot::has_slots<> {
        int* moved;
        int* changed;
        void onMoved(BaseObjekt&, const Vector3&) { ++*moved; }
        void onChanged(BaseObjekt&) { ++*changed; }
    } counter;
    counter.moved = &moved;
    counter.changed = &changed;
    o->positionChanged.connect(&counter, &Counter::onMoved);
    o->changed.connect(&counter, &Counter::onChanged);
    EXPECT_TRUE(o->setPosition({1, 2, 3}));
    // Setting the same position again returns false and must raise neither signal, so both
    // counters stay at 1.
    EXPECT_FALSE(o->setPosition({1, 2, 3}));
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(changed, 1);
    // The scale is 1 by default, so this is no change and must not be counted; only the next call
    // brings the counter to 2.
    EXPECT_FALSE(o->setScale({1, 1, 1}));
    EXPECT_TRUE(o->setScale({2, 2, 2}));
    EXPECT_EQ(changed, 2);
    // The attach points follow the world matrix.
    Orvo::AttachPoint* point = o->getCameraAttachPoint(0);
    // The world matrix of the point is brought up to date before it is read.
    point->updateWorld();
    expectNear(point->getWorldPosition(), {1, 2, 3});

    // Alpha is clamped to the range 0 to 1: 1.7 becomes 1 and -2 becomes 0.
    o->setAlpha(1.7f);
    EXPECT_EQ(o->alpha, 1.0f);
    o->setAlpha(-2.0f);
    EXPECT_EQ(o->alpha, 0.0f);

    // A matrix decomposed back into scale, rotation and position.
    const Quaternion q = platform::math::quaternionRotationYawPitchRoll(0.3f, 0.2f, 0.1f);
    // Three different scale factors and a negative coordinate make a swapped axis or a lost sign
    // show up. The angles are small, so the quaternion comes back with the same sign and can be
    // compared directly.
    const Vector3 s{2, 3, 4}, t{5, -6, 7};
    EXPECT_TRUE(o->setTransform(platform::math::matrixTransformation(nullptr, nullptr, &s, nullptr, &q, &t)));
    expectNear(*o->getScale(), s);
    expectNear(*o->getPosition(), t);
    expectNear(o->getRotation(), q);

    // Read-outs in degrees.
    struct Turn {
        float yaw, pitch, roll;
        Vector3 yawPitchRoll;
    };
    // Rows turn about one axis at most, so the expected angles are the ones put in. Negative
    // angles come back wrapped into a full circle: -30 is read as 360 - 30 = 330.
    const Turn turns[] = {
        {0, 0, 0, {0, 0, 0}},
        {0, 30, 0, {0, 30, 0}},
        {0, 0, 45, {0, 0, 45}},
        {0, -30, 0, {0, 330, 0}},
    };
    for (const Turn& turn : turns) {
        o->setRotation(turn.yaw, turn.pitch, turn.roll);
        SCOPED_TRACE(turn.pitch);
        expectNear(o->getYawPitchRoll(), turn.yawPitchRoll, 2e-3f);
    }
    o->setRotationEuler(0, 0, 0);
    expectNear(o->getHeadingAttitudeBank(), {0, 0, 0});
    o->setRotationEuler(30, 20, 10);
    expectNear(o->getHeadingAttitudeBank(), {30, 20, 10}, 2e-3f);
    // Past the pole the attitude stays at 90.
    o->setRotationEuler(10, 90, 0);
    // At an attitude of 90, heading and bank turn about the same axis, so many pairs describe this
    // rotation. The expected answer puts the whole turn into the heading and leaves the bank at 0.
    expectNear(o->getHeadingAttitudeBank(), {10, 90, 0}, 2e-3f);
}

// Runs a test with the engine started. The graph is fetched only after the base set-up, because it
// comes from the engine instance; the fixture borrows it and does not release it.
class BaseObjektSceneTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        graph = Orvo::OrvoEngine::getInstance()->getSceneGraph();
        ASSERT_NE(graph, nullptr);
    }
    Orvo::SceneGraph* graph = nullptr;
};

TEST_F(BaseObjektSceneTest, CameraFollowingAndBillboards) {
    // The camera is reference counted too and is held by a plain pointer, so the test has to
    // release it at its end.
    auto* camera = new Orvo::LookAtCamera(L"c");
    camera->setEyePosition({5, 0, 0});
    camera->setLookAt({5, 0, 1});
    auto once = make(L"<OBJEKT><BASE_DATA MOVE_WITH_CAMERA=\"1\"><POSITION X=\"1\"></POSITION></BASE_DATA></OBJEKT>");
    auto follows =
        make(L"<OBJEKT><BASE_DATA MOVE_WITH_CAMERA=\"2\"><POSITION X=\"1\"></POSITION></BASE_DATA></OBJEKT>");
    once->calcCameraParams(*camera, nullptr);
    follows->calcCameraParams(*camera, nullptr);
    expectNear(once->getEffectivePosition(), {1, 0, 0});
    // With the value 2 the eye is added to the object's own position: (5, 0, 0) + (1, 0, 0) = (6,
    // 0, 0). The stored position stays at (1, 0, 0), so the offset does not add up from frame to
    // frame.
    expectNear(follows->getEffectivePosition(), {6, 0, 0});
    expectNear(*follows->getPosition(), {1, 0, 0});
    // Measured from the eye at x = 5 to the effective position at x = 6; the stored position would
    // give 4.
    EXPECT_EQ(*follows->getCameraDistance(), 1.0);

    // Distance fading: the eye inside the box keeps the object in range,
    // however small the cull distance.
    auto faded = make(L"<OBJEKT><BASE_DATA FAR_DIST=\"1 1 2\"><POSITION X=\"5\"></POSITION></BASE_DATA></OBJEKT>");
    faded->calcCameraParams(*camera, nullptr);
    EXPECT_TRUE(faded->isInRange());
    faded->setPosition({5, 0, 10});
    // Ten units away along z, the nearest face of the box is 9 from the eye, well beyond the far
    // distance of 2. The camera values are calculated again so that the check sees the new
    // position.
    faded->calcCameraParams(*camera, nullptr);
    EXPECT_FALSE(faded->isDrawable());
    camera->release();
}

// Follows one instancing group through its life: copies join, the master goes first, then the
// remaining member.
TEST_F(BaseObjektSceneTest, CopiesJoinTheRootGroupAndTheGroupOutlivesItsMaster) {
    auto* first = new PlainObjekt(L"first");
    BaseObjekt* copy = first->clone();
    // A copy of a copy joins the group of the first object instead of starting a chain, which is
    // why the first object lists two instances.
    BaseObjekt* copyOfCopy = copy->clone();
    EXPECT_EQ(first->getInstances().size(), 2u);
    EXPECT_EQ(copy->getInstanceMaster(), first);
    EXPECT_EQ(copyOfCopy->getInstanceMaster(), first);
    EXPECT_NE(copy->getCameraAttachPoint(0), first->getCameraAttachPoint(0));
    first->release();
    // One copy is the master now, the other its instance.
    BaseObjekt* master = copy->getInstances().empty() ? copyOfCopy : copy;
    BaseObjekt* member = master == copy ? copyOfCopy : copy;
    EXPECT_EQ(master->getInstances().size(), 1u);
    EXPECT_EQ(member->getInstanceMaster(), master);
    // A leaving member takes itself off the master's list. The last object left is its own master
    // again.
    member->release();
    EXPECT_TRUE(master->getInstances().empty());
    EXPECT_EQ(master->getInstanceMaster(), master);
    master->release();
}

TEST_F(BaseObjektSceneTest, LightsSwitchByHandByTheGraphAndByTime) {
    FakeLightHost host;
    auto o = make(
        LR"(<OBJEKT NAME="Laterne"><BASE_DATA><LIGHT_PARAMS LIGHTS_ON="1">
        <LIGHT_ATTACH NAME="A" LIGHT_NAME="LAMP" LIGHT_ON="1" LIGHT_OFF="2"></LIGHT_ATTACH>
        <LIGHT_ATTACH NAME="B" LIGHT_NAME="FEHLT"></LIGHT_ATTACH>
        </LIGHT_PARAMS></BASE_DATA></OBJEKT>)");
    BaseObjekt::LightAttachPoint& a = *o->getLightAttachPoints()[0];
    BaseObjekt::LightAttachPoint& b = *o->getLightAttachPoints()[1];
    // Outside a graph the time does nothing.
    o->autoSwitchLights(1.5f);
    // The time 1.5 lies inside the window 1..2, so only the absence of a graph keeps the light
    // off.
    EXPECT_FALSE(a.isOn());
    // Entering the graph switches the lights on: a copy of the template
    // bound to the point; a missing template only marks the point on.
    graph->addObject(o.get(), true);
    EXPECT_TRUE(a.isOn());
    ASSERT_NE(a.getLight(), nullptr);
    EXPECT_NE(a.getLight(), host.lamp);
    // The cast holds because the host's template is a FakeLight and its clone makes another one.
    EXPECT_EQ(static_cast<FakeLight*>(a.getLight())->point, &a);
    EXPECT_TRUE(b.isOn());
    EXPECT_EQ(b.getLight(), nullptr);
    EXPECT_EQ(host.active, (std::vector<Orvo::SceneLight*>{a.getLight()}));

    // On window 1..2: off at 2.5 and at 0.5, on again at 1.5; at the ends
    // nothing changes.
    struct Step {
        float time;
        bool on;
    };
    // The order of the steps matters, because a time exactly on a limit keeps the previous state:
    // 2.0 follows an "on" and stays on, 1.0 follows an "off" and stays off.
    const Step steps[] = {{2.5f, false}, {1.5f, true}, {2.0f, true}, {0.5f, false}, {1.0f, false}, {1.5f, true}};
    for (const Step& step : steps) {
        o->autoSwitchLights(step.time);
        EXPECT_EQ(a.isOn(), step.on) << step.time;
    }
    graph->removeObject(o.get(), true);
    EXPECT_FALSE(a.isOn());
    EXPECT_TRUE(host.active.empty());
    // The light is kept for the next switch-on.
    EXPECT_NE(a.getLight(), nullptr);

    // The default window (on 3.5, off 1.5) wraps: on at 4 and 1, off at 2,
    // unchanged at 1.5 and 3.5.
    auto lamp = make(
        LR"(<OBJEKT><BASE_DATA><LIGHT_PARAMS>
        <LIGHT_ATTACH LIGHT_NAME="LAMP"></LIGHT_ATTACH></LIGHT_PARAMS></BASE_DATA></OBJEKT>)");
    graph->addObject(lamp.get(), true);
    BaseObjekt::LightAttachPoint& c = *lamp->getLightAttachPoints()[0];
    // The window runs from 3.5 over midnight to 1.5, so a time counts as on if it is above 3.5 or
    // below 1.5. Again the limits repeat the state before them: 1.5 follows an "on", the last 3.5
    // an "off".
    const Step wrapping[] = {{3.5f, false}, {4.0f, true}, {1.0f, true}, {1.5f, true}, {2.0f, false}, {3.5f, false}};
    for (const Step& step : wrapping) {
        lamp->autoSwitchLights(step.time);
        EXPECT_EQ(c.isOn(), step.on) << step.time;
    }
    graph->removeObject(lamp.get(), true);

    // setLightsOn with automatic switching outside a graph switches off.
    auto hand = make(
        LR"(<OBJEKT><BASE_DATA><LIGHT_PARAMS AUTO_SWITCH_LIGHTS="0">
        <LIGHT_ATTACH LIGHT_NAME="LAMP"></LIGHT_ATTACH></LIGHT_PARAMS></BASE_DATA></OBJEKT>)");
    hand->setLightsOn(true, 0);
    EXPECT_TRUE(hand->getLightAttachPoints()[0]->isOn());
    hand->setLightsOn(false, 0);
    // The second argument selects automatic switching, which the description had turned off. The
    // request for light is overruled, since outside a graph automatic switching keeps it dark.
    hand->setLightsOn(true, 1);
    EXPECT_TRUE(hand->autoSwitch);
    EXPECT_FALSE(hand->getLightAttachPoints()[0]->isOn());
}

// Which of the watched objects have been destroyed.
struct PartWatch : sigslot::has_slots<> {
    // Null parts are reported and not counted, so the number watched matches the number of
    // connections made.
    void watch(Orvo::NamedObject* part) {
        ASSERT_NE(part, nullptr);
        part->destroyed.connect(this, &PartWatch::onDestroyed);
        ++watched;
    }
    // The pointer is kept only as an address to compare; the object behind it is going away and
    // must not be used through this list.
    void onDestroyed(Orvo::NamedObject* part) { gone.push_back(part); }
    std::size_t watched = 0;
    std::vector<Orvo::NamedObject*> gone;
};

// The attach points, lights and sounds of the object, each watched.
std::vector<Orvo::NamedObject*> watchParts(const BaseObjekt& object, PartWatch& watch) {
    // The order is camera points, then light points followed by their lights, then sounds. It is
    // the same for an object and its copy, so equal indexes name matching parts.
    std::vector<Orvo::NamedObject*> parts;
    for (uint32_t i = 0; i < object.getCameraAttachPointCount(); ++i) parts.push_back(object.getCameraAttachPoint(i));
    for (BaseObjekt::LightAttachPoint* point : object.getLightAttachPoints()) {
        parts.push_back(point);
        // A point has no light until it is first switched on, and a null part fails the watch.
        // Lights must therefore be on before this is called.
        parts.push_back(point->getLight());
    }
    for (BaseObjekt::PlayableSound* sound : object.getSounds()) parts.push_back(sound);
    for (Orvo::NamedObject* part : parts) watch.watch(part);
    return parts;
}

TEST_F(BaseObjektSceneTest, AnObjectAndItsCopyEachHoldTheirOwnPartsOnceAndGiveThemBack) {
    FakeLightHost host;
    auto o = make(
        LR"(<OBJEKT NAME="Laterne"><BASE_DATA><LIGHT_PARAMS>
        <LIGHT_ATTACH NAME="A" LIGHT_NAME="LAMP"></LIGHT_ATTACH></LIGHT_PARAMS>
        <CAMERA_ATTACH NAME="Vorne"></CAMERA_ATTACH><CAMERA_ATTACH NAME="Hinten"></CAMERA_ATTACH></BASE_DATA>
        <SOUNDS><SOUND NAME="klang" SOUNDBANK="x" CUE_NAME="y"></SOUND></SOUNDS></OBJEKT>)");
    o->switchLightsOn();
    BaseObjekt* copy = o->clone();
    copy->switchLightsOn();
    // Two active lights show that the copy made one of its own instead of sharing the original's.
    ASSERT_EQ(host.active.size(), 2u);

    PartWatch watch;
    const std::vector<Orvo::NamedObject*> own = watchParts(*o, watch);
    const std::vector<Orvo::NamedObject*> copied = watchParts(*copy, watch);
    // Two camera points, the light point and its light, the sound.
    ASSERT_EQ(own.size(), 5u);
    ASSERT_EQ(copied.size(), 5u);
    for (std::size_t i = 0; i < own.size(); ++i) {
        SCOPED_TRACE(Orvo::toNarrow(own[i]->getName()));
        EXPECT_NE(own[i], copied[i]);
        // A count of 1 means the part is held by its owner alone, so releasing the owner destroys
        // it. A higher count would keep it alive and the later checks would fail.
        EXPECT_EQ(own[i]->getRefCount(), 1);
        EXPECT_EQ(copied[i]->getRefCount(), 1);
    }

    // The copy gives back exactly its own parts, its light leaving the
    // active set; the object keeps its parts and its light on.
    copy->release();
    // A copy is sorted, along with the expected parts, because the order of destruction is not
    // laid down. Comparing whole lists also catches a part reported twice or one that belongs to
    // the original.
    std::vector<Orvo::NamedObject*> gone = watch.gone;
    std::sort(gone.begin(), gone.end());
    std::vector<Orvo::NamedObject*> expected = copied;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(gone, expected);
    EXPECT_EQ(host.active, (std::vector<Orvo::SceneLight*>{o->getLightAttachPoints()[0]->getLight()}));

    o.reset();
    // With the original gone too, the ten watched parts have been reported, five from each object.
    EXPECT_EQ(watch.gone.size(), watch.watched);
    EXPECT_TRUE(host.active.empty());
}

TEST(BaseObjektLights, CopiesDrawNewSwitchTimesFromTheRunTimeGenerator) {
    auto o = make(
        LR"(<OBJEKT><BASE_DATA><LIGHT_PARAMS>
        <LIGHT_ATTACH LIGHT_ON="20" LIGHT_OFF="4 1"></LIGHT_ATTACH></LIGHT_PARAMS></BASE_DATA></OBJEKT>)");
    // Seeding, drawing two numbers and seeding again with the same value tells the test in advance
    // which numbers the clone will draw. The first draw belongs to the on time even without a
    // spread, so it has to be taken here to reach the second.
    platform::os::crtSrand(7);
    const double r1 = platform::os::crtRand() / 32767.0;
    const double r2 = platform::os::crtRand() / 32767.0;
    platform::os::crtSrand(7);
    BaseObjekt* copy = o->clone();
    const BaseObjekt::LightAttachPoint& point = *copy->getLightAttachPoints()[0];
    // No spread for the on time: exactly 20; the off time within 4 ± 1.
    EXPECT_EQ(point.getOnTime(), 20.0f);
    // The spread of 1 is scaled by 1 - 2r, which runs from 1 at r = 0 to -1 at r = 1, so the time
    // lies between 5 and 3.
    EXPECT_FLOAT_EQ(point.getOffTime(), float(4.0 + (1.0 - 2.0 * r2)));
    (void)r1;
    EXPECT_FALSE(point.isOn());
    copy->release();
}

TEST(BaseObjektSounds, ForeignRequestersAndAmbientSoundsOnce) {
    auto o = make(
        LR"(<OBJEKT><SOUNDS><SOUND NAME="a" SOUNDBANK="x" CUE_NAME="y"></SOUND></SOUNDS>
        <AMBIENT_SOUNDS ANZ_SOUNDS_MIN="2" ANZ_SOUNDS_MAX="2">"|a|" "|b|"</AMBIENT_SOUNDS></OBJEKT>)");
    auto other = make(L"<OBJEKT></OBJEKT>");
    EXPECT_EQ(o->playSound(L"a", other.get()), nullptr);
    // No sound bank of that name: nothing plays.
    EXPECT_EQ(o->playSound(L"a", o.get()), nullptr);
    EXPECT_EQ(o->playSound(L"fehlt", nullptr), nullptr);
    // The direct calls above were recorded as well and would spoil the count that follows.
    o->played.clear();
    o->startAmbientSounds();
    EXPECT_EQ(o->played.size(), 2u);
    // Starting again adds no further requests; the count stays at the two from the first start.
    o->startAmbientSounds();
    EXPECT_EQ(o->played.size(), 2u);
    // Without ambient names nothing plays, whatever the counts.
    auto quiet = make(L"<OBJEKT><AMBIENT_SOUNDS ANZ_SOUNDS_MIN=\"3\"></AMBIENT_SOUNDS></OBJEKT>");
    quiet->startAmbientSounds();
    EXPECT_TRUE(quiet->played.empty());
}

TEST(BaseObjektSounds, AmbientPickFollowsTheRunTimeGenerator) {
    // One round (minimum and maximum 1), then the name index
    // trunc((5 - 1) x (1 - r)). The generator seeded with 1 gives 41, then
    // 18467: the index is trunc(4 x 14300 / 32767) = trunc(1.7457) = 1.
    auto o = make(
        LR"(<OBJEKT><AMBIENT_SOUNDS ANZ_SOUNDS_MIN="1" ANZ_SOUNDS_MAX="1">"|a|" "|b|" "|c|" "|d|" "|e|"</AMBIENT_SOUNDS>
        </OBJEKT>)");
    // Seeding comes after the object is built, so the first number drawn goes to the round count
    // and the second to the name index.
    platform::os::crtSrand(1);
    o->startAmbientSounds();
    EXPECT_EQ(o->played, std::vector<std::wstring>{L"b"});
}

TEST(CameraAttachPoints, FollowTheCarriersTurnAndScale) {
    // A point 4 in front (-z) of an object at (2, 0.5, 0) turned 90 degrees
    // about y and scaled by 2: scaled to -8 along z, turned onto -x, moved.
    auto o = make(
        LR"(<OBJEKT><BASE_DATA><POSITION X="2" Y="0.5" Z="0"></POSITION><ROTATION YAW="90"></ROTATION>
        <SCALE X="2" Y="2" Z="2"></SCALE>
        <CAMERA_ATTACH NAME="hinten"><POSITION Z="-4"></POSITION></CAMERA_ATTACH></BASE_DATA></OBJEKT>)");
    Orvo::AttachPoint* point = o->getCameraAttachPoint(0);
    ASSERT_NE(point, nullptr);
    point->updateWorld();
    // Scaling and turning come before the move: -4 x 2 = -8 on x after the turn, then + 2 = -6.
    // The 0.5 in y is the carrier's own and is not scaled.
    expectNear(point->getWorldPosition(), {-6, 0.5f, 0});
    // Moving the carrier moves the point with it.
    o->setPosition({0, 0, 0});
    point->updateWorld();
    expectNear(point->getWorldPosition(), {-8, 0, 0});
}

TEST(CameraTargetList, CyclesThroughTheObjectsCameraAttachPoints) {
    auto o = make(
        LR"(<OBJEKT><BASE_DATA><CAMERA_ATTACH NAME="a"></CAMERA_ATTACH>
        <CAMERA_ATTACH NAME="b"></CAMERA_ATTACH><CAMERA_ATTACH NAME="c"></CAMERA_ATTACH></BASE_DATA></OBJEKT>)");
    auto* camera = new Orvo::LookAtCamera(L"cam");
    camera->setTargetList(o.get());
    EXPECT_EQ(camera->getTarget()->getName(), L"a");
    EXPECT_EQ(camera->nextTarget()->getName(), L"b");
    EXPECT_EQ(camera->nextTarget()->getName(), L"c");
    EXPECT_EQ(camera->nextTarget()->getName(), L"a");
    // Setting the list again goes back to the first point, so the step backwards has to wrap from
    // "a" to "c".
    camera->setTargetList(o.get());
    EXPECT_EQ(camera->previousTarget()->getName(), L"c");
    // The object going away leaves the camera without list and target.
    BaseObjekt* raw = o.release();
    raw->release();
    // The camera must not keep its target object alive; it has to notice the destruction and clear
    // both pointers, or nextTarget() would walk a dead object.
    EXPECT_EQ(camera->getTargetList(), nullptr);
    EXPECT_EQ(camera->getTarget(), nullptr);
    EXPECT_EQ(camera->nextTarget(), nullptr);
    camera->release();
}

}  // namespace
