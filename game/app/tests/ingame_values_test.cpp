// The rules behind the in-game display and the picture names: goal windows
// for a value and its thresholds, frame alpha bytes, the success rate of the
// statistics texts and the names of screenshots and preview captures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "game/app/ingame_values.h"
#include "game/app/screenshot_names.h"
#include "platform/os/folders.h"
#include "testing/reset.h"

namespace {

class IngameValuesTest : public ::testing::Test {
protected:
    void SetUp() override { orvo::testing::resetAllForTests(); }
    void TearDown() override { orvo::testing::resetAllForTests(); }
};

TEST_F(IngameValuesTest, GoalWindowShowsTheNextThresholdUntilGoldIsReached) {
    // Thresholds gold 9, silver 6, bronze 3; 42 is what a reached goal shows.
    const std::array<uint32_t, 3> goals{9, 6, 3};
    struct Case {
        uint32_t value;
        const wchar_t* goal;
        uint32_t second;
        bool nextGoalText;
    };
    const Case cases[] = {
        {0, L"NIX", 3, true},    {2, L"NIX", 3, true},    {3, L"BRONZE", 6, true}, {5, L"BRONZE", 6, true},
        {6, L"SILBER", 9, true}, {8, L"SILBER", 9, true}, {9, L"GOLD", 42, false}, {1000, L"GOLD", 42, false},
    };
    for (const Case& c : cases) {
        const Solitaire::GoalDisplayStep step = Solitaire::goalDisplayStep(c.value, goals, true, 42);
        EXPECT_STREQ(step.goal, c.goal) << "value " << c.value;
        EXPECT_EQ(step.second, c.second) << "value " << c.value;
        EXPECT_EQ(step.nextGoalText, c.nextGoalText) << "value " << c.value;
    }
}

TEST_F(IngameValuesTest, GoalWindowWithoutTheGoalKindIsGoneAndZeroThresholdsCountAsReached) {
    const Solitaire::GoalDisplayStep absent = Solitaire::goalDisplayStep(0, {9, 6, 3}, false, 7);
    EXPECT_STREQ(absent.goal, L"WEG");
    EXPECT_EQ(absent.second, 7u);
    EXPECT_FALSE(absent.nextGoalText);
    // A defined kind with every threshold 0 is reached at once (strict below).
    const Solitaire::GoalDisplayStep zero = Solitaire::goalDisplayStep(0, {0, 0, 0}, true, 5);
    EXPECT_STREQ(zero.goal, L"GOLD");
    EXPECT_EQ(zero.second, 5u);
}

TEST_F(IngameValuesTest, AlphaBytesAreClampedAndRounded) {
    const std::pair<double, uint8_t> cases[] = {{-0.5, 0},    {0.0, 0},   {0.5, 128}, {0.75, 191},
                                                {0.999, 255}, {1.0, 255}, {3.0, 255}};
    for (const auto& [value, byte] : cases) EXPECT_EQ(Solitaire::alphaByte(value), byte) << value;
}

TEST_F(IngameValuesTest, SuccessRateIsZeroWithoutFinishedGamesAndTruncatedOtherwise) {
    // A fresh profile (or one just reset) has finished nothing: 0, not 0/0.
    EXPECT_EQ(Solitaire::successRatePercent(0, 0), 0u);
    EXPECT_EQ(Solitaire::successRatePercent(1, 2), 33u);
    EXPECT_EQ(Solitaire::successRatePercent(2, 1), 66u);
    EXPECT_EQ(Solitaire::successRatePercent(5, 0), 100u);
    EXPECT_EQ(Solitaire::successRatePercent(0, 5), 0u);
    // Counters near the top of their range do not overflow the product.
    EXPECT_EQ(Solitaire::successRatePercent(0xFFFFFFFFu, 0xFFFFFFFFu), 50u);
}

TEST_F(IngameValuesTest, ScreenshotNumbersSkipEveryTakenName) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("shotnames_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::wstring engineFolder = platform::os::fromNativePath(folder.string());

    EXPECT_EQ(Solitaire::screenshotFileName(0), L"Screenshot_0.png");
    EXPECT_EQ(Solitaire::screenshotFileName(12), L"Screenshot_12.png");
    EXPECT_EQ(Solitaire::nextFreeScreenshotNumber(engineFolder, 0), 0u);
    for (const char* taken : {"Screenshot_0.png", "Screenshot_1.png", "Screenshot_3.png"}) {
        std::ofstream(folder / taken) << "x";
    }
    EXPECT_EQ(Solitaire::nextFreeScreenshotNumber(engineFolder, 0), 2u);
    EXPECT_EQ(Solitaire::nextFreeScreenshotNumber(engineFolder, 3), 4u);
    EXPECT_EQ(Solitaire::nextFreeScreenshotNumber(engineFolder, 5), 5u);
    std::filesystem::remove_all(folder);
}

TEST_F(IngameValuesTest, PreviewNamesFromTheDataLoseEveryFolder) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"Preview.png", L"Preview.png"},
        {L"data\\Level\\Klondike.png", L"Klondike.png"},
        {L"../../etc/passwd", L"passwd"},
        {L"\\abs\\path\\shot.png", L"shot.png"},
        {L"folder\\", L""},
        {L"..", L""},
        {L"a/..", L""},
        {L"", L""},
    };
    for (const auto& [name, plain] : cases) EXPECT_EQ(Solitaire::plainFileName(name), plain);
}

}  // namespace
