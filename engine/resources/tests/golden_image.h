#pragma once
// Pictures compared with golden PNGs in engine/resources/tests/golden/.
//
// Regenerate after a deliberate change of the drawing (or of Debian's
// FreeType or fonts) with
//     ORVO_UPDATE_GOLDEN=1 build/engine/resources/orvo_resources_gl_test --gtest_filter='TextGolden*'
// and look at the new files before committing them. A mismatch writes the
// picture drawn as <name>.actual.png into the working folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx/image.h"

namespace resourcetest {

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> argb;  // 0xAARRGGBB, row 0 on top
};

// The rectangle (x, y, w, h) of a picture whose rows are `stride` pixels long.
inline Picture cropPicture(const std::vector<uint32_t>& pixels, uint32_t stride, uint32_t x, uint32_t y, uint32_t w,
                           uint32_t h) {
    Picture out{w, h, {}};
    out.argb.reserve(size_t(w) * h);
    for (uint32_t row = 0; row < h; ++row)
        for (uint32_t col = 0; col < w; ++col)
            out.argb.push_back(pixels[size_t(y + row) * stride + x + col] | 0xFF000000u);
    return out;
}

// Kept pictures live in `folder` of the source tree (the text goldens' by
// default; the render scene keeps its own in engine/render/tests/golden).
inline std::filesystem::path goldenPath(const std::string& name,
                                        const std::string& folder = "engine/resources/tests/golden") {
    const char* source = std::getenv("ORVO_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / folder / (name + ".png");
}

// The mean luminance of a picture, 0 to 255 (Rec. 709 weights of the
// colour channels).
inline double meanLuminance(const Picture& picture) {
    if (picture.argb.empty()) return 0.0;
    double sum = 0.0;
    for (const uint32_t pixel : picture.argb)
        sum += 0.2126 * double((pixel >> 16) & 0xFFu) + 0.7152 * double((pixel >> 8) & 0xFFu) +
               0.0722 * double(pixel & 0xFFu);
    return sum / double(picture.argb.size());
}

// A picture against a kept one: same size; no more than `allowed` pixels
// whose channels differ by more than `tolerance` (anti-aliasing may move a
// little between FreeType or Mesa builds; a missing outline, a shifted line
// or another glyph moves far more); and the mean luminance within
// `luminanceShare` of the kept one's (at least half a level), which a whole
// picture a few per cent darker or brighter misses while every one of its
// pixels stays within the tolerance.
inline ::testing::AssertionResult comparePictures(const Picture& kept, const Picture& picture, int tolerance = 40,
                                                  size_t allowed = 12, double luminanceShare = 0.02) {
    if (kept.width != picture.width || kept.height != picture.height || kept.argb.size() != picture.argb.size())
        return ::testing::AssertionFailure() << "size " << picture.width << "x" << picture.height << " instead of "
                                             << kept.width << "x" << kept.height;
    size_t differing = 0;
    for (size_t i = 0; i < picture.argb.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = int((picture.argb[i] >> shift) & 0xFFu), b = int((kept.argb[i] >> shift) & 0xFFu);
            if (a - b > tolerance || b - a > tolerance) {
                ++differing;
                break;
            }
        }
    }
    if (differing > allowed)
        return ::testing::AssertionFailure() << differing << " pixels differ, " << allowed << " allowed";
    const double keptMean = meanLuminance(kept), mean = meanLuminance(picture);
    const double slack = std::max(keptMean * luminanceShare, 0.5);
    if (std::abs(mean - keptMean) > slack)
        return ::testing::AssertionFailure()
               << "mean luminance " << mean << " instead of " << keptMean << " (within " << slack << ")";
    return ::testing::AssertionSuccess();
}

// A kept picture from its PNG file; false when there is none to read.
inline bool readPicture(const std::filesystem::path& path, Picture& out) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    platform::gfx::Image image;
    if (bytes.empty() || platform::gfx::failed(platform::gfx::decodeImage(bytes.data(), bytes.size(), image)))
        return false;
    const auto* pixels = reinterpret_cast<const uint32_t*>(image.levels[0].data());
    out.width = image.info.width;
    out.height = image.info.height;
    out.argb.assign(pixels, pixels + size_t(out.width) * out.height);
    return true;
}

// The picture against the kept picture `name` of `folder` (comparePictures).
inline ::testing::AssertionResult matchesGolden(const std::string& name, const Picture& picture, int tolerance = 40,
                                                size_t allowed = 12,
                                                const std::string& folder = "engine/resources/tests/golden") {
    const std::filesystem::path path = goldenPath(name, folder);
    const char* update = std::getenv("ORVO_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        if (!platform::gfx::writePng(path.string(), picture.width, picture.height, picture.argb))
            return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess() << "updated " << path;
    }
    Picture kept;
    if (!readPicture(path, kept))
        return ::testing::AssertionFailure() << "no golden image " << path << " (ORVO_UPDATE_GOLDEN=1 makes it)";
    ::testing::AssertionResult result = comparePictures(kept, picture, tolerance, allowed);
    if (result) return result;
    const std::string actual = name + ".actual.png";
    platform::gfx::writePng(actual, picture.width, picture.height, picture.argb);
    return ::testing::AssertionFailure() << "differs from " << path << "; drawn: " << actual << "; "
                                         << result.message();
}

}  // namespace resourcetest
