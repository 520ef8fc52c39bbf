// The camera registry and its CAM_ commands: replies, the saved file,
// completion, and a save that cannot be written.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/console_command.h"
#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "engine/scene/camera.h"
#include "engine/scene/camera_manager.h"
#include "engine/scene/tests/user_folder_support.h"
#include "testing/engine_test_support.h"

namespace {

using Orvo::CameraManager;

// The fixture for the camera registry. Each test fills the manager through add() or addCamera(),
// then drives it with console lines and checks the reply, the manager's state or the file written.
// The manager comes from getInstance() and is not made here, yet the tests count on finding it
// empty: the first name list must be blank and the first save must report 0 cameras.
class CameraManagerTest : public scenetest::UserFolderTest {
protected:
    void SetUp() override {
        // This override hides the base SetUp, so without the call the base's own preparation would
        // not run.
        UserFolderTest::SetUp();
        manager = CameraManager::getInstance();
    }
    // Registers a look-at camera; the manager keeps it alive.
    Orvo::LookAtCamera* add(const std::wstring& name) {
        auto* camera = new Orvo::LookAtCamera(name);
        manager->addCamera(camera);
        // Gives up the reference from new. The returned pointer is borrowed: callers must not
        // release it, and it is good only while the manager holds the camera.
        camera->release();
        return camera;
    }
    CameraManager* manager = nullptr;
};

TEST_F(CameraManagerTest, KeepsItsCamerasAlive) {
    Orvo::Ref<Orvo::LookAtCamera> camera = Orvo::makeRef<Orvo::LookAtCamera>(L"KeptAlive");
    Orvo::LookAtCamera* seen = camera.get();
    manager->addCamera(seen);
    manager->addCamera(seen);  // listed once, held once
    // One reference is the local Ref's and one the manager's; a second addCamera that counted
    // again would make it 3.
    EXPECT_EQ(seen->getRefCount(), 2);
    camera.reset();
    // An ASSERT, because after the reset only the manager's reference keeps the camera alive, and
    // the lines below read through the raw pointer.
    ASSERT_EQ(manager->getCamera(L"KeptAlive"), seen);
    EXPECT_EQ(seen->getRefCount(), 1);
    EXPECT_EQ(seen->getName(), L"KeptAlive");
}

TEST_F(CameraManagerTest, CommandsAnswerAsTheConsoleExpects) {
    // Nothing registered: lookups fail, the list is empty.
    EXPECT_EQ(run(L"CAM_getAllCameraNames"), L"");
    EXPECT_EQ(run(L"CAM_setActiveCamera a"), L"Camera nicht gefunden!");
    EXPECT_EQ(manager->getActiveCamera(), nullptr);

    Orvo::LookAtCamera* a = add(L"a");
    add(L"b");
    struct Case {
        const wchar_t* line;
        const wchar_t* reply;
    };
    // The rows run in order on the same two cameras and build on each other: the position set on a
    // is the one read back two lines of console input later. Command names match in any case,
    // camera names only exactly.
    const Case cases[] = {
        {L"cam_setactivecamera a", L"Camera ist Aktiv!"},
        {L"CAM_setActiveCamera A", L"Camera nicht gefunden!"},
        {L"CAM_getAllCameraNames", L"a\nb\n"},
        {L"CAM_setEyePosition a 1.5 -2 3.25", L"Camera auf Position 1.5 -2 3.25 gesetzt!"},
        {L"CAM_getEyePosition a", L"Camera auf Position 1.5 -2 3.25"},
        {L"CAM_setEyePosition x 1 2 3", L"Camera nicht gefunden!"},
        {L"CAM_getEyePosition x", L"Camera nicht gefunden!"},
        {L"CAM_turnPhysXOn 1", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.line), c.reply) << c.line;
    // The later attempt with "A" failed and must have left the earlier choice in place.
    EXPECT_EQ(manager->getActiveCamera(), a);
    EXPECT_EQ(manager->getCamera(L"b")->getName(), L"b");
    EXPECT_EQ(manager->getCamera(L"B"), nullptr);
}

TEST_F(CameraManagerTest, SaveWritesTheNamedCamerasOrAll) {
    const std::wstring empty = user->engine("empty.cam");
    // With no camera registered the save still succeeds and leaves a readable file with a CAMERAS
    // root.
    EXPECT_EQ(run(L"CAM_saveCamera empty.cam"), L"0 Cameras saved!");
    Orvo::XMLNode read;
    ASSERT_TRUE(Orvo::loadConfig(read, empty, Orvo::CONFIG_SOURCE_FILE));
    EXPECT_EQ(read.name.str(), L"CAMERAS");
    EXPECT_EQ(read.countChildren(L""), 0u);

    add(L"a")->setEyePosition({1, 2, 3});
    add(L"b");
    const std::wstring one = user->engine("one.cam");
    // Naming b, the camera added second, shows that the choice goes by name and not by position.
    EXPECT_EQ(run(L"CAM_saveCamera one.cam b"), L"1 Cameras saved!");
    // The node is used again for each file, so it is emptied first and the counts cover just the
    // file loaded next.
    read.clear();
    ASSERT_TRUE(Orvo::loadConfig(read, one, Orvo::CONFIG_SOURCE_FILE));
    ASSERT_EQ(read.countChildren(L"CAMERA"), 1u);
    EXPECT_EQ(read.getChild(L"CAMERA")->findAttribute(L"NAME")->copyValue(), L"b");

    const std::wstring all = user->engine("all.cam");
    EXPECT_EQ(run(L"CAM_saveCamera all.cam"), L"2 Cameras saved!");
    read.clear();
    ASSERT_TRUE(Orvo::loadConfig(read, all, Orvo::CONFIG_SOURCE_FILE));
    ASSERT_EQ(read.countChildren(L"CAMERA"), 2u);
    const Orvo::XMLNode& first = *read.getChild(L"CAMERA", 0);
    EXPECT_EQ(first.findAttribute(L"NAME")->copyValue(), L"a");
    EXPECT_EQ(first.findAttribute(L"TYPE")->copyValue(), L"LOOKAT");
    // Only the eye position was set on a, so the angle, far distance and focal values checked here
    // are a new camera's defaults.
    EXPECT_DOUBLE_EQ(first.findAttribute(L"FOV")->getDouble(), 90.0);
    EXPECT_DOUBLE_EQ(first.findAttribute(L"ZFAR")->getDouble(), 100.0);
    EXPECT_EQ(first.getChild(L"POSITION_EYE")->findAttribute(L"Z")->getFloat(), 3.0f);
    EXPECT_EQ(first.getChild(L"FOCAL_PARAMS")->findAttribute(L"CALC_TYPE")->copyValue(), L"FDCT_NULL");
    EXPECT_EQ(first.getChild(L"FOCAL_PARAMS")->findAttribute(L"FOCAL_SAMPLES")->getUInt(), 4u);
    EXPECT_TRUE(first.getChild(L"KEYS") && first.getChild(L"SPEED_KEYS"));
}

TEST_F(CameraManagerTest, SaveThatCannotBeWrittenSaysSo) {
    // With a camera to write, the refusals below come from the path and not from an empty
    // registry.
    add(L"a");
    // A folder that does not exist: nothing is written, and the reply must not claim it was.
    const std::wstring reply = run(L"CAM_saveCamera no_such_folder/cams.cam");
    EXPECT_EQ(reply.find(L"saved!"), std::wstring::npos) << reply;
    EXPECT_NE(reply.find(L"nicht gespeichert"), std::wstring::npos) << reply;
    EXPECT_FALSE(std::filesystem::exists(user->path("no_such_folder/cams.cam")));
    // A typed name stays below the user's folder: a way out of it, an
    // absolute path or a drive is refused and nothing is written.
    const std::filesystem::path outside = tempDir() / "outside.cam";
    // The second name enters sub, steps back out and then climbs one level more, so looking at its
    // first part alone would not reveal the way out.
    for (const std::wstring& name : {std::wstring(L"../outside.cam"), std::wstring(L"sub\\..\\..\\outside.cam"),
                                     outside.wstring(), std::wstring(L"C:outside.cam")}) {
        const std::wstring refused = run(L"CAM_saveCamera " + name);
        EXPECT_NE(refused.find(L"nicht gespeichert"), std::wstring::npos) << refused;
    }
    EXPECT_FALSE(std::filesystem::exists(outside));
}

TEST_F(CameraManagerTest, CompletionOffersCameraNames) {
    // Two names share the prefix b and one does not, so both the filter and the order of the
    // candidates show.
    add(L"alpha");
    add(L"beta");
    add(L"bravo");
    // The console puts the command in front of each candidate.
    EXPECT_EQ(complete(L"CAM_setActiveCamera b"),
              (std::vector<std::wstring>{L"CAM_setActiveCamera beta", L"CAM_setActiveCamera bravo"}));
    EXPECT_EQ(complete(L"CAM_getEyePosition al"), (std::vector<std::wstring>{L"CAM_getEyePosition alpha"}));
    // The name is already given and coordinates follow, for which there is nothing to offer.
    EXPECT_TRUE(complete(L"CAM_setEyePosition alpha 1").empty());
    // The first argument is a file name, so camera names are offered from the second on; with no
    // prefix typed yet, all three come.
    EXPECT_EQ(complete(L"CAM_saveCamera f.cam"),
              (std::vector<std::wstring>{L"CAM_saveCamera f.cam alpha", L"CAM_saveCamera f.cam beta",
                                         L"CAM_saveCamera f.cam bravo"}));
    EXPECT_EQ(complete(L"CAM_saveCamera f.cam b"),
              (std::vector<std::wstring>{L"CAM_saveCamera f.cam beta", L"CAM_saveCamera f.cam bravo"}));
}

}  // namespace
