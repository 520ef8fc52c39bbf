/*
 * Pins the product and save-path names and checks that product and file versions agree in all four
 * parts, the first being at least 1.
 */
#include "platform/os/version_info.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::os::version {
namespace {

TEST(VersionInfo, CarriesTheBuildsNamesAndNumbers) {
    EXPECT_EQ(std::wstring(kProductName), L"Brannik");
    EXPECT_EQ(std::wstring(kSavePath), L"Brannik");
    EXPECT_GE(kProductVersion[0], 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(kProductVersion[i], kFileVersion[i]);
}

}  // namespace
}  // namespace platform::os::version
