/*
 * Checks a set of 32 flags held in one unsigned number: single flags by index, whole masks, and
 * changes read from a configuration node. An index is taken modulo 32, both in direct calls and in
 * configuration text, so a large number reaches an existing flag and is not refused. The
 * configuration tests parse a small text, apply it to a given starting value and compare the whole
 * number, which also reveals flags changed by accident.
 */
#include "engine/core/flag_set.h"

#include <gtest/gtest.h>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"

namespace Orvo {
namespace {

TEST(FlagSetTest, ConstructionAndLookup) {
    EXPECT_EQ(FlagSet().flags, 0u);
    // Bits 1 and 31 are set, the upper one to cover the sign bit of a 32-bit number. Index 33
    // leads back to 1 and 63 to 31.
    const FlagSet flags(0x80000002u);
    EXPECT_TRUE(flags.isSet(1));
    EXPECT_TRUE(flags.isSet(31));
    EXPECT_FALSE(flags.isSet(0));
    // Flag numbers wrap at 32.
    EXPECT_TRUE(flags.isSet(33));
    EXPECT_TRUE(flags.isSet(63));
    EXPECT_FALSE(flags.isSet(32));
}

TEST(FlagSetTest, SetAndClearSingleFlags) {
    FlagSet flags;
    flags.set(3, true);
    flags.set(35, true);  // flag 3 again
    flags.set(31, true);
    EXPECT_EQ(flags.flags, 0x80000008u);
    flags.set(67, false);  // flag 3
    EXPECT_EQ(flags.flags, 0x80000000u);
    flags.set(5, false);
    EXPECT_EQ(flags.flags, 0x80000000u);
}

// Switching on adds the mask's flags. Switching off does not remove them: it keeps the flags that
// are in the mask and clears the rest, so FF with mask 0F leaves 0F, and an empty mask clears
// everything.
TEST(FlagSetTest, ApplyOrsOrMasks) {
    struct Case {
        uint32_t start;
        uint32_t mask;
        bool on;
        uint32_t result;
    };
    const Case cases[] = {
        {0x0000000Fu, 0x000000F0u, true, 0x000000FFu},
        {0x000000FFu, 0x0000000Fu, false, 0x0000000Fu},  // flags outside the mask go
        {0x12345678u, 0u, false, 0u},
        {0x12345678u, 0u, true, 0x12345678u},
        {0x12345678u, 0xFFFFFFFFu, false, 0x12345678u},
    };
    for (const auto& c : cases) {
        FlagSet flags(c.start);
        flags.apply(c.mask, c.on);
        EXPECT_EQ(flags.flags, c.result) << std::hex << c.start << " " << c.mask << " " << c.on;
    }
}

// Starts from a given value, so a test can see both what the text changes and what it leaves
// alone.
FlagSet readFrom(const std::wstring& text, uint32_t start) {
    XMLNode node;
    EXPECT_TRUE(loadConfigText(node, text));
    FlagSet flags(start);
    flags.readConfig(node);
    return flags;
}

// SET is applied first and UNSET second, wherever they stand in the text, so a flag named in both
// ends up cleared. Flags named in neither keep their starting value: 3 with flag 0 unset leaves 2.
TEST(FlagSetTest, ReadConfigSetsThenUnsets) {
    struct Case {
        const wchar_t* text;
        uint32_t start;
        uint32_t result;
    };
    const Case cases[] = {
        {L"<FLAG> <SET> \"|0|\" \"|3|\" </SET> </FLAG>", 0, 0x9u},
        {L"<FLAG> <UNSET> \"|0|\" </UNSET> </FLAG>", 0x3u, 0x2u},
        {L"<FLAG> <SET> \"|35|\" </SET> </FLAG>", 0, 0x8u},         // 35 mod 32
        {L"<FLAG> <SET> \"|-1|\" </SET> </FLAG>", 0, 0x80000000u},  // -1 as unsigned is flag 31
        {L"<FLAG> <SET> \"|2|\" </SET> <UNSET> \"|2|\" </UNSET> </FLAG>", 0, 0u},
        {L"<FLAG> <UNSET> \"|2|\" </UNSET> <SET> \"|2|\" </SET> </FLAG>", 0, 0u},  // UNSET wins in any order
        {L"<FLAG> <OTHER> \"|4|\" </OTHER> </FLAG>", 0x40u, 0x40u},                // missing children change nothing
        {L"<FLAG> <SET> \"|1|\" </SET> <SET> \"|2|\" </SET> </FLAG>", 0, 0x2u},    // only the first SET
        {L"<FLAG> <SET> \"|abc|\" \"|4x|\" </SET> </FLAG>", 0, 0x11u},             // "abc" reads as 0, "4x" as 4
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toNarrow(c.text));
        EXPECT_EQ(readFrom(c.text, c.start).flags, c.result);
    }
}

}  // namespace
}  // namespace Orvo
