// The stamp that tells a drawn state from the next: any changed bit of any
// value, whatever its size, and values added in another split, give another
// stamp; the same values give the same one.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "engine/core/picture_changes.h"

namespace {

using Orvo::PictureStamp;

TEST(PictureStamp, EveryBitOfValuesOfEverySizeChangesTheStamp) {
    std::array<unsigned char, 19> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 37 + 11);
    for (size_t size = 1; size <= bytes.size(); ++size) {
        const uint64_t base = PictureStamp().add(7).addBytes(bytes.data(), size).add(1.5f).value();
        EXPECT_EQ(base, PictureStamp().add(7).addBytes(bytes.data(), size).add(1.5f).value());
        for (size_t bit = 0; bit < size * 8; ++bit) {
            auto changed = bytes;
            changed[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
            EXPECT_NE(base, PictureStamp().add(7).addBytes(changed.data(), size).add(1.5f).value())
                << "size " << size << ", bit " << bit;
        }
    }
}

TEST(PictureStamp, ZerosOfAnotherLengthOrSplitGiveAnotherStamp) {
    const uint64_t zero = 0;
    const uint64_t none = PictureStamp().value();
    const uint64_t oneByte = PictureStamp().addBytes(&zero, 1).value();
    const uint64_t twoBytes = PictureStamp().addBytes(&zero, 2).value();
    const uint64_t twoSingles = PictureStamp().addBytes(&zero, 1).addBytes(&zero, 1).value();
    EXPECT_NE(none, oneByte);
    EXPECT_NE(oneByte, twoBytes);
    EXPECT_NE(twoBytes, twoSingles);
    // Values in another order.
    EXPECT_NE(PictureStamp().add(1).add(2).value(), PictureStamp().add(2).add(1).value());
}

}  // namespace
