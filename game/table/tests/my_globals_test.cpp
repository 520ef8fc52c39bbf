// The game's settings object: its part of "config.cfg" and the sound
// settings it hands over before the devices start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/core/file_system.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/engine_init_params.h"
#include "game/table/my_globals.h"

using Orvo::XMLAttribute;
using Orvo::XMLNode;
using Solitaire::MyGlobals;

namespace {

// Checks how MyGlobals turns its settings into an XML node and back, and what preInit puts into
// the sound parameters. The first two tests work on nodes in memory: defaults are written out,
// then a partly filled node is read, written and read again by a second object. The preInit tests
// need real files, so their fixture moves the process into a temporary folder and resets the
// global file system around each test.
TEST(MyGlobalsTest, DefaultsAndWrittenApiParams) {
    MyGlobals globals;
    EXPECT_FLOAT_EQ(globals.getSoundVolume(), 75.0f);
    EXPECT_FLOAT_EQ(globals.getMusicVolume(), 50.0f);
    EXPECT_EQ(globals.getMouseCursor(), 0);
    EXPECT_EQ(globals.getGodCount(), 3u);

    XMLNode node(L"API_PARAMS");
    EXPECT_TRUE(globals.writeParams(node));
    // The children are read by index below, so their order counts: VOLUME first, then SOLITAIRE.
    // The mouse cursor is an attribute of the node itself.
    ASSERT_EQ(node.children.size(), 2u);
    EXPECT_EQ(node.children[0]->name, L"VOLUME");
    EXPECT_EQ(node.children[0]->findAttribute(L"SOUNDVOLUME")->getValue(), L"75");
    EXPECT_EQ(node.children[0]->findAttribute(L"MUSICVOLUME")->getValue(), L"50");
    EXPECT_EQ(node.findAttribute(L"MOUSE_CURSOR")->getValue(), L"0");
    EXPECT_EQ(node.children[1]->name, L"SOLITAIRE");
}

TEST(MyGlobalsTest, ReadsWhatItWroteAndKeepsDefaultsForMissingKeys) {
    MyGlobals source;
    XMLNode written(L"API_PARAMS");
    {
        // The inner block destroys this node before the source writes, so the style has to live on
        // in the source itself.
        XMLNode in(L"API_PARAMS");
        XMLNode& volume = in.addChild(L"VOLUME");
        volume.addAttribute(L"SOUNDVOLUME", L"33.5");
        in.addAttribute(L"MOUSE_CURSOR", L"2");
        XMLNode& solitaire = in.addChild(L"SOLITAIRE");
        XMLNode& style = solitaire.addChild(L"STYLE");
        style.addAttribute(L"NAME", L"Gold");
        EXPECT_TRUE(source.readParams(in));
    }
    EXPECT_FLOAT_EQ(source.getSoundVolume(), 33.5f);
    // VOLUME came without a MUSICVOLUME, so the default of 50 must still stand.
    EXPECT_FLOAT_EQ(source.getMusicVolume(), 50.0f);
    EXPECT_EQ(source.getMouseCursor(), 2);
    source.writeParams(written);

    MyGlobals copy;
    EXPECT_TRUE(copy.readParams(written));
    EXPECT_FLOAT_EQ(copy.getSoundVolume(), 33.5f);
    EXPECT_EQ(copy.getMouseCursor(), 2);
    // The settings node stands for the SOLITAIRE element: STYLE, written below SOLITAIRE, is its
    // direct child.
    const XMLNode* style = copy.getSettings().getChild(L"STYLE");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->findAttribute(L"NAME")->getValue(), L"Gold");
}

class MyGlobalsPreInitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs that go on at the same time out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("orvo_my_globals_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_ / "data" / "sounds");
        // The file is looked for in the current folder first: work in one of
        // our own, so the repository's data folder does not answer.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        Orvo::resetFileSystem();
    }
    void TearDown() override {
        Orvo::resetFileSystem();
        // The old folder is restored before the removal, or the process would be left in a folder
        // that no longer exists.
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        // With an error code the call reports a failed clean-up there instead of throwing out of
        // TearDown.
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

TEST_F(MyGlobalsPreInitTest, MissingSettingsFileLeavesTheBufferEmpty) {
    MyGlobals globals;
    Orvo::EngineInitParams params(nullptr);
    // Filled beforehand, so the empty buffer below proves that preInit clears old bytes and does
    // not merely leave them alone.
    params.getSoundParams().runtimeParams.globalSettingsBuffer = {1, 2, 3};
    EXPECT_TRUE(globals.preInit(params));
    EXPECT_FALSE(params.getSoundParams().init3D);
    EXPECT_TRUE(params.getSoundParams().runtimeParams.globalSettingsBuffer.empty());
    EXPECT_EQ(params.getSoundParams().runtimeParams.globalSettingsFlags, 0u);
}

TEST_F(MyGlobalsPreInitTest, SettingsFileBytesGoToTheSoundParameters) {
    // The stream is a temporary: it is closed at the end of this statement, so the bytes are in
    // the file before preInit reads it.
    std::ofstream(folder_ / "data" / "sounds" / "solitaire.sgs", std::ios::binary) << "GLOBALS";
    MyGlobals globals;
    Orvo::EngineInitParams params(nullptr);
    EXPECT_TRUE(globals.preInit(params));
    const auto& runtime = params.getSoundParams().runtimeParams;
    // Comparing whole strings checks the length too: seven bytes, with no terminator added.
    EXPECT_EQ(std::string(runtime.globalSettingsBuffer.begin(), runtime.globalSettingsBuffer.end()), "GLOBALS");
    EXPECT_EQ(runtime.globalSettingsFlags, 1u);
}

}  // namespace
