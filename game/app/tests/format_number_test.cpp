// Scores as shown: groups of three digits separated by dots, a leading
// minus below zero.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "game/app/solitaire_game2.h"

namespace {

TEST(FormatNumberTest, GroupsThreeDigitsWithDots) {
    const struct {
        int32_t value;
        const wchar_t* shown;
    } cases[] = {
        {0, L"0"},
        {999, L"999"},
        {1000, L"1.000"},
        {1234567, L"1.234.567"},
        {-1234567, L"-1.234.567"},
        {-999, L"-999"},
        {std::numeric_limits<int32_t>::max(), L"2.147.483.647"},
        {std::numeric_limits<int32_t>::min(), L"-2.147.483.648"},
    };
    for (const auto& c : cases) EXPECT_EQ(Solitaire::SolitaireGame2::formatNumber(c.value), c.shown) << c.value;
}

}  // namespace
