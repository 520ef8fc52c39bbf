// Reading variant descriptions: include order, self-includes, dynamic pile
// places and the root settings.
#include <gtest/gtest.h>

#include <array>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "game/table/kartenmanager.h"
#include "testing/log_capture.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/style/style_manager.h"
#include "testing/config_test_helpers.h"

using Solitaire::Kartenmanager;

namespace {

// Feeds small variant descriptions to the card manager and checks the piles, templates and
// settings it holds afterwards. Each test passes its root element as text through read(), while
// included descriptions are written first as real files into a temporary folder that is made the
// working directory, so their bare file names resolve there. The manager is a process-wide
// singleton: SetUp and TearDown reset it around each test, but read() does not, so a second read
// in one test works on the same object.
class VariantReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Kartenmanager::resetForTests();
        Solitaire::StyleManager::resetForTests();
        // The process id in the name keeps test processes running at the same time out of each
        // other's files.
        folder_ = std::filesystem::temp_directory_path() / ("orvo_variant_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        // Reset only after the working directory has changed, so that no file system state from
        // the previous directory is carried into the test.
        Orvo::resetFileSystem();
    }
    void TearDown() override {
        Kartenmanager::resetForTests();
        Solitaire::StyleManager::resetForTests();
        Orvo::resetFileSystem();
        // The old working directory is restored before the folder is deleted, so the process is
        // never left standing in a removed directory. The error_code overload keeps a failed
        // removal from throwing out of TearDown.
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // following read() opens the file.
    void writeFile(const std::string& name, const std::string& text) { std::ofstream(folder_ / name) << text; }
    // Returns the singleton itself, not a copy: a reference taken from an earlier call also sees
    // what a later call reads.
    Kartenmanager& read(const std::wstring& text) {
        Kartenmanager& manager = *Kartenmanager::getInstance();
        Orvo::XMLNode root = orvotest::parse(text);
        manager.readVariant(root);
        return manager;
    }
    // Every name is followed by a space, the last one too, so expected strings end in a space.
    static std::wstring pileNames(const Kartenmanager& manager) {
        std::wstring names;
        for (Solitaire::Kartenstapel* pile : manager.getPiles()) names += pile->getName() + L" ";
        return names;
    }
    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

TEST_F(VariantReaderTest, IncludesComeBeforeAndAfterTheOwnPilesAndTheIncludingFileWins) {
    writeFile("base.var",
              "<BASE NAME=\"Base\" ANZAHL_KARTEN=\"104\" SCORE_START=\"10\">\n"
              "<STAPEL NAME=\"B1\"/><STAPEL NAME=\"B2\"/></BASE>\n");
    writeFile("post.var", "<POST NAME=\"Post\" ANZAHL_STERNE=\"2\"><STAPEL NAME=\"P1\"/></POST>\n");
    // The post include is listed first: children are read by kind, not by
    // their place in the file.
    Kartenmanager& manager = read(
        L"<V NAME=\"Own\" SCORE_START=\"500\">"
        L"<KARTEN_FILE_POST FILE=\"post.var\"/>"
        L"<STAPEL NAME=\"O1\"/>"
        L"<KARTEN_FILE FILE=\"base.var\"/>"
        L"<KARTEN_FILE/>"
        L"</V>");
    // Base piles come first, then the file's own, then those of the post include, although the
    // post include is listed first. The KARTEN_FILE without a FILE adds nothing.
    EXPECT_EQ(pileNames(manager), L"B1 B2 O1 P1 ");
    // Pile ids count the piles read so far across files.
    ASSERT_EQ(manager.getPiles().size(), 4u);
    // O1 is third in the list: B1 and B2 from the base file were counted before it, so its id is 2
    // and does not restart at 0.
    EXPECT_EQ(manager.getPiles()[2]->getId(), 2u);
    EXPECT_EQ(manager.variantName, L"Own");
    // The own 500 wins over the 10 of the base file, and the one attribute sets both the score and
    // the money.
    EXPECT_FLOAT_EQ(manager.getScorePlus(), 500.0f);
    EXPECT_FLOAT_EQ(manager.getMoney(), 500.0f);
    EXPECT_EQ(manager.deckSize, 104u);  // only the base sets it
    EXPECT_EQ(manager.starCount, 2u);
}

// Counts of billions (a deck the deal would never finish) are bounded where
// they are read, with a log line; counts within the bounds stay.
TEST_F(VariantReaderTest, HugeCardAndStarCountsAreBoundedWithALogLine) {
    // The capture has to exist before the read, since the lines are logged while the attributes
    // are being read.
    Orvo::test::LogCapture log;
    Kartenmanager& manager = read(L"<V ANZAHL_KARTEN=\"4000000000\" ANZAHL_STERNE=\"3000000000\"/>");
    EXPECT_EQ(manager.deckSize, Kartenmanager::MAX_DECK_SIZE);
    EXPECT_EQ(manager.starCount, Kartenmanager::MAX_STAR_COUNT);
    EXPECT_TRUE(log.contains(L"ANZAHL_KARTEN \"4000000000\" is too large, 520 used"));
    EXPECT_TRUE(log.contains(L"ANZAHL_STERNE \"3000000000\" is too large, 52 used"));
    // Exactly 520 and 52 are the limits themselves, so this shows that the bounds are inclusive.
    read(L"<V ANZAHL_KARTEN=\"520\" ANZAHL_STERNE=\"52\"/>");
    EXPECT_EQ(manager.deckSize, 520u);
    EXPECT_EQ(manager.starCount, 52u);
}

TEST_F(VariantReaderTest, AFileThatIncludesItselfIsReadOnce) {
    writeFile("a.var", "<A><KARTEN_FILE FILE=\"b.var\"/><STAPEL NAME=\"A\"/></A>\n");
    writeFile("b.var", "<B><KARTEN_FILE FILE=\"a.var\"/><KARTEN_FILE_POST FILE=\"b.var\"/><STAPEL NAME=\"B\"/></B>\n");
    Kartenmanager& manager = read(L"<V><KARTEN_FILE FILE=\"a.var\"/></V>");
    // a.var pulls in b.var before its own pile. Inside b.var both the way back to a.var and the
    // post include of b.var itself are skipped, so B is added once, then A.
    EXPECT_EQ(pileNames(manager), L"B A ");
}

TEST_F(VariantReaderTest, AMissingIncludeReadsAsNothing) {
    Kartenmanager& manager = read(L"<V NAME=\"X\"><KARTEN_FILE FILE=\"gone.var\"/><STAPEL NAME=\"S\"/></V>");
    EXPECT_EQ(pileNames(manager), L"S ");
    EXPECT_EQ(manager.variantName, L"X");
}

TEST_F(VariantReaderTest, TemplatesAreReadBeforePilesThatNameThem) {
    // The pile stands before its template in the text, so its type can only come out as BASIS if
    // templates are read in an earlier pass.
    Kartenmanager& manager =
        read(L"<V><STAPEL NAME=\"S\" VORLAGE=\"T\"/><STAPEL_VORLAGE NAME=\"T\" STAPELTYP=\"BASIS\"/></V>");
    ASSERT_EQ(manager.getPileTemplates().size(), 1u);
    EXPECT_EQ(manager.findTemplate(L"T"), manager.getPileTemplates()[0]);
    ASSERT_NE(manager.findPile(L"S"), nullptr);
    EXPECT_EQ(manager.findPile(L"S")->rules.type, Solitaire::STAPELTYP_BASIS);
}

TEST_F(VariantReaderTest, DynamicPilePlaces) {
    Kartenmanager& manager = read(
        L"<V><DYNAMIC_STAPEL_POSES>"
        L"<STAPEL_POS NAME=\"A\" POSITION_REL=\"400 300 800 600\" RENDER_INDEX=\"2\""
        L" SCALE=\"0.5\" IS_END_SIZE=\"1\" DRAW_IF_LEER=\"0\"/>"
        L"<STAPEL_POS POSITION_REL=\"400 300 800\"/>"
        L"<STAPEL_POS POSITION_REL=\"0.25\"/>"
        L"<STAPEL_POS POSITION_REL=\"400 300 0\"/>"
        L"<OTHER/>"
        L"</DYNAMIC_STAPEL_POSES>"
        L"<DYNAMIC_STAPEL_POSES><STAPEL_POS NAME=\"ignored\"/></DYNAMIC_STAPEL_POSES></V>");
    // Four entries remain: the OTHER element is skipped and the second DYNAMIC_STAPEL_POSES block
    // is not read.
    ASSERT_EQ(manager.dynamicPiles.size(), 4u);
    const auto& a = manager.dynamicPiles[0];
    EXPECT_EQ(a.name, L"A");
    // Four values are a point and a screen size: 400 / 800 and 300 / 600 both give 0.5.
    EXPECT_FLOAT_EQ(a.positionRel.x, 0.5f);
    EXPECT_FLOAT_EQ(a.positionRel.y, 0.5f);
    EXPECT_FLOAT_EQ(a.renderIndex, 2.0f);
    EXPECT_FLOAT_EQ(a.scale, 0.5f);
    EXPECT_TRUE(a.isEndSize);
    EXPECT_FALSE(a.drawIfEmpty);
    const auto& b = manager.dynamicPiles[1];
    EXPECT_EQ(b.name, L"");
    EXPECT_FLOAT_EQ(b.positionRel.x, 0.5f);
    // With three values the third divides both coordinates: 400 / 800 = 0.5 and 300 / 800 = 0.375.
    // The checks below pin the defaults for attributes left out.
    EXPECT_FLOAT_EQ(b.positionRel.y, 0.375f);
    EXPECT_FLOAT_EQ(b.renderIndex, 0.5f);
    EXPECT_FLOAT_EQ(b.scale, 1.0f);
    EXPECT_FALSE(b.isEndSize);
    EXPECT_TRUE(b.drawIfEmpty);
    // A single value serves as y as well.
    EXPECT_FLOAT_EQ(manager.dynamicPiles[2].positionRel.y, 0.25f);
    // A zero screen size gives no position instead of an infinity.
    EXPECT_FLOAT_EQ(manager.dynamicPiles[3].positionRel.x, 0.0f);
}

TEST_F(VariantReaderTest, RootSettings) {
    Kartenmanager& manager = read(
        L"<V KARTEN_FARBE=\"ROT\" KARTEN_WERT=\"kDAME g2\" STERNETYP=\"3\""
        L" ANZ_NOT_IN_GOAL=\"-2\" GLOBAL_MAKE_KARTEN_VISIBLE_VERH=\"0.5\""
        L" USE_RIGHT_MOUSE=\"0\" AUTO_CHECK_END=\"0\" DBL_CLICK_ZIEL_ONLY=\"1\""
        L" ALTERNATE_CARD_CREATION=\"1\" REMOVE_QUELLSTAPEL_TYP=\"nonsense\""
        L" SHOW_STAPEL_TYP=\"RESERVE\" SPECIAL_STAPEL=\"SP\" REMOVE_ZIELSTAPEL_NAME=\"R\""
        L" SHUFFLE_STAPEL_NAME=\"M\"/>");
    EXPECT_EQ(manager.suitFilter, Solitaire::FARBE_ROT);
    EXPECT_EQ(manager.rankFilterLow, Solitaire::WERT_K_FIRST + Solitaire::WERT_DAME);
    // The number in a rank name counts from one while the offset counts from zero, so g2 is
    // WERT_G_FIRST + 1.
    EXPECT_EQ(manager.rankFilterHigh, Solitaire::WERT_G_FIRST + 1);
    EXPECT_EQ(manager.getStarType(), 3u);
    EXPECT_EQ(manager.cardsNotInGoal, -2);
    EXPECT_FLOAT_EQ(manager.revealChance, 0.5f);
    EXPECT_FALSE(manager.useRightMouse);
    EXPECT_FALSE(manager.autoCheckEnd);
    EXPECT_TRUE(manager.dblClickGoalOnly);
    EXPECT_TRUE(manager.rankMajorDeck);
    // An unknown type name reads as STAPELTYP_BASIS.
    EXPECT_EQ(manager.removeSourceType, Solitaire::STAPELTYP_BASIS);
    EXPECT_EQ(manager.showPileType, Solitaire::STAPELTYP_RESERVE);
    EXPECT_EQ(manager.specialPileName, L"SP");
    EXPECT_EQ(manager.removeTargetName, L"R");
    EXPECT_EQ(manager.shufflePileName, L"M");

    // A single rank sets both ends of the range.
    read(L"<V KARTEN_WERT=\"ASS\"/>");
    EXPECT_EQ(manager.rankFilterLow, Solitaire::WERT_ASS);
    EXPECT_EQ(manager.rankFilterHigh, Solitaire::WERT_ASS);
}

TEST_F(VariantReaderTest, ExtraSpaceValuesOverrideTheBordersAfterThem) {
    struct Case {
        const wchar_t* attributes;
        std::array<float, 4> space;
        bool newBorderCalc;
    };
    // Each value fills its own border and those after it: "0.1 0.2" first gives 0.1 everywhere,
    // then 0.2 from the second border on. A fifth value switches newBorderCalc, and an explicit
    // NEW_BORDER_CALC overrides that.
    const Case cases[] = {
        {L"EXTRA_SPACE=\"0.1\"", {0.1f, 0.1f, 0.1f, 0.1f}, false},
        {L"EXTRA_SPACE=\"0.1 0.2\"", {0.1f, 0.2f, 0.2f, 0.2f}, false},
        {L"EXTRA_SPACE=\"0.1 0.2 0.3 0.4 1\"", {0.1f, 0.2f, 0.3f, 0.4f}, true},
        {L"EXTRA_SPACE=\"0.1 0.2 0.3 0.4 1\" NEW_BORDER_CALC=\"0\"", {0.1f, 0.2f, 0.3f, 0.4f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attributes, c.attributes + std::wcslen(c.attributes)));
        // The cases share one manager, so without this reset a border or flag left by the case
        // before could make the next one pass.
        Kartenmanager::getInstance()->reset();
        Kartenmanager& manager = read(std::wstring(L"<V ") + c.attributes + L"/>");
        for (size_t side = 0; side < 4; ++side) EXPECT_FLOAT_EQ(manager.extraSpace[side], c.space[side]);
        EXPECT_EQ(manager.newBorderCalc, c.newBorderCalc);
    }
}

}  // namespace
