// Attach points and cameras: the numbers the scene's examples give for the
// default cameras on a 1024 x 768 display, field-of-view arithmetic, the
// frustum and box test, target following and loss, focus smoothing, the
// depth-buffer focus and the signals of a refresh, also of a copy.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/xml_node.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/scene/attach_point.h"
#include "engine/scene/camera.h"
#include "engine/scene/depth_probe.h"
#include "engine/scene/objekt_manager.h"
#include "testing/engine_test_support.h"

namespace {

using platform::math::Matrix;
using platform::math::Plane;
using platform::math::Quaternion;
using platform::math::Vector3;

constexpr float kRootHalf = 0.70710678f;

::testing::AssertionResult near(const Vector3& a, const Vector3& e, float t = 1e-5f) {
    if (std::fabs(a.x - e.x) <= t && std::fabs(a.y - e.y) <= t && std::fabs(a.z - e.z) <= t)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << e.x << ", " << e.y
                                         << ", " << e.z << ")";
}

::testing::AssertionResult near(const Quaternion& a, const Quaternion& e, float t = 1e-5f) {
    if (std::fabs(a.x - e.x) <= t && std::fabs(a.y - e.y) <= t && std::fabs(a.z - e.z) <= t &&
        std::fabs(a.w - e.w) <= t)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ")";
}

::testing::AssertionResult near(const Plane& a, const Plane& e, float t = 1e-5f) {
    if (std::fabs(a.a - e.a) <= t && std::fabs(a.b - e.b) <= t && std::fabs(a.c - e.c) <= t &&
        std::fabs(a.d - e.d) <= t)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.a << ", " << a.b << ", " << a.c << ", " << a.d << ")";
}

template <class T>
struct Released {
    void operator()(T* object) const { object->release(); }
};
template <class T>
using Owned = std::unique_ptr<T, Released<T>>;

class CameraTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Orvo::OrvoEngine* engine = Orvo::OrvoEngine::getInstance();
        Orvo::D3DInitParams& params = engine->initParams.getD3DParams();
        // Binds the engine's parameters and makes a headless window.
        ASSERT_TRUE(engine->getD3DInterface()->createWindow());
        params.displayMode.width = 1024;
        params.displayMode.height = 768;
    }
};

struct SignalCount : sigslot::has_slots<sigslot::single_threaded> {
    int projection = 0, view = 0, changed = 0;
    void onProjection(Orvo::Camera&) { ++projection; }
    void onView(Orvo::Camera&) { ++view; }
    void onChanged(Orvo::Camera&) { ++changed; }
    void watch(Orvo::Camera& camera) {
        camera.onProjectionChanged.connect(this, &SignalCount::onProjection);
        camera.onViewChanged.connect(this, &SignalCount::onView);
        camera.onChanged.connect(this, &SignalCount::onChanged);
    }
};

TEST(AttachPointTest, DescriptionRotationsAndWorldPosition) {
    struct Case {
        const char* name;
        const wchar_t* children;  // child nodes to add: "R" rotation yaw 90, "Q" quaternion, "W" w only
        Quaternion expected;
    };
    const Case cases[] = {
        {"yaw 90", L"R", {0, kRootHalf, 0, kRootHalf}},
        {"quaternion wins", L"RQ", {0, 0, 1, 0}},
        {"quaternion normalised", L"W", {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Orvo::XMLNode node(L"ATTACH");
        node.addAttribute(L"NAME", L"point");
        for (const wchar_t* k = c.children; *k; ++k) {
            if (*k == L'R') node.addChild(L"ROTATION").addAttribute(L"YAW", 90.0f);
            if (*k == L'Q') {
                Orvo::XMLNode& q = node.addChild(L"ROTATION_QUAT");
                q.addAttribute(L"X", 0.0f);
                q.addAttribute(L"Y", 0.0f);
                q.addAttribute(L"Z", 1.0f);
                q.addAttribute(L"W", 0.0f);
            }
            if (*k == L'W') node.addChild(L"ROTATION_QUAT").addAttribute(L"W", 2.0f);
        }
        Owned<Orvo::AttachPoint> point(new Orvo::AttachPoint(node));
        EXPECT_EQ(point->getName(), L"point");
        EXPECT_TRUE(near(point->getRotation(), c.expected));
    }

    Orvo::XMLNode node(L"ATTACH");
    node.addChild(L"POSITION").addAttribute(L"X", 1.0f);
    Owned<Orvo::AttachPoint> point(new Orvo::AttachPoint(node));
    // The world matrix waits for the carrier's matrix.
    point->updateWorld();
    EXPECT_TRUE(near(point->getWorldPosition(), {0, 0, 0}));
    point->setParentMatrix(Matrix());
    point->updateWorld();
    EXPECT_TRUE(near(point->getWorldPosition(), {1, 0, 0}));
    point->setParentMatrix(platform::math::matrixTranslation(0, 2, 0));
    point->updateWorld();
    EXPECT_TRUE(near(point->getWorldPosition(), {1, 2, 0}));
    EXPECT_TRUE(near(platform::math::vec3TransformCoord({1, 2, 0}, point->getInverseWorldMatrix()), {0, 0, 0}));

    // Written back as position, scale and quaternion.
    Orvo::XMLNode written(L"ATTACH");
    point->writeConfig(written);
    ASSERT_TRUE(written.getChild(L"ROTATION_QUAT"));
    EXPECT_EQ(written.getChild(L"POSITION")->findAttribute(L"X")->getFloat(), 1.0f);
    EXPECT_EQ(written.getChild(L"SCALE")->findAttribute(L"Z")->getFloat(), 1.0f);
    EXPECT_EQ(written.getChild(L"ROTATION_QUAT")->findAttribute(L"W")->getFloat(), 1.0f);
    EXPECT_FALSE(written.getChild(L"ROTATION"));
}

TEST_F(CameraTest, DefaultLookAtCameraOnA1024By768Display) {
    Owned<Orvo::LookAtCamera> camera(new Orvo::LookAtCamera(L"cam"));
    EXPECT_NEAR(camera->getAspect(), 1.3333333f, 1e-6f);
    EXPECT_DOUBLE_EQ(camera->getEffectiveFov(), 90.0);
    double nearValue = 0, farValue = 0;
    camera->getNearFar(nearValue, farValue);
    EXPECT_DOUBLE_EQ(nearValue, 0.1);
    EXPECT_DOUBLE_EQ(farValue, 100.0);
    EXPECT_TRUE(near(camera->getEyePosition(), {0, 0, -1}));
    EXPECT_TRUE(near(camera->getLookAt(), {0, 0, 0}));
    EXPECT_TRUE(near(camera->getPosition(), {0, 0, -1}));
    const Matrix& p = camera->getProjection();
    EXPECT_NEAR(p.m[0][0], 0.75f, 1e-6f);
    EXPECT_NEAR(p.m[1][1], 1.0f, 1e-6f);
    EXPECT_NEAR(p.m[2][2], 1.001001f, 1e-6f);
    EXPECT_NEAR(p.m[3][2], -0.1001001f, 1e-6f);

    // Planes of the frustum in world space (the eye sits at z = -1):
    // horizontally tan = 4/3, so the left plane is 3x + 4(z + 1) >= 0.
    EXPECT_TRUE(near(camera->getFrustumPlane(0), {0.6f, 0, 0.8f, 0.8f}));
    EXPECT_TRUE(near(camera->getFrustumPlane(1), {-0.6f, 0, 0.8f, 0.8f}));
    EXPECT_TRUE(near(camera->getFrustumPlane(2), {0, -kRootHalf, kRootHalf, kRootHalf}));
    EXPECT_TRUE(near(camera->getFrustumPlane(3), {0, kRootHalf, kRootHalf, kRootHalf}));
    EXPECT_TRUE(near(camera->getFrustumPlane(4), {0, 0, 1, 0.9f}, 1e-4f));
    EXPECT_TRUE(near(camera->getFrustumPlane(5), {0, 0, -1, 99}, 1e-3f));
}

TEST_F(CameraTest, FieldOfViewFollowsTheAspectItWasChosenFor) {
    Owned<Orvo::LookAtCamera> camera(new Orvo::LookAtCamera(L"cam"));
    camera->setFov(60);
    EXPECT_NEAR(camera->getFovSetting().fovAspect, 1.3333333, 1e-6);
    EXPECT_FALSE(camera->getFovSetting().fovFixed);
    EXPECT_NEAR(camera->getEffectiveFov(), 60.0, 1e-6);
    camera->setAspect(2.0f);
    EXPECT_NEAR(camera->getEffectiveFov(), 90.0, 1e-5);
    // A reference aspect of 0 or less fixes the angle.
    camera->setFovAndAspect(45, 0);
    EXPECT_TRUE(camera->getFovSetting().fovFixed);
    EXPECT_DOUBLE_EQ(camera->getEffectiveFov(), 45.0);
}

TEST_F(CameraTest, BoxTestOutsideIntersectingInside) {
    Owned<Orvo::LookAtCamera> camera(new Orvo::LookAtCamera(L"cam"));
    struct Case {
        const char* name;
        Vector3 minimum, maximum;
        int expected;
    };
    const Case cases[] = {
        {"behind the eye", {-1, -1, -5}, {1, 1, -3}, 0},
        {"around the eye", {-1, -1, -2}, {1, 1, 0}, 1},
        {"small, in front", {-0.1f, -0.1f, 4}, {0.1f, 0.1f, 5}, 2},
        {"beyond far", {-1, -1, 120}, {1, 1, 130}, 0},
        {"across far", {-1, -1, 90}, {1, 1, 110}, 1},
        {"far to the side", {50, -1, 4}, {60, 1, 5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(camera->isBoxVisible(c.minimum, c.maximum), c.expected);
        EXPECT_EQ(camera->isBoxVisible(Orvo::AABB(c.minimum, c.maximum)), c.expected);
    }
}

TEST_F(CameraTest, DirectionalCameraProjectsOrthographically) {
    Owned<Orvo::DirectionalCamera> camera(new Orvo::DirectionalCamera(L"sun"));
    // Until its first updateProjection it keeps the perspective of the base.
    EXPECT_NEAR(camera->getProjection().m[2][3], 1.0f, 1e-6f);
    camera->updateProjection();
    // 0.1 x 100 x 2 = 20 wide and high; depth 2 x 50 = 100.
    const Matrix& p = camera->getProjection();
    EXPECT_NEAR(p.m[0][0], 0.1f, 1e-6f);
    EXPECT_NEAR(p.m[1][1], 0.1f, 1e-6f);
    EXPECT_NEAR(p.m[2][2], 1.0f / 99.9f, 1e-6f);
    EXPECT_NEAR(p.m[2][3], 0.0f, 1e-6f);
    // It looks along +z at the origin from 50 away.
    EXPECT_TRUE(near(camera->getPosition(), {0, 0, -50}, 1e-4f));
    camera->setDistance(30);
    camera->updateProjection();
    EXPECT_NEAR(camera->getProjection().m[2][2], 1.0f / 29.9f, 1e-6f);
    EXPECT_TRUE(near(camera->getPosition(), {0, 0, -30}, 1e-4f));
}

TEST_F(CameraTest, RefreshSignalsOnlyWhatChanged) {
    Owned<Orvo::LookAtCamera> camera(new Orvo::LookAtCamera(L"cam"));
    SignalCount count;
    count.watch(*camera);
    camera->refreshMatrices();
    EXPECT_EQ(count.changed, 0);
    camera->setNearFar(1, 50);
    EXPECT_EQ(count.projection, 1);
    EXPECT_EQ(count.view, 0);
    EXPECT_EQ(count.changed, 1);
    camera->setEyePosition({0, 0, -5});
    EXPECT_EQ(count.projection, 1);
    EXPECT_EQ(count.view, 1);
    EXPECT_EQ(count.changed, 2);

    // A copy tells the original's listeners about its own changes; the
    // original's connections stay.
    Owned<Orvo::Camera> copy(camera->clone());
    copy->setNearFar(2, 60);
    EXPECT_EQ(count.projection, 2);
    EXPECT_EQ(count.changed, 3);
    copy->updateView();
    EXPECT_EQ(count.view, 2);
    EXPECT_EQ(count.changed, 4);
    camera->setNearFar(1, 40);
    EXPECT_EQ(count.projection, 3);
    EXPECT_EQ(count.changed, 5);
}

TEST_F(CameraTest, TargetIsFollowedAndDroppedWhenDestroyed) {
    Owned<Orvo::LookAtCamera> camera(new Orvo::LookAtCamera(L"cam"));
    auto* point = new Orvo::AttachPoint(L"target");
    point->setParentMatrix(platform::math::matrixTranslation(5, 0, 0));
    camera->setTarget(point);
    camera->update(0.016);
    EXPECT_TRUE(near(camera->getLookAt(), {5, 0, 0}));
    Owned<Orvo::Camera> copy(camera->clone());
    EXPECT_EQ(copy->getTarget(), point);
    EXPECT_NE(copy->getID(), camera->getID());
    point->release();
    EXPECT_EQ(camera->getTarget(), nullptr);
    EXPECT_EQ(copy->getTarget(), nullptr);
    // Without a target the view is the camera's own again.
    camera->update(0.016);
    EXPECT_TRUE(near(camera->getPosition(), {0, 0, -1}));
}

TEST_F(CameraTest, FocusDistanceMovesTowardsTheMeasuredOne) {
    Owned<Orvo::LookAtCamera> camera(new Orvo::LookAtCamera(L"cam"));
    camera->setEyePosition({0, 0, -10});
    camera->setFocusParams(Orvo::Camera::FOCUS_LOOK_AT, 4.0f);
    camera->setFocalLengthRange(0.0f, 1.0f, true, true);
    EXPECT_TRUE(camera->usesFocalDistance());
    EXPECT_EQ(camera->getFocalDistance(), 0.0);
    // Factor min(4 x dt, 1): 0.4 of the way, then 0.4 of the rest, then all.
    camera->update(0.1);
    EXPECT_NEAR(camera->getCurrentFocalDistance(), 4.0f, 1e-5f);
    camera->update(0.1);
    EXPECT_NEAR(camera->getCurrentFocalDistance(), 6.4f, 1e-5f);
    camera->update(1.0);
    EXPECT_NEAR(camera->getCurrentFocalDistance(), 10.0f, 1e-5f);
    // (10 / 99.9 x (1 - 0) + 0) x 100.
    EXPECT_NEAR(camera->getFocalLength(), 10.01001f, 1e-4f);
    // The far plane kind aims at the far distance; no kind measures nothing.
    camera->setFocusParams(Orvo::Camera::FOCUS_FAR_PLANE, 4.0f);
    EXPECT_NEAR(camera->getFocalDistance(), 10.0, 1e-5);
    camera->update(1.0);
    EXPECT_NEAR(camera->getCurrentFocalDistance(), 100.0f, 1e-4f);
    camera->setFocusParams(Orvo::Camera::FOCUS_NONE, 4.0f);
    EXPECT_EQ(camera->getFocalDistance(), 0.0);
}

// The render pipeline's depth pass as the focus sees it: a world point at a
// given distance from the camera, by screen point, with the screen points
// and render modes asked recorded.
class FakeDepthProbe : public Orvo::DepthProbe {
public:
    struct Sample {
        float u, v;
        int32_t mode;
    };
    explicit FakeDepthProbe(std::function<float(float radius)> distanceAt) : distanceAt(std::move(distanceAt)) {
        Orvo::setDepthProbe(this);
    }
    ~FakeDepthProbe() override { Orvo::setDepthProbe(nullptr); }
    bool worldPointAt(Vector3& out, Orvo::Camera& camera, float u, float v, int32_t renderMode) override {
        samples.push_back({u, v, renderMode});
        const float distance = distanceAt(std::hypot(u - 0.5f, v - 0.5f));
        if (distance <= 0.0f) return false;
        out = camera.getPosition() + Vector3(0, 0, distance);
        return true;
    }
    std::function<float(float)> distanceAt;
    std::vector<Sample> samples;
};

TEST_F(CameraTest, DepthBufferFocusAveragesTheHitsOnTheRings) {
    Owned<Orvo::LookAtCamera> camera(new Orvo::LookAtCamera(L"cam"));
    camera->setEyePosition({1, 2, -3});
    camera->setFocusParams(Orvo::Camera::FOCUS_DEPTH_BUFFER, 4.0f);
    // 4 samples on each of 2 rings (one more than the setting of 1) at
    // 10 / 90 x 0.5 x i of the screen around its centre.
    const float inner = 10.0f / 90.0f * 0.5f, outer = 2.0f * inner;
    struct Case {
        const char* name;
        std::function<float(float)> distanceAt;
        double wanted;
        uint32_t hits;
    };
    const Case cases[] = {
        {"every sample 7 away", [](float) { return 7.0f; }, 7.0, 8},
        {"only the outer ring hits", [&](float r) { return r > 1.5f * inner ? 9.0f : 0.0f; }, 9.0, 4},
        {"inner 6, outer 10", [&](float r) { return r > 1.5f * inner ? 10.0f : 6.0f; }, 8.0, 8},
        {"nothing hit: the far plane", [](float) { return 0.0f; }, 100.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDepthProbe probe(c.distanceAt);
        EXPECT_EQ(camera->getFocalDistance(), double(camera->getCurrentFocalDistance()));
        EXPECT_EQ(camera->getFocalHits(), c.hits);
        camera->update(1.0);
        EXPECT_NEAR(camera->getCurrentFocalDistance(), c.wanted, 1e-4);
        ASSERT_EQ(probe.samples.size(), 8u);
        for (size_t k = 0; k < 8; ++k) {
            const float radius = k < 4 ? inner : outer;
            const float angle = float(k % 4) * 3.14159265f / 2.0f;
            EXPECT_NEAR(probe.samples[k].u, 0.5f + radius * std::cos(angle), 1e-6f) << k;
            EXPECT_NEAR(probe.samples[k].v, 0.5f + radius * std::sin(angle), 1e-6f) << k;
            // The first ring and the first sample of the next draw the
            // depth when due; the rest read the same image.
            EXPECT_EQ(probe.samples[k].mode, k <= 4 ? 0 : -1) << k;
        }
    }
    // Without a probe no sample hits.
    EXPECT_EQ(Orvo::getDepthProbe(), nullptr);
    camera->getFocalDistance();
    EXPECT_EQ(camera->getFocalHits(), 0u);
    camera->update(1.0);
    EXPECT_NEAR(camera->getCurrentFocalDistance(), 100.0f, 1e-4f);
}

TEST_F(CameraTest, ReflectionMirrorsTheViewUntilTheNextUpdate) {
    Owned<Orvo::LookAtCamera> camera(new Orvo::LookAtCamera(L"cam"));
    camera->setEyePosition({0, 5, -10});
    camera->reflect({0, 1, 0, 0});
    EXPECT_TRUE(near(camera->getPosition(), {0, -5, -10}, 1e-4f));
    camera->updateView();
    EXPECT_TRUE(near(camera->getPosition(), {0, 5, -10}, 1e-4f));
}

TEST_F(CameraTest, PickRayThroughAPixel) {
    Owned<Orvo::LookAtCamera> camera(new Orvo::LookAtCamera(L"cam"));
    Vector3 origin, direction;
    // Through the centre: the camera's forward axis from its position.
    Orvo::ObjektManager::getPickRay({512, 384}, *camera, origin, direction);
    EXPECT_TRUE(near(origin, {0, 0, -1}));
    EXPECT_TRUE(near(direction, {0, 0, 1}));
    // The top left pixel edge: (-1 / 0.75, 1, 1) normalised.
    Orvo::ObjektManager::getPickRay({0, 0}, *camera, origin, direction);
    EXPECT_TRUE(near(direction, {-0.6859943f, 0.5144958f, 0.5144958f}, 1e-5f));
    // A camera looking along +x from (3, 0, 0): the centre ray follows it.
    camera->setLookAt({10, 0, 0});
    camera->setEyePosition({3, 0, 0});
    Orvo::ObjektManager::getPickRay({512, 384}, *camera, origin, direction);
    EXPECT_TRUE(near(origin, {3, 0, 0}));
    EXPECT_TRUE(near(direction, {1, 0, 0}));
}

TEST_F(CameraTest, HeldKeysMoveTheEyeTheLookAtPointOrBoth) {
    Owned<Orvo::LookAtCamera> camera(new Orvo::LookAtCamera(L"cam"));
    camera->setLookAt({10, 0, 0});
    camera->setEyePosition({0, 0, 0});
    // W forward, S backward, A left, D right, R up, F down; 2 units a second.
    const uint8_t codes[Orvo::Camera::KEY_COUNT] = {0x11, 0x1F, 0x1E, 0x20, 0x13, 0x21};
    float speeds[Orvo::Camera::KEY_COUNT] = {};
    for (int i = 0; i < 6; ++i) speeds[i] = 2.0f;
    camera->setKeys(codes, speeds);
    auto& keys = Orvo::DirectInputInterface::getDirectInputState().keyState;
    auto press = [&](std::initializer_list<unsigned char> held) {
        keys.keys.fill(0);
        for (unsigned char k : held) keys.keys[k] = 0x80;
    };
    struct Case {
        const char* name;
        std::initializer_list<unsigned char> held;
        Vector3 eye, lookAt;
    };
    // From the origin looking along +x: forward is +x, right is -z
    // (left-handed), up is +y; half a second at 2 units a second.
    const Case cases[] = {
        {"forward", {0x11}, {1, 0, 0}, {10, 0, 0}},
        {"backward", {0x1F}, {-1, 0, 0}, {10, 0, 0}},
        {"right", {0x20}, {0, 0, -1}, {10, 0, 0}},
        {"up", {0x13}, {0, 1, 0}, {10, 0, 0}},
        {"down", {0x21}, {0, -1, 0}, {10, 0, 0}},
        {"look-at point with shift", {0x11, 0x2A}, {0, 0, 0}, {11, 0, 0}},
        {"both with ctrl", {0x1E, 0x1D}, {0, 0, 1}, {10, 0, 1}},
        {"nothing held", {}, {0, 0, 0}, {10, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera->setLookAt({10, 0, 0});
        camera->setEyePosition({0, 0, 0});
        press(c.held);
        camera->update(0.5);
        EXPECT_TRUE(near(camera->getEyePosition(), c.eye, 1e-4f));
        EXPECT_TRUE(near(camera->getLookAt(), c.lookAt, 1e-4f));
    }
    // While the console is open the keys do nothing.
    camera->setEyePosition({0, 0, 0});
    press({0x11});
    keys.setConsoleOpen(true);
    camera->update(0.5);
    keys.setConsoleOpen(false);
    keys.keys.fill(0);
    EXPECT_TRUE(near(camera->getEyePosition(), {0, 0, 0}, 1e-4f));
}

}  // namespace
