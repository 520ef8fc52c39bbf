#pragma once
// GUI tests on a real device that read their files from a folder of their
// own: the folder is made fresh for every case, is the file system's only
// search folder, and goes away with the case.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/resources/fonts/font_interface.h"
#include "platform/gfx/image.h"
#include "platform/os/text.h"
#include "testing/gl_engine_device.h"

namespace guitest {

class GuiFolderGlTest : public resourcetest::EngineDeviceTest {
protected:
    explicit GuiFolderGlTest(std::string folderPrefix) : prefix_(std::move(folderPrefix)) {}

    void SetUp() override {
        EngineDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        static std::atomic<int> counter{0};
        folder = std::filesystem::temp_directory_path() /
                 (prefix_ + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(folder);
        Orvo::resetFileSystem();
        Orvo::searchFolders().push_back(platform::os::utf8ToWide(folder.string()));
        Orvo::getFileSystem().buildDefaultOrder(0);
    }
    void TearDown() override {
        EngineDeviceTest::TearDown();
        Orvo::resetFileSystem();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // The device font "default", 16 pixels high at every screen size.
    static void useDefaultDeviceFont() {
        Orvo::D3DXFontInterface::resetForTests();
        Orvo::XMLNode fonts;
        ASSERT_TRUE(Orvo::loadConfigText(
            fonts, L"<FONTS><D3DXFONT NAME=\"default\" HEIGHT=\"16\" SCALE_WITH_SCREEN=\"0\"/></FONTS>"));
        Orvo::D3DXFontInterface::getInstance()->loadFonts(fonts);
        Orvo::D3DXFontInterface::getInstance()->createAllFonts();
    }

    void write(const std::string& name, const std::wstring& text) {
        std::ofstream(folder / name, std::ios::binary) << platform::os::wideToUtf8(text);
    }
    // An 8 x 8 picture of one colour.
    void writePng(const std::string& name, uint32_t argb) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(platform::gfx::encodePng(8, 8, std::vector<uint32_t>(64, argb), bytes));
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path folder;

private:
    std::string prefix_;
};

}  // namespace guitest
