/*
 * Checks how XML text becomes the audio engine's settings and sound bank structures. Each text is
 * built in memory as bytes and handed to readGlobalSettings or readSoundBankDesc, so neither an
 * engine nor a file on disk is involved. Inside a valid root the readers are tolerant: incomplete
 * entries are skipped and unusable values replaced. Bytes without the expected root are refused as
 * a whole and leave the result empty.
 */
#include <gtest/gtest.h>

#include "engine/runtime/sound/sound_formats.h"

namespace {

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Puts the little-endian mark FF FE in front and follows each character with a zero byte, so "<"
// becomes 3C 00. This is right for ASCII only, which is what the test passes.
std::vector<uint8_t> utf16Of(const std::string& text) {
    std::vector<uint8_t> out{0xFF, 0xFE};
    for (char c : text) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

TEST(SoundFormats, GlobalSettingsReadVariablesCategoriesAndSortedCurves) {
    const std::string text = R"(<GLOBAL_SETTINGS>
      <VARIABLE NAME="A" VALUE="0.5" MIN="1" MAX="0"/>
      <VARIABLE NAME="D" SCOPE="CUE" MAX="100"/>
      <VARIABLE VALUE="3"/>
      <WHATEVER/>
      <CATEGORY NAME="Fx" PARENT="Global" VOLUME="0.5" VARIABLE="A">
        <POINT VALUE="1" GAIN="1"/><POINT VALUE="0" GAIN="0"/>
      </CATEGORY>
    </GLOBAL_SETTINGS>)";
    for (const auto& bytes : {bytesOf(text), utf16Of(text)}) {
        platform::audio::GlobalSettings settings;
        ASSERT_TRUE(Orvo::readGlobalSettings(bytes, settings, L"test"));
        ASSERT_EQ(settings.variables.size(), 2u) << "the nameless variable is skipped";
        EXPECT_EQ(settings.variables[0].name, "A");
        EXPECT_FLOAT_EQ(settings.variables[0].minimum, 0.0f) << "a reversed range is put right";
        EXPECT_FLOAT_EQ(settings.variables[0].maximum, 1.0f);
        // A variable without SCOPE is global; SCOPE="CUE" makes it one of the cue's own.
        EXPECT_TRUE(settings.variables[0].global);
        EXPECT_FALSE(settings.variables[1].global);
        ASSERT_EQ(settings.categories.size(), 1u);
        EXPECT_EQ(settings.categories[0].variable, "A");
        ASSERT_EQ(settings.categories[0].curve.points.size(), 2u);
        // The text lists the point at 1 first, so finding 0 here proves the sorting. Between (0,
        // 0) and (1, 1) the gain runs in a straight line, hence 0.25 at 0.25.
        EXPECT_FLOAT_EQ(settings.categories[0].curve.points[0].value, 0.0f);
        EXPECT_FLOAT_EQ(settings.categories[0].curve.gainAt(0.25f), 0.25f);
    }
}

TEST(SoundFormats, SoundBankCuesTakeDefaultsAndSkipIncompleteEntries) {
    const std::string text = R"(<SOUND_BANK NAME="B">
      <CUE NAME="X" WAVE="x" PITCH="0" LOOP="1" MAX_INSTANCES="-3">
        <CURVE VARIABLE="V"><POINT VALUE="0" GAIN="0"/></CURVE>
        <CURVE><POINT VALUE="0" GAIN="0"/></CURVE>
      </CUE>
      <CUE NAME="NoWave"/>
      <CUE WAVE="nameless"/>
    </SOUND_BANK>)";
    platform::audio::SoundBankDesc desc;
    ASSERT_TRUE(Orvo::readSoundBankDesc(bytesOf(text), desc, L"test"));
    EXPECT_EQ(desc.name, "B");
    ASSERT_EQ(desc.cues.size(), 1u);
    const platform::audio::CueDesc& cue = desc.cues[0];
    EXPECT_FLOAT_EQ(cue.volume, 1.0f);
    EXPECT_FLOAT_EQ(cue.pitch, 1.0f) << "a pitch of 0 would silence the voice";
    EXPECT_TRUE(cue.loop);
    // The field is unsigned, and -3 must come out as 0 instead of wrapping to a huge number.
    EXPECT_EQ(cue.maxInstances, 0u);
    ASSERT_EQ(cue.curves.size(), 1u);
    EXPECT_EQ(cue.curves[0].variable, "V");
}

TEST(SoundFormats, DamagedFilesAreRefused) {
    // The fourth entry is a UTF-16 mark followed by half a character.
    const std::vector<std::vector<uint8_t>> damaged = {
        {}, bytesOf("no tags at all"), bytesOf("<OTHER_ROOT/>"), {0xFF, 0xFE, 0x3C}, bytesOf("\x01\x02\xff")};
    for (const auto& bytes : damaged) {
        platform::audio::GlobalSettings settings;
        platform::audio::SoundBankDesc desc;
        EXPECT_FALSE(Orvo::readGlobalSettings(bytes, settings, L"test"));
        EXPECT_FALSE(Orvo::readSoundBankDesc(bytes, desc, L"test"));
        EXPECT_TRUE(settings.variables.empty());
        EXPECT_TRUE(desc.cues.empty());
    }
}

}  // namespace
