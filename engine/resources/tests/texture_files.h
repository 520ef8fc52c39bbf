#pragma once
// A temporary folder of small PNG images that the file layer searches, and
// description text parsed into a node.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/xml_node.h"
#include "testing/config_test_helpers.h"
#include "platform/gfx/image.h"

namespace resourcetest {

class TextureFiles {
public:
    TextureFiles() {
        static int serial = 0;
        folder_ = std::filesystem::temp_directory_path() /
                  ("orvo_texture_files_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        std::filesystem::create_directories(folder_);
        Orvo::resetFileSystem();
        Orvo::searchFolders().push_back(folder_.wstring());
    }
    ~TextureFiles() {
        Orvo::resetFileSystem();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TextureFiles(const TextureFiles&) = delete;
    TextureFiles& operator=(const TextureFiles&) = delete;

    // A width x height image of one colour (0xAARRGGBB).
    void write(const std::string& name, uint32_t width, uint32_t height, uint32_t argb) {
        const std::vector<uint32_t> pixels(size_t(width) * height, argb);
        ASSERT_TRUE(platform::gfx::writePng((folder_ / name).string(), width, height, pixels));
    }

private:
    std::filesystem::path folder_;
};

using orvotest::parse;

}  // namespace resourcetest
