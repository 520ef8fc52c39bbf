// Highscore lists: order and ties, the five-entry cut, the HIGHSCORES node
// read and written (dates, unknown variants, saved appearance values), and
// the entry of a finished game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "game/progress/highscore.h"
#include "game/progress/profil_manager.h"
#include "game/table/kartenmanager.h"
#include "game/table/stats/statistik.h"
#include "profil_support.h"
#include "testing/config_test_helpers.h"
#include "testing/reset.h"

namespace {

using Solitaire::HighscoreEintrag;
using Solitaire::HighscoreList;

// Entries made here share their third constructor argument, so they differ only in name, score and
// statistics. The statistics may be null, which is the default.
Orvo::Ref<HighscoreEintrag> highscoreMake(const std::wstring& name, float score,
                                          Solitaire::Statistik* statistik = nullptr) {
    return Orvo::Ref<HighscoreEintrag>::adopt(new HighscoreEintrag(name, score, L"12345", statistik));
}

// A clock that stands still, so that dates can be compared as fixed text. The months of std::tm
// count from 0 and its years from 1900: 11 and 126 stand for December 2026.
std::tm highscoreFixedClock() {
    std::tm time{};
    time.tm_mday = 24;
    time.tm_mon = 11;
    time.tm_year = 126;
    time.tm_hour = 18;
    time.tm_min = 30;
    return time;
}

class HighscoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        orvo::testing::resetAllForTests();
        // The dates expected below, such as 24 12 2026, hold only while this clock is in place. It
        // is set after the reset so that the reset cannot undo it.
        HighscoreEintrag::setClock(highscoreFixedClock);
    }
    void TearDown() override { orvo::testing::resetAllForTests(); }

    // Writes the lists and reads them into a fresh catalogue.
    static Orvo::XMLNode writeNode(profiltest::FakeCatalogue& catalogue, const Solitaire::SavedAppearance& saved = {}) {
        // Only writes: the node is returned by value, and a test that wants the lists back calls
        // readHighscores itself. With the default saved, no appearance value is set.
        Orvo::XMLNode node(L"HIGHSCORES");
        Solitaire::writeHighscores(node, catalogue.slots(), saved);
        return node;
    }
};

TEST_F(HighscoreTest, ListKeepsTheBestFiveAndOlderEntriesWinTies) {
    HighscoreList list;
    const float scores[] = {500, 400, 300, 200, 100, 50};
    // Six scores arrive in falling order, so the sixth, 50, finds five better ones and drops out.
    for (float score : scores) Solitaire::addHighscore(list, highscoreMake(L"old", score));
    EXPECT_EQ(profiltest::scoreLines(list),
              (std::vector<std::wstring>{L"old=500", L"old=400", L"old=300", L"old=200", L"old=100"}));

    // Ranked after old=100, the tie would be sixth and is cut at once. The last name is therefore
    // still "old".
    Solitaire::addHighscore(list, highscoreMake(L"tie", 100));
    EXPECT_EQ(list.back()->getName(), L"old") << "a new entry ranks after an older one of the same score";
    // 150 belongs between 200 and 100. It takes the fifth place and pushes old=100 out.
    Solitaire::addHighscore(list, highscoreMake(L"new", 150));
    EXPECT_EQ(profiltest::scoreLines(list),
              (std::vector<std::wstring>{L"old=500", L"old=400", L"old=300", L"old=200", L"new=150"}));
}

TEST_F(HighscoreTest, OrderAndTiesSurviveSavingAndReading) {
    profiltest::FakeCatalogue catalogue;
    // The second variant is used so that the empty first one can show at the end that a list
    // returns to its own variant.
    HighscoreList& list = catalogue.variants[1].highscores;
    Solitaire::addHighscore(list, highscoreMake(L"first", 100));
    Solitaire::addHighscore(list, highscoreMake(L"second", 100));
    // Above a million, scores that differ in the last unit stay apart.
    Solitaire::addHighscore(list, highscoreMake(L"low", 1234567));
    // A float holds both numbers exactly, but six significant digits would turn both into
    // 1.23457e+06. Added after "low", "high" must still come first.
    Solitaire::addHighscore(list, highscoreMake(L"high", 1234568));
    const std::vector<std::wstring> before = profiltest::scoreLines(list);
    Orvo::XMLNode node = writeNode(catalogue);

    profiltest::FakeCatalogue reread;
    auto slots = reread.slots();
    Solitaire::SavedAppearance saved;
    Solitaire::readHighscores(node, slots, saved);
    EXPECT_EQ(profiltest::scoreLines(reread.variants[1].highscores), before);
    EXPECT_EQ(before, (std::vector<std::wstring>{L"high=1234568", L"low=1234567", L"first=100", L"second=100"}));
    // Writing the reread lists again compares everything the node holds, not just the names and
    // scores of scoreLines.
    EXPECT_EQ(profiltest::dumpTree(writeNode(reread)), profiltest::dumpTree(node));
    EXPECT_TRUE(reread.variants[0].highscores.empty());
}

TEST_F(HighscoreTest, NodeReadingTakesDatesWholeListsAndKnownVariantsOnly) {
    // The first list has seven entries out of order: "a" has a date of two numbers, "b" one of
    // six, and "g" has no score. The second names a variant the catalogue lacks, the third has no
    // CAT_NAME.
    Orvo::XMLNode node = orvotest::parse(
        L"<HIGHSCORES>"
        L"<VARIANT_HIGHSCORES CAT_NAME=\"K\" GAME_NAME=\"G\" VAR_NAME=\"V1\">"
        L"<HIGHSCORE NAME=\"a\" SCORE=\"10\" DATE=\"7 5\" GAME_NAME=\"99\"/>"
        L"<HIGHSCORE NAME=\"b\" SCORE=\"70\" DATE=\"1 2 3 4 2020 9\"/>"
        L"<HIGHSCORE NAME=\"c\" SCORE=\"30\"/><HIGHSCORE NAME=\"d\" SCORE=\"60\"/>"
        L"<HIGHSCORE NAME=\"e\" SCORE=\"20\"/><HIGHSCORE NAME=\"f\" SCORE=\"50\"/>"
        L"<HIGHSCORE NAME=\"g\"/></VARIANT_HIGHSCORES>"
        L"<VARIANT_HIGHSCORES CAT_NAME=\"K\" GAME_NAME=\"G\" VAR_NAME=\"GONE\"><HIGHSCORE NAME=\"x\"/>"
        L"</VARIANT_HIGHSCORES>"
        L"<VARIANT_HIGHSCORES GAME_NAME=\"H\" VAR_NAME=\"V1\"><HIGHSCORE NAME=\"y\"/></VARIANT_HIGHSCORES>"
        L"</HIGHSCORES>");
    profiltest::FakeCatalogue catalogue;
    // This entry must disappear, and nothing from the node may take its place.
    catalogue.variants[2].highscores.push_back(highscoreMake(L"stale", 1));
    auto slots = catalogue.slots();
    Solitaire::SavedAppearance saved;
    Solitaire::readHighscores(node, slots, saved);

    const HighscoreList& list = catalogue.variants[0].highscores;
    // Reading sorts by score but does not cut: all seven entries stay. The missing score of "g"
    // counts as 0.
    EXPECT_EQ(profiltest::scoreLines(list),
              (std::vector<std::wstring>{L"b=70", L"d=60", L"f=50", L"c=30", L"e=20", L"a=10", L"g=0"}));
    EXPECT_TRUE(catalogue.variants[2].highscores.empty()) << "lists are emptied before reading";
    const HighscoreEintrag& a = *list[5];
    // DATE runs hour, minute, day, month, year. "7 5" sets the first two, and the rest come from
    // the fixed clock.
    EXPECT_EQ(std::vector<uint32_t>({a.getHour(), a.getMinute(), a.getDay(), a.getMonth(), a.getYear()}),
              std::vector<uint32_t>({7, 5, 24, 12, 2026}));
    EXPECT_EQ(a.getGameName(), L"99");
    const HighscoreEintrag& b = *list[0];
    // The sixth number, 9, is ignored.
    EXPECT_EQ(std::vector<uint32_t>({b.getHour(), b.getMinute(), b.getDay(), b.getMonth(), b.getYear()}),
              std::vector<uint32_t>({1, 2, 3, 4, 2020}));
    EXPECT_FALSE(saved.background || saved.kartenset || saved.gameStyle || saved.scale || saved.styleParam);

    // The next addition cuts the list to five; the unknown variant is gone.
    Solitaire::addHighscore(catalogue.variants[0].highscores, highscoreMake(L"h", 40));
    EXPECT_EQ(profiltest::scoreLines(list), (std::vector<std::wstring>{L"b=70", L"d=60", L"f=50", L"h=40", L"c=30"}));
    const Orvo::XMLNode written = writeNode(catalogue);
    // Variants with an empty list get no child, so just the first one is written.
    EXPECT_EQ(written.countChildren(L"VARIANT_HIGHSCORES"), 1u);
    EXPECT_TRUE(written.attributes.empty()) << "no override in force: no SAVED_ attribute";
}

TEST_F(HighscoreTest, SavedAppearanceValuesAreWrittenInOrderAndReadBack) {
    profiltest::FakeCatalogue catalogue;
    Solitaire::SavedAppearance saved;
    saved.background = L"Wald";
    saved.kartenset = L"Classic";
    saved.gameStyle = L"Gold";
    // Neither 1.1 nor 0.3 has an exact binary form. The text must be short, yet give back the same
    // float.
    saved.scale = 1.1f;
    saved.styleParam = 0.3f;
    Orvo::XMLNode node = writeNode(catalogue, saved);
    // The dump pins the attribute names and their order. It is one line because no variant has
    // entries.
    EXPECT_EQ(profiltest::dumpTree(node),
              L"HIGHSCORES SAVED_BG=Wald SAVED_KS=Classic SAVED_GS=Gold SAVED_S=1.1 SAVED_SP=0.3\n");

    auto slots = catalogue.slots();
    Solitaire::SavedAppearance read;
    Solitaire::readHighscores(node, slots, read);
    EXPECT_EQ(read.background, saved.background);
    EXPECT_EQ(read.kartenset, saved.kartenset);
    EXPECT_EQ(read.gameStyle, saved.gameStyle);
    EXPECT_EQ(read.scale, saved.scale);
    EXPECT_EQ(read.styleParam, saved.styleParam);
}

TEST_F(HighscoreTest, EntrySharesTheGameStatisticsAndStoresThem) {
    auto statistik = Orvo::Ref<Solitaire::Statistik>::adopt(new Solitaire::Statistik(L"STATS"));
    HighscoreList list;
    Solitaire::addHighscore(list, highscoreMake(L"Anna", 10, statistik.get()));
    statistik->won = 1;  // counted by endGame after the entry was made
    // The test gives up its own reference, so the statistics live on only if the entry holds one.
    // The win counted after the entry was made shows that it shares the object and has no copy.
    statistik.reset();
    ASSERT_NE(list[0]->getStatistik(), nullptr);
    EXPECT_EQ(list[0]->getStatistik()->won, 1u);

    Orvo::XMLNode node(L"HIGHSCORE");
    list[0]->writeConfig(node);
    EXPECT_EQ(node.attributes[0]->name, L"NAME");
    EXPECT_EQ(node.findAttribute(L"DATE")->getValue(), L"18 30 24 12 2026");
    // An entry built from the node alone must bring its statistics back with it.
    HighscoreEintrag reread(node);
    ASSERT_NE(reread.getStatistik(), nullptr);
    EXPECT_EQ(reread.getStatistik()->won, 1u);
    EXPECT_EQ(reread.getName(), L"Anna");
}

TEST_F(HighscoreTest, FinishedGameEntryTakesProfileNameAndTableScore) {
    // Must run before a profile is added: after the reset there is none, and the result is an
    // empty reference.
    EXPECT_FALSE(Solitaire::makeFinishedGameHighscore(nullptr)) << "no active profile";
    // No call activates the profile; adding it must be enough for the entry to take its name.
    Solitaire::ProfilManager::getInstance().addProfil(new Solitaire::Profil(L"Anna"));
    Solitaire::Kartenmanager::getInstance()->addScore(234.0f);
    const auto entry = Solitaire::makeFinishedGameHighscore(nullptr);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->getName(), L"Anna");
    // The entry's score is the sum of the table's plus and minus parts, so the test compares with
    // those and not with 234.
    EXPECT_EQ(entry->getScore(), Solitaire::Kartenmanager::getInstance()->getScorePlus() +
                                     Solitaire::Kartenmanager::getInstance()->getScoreMinus());
    EXPECT_EQ(entry->getGameName(), Solitaire::Kartenmanager::getInstance()->getGameName());
}

}  // namespace
