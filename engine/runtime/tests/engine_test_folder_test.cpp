// The engine fixture of the tests gives each case a folder of its own,
// directly in the system's temporary folder and gone after the case,
// whatever the case's name: a parameterised case's name holds a '/', which
// made a folder inside a folder, and the outer one stayed behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/engine_test_support.h"

namespace {

class EngineTestFolderTest : public enginetest::EngineTest, public testing::WithParamInterface<int> {};

TEST_P(EngineTestFolderTest, TheCasesFolderLiesDirectlyInTheTemporaryFolder) {
    EXPECT_TRUE(std::filesystem::is_directory(tempDir()));
    EXPECT_EQ(tempDir().parent_path(), std::filesystem::temp_directory_path());
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineTestFolderTest, testing::Values(1, 2));

}  // namespace
