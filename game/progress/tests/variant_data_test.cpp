// Variant data in the profile: saved games and variant statistics written
// per variant, read back into the variants they name, and carried through
// activation and the profile file when the catalogue is linked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "game/progress/highscore.h"
#include "game/progress/profil.h"
#include "game/progress/profil_catalogue_link.h"
#include "game/progress/profil_manager.h"
#include "game/progress/variant_data.h"
#include "game/table/stats/statistik.h"
#include "profil_support.h"
#include "testing/config_test_helpers.h"
#include "testing/file_test_helpers.h"
#include "testing/reset.h"

namespace {

using Solitaire::Statistik;

// Adopting takes over the reference that new created, so the returned Ref is the one owner. The
// death log further down looks for the name given here.
Orvo::Ref<Statistik> variantDataStatistik(uint32_t won) {
    auto statistik = Orvo::Ref<Statistik>::adopt(new Statistik(L"VAR_STATS"));
    statistik->won = won;
    return statistik;
}

class VariantDataTest : public ::testing::Test {
protected:
    // The profile manager and the catalogue link are shared by the whole process, so the reset
    // runs on both sides of a test.
    void SetUp() override { orvo::testing::resetAllForTests(); }
    void TearDown() override { orvo::testing::resetAllForTests(); }
};

// Gives three variants statistics and the middle one a saved game as well, writes them, reads them
// into a fresh catalogue and writes again. Equal dumps mean that the round trip changed nothing
// they show.
TEST_F(VariantDataTest, OnlyVariantsWithDataAreWrittenAndReadBackWhole) {
    profiltest::FakeCatalogue catalogue;
    catalogue.variants[1].savedGame = orvotest::parse(
        L"<SAVED SCORE_PLUS=\"5\"><KARTE ID=\"0\" VISIBLE=\"1\"/><STATISTIK NAME=\"STATS\" WON=\"0\"/></SAVED>");
    for (int i = 0; i < 3; ++i) catalogue.variants[i].variantStatistik = variantDataStatistik(10 + i);

    Orvo::XMLNode node(L"PROFILE_DATA");
    Solitaire::writeVariantData(node, catalogue.slots());
    ASSERT_EQ(node.countChildren(L"VARIANT_DATA"), 3u);
    // Index 1 is the second child, V2, the one with both kinds of data. Its saved game was parsed
    // under the name SAVED and is written as QUICK_SAVE.
    const Orvo::XMLNode& both = *node.getChild(L"VARIANT_DATA", 1);
    ASSERT_EQ(both.children.size(), 2u);
    EXPECT_EQ(both.children[0]->name, L"QUICK_SAVE");
    EXPECT_EQ(both.children[1]->name, L"STATISTIK");
    // 29 characters reach past the root's attribute into the first child's name, enough to show
    // that the content came along under the new name.
    EXPECT_EQ(profiltest::dumpTree(*both.children[0]).substr(0, 29), L"QUICK_SAVE SCORE_PLUS=5\n  KAR");
    const std::vector<std::wstring> names = {both.attributes[0]->name, both.attributes[1]->name,
                                             both.attributes[2]->name};
    EXPECT_EQ(names, (std::vector<std::wstring>{L"CAT_NAME", L"GAME_NAME", L"VAR_NAME"}));
    EXPECT_EQ(both.attributes[2]->getValue(), L"V2");

    profiltest::FakeCatalogue reread;
    auto slots = reread.slots();
    Solitaire::readVariantData(node, slots);
    EXPECT_EQ(reread.variants[2].variantStatistik->won, 12u);
    EXPECT_EQ(reread.variants[1].savedGame.name, L"QUICK_SAVE");
    Orvo::XMLNode again(L"PROFILE_DATA");
    Solitaire::writeVariantData(again, reread.slots());
    EXPECT_EQ(profiltest::dumpTree(again), profiltest::dumpTree(node));
}

// Both children name V1. WON ends as 5, from the later child; TIPPS stands in the first alone and
// keeps its 4, which it would lose if the second child got a new statistics object.
TEST_F(VariantDataTest, LaterChildForTheSameVariantReadsIntoTheSameStatistics) {
    Orvo::XMLNode node = orvotest::parse(
        L"<PROFILE_DATA>"
        L"<VARIANT_DATA CAT_NAME=\"K\" GAME_NAME=\"G\" VAR_NAME=\"V1\"><QUICK_SAVE A=\"1\"/>"
        L"<STATISTIK NAME=\"VAR_STATS\" WON=\"3\" TIPPS=\"4\"/></VARIANT_DATA>"
        L"<VARIANT_DATA CAT_NAME=\"K\" GAME_NAME=\"G\" VAR_NAME=\"V1\"><QUICK_SAVE A=\"2\"/>"
        L"<STATISTIK NAME=\"VAR_STATS\" WON=\"5\"/></VARIANT_DATA>"
        L"</PROFILE_DATA>");
    profiltest::FakeCatalogue catalogue;
    auto slots = catalogue.slots();
    Solitaire::readVariantData(node, slots);
    const Statistik* statistik = catalogue.variants[0].variantStatistik.get();
    ASSERT_NE(statistik, nullptr);
    EXPECT_EQ(statistik->won, 5u);
    EXPECT_EQ(statistik->tipps, 4u) << "the second read goes into the set the first one made";
    EXPECT_EQ(catalogue.variants[0].savedGame.findAttribute(L"A")->getValue(), L"2");
}

// Variants 0 and 2 hold data before the read. The description names an unknown variant and V2
// without content, so nothing replaces the old data and the read itself has to clear it.
TEST_F(VariantDataTest, ReadingStartsFromEmptyVariantsAndDropsUnknownOnes) {
    profiltest::FakeCatalogue catalogue;
    catalogue.variants[0].savedGame = orvotest::parse(L"<QUICK_SAVE A=\"1\"/>");
    catalogue.variants[2].variantStatistik = variantDataStatistik(1);
    orvotest::DeathLog deaths;
    deaths.watch(*catalogue.variants[2].variantStatistik);

    Orvo::XMLNode node = orvotest::parse(
        L"<PROFILE_DATA><VARIANT_DATA CAT_NAME=\"K\" GAME_NAME=\"G\" VAR_NAME=\"REMOVED\">"
        L"<QUICK_SAVE A=\"1\"/></VARIANT_DATA>"
        L"<VARIANT_DATA CAT_NAME=\"K\" GAME_NAME=\"G\" VAR_NAME=\"V2\"/></PROFILE_DATA>");
    auto slots = catalogue.slots();
    Solitaire::readVariantData(node, slots);
    for (const auto& variant : catalogue.variants) {
        EXPECT_TRUE(variant.savedGame.isEmpty());
        EXPECT_TRUE(variant.savedGame.name.empty());
        EXPECT_FALSE(variant.variantStatistik);
    }
    // The log shows the statistics object destroyed: the catalogue held the last reference, and
    // clearing the variant let go of it.
    EXPECT_EQ(deaths.names, std::vector<std::wstring>{L"VAR_STATS"});
    Orvo::XMLNode written(L"PROFILE_DATA");
    Solitaire::writeVariantData(written, catalogue.slots());
    EXPECT_TRUE(written.children.empty());
}

// With the catalogue linked, a profile's variant data and the highscores go
// through activation, the file and back unchanged.
TEST_F(VariantDataTest, LinkedCatalogueCarriesDataThroughTheProfileFile) {
    profiltest::FakeCatalogue catalogue;
    Solitaire::SavedAppearance saved;
    Solitaire::ProfilCatalogueLink& link = Solitaire::profilCatalogueLink();
    // The functions capture the catalogue by reference and ask for its slots anew at each call, so
    // they work on whatever it holds at that time.
    link.readVariantData = [&](Orvo::XMLNode& node) {
        auto slots = catalogue.slots();
        Solitaire::readVariantData(node, slots);
    };
    link.writeVariantData = [&](Orvo::XMLNode& node) { Solitaire::writeVariantData(node, catalogue.slots()); };
    link.readHighscores = [&](Orvo::XMLNode& node) {
        auto slots = catalogue.slots();
        Solitaire::readHighscores(node, slots, saved);
    };
    link.writeHighscores = [&](Orvo::XMLNode& node) { Solitaire::writeHighscores(node, catalogue.slots(), saved); };

    Orvo::test::TempFolder folder;
    Solitaire::ProfilManager& manager = Solitaire::ProfilManager::getInstance();
    manager.setFilePath(folder.engine("profile.prf"));
    auto* anna = new Solitaire::Profil(L"Anna");
    auto* ben = new Solitaire::Profil(L"Ben");
    manager.addProfil(anna);
    manager.addProfil(ben);
    // Activation puts the profile's data in place of what the catalogue holds, as Ben's shows
    // below. So Anna is activated first and the catalogue filled afterwards.
    anna->activate();
    catalogue.variants[2].savedGame = orvotest::parse(L"<QUICK_SAVE GAMESTATUS=\"0\"/>");
    catalogue.variants[0].variantStatistik = variantDataStatistik(4);
    Solitaire::addHighscore(catalogue.variants[1].highscores,
                            Orvo::Ref<Solitaire::HighscoreEintrag>::adopt(
                                new Solitaire::HighscoreEintrag(L"Anna", 1234567.0f, L"77", nullptr)));
    // Leaving the profile stores the catalogue's variant data in Anna. Ben's activation then
    // empties the variants, so this step has to come before it.
    anna->deactivate();
    ben->activate();  // Ben has nothing: Anna's data must not show through
    EXPECT_TRUE(catalogue.variants[2].savedGame.isEmpty());
    EXPECT_FALSE(catalogue.variants[0].variantStatistik);
    ASSERT_TRUE(manager.save());
    Orvo::XMLNode written(L"PROFILE");
    manager.writeConfig(written);

    // Assigned in place, so the references captured by the link stay good. What the catalogue
    // holds from here on came from the file.
    catalogue = {};
    ASSERT_EQ(manager.load(), Solitaire::ProfilLoadResult::LOADED);
    // Highscores are back right after loading, before a profile is activated; the variant data is
    // checked after Anna's activation.
    EXPECT_EQ(profiltest::scoreLines(catalogue.variants[1].highscores), std::vector<std::wstring>{L"Anna=1234567"});
    Solitaire::Profil* loaded = manager.findProfil(L"Anna");
    ASSERT_NE(loaded, nullptr);
    loaded->activate();
    EXPECT_EQ(catalogue.variants[2].savedGame.findAttribute(L"GAMESTATUS")->getValue(), L"0");
    EXPECT_EQ(catalogue.variants[0].variantStatistik->won, 4u);
    loaded->deactivate();
    // Ben was active when the first tree was written, so he is made active again before the second
    // is taken.
    manager.findProfil(L"Ben")->activate();
    Orvo::XMLNode reread(L"PROFILE");
    manager.writeConfig(reread);
    EXPECT_EQ(profiltest::dumpTree(reread), profiltest::dumpTree(written));
}

}  // namespace
