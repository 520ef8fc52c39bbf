// The main of every test program: each case starts and ends with the
// process-wide state at its start, whether the program runs one case or all
// of them in one process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/reset.h"

namespace {

class ResetBetweenCases : public ::testing::EmptyTestEventListener {
    // Before the fixture is made and after it is gone, so its own SetUp and
    // TearDown see a clean state and leave none behind.
    void OnTestStart(const ::testing::TestInfo&) override { orvo::testing::resetAllForTests(); }
    void OnTestEnd(const ::testing::TestInfo&) override { orvo::testing::resetAllForTests(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBetweenCases);
    return RUN_ALL_TESTS();
}
