// Game numbers: the seed a text gives, and that every number the game shows
// replays the same deal.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "game/table/kartenmanager.h"
#include "game/table/style/style_manager.h"
#include "platform/os/clock.h"
#include "platform/os/crt_random.h"

using Solitaire::Kartenmanager;

namespace {

// Text that starts with a number gives that number, with leading space and trailing letters
// ignored. Otherwise the seed is the sum of each character code times its 1-based position, so
// "ab" gives 97 + 196 = 293. Digits that read as zero also take the sum unless the text is exactly
// "0": "00" gives 48 + 96 = 144.
TEST(GameNumberTest, SeedOfText) {
    struct Case {
        const wchar_t* text;
        int32_t seed;
    };
    const Case cases[] = {
        {L"0", 0},
        {L"42", 42},
        {L" 42", 42},
        {L"-5", -5},
        {L"12ab", 12},
        {L"a", 97},
        {L"ab", 97 * 1 + 98 * 2},
        {L"0a", 48 * 1 + 97 * 2},  // not the text "0": the character sum
        {L"00", 48 * 1 + 48 * 2},
        {L"2147483647", 2147483647},
        {L"-2147483648", INT32_MIN},
        {L"3000000000", static_cast<int32_t>(3000000000u)},  // a tick count past 2^31
        {L"4294967295", -1},
        {L"4294967296", 52 * 1 + 50 * 2 + 57 * 3 + 52 * 4 + 57 * 5 + 54 * 6 + 55 * 7 + 50 * 8 + 57 * 9 + 54 * 10},
        {L"\x00e4", 0xe4},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Kartenmanager::gameNumberToSeed(cases[i].text), cases[i].seed) << "case " << i;
}

// The ticks sit at the edges of the signed and unsigned 32-bit ranges, where a format or parse
// through a signed type would lose the upper half.
TEST(GameNumberTest, EveryFormattedTickReadsBackAsItsSeed) {
    for (uint32_t tick : {0u, 1u, 2147483647u, 2147483648u, 3000000000u, 4294967295u}) {
        const std::wstring text = Kartenmanager::formatGameNumber(tick);
        // The seed is signed, so tick 3000000000 comes back as -1294967296; the cast restores the
        // tick.
        EXPECT_EQ(static_cast<uint32_t>(Kartenmanager::gameNumberToSeed(text)), tick) << tick;
    }
}

class GameNumberStartTest : public ::testing::Test {
protected:
    // The manager and the style manager outlive a single test, so both are reset before and after
    // each one.
    void SetUp() override {
        Kartenmanager::resetForTests();
        Solitaire::StyleManager::resetForTests();
    }
    void TearDown() override {
        // Drops the fixed tick source so that no later test runs on it.
        platform::os::setTickSource({});
        Kartenmanager::resetForTests();
        Solitaire::StyleManager::resetForTests();
    }
    // The run-time generator's next draws after a game start.
    static std::vector<int> drawsAfterStart(const std::wstring& number) {
        Kartenmanager& manager = *Kartenmanager::getInstance();
        manager.reset();
        // No cards: the deal's shuffle draws nothing before these draws.
        manager.deckSize = 0;
        manager.startGame(nullptr, number, false, {}, {}, 0.0f);
        std::vector<int> draws;
        for (int i = 0; i < 4; ++i) draws.push_back(platform::os::crtRand());
        return draws;
    }
    // The expected draws: the same generator seeded directly. Both helpers reseed and then draw
    // four times, so neither depends on what was drawn before it and a comparison may evaluate
    // them in either order.
    static std::vector<int> drawsAfterSeed(uint32_t seed) {
        platform::os::crtSrand(seed);
        std::vector<int> draws;
        for (int i = 0; i < 4; ++i) draws.push_back(platform::os::crtRand());
        return draws;
    }
};

TEST_F(GameNumberStartTest, AGivenNumberSeedsTheRunTimeGenerator) {
    EXPECT_EQ(drawsAfterStart(L"42"), drawsAfterSeed(42));
    // 293 is the character sum of "ab", 97 * 1 + 98 * 2.
    EXPECT_EQ(drawsAfterStart(L"ab"), drawsAfterSeed(293));
    EXPECT_EQ(Kartenmanager::getInstance()->getGameName(), L"ab");
}

TEST_F(GameNumberStartTest, AnEmptyNumberBecomesTheTickCountAndReplaysTheSameDraws) {
    platform::os::setTickSource([] { return 3000000000u; });
    const std::vector<int> first = drawsAfterStart(L"");
    const std::wstring shown = Kartenmanager::getInstance()->getGameName();
    EXPECT_EQ(shown, L"3000000000");
    EXPECT_EQ(first, drawsAfterSeed(3000000000u));
    // The clock now gives another value, so a start that read it instead of the shown number would
    // draw differently.
    platform::os::setTickSource([] { return 7u; });
    EXPECT_EQ(drawsAfterStart(shown), first);
}

}  // namespace
