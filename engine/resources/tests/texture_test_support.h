#pragma once
// Shared by the texture tests: a real window with its GL context and a
// device on it (handed to the textures), a temporary folder, and image files
// made on the fly (PNG, 24-bit BMP, DDS).
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/resources/textures/texture_device.h"
#include "engine/runtime/texture_params.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/gfx/device.h"
#include "platform/gfx/image.h"
#include "platform/gfx/present_target.h"
#include "platform/os/text.h"
#include "platform/window/window.h"

namespace texturetest {

// A unique temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("orvo_textures_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Writes the bytes and returns the file's full path as the engine names it.
    std::wstring write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::filesystem::path file = path_ / name;
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return platform::os::utf8ToWide(file.string());
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::vector<uint8_t> png(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(platform::gfx::encodePng(width, height, argb, bytes));
    return bytes;
}

// A PNG whose pixel (x, y) is pattern(x, y).
template <class Pattern>
std::vector<uint8_t> patternPng(uint32_t width, uint32_t height, Pattern pattern) {
    std::vector<uint32_t> argb(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) argb[size_t(y) * width + x] = pattern(x, y);
    return png(width, height, argb);
}

// A 24-bit BMP (no alpha channel) of 0x00RRGGBB pixels, row 0 on top.
inline std::vector<uint8_t> bmp24(uint32_t width, uint32_t height, const std::vector<uint32_t>& rgb) {
    const uint32_t rowBytes = (width * 3 + 3) & ~3u;
    const uint32_t dataSize = rowBytes * height;
    std::vector<uint8_t> out(54 + dataSize, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&out[at], &v, 2); };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, 54 + dataSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    put16(26, 1);
    put16(28, 24);
    put32(34, dataSize);
    for (uint32_t y = 0; y < height; ++y) {
        const size_t row = 54 + size_t(height - 1 - y) * rowBytes;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = rgb[size_t(y) * width + x];
            out[row + x * 3 + 0] = uint8_t(p);
            out[row + x * 3 + 1] = uint8_t(p >> 8);
            out[row + x * 3 + 2] = uint8_t(p >> 16);
        }
    }
    return out;
}

// A DDS file: header, then the level bytes in order (A8R8G8B8 unless masks
// and flags say otherwise).
inline std::vector<uint8_t> dds(uint32_t width, uint32_t height, uint32_t depth, uint32_t caps2,
                                const std::vector<uint8_t>& payload, uint32_t fourCC = 0) {
    std::vector<uint32_t> header(32, 0);
    header[0] = 0x20534444;  // "DDS "
    header[1] = 124;
    header[2] = 0x1007;
    header[3] = height;
    header[4] = width;
    header[6] = depth;
    header[7] = 1;
    header[19] = 32;
    if (fourCC) {
        header[20] = 0x4;
        header[21] = fourCC;
    } else {
        header[20] = 0x41;  // RGB with alpha
        header[22] = 32;
        header[23] = 0xFF0000;
        header[24] = 0xFF00;
        header[25] = 0xFF;
        header[26] = 0xFF000000u;
    }
    header[28] = caps2;
    std::vector<uint8_t> out(header.size() * 4 + payload.size());
    std::memcpy(out.data(), header.data(), header.size() * 4);
    std::copy(payload.begin(), payload.end(), out.begin() + static_cast<std::ptrdiff_t>(header.size() * 4));
    return out;
}

inline constexpr uint32_t DDS_CUBEMAP_ALL_FACES = 0x200 | 0xFC00;
inline constexpr uint32_t DDS_VOLUME = 0x200000;

// A node tree from configuration text.
inline std::unique_ptr<Orvo::XMLNode> parseNode(const std::wstring& text) {
    auto root = std::make_unique<Orvo::XMLNode>();
    Orvo::loadConfig(*root, text, 1);
    return root;
}

// A device on a hidden window's GL context, given to the textures.
class TextureGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        Orvo::TextureDefaults::resetForTests();
        Orvo::TextureQualityOverrides::resetForTests();
        platform::window::setHeadlessMode(false);
        platform::window::WindowParams params;
        params.title = L"textures";
        params.rect = {0, 0, 64, 48};
        params.style = 0;
        window = platform::window::createWindow(params);
        ASSERT_NE(window, nullptr);
        std::string error;
        ASSERT_EQ(
            platform::gfx::Device::create(platform::gfx::makeSdlPresentTarget(platform::window::nativeWindow(window),
                                                                              platform::window::glContext(window)),
                                          platform::gfx::DeviceParams{}, device, &error),
            platform::gfx::RESULT_OK)
            << error;
        Orvo::setTextureDeviceForTests(device.get());
    }
    void TearDown() override {
        Orvo::setTextureDeviceForTests(nullptr);
        Orvo::D3DInterface::resetForTests();
        device.reset();
        if (window) platform::window::destroyWindow(window);
        Orvo::TextureDefaults::resetForTests();
        Orvo::TextureQualityOverrides::resetForTests();
    }
    // The device's lost and reset signals, as a device reset sends them.
    void loseAndResetDevice() {
        Orvo::D3DInterface::getInstance().onDeviceLost();
        Orvo::D3DInterface::getInstance().onDeviceReset();
    }

    TempFolder temp;
    platform::window::WindowHandle window = nullptr;
    std::unique_ptr<platform::gfx::Device> device;
};

}  // namespace texturetest
