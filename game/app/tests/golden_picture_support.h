#pragma once
// The golden pictures of the walks through the program's screens (the menu
// walk, the screen walk): a screen of 1024 x 768 is reduced by a box filter
// to 256 x 192 and compared, with a tolerance, with its kept picture; a
// mismatch leaves the picture drawn and a difference picture behind.
// ORVO_UPDATE_GOLDEN=1 writes the kept pictures instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/image.h"

namespace goldenpicture {

namespace gfx = platform::gfx;

constexpr uint32_t MENU_WALK_WIDTH = 1024;
constexpr uint32_t MENU_WALK_HEIGHT = 768;
// The golden pictures are the screen reduced by this factor in each
// direction (256 x 192).
constexpr uint32_t MENU_WALK_REDUCTION = 4;
// A reduced pixel differs when one of its channels is further than this
// from the golden one; a picture matches while no more than the share of
// its pixels differ. Rounding of the rasteriser and of the font renderer
// stays far below both; a window that is missing or moved by a few pixels
// of the screen exceeds the share (MenuWalkGlTest.AMissingOrMovedWindowIsCaught).
constexpr int MENU_WALK_CHANNEL_TOLERANCE = 32;
constexpr double MENU_WALK_ALLOWED_SHARE = 0.0005;
constexpr const char* MENU_WALK_UPDATE_COMMAND =
    "tools/golden/update_menu_goldens.sh (or, from build/: ORVO_UPDATE_GOLDEN=1 game/app/solitaire_app_gl_test "
    "--gtest_filter='MenuWalk*:ScreenWalk*')";

struct MenuWalkPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> argb;  // 0xAARRGGBB, row 0 on top
};

// The mean of each factor x factor block, channel by channel, rounded;
// alpha is dropped (the back buffer has none).
inline MenuWalkPicture menuWalkReduce(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height,
                                      uint32_t factor) {
    MenuWalkPicture out;
    out.width = width / factor;
    out.height = height / factor;
    out.argb.reserve(size_t(out.width) * out.height);
    const uint32_t n = factor * factor;
    for (uint32_t y = 0; y < out.height; ++y) {
        for (uint32_t x = 0; x < out.width; ++x) {
            uint32_t sum[3] = {0, 0, 0};
            for (uint32_t dy = 0; dy < factor; ++dy)
                for (uint32_t dx = 0; dx < factor; ++dx) {
                    const uint32_t p = pixels[size_t(y * factor + dy) * width + x * factor + dx];
                    for (int c = 0; c < 3; ++c) sum[c] += (p >> (8 * c)) & 0xFFu;
                }
            uint32_t reduced = 0xFF000000u;
            for (int c = 0; c < 3; ++c) reduced |= ((sum[c] + n / 2) / n) << (8 * c);
            out.argb.push_back(reduced);
        }
    }
    return out;
}

struct MenuWalkComparison {
    size_t differing = 0;
    MenuWalkPicture diff;  // the golden picture dimmed, differing pixels red
};

inline MenuWalkComparison menuWalkCompare(const MenuWalkPicture& actual, const MenuWalkPicture& golden) {
    MenuWalkComparison out;
    out.diff.width = golden.width;
    out.diff.height = golden.height;
    out.diff.argb.resize(golden.argb.size());
    for (size_t i = 0; i < golden.argb.size(); ++i) {
        bool differs = false;
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = int((actual.argb[i] >> shift) & 0xFFu), b = int((golden.argb[i] >> shift) & 0xFFu);
            differs = differs || std::abs(a - b) > MENU_WALK_CHANNEL_TOLERANCE;
        }
        if (differs) {
            ++out.differing;
            out.diff.argb[i] = 0xFFFF0000u;
        } else {
            const uint32_t g = golden.argb[i];
            const uint32_t grey = (((g >> 16) & 0xFFu) + ((g >> 8) & 0xFFu) + (g & 0xFFu)) / 3 / 3;
            out.diff.argb[i] = 0xFF000000u | grey << 16 | grey << 8 | grey;
        }
    }
    return out;
}

inline bool menuWalkUpdating() {
    const char* update = std::getenv("ORVO_UPDATE_GOLDEN");
    return update != nullptr && std::string(update) == "1";
}

inline std::optional<MenuWalkPicture> menuWalkReadPng(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    gfx::Image image;
    if (bytes.empty() || gfx::failed(gfx::decodeImage(bytes.data(), bytes.size(), image))) return std::nullopt;
    if (image.info.format != gfx::FMT_A8R8G8B8 || image.levels.empty()) return std::nullopt;
    MenuWalkPicture out;
    out.width = image.info.width;
    out.height = image.info.height;
    out.argb.resize(size_t(out.width) * out.height);
    if (image.levels[0].size() < out.argb.size() * 4) return std::nullopt;
    std::copy_n(reinterpret_cast<const uint32_t*>(image.levels[0].data()), out.argb.size(), out.argb.begin());
    for (uint32_t& p : out.argb) p |= 0xFF000000u;
    return out;
}

inline bool menuWalkWritePng(const std::filesystem::path& path, const MenuWalkPicture& picture) {
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    return gfx::writePng(path.string(), picture.width, picture.height, picture.argb);
}

// Where a picture is checked: its golden picture, the folder a mismatch
// leaves the picture drawn and the difference picture in (none when
// empty), and whether the golden picture is written instead.
struct MenuWalkGoldenCheck {
    std::filesystem::path golden;
    std::filesystem::path failureFolder;
    bool update = false;
};

// A missing golden picture fails naming the command that makes it; a
// mismatch writes <name>.actual.png and <name>.diff.png and names them.
inline ::testing::AssertionResult menuWalkCheck(const MenuWalkGoldenCheck& check, const std::string& name,
                                                const MenuWalkPicture& picture) {
    if (check.update) {
        if (!menuWalkWritePng(check.golden, picture))
            return ::testing::AssertionFailure() << "cannot write " << check.golden;
        return ::testing::AssertionSuccess();
    }
    const std::optional<MenuWalkPicture> golden = menuWalkReadPng(check.golden);
    if (!golden)
        return ::testing::AssertionFailure()
               << "no golden picture " << check.golden << "; make it with " << MENU_WALK_UPDATE_COMMAND;
    if (golden->width != picture.width || golden->height != picture.height)
        return ::testing::AssertionFailure()
               << check.golden << " is " << golden->width << "x" << golden->height << ", the picture drawn "
               << picture.width << "x" << picture.height << "; remake it with " << MENU_WALK_UPDATE_COMMAND;
    const MenuWalkComparison comparison = menuWalkCompare(picture, *golden);
    const auto allowed = size_t(MENU_WALK_ALLOWED_SHARE * double(picture.argb.size()));
    if (comparison.differing <= allowed) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << name << " differs from " << check.golden << ": " << comparison.differing << " of " << picture.argb.size()
            << " pixels, " << allowed << " allowed";
    if (!check.failureFolder.empty()) {
        const std::filesystem::path actualPath = check.failureFolder / (name + ".actual.png");
        const std::filesystem::path diffPath = check.failureFolder / (name + ".diff.png");
        if (menuWalkWritePng(actualPath, picture) && menuWalkWritePng(diffPath, comparison.diff))
            failure << "; drawn: " << actualPath << ", difference (red): " << diffPath;
        else
            failure << "; cannot write " << actualPath;
    }
    return failure << "; if the change is meant, remake the golden pictures with " << MENU_WALK_UPDATE_COMMAND;
}

}  // namespace goldenpicture
