// The style manager: the reading steps of the styles file and of the
// player's settings node, selection, the option setters and their bounds,
// the change signals and the stored choices.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "game/table/style/background.h"
#include "game/table/style/game_style.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style.h"
#include "game/table/style/style_manager.h"
#include "testing/file_test_helpers.h"
#include "testing/reset.h"

namespace {

using Solitaire::GameStyle;
using Solitaire::Kartenset;
using Solitaire::Style;
using Solitaire::StyleManager;

// Everything the manager announces, in order of arrival.
struct StyleSignalRecorder : sigslot::has_slots<> {
    // Signals sent before this constructor runs are not seen, so a test picks what it records by
    // where it creates the recorder: before loadStylesFile() to catch the load, after it to see
    // only the later calls.
    explicit StyleSignalRecorder(StyleManager& manager) {
        manager.styleChanged.connect(this, &StyleSignalRecorder::onStyle);
        manager.gameStyleChanged.connect(this, &StyleSignalRecorder::onGameStyle);
        manager.kartensetChanged.connect(this, &StyleSignalRecorder::onKartenset);
        manager.cardBackNrChanged.connect(this, &StyleSignalRecorder::onCardBack);
        manager.tooltipTypeChanged.connect(this, &StyleSignalRecorder::onTooltip);
        manager.partikelSpawnMultChanged.connect(this, &StyleSignalRecorder::onPartikel);
    }
    void onStyle(Style* s) { events.push_back(L"style " + (s ? s->getName() : L"null")); }
    void onGameStyle(GameStyle* s) { events.push_back(L"gamestyle " + (s ? s->getName() : L"null")); }
    void onKartenset(Kartenset* k) { events.push_back(L"kartenset " + (k ? k->getName() : L"null")); }
    void onCardBack(int32_t n) { events.push_back(L"back " + std::to_wstring(n)); }
    void onTooltip(Solitaire::TooltipType t) { events.push_back(L"tooltip " + std::to_wstring(int32_t(t))); }
    // The cast drops what is left after two decimals, so 0.5 is recorded as "partikel 50" and the
    // text does not depend on how a float is printed.
    void onPartikel(float f) { events.push_back(L"partikel " + std::to_wstring(int(f * 100))); }

    // One list for all six signals, so comparing it also checks the order between different
    // signals, not just the order within each.
    std::vector<std::wstring> events;
};

// Each test starts with reset singletons and with the temporary folder as the current folder. That
// is what lets relative names such as data\rot.kset in the styles texts reach the files written in
// SetUp. The styles file itself is left out; a test that needs it calls writeStylesFile().
class StyleManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        orvo::testing::resetAllForTests();
        inFolder = std::make_unique<Orvo::test::CurrentFolderGuard>(folder.path());
        // Card sets: "Rot" in the default set, "Blau" in sets A (as "Gross") and
        // B (as "Rot"), "Gruen" only in B.
        folder.write("data/rot.kset", "<KARTENSET NAME=\"Rot\" DEFAULT_SIZE=\"80 120 100 150\"/>");
        // KARTENSET_SETS holds pairs of set name and entry name: A with Gross, then B with Rot.
        // One card set can thus stand in several sets, each time under a name that differs from
        // its own NAME.
        folder.write("data/blau.kset",
                     "<KARTENSET NAME=\"Blau\" DEFAULT_SIZE=\"40 60\">"
                     "<KARTENSET_SETS>\"|A|\" \"|Gross|\" \"|B|\" \"|Rot|\"</KARTENSET_SETS></KARTENSET>");
        folder.write("data/gruen.kset",
                     "<KARTENSET NAME=\"Gruen\"><KARTENSET_SETS>\"|B|\" \"|Gruen|\"</KARTENSET_SETS></KARTENSET>");
        folder.write("data/wiese.bg", "<BACKGROUND NAME=\"Wiese\"/>");
        folder.write("data/see.bg", "<BACKGROUND NAME=\"See\"/>");
    }
    void TearDown() override {
        // The current folder is left here, while the temporary folder still exists, and before the
        // singletons are reset.
        inFolder.reset();
        orvo::testing::resetAllForTests();
    }

    static StyleManager& manager() { return StyleManager::getInstance(); }

    // ASSERT_TRUE needs a void function and returns only from this helper. After a text that does
    // not parse, readConfig is skipped but the calling test runs on with the manager unchanged.
    static void readText(const std::wstring& text) {
        Orvo::XMLNode node;
        ASSERT_TRUE(Orvo::loadConfigText(node, text));
        manager().readConfig(node);
    }

    // The styles file of the fixture.
    void writeStylesFile() {
        // The two "Holz" styles can be told apart by their pile offset, as the second has no
        // STAPEL and so keeps the default. The two "Normal" game styles differ in WIN. Changing
        // the order of the children changes the indices and the signal order that the tests
        // expect.
        folder.write("data/Styles.sty",
                     "<STYLES STYLE_PARAM=\"0.5\" SCALE_PARAM=\"0\" ACTUAL_STYLE=\"Holz\" ACTUAL_GAMESTYLE=\"Profi\"\n"
                     " ACTUAL_BACKGROUND=\"See\" CARDS_BG=\"257\" CARDS_BG_NR=\"2\" TOOLTIP_TYPE=\"2\">\n"
                     "<KARTENSET FILE=\"data\\rot.kset\"/>\n"
                     "<KARTENSET/>\n"
                     "<KARTENSET FILE=\"data\\blau.kset\"/>\n"
                     "<KARTENSET FILE=\"data\\gruen.kset\"/>\n"
                     "<BACKGROUND FILE=\"data\\wiese.bg\"/>\n"
                     "<BACKGROUND FILE=\"data\\see.bg\"/>\n"
                     "<STYLE NAME=\"Filz\"><STAPEL VERSCHIEBUNG=\"0 10\" VERSCHIEBUNG_MAX=\"0 30\"/></STYLE>\n"
                     "<STYLE NAME=\"Holz\"><STAPEL VERSCHIEBUNG=\"0 20\" VERSCHIEBUNG_MAX=\"0 40\"/></STYLE>\n"
                     "<STYLE NAME=\"Holz\"/>\n"
                     "<GAMESTYLE NAME=\"Normal\"/>\n"
                     "<GAMESTYLE NAME=\"Profi\" WIN=\"100\"/>\n"
                     "<GAMESTYLE NAME=\"Normal\" WIN=\"700\"/>\n"
                     "</STYLES>");
    }

    // Gives "none" when no card set is current, so a comparison fails with a readable text instead
    // of reading through a null pointer.
    std::wstring kartensetName() const {
        return manager().getKartenset() ? manager().getKartenset()->getName() : L"none";
    }

    // Declared first and so destroyed last: the two guards below end while the folder object is
    // still alive.
    Orvo::test::TempFolder folder;
    Orvo::test::FileSystemGuard fileSystemGuard;
    std::unique_ptr<Orvo::test::CurrentFolderGuard> inFolder;
};

TEST_F(StyleManagerTest, MissingFileLeavesTheBuiltInStyles) {
    StyleSignalRecorder recorder(manager());
    // SetUp writes card sets and backgrounds but no data/Styles.sty, so the load reports failure.
    // It still leaves a style and a game style to work with, both named DEFAULT, while card sets
    // and backgrounds stay empty.
    EXPECT_FALSE(manager().loadStylesFile());
    ASSERT_NE(manager().getStyle(), nullptr);
    EXPECT_EQ(manager().getStyle()->getName(), L"DEFAULT");
    ASSERT_NE(manager().getGameStyle(), nullptr);
    EXPECT_EQ(manager().getGameStyle()->getName(), L"DEFAULT");
    EXPECT_EQ(manager().getKartenset(), nullptr);
    EXPECT_EQ(manager().getKartensetSet(), nullptr);
    EXPECT_EQ(manager().getBackground(), nullptr);
    // The style is announced when it is entered and once more after reading;
    // without a card set the scale step announces nothing.
    EXPECT_EQ(recorder.events, (std::vector<std::wstring>{L"style DEFAULT", L"gamestyle DEFAULT", L"style DEFAULT"}));
}

TEST_F(StyleManagerTest, ReadingTheStylesFile) {
    writeStylesFile();
    StyleSignalRecorder recorder(manager());
    ASSERT_TRUE(manager().loadStylesFile());

    // Card sets are filed under their set names; one without names lands in
    // "DEFAULT", a child without FILE adds nothing.
    ASSERT_EQ(manager().getKartensetSetCount(), 3u);
    // Sets stand in the order in which their names first turn up: rot.kset opens DEFAULT,
    // blau.kset opens A and B, and gruen.kset joins the existing B as its second entry.
    const auto& sets = manager().getKartensetSets();
    EXPECT_EQ(sets[0]->getName(), L"DEFAULT");
    EXPECT_EQ(sets[1]->getName(), L"A");
    EXPECT_EQ(sets[2]->getName(), L"B");
    ASSERT_EQ(sets[0]->getEntries().size(), 1u);
    EXPECT_EQ(sets[0]->getEntries()[0].name, L"Rot");
    ASSERT_EQ(sets[2]->getEntries().size(), 2u);
    EXPECT_EQ(sets[2]->getEntries()[0].name, L"Rot");
    // The entry name and the card set's own name are separate: "Rot" in set B leads to the card
    // set "Blau", not to the one from rot.kset.
    EXPECT_EQ(sets[2]->getEntries()[0].kartenset->getName(), L"Blau");
    // Without ACTUAL_CARDSET_SET the first set and its first entry are current.
    EXPECT_EQ(manager().getKartensetSet(), sets[0].get());
    EXPECT_EQ(kartensetName(), L"Rot");
    // SCALE_PARAM 0: the smallest size.
    EXPECT_FLOAT_EQ(manager().getKartenset()->getCardWidth(), 80.0f);

    // Two styles named alike are both kept; the first one is selected.
    ASSERT_EQ(manager().getStyles().size(), 3u);
    EXPECT_EQ(manager().getStyle(), manager().getStyles()[1].get());
    // STYLE_PARAM 0.5 is applied to the current style.
    EXPECT_FLOAT_EQ(manager().getStyle()->pileOffset.current.y, 30.0f);
    // A later game style replaces the earlier one of the same name.
    ASSERT_EQ(manager().getGameStyles().size(), 2u);
    // The replaced game style does not keep its place: the old "Normal" leaves index 0, "Profi"
    // moves up and the new "Normal" goes to the end.
    EXPECT_EQ(manager().getGameStyles()[0]->getName(), L"Profi");
    EXPECT_FLOAT_EQ(manager().getGameStyles()[1]->win, 700.0f);
    EXPECT_EQ(manager().getGameStyle()->getName(), L"Profi");
    EXPECT_EQ(manager().getBackground()->getName(), L"See");
    EXPECT_EQ(manager().getBackgroundIndex(manager().getBackground()), 1u);

    EXPECT_EQ(manager().getCardsBg(), 1);  // 257: low byte 1
    EXPECT_EQ(manager().getCardBackNr(), 2);
    EXPECT_EQ(int32_t(manager().getTooltipType()), 2);

    // The first style and game style become current as they are entered, and the later ones are
    // entered silently. Only after the children do the ACTUAL_ names select "Holz" and "Profi".
    // The last two events come from applying STYLE_PARAM and SCALE_PARAM, which announce the
    // current style and card set again. The background "See" leaves no event.
    EXPECT_EQ(recorder.events, (std::vector<std::wstring>{
                                   L"style Filz",
                                   L"gamestyle Normal",
                                   // The first "Normal" was current: its successor takes over.
                                   L"gamestyle Normal",
                                   L"style Holz",
                                   L"gamestyle Profi",
                                   L"kartenset Rot",
                                   L"style Holz",
                                   L"kartenset Rot",
                               }));
}

TEST_F(StyleManagerTest, PlayerChoicesWinOverTheFile) {
    writeStylesFile();
    ASSERT_TRUE(manager().loadStylesFile());
    // The same readConfig takes the player's node, which has attributes but no children, so its
    // names are looked up in the lists that the styles file has already filled. Reading it before
    // the file would find nothing to select.
    readText(
        L"<SOLITAIRE ACTUAL_STYLE=\"Filz\" ACTUAL_CARDSET_SET=\"A\" ACTUAL_CARDSET=\"Gross\" SCALE_PARAM=\"1\""
        L" ACTUAL_BACKGROUND=\"Nirgends\" ACTUAL_GAMESTYLE=\"Normal\" PARTIKEL_SPAWN_MULT=\"0\"/>");
    EXPECT_EQ(manager().getStyle()->getName(), L"Filz");
    EXPECT_EQ(manager().getKartensetSet()->getName(), L"A");
    EXPECT_EQ(kartensetName(), L"Blau");
    EXPECT_EQ(manager().getCurrentKartensetName(), L"Gross");
    EXPECT_EQ(manager().getGameStyle()->getName(), L"Normal");
    // A name that matches nothing keeps the previous background.
    EXPECT_EQ(manager().getBackground()->getName(), L"See");
    EXPECT_FLOAT_EQ(manager().getPartikelSpawnMult(), 0.0f);
}

TEST_F(StyleManagerTest, AnUnknownEntryInTheChosenSetKeepsTheCurrentCardSet) {
    writeStylesFile();
    ASSERT_TRUE(manager().loadStylesFile());
    ASSERT_EQ(kartensetName(), L"Rot");
    readText(L"<SOLITAIRE ACTUAL_CARDSET_SET=\"A\" ACTUAL_CARDSET=\"Nichts\"/>");
    EXPECT_EQ(manager().getKartensetSet()->getName(), L"A");
    EXPECT_EQ(kartensetName(), L"Rot");
    // The requested name is kept even though it matched no entry, so the current name and the
    // current card set can disagree: "Nichts" here against "Rot" above.
    EXPECT_EQ(manager().getCurrentKartensetName(), L"Nichts");
}

TEST_F(StyleManagerTest, AnUnknownEntryWithoutACurrentCardSetTakesTheSetsFirstEntry) {
    // The manager is fresh, and unlike a style a card set does not become current when it is
    // entered, so there is nothing to keep when "Nichts" is looked up. Because gruen.kset is read
    // before blau.kset, the first entry of B is "Gruen" here and not "Rot".
    readText(
        L"<STYLES ACTUAL_CARDSET_SET=\"B\" ACTUAL_CARDSET=\"Nichts\">"
        L"<KARTENSET FILE=\"data\\rot.kset\"/><KARTENSET FILE=\"data\\gruen.kset\"/>"
        L"<KARTENSET FILE=\"data\\blau.kset\"/></STYLES>");
    EXPECT_EQ(manager().getKartensetSet()->getName(), L"B");
    EXPECT_EQ(kartensetName(), L"Gruen");
}

TEST_F(StyleManagerTest, SwitchingSetsKeepsTheCardSetName) {
    writeStylesFile();
    ASSERT_TRUE(manager().loadStylesFile());
    ASSERT_EQ(kartensetName(), L"Rot");
    StyleSignalRecorder recorder(manager());
    // The switch looks up the current entry name "Rot" in the new set. B files "Blau" under that
    // name, so the card set changes while the name stays.
    manager().selectKartensetSetByName(L"B");
    EXPECT_EQ(kartensetName(), L"Blau");
    EXPECT_EQ(manager().getCurrentKartensetName(), L"Rot");
    // Set A has no entry "Rot": the card set chosen in B stays current.
    manager().selectKartensetSet(1);
    EXPECT_EQ(manager().getKartensetSet()->getName(), L"A");
    EXPECT_EQ(kartensetName(), L"Blau");
    // An index past the end, a negative index and an unknown name are each ignored, leaving set A
    // chosen.
    manager().selectKartensetSet(7);
    manager().selectKartensetSet(-1);
    manager().selectKartensetSetByName(L"Nichts");
    EXPECT_EQ(manager().getKartensetSet()->getName(), L"A");
    // Moving on to A changes the set but not the card set, so it adds no event.
    EXPECT_EQ(recorder.events, (std::vector<std::wstring>{L"kartenset Blau"}));
}

TEST_F(StyleManagerTest, SelectionByNameAndIndex) {
    writeStylesFile();
    ASSERT_TRUE(manager().loadStylesFile());
    StyleSignalRecorder recorder(manager());
    manager().selectStyle(L"Nirgends");
    manager().selectGameStyle(L"Nirgends");
    manager().selectBackground(L"Nirgends");
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(manager().getStyle()->getName(), L"Holz");
    EXPECT_EQ(manager().getBackground()->getName(), L"See");

    manager().selectStyle(L"Filz");
    manager().selectGameStyle(L"Normal");
    EXPECT_EQ(recorder.events, (std::vector<std::wstring>{L"style Filz", L"gamestyle Normal"}));

    manager().selectBackgroundByIndex(0);
    EXPECT_EQ(manager().getBackground()->getName(), L"Wiese");
    // With two backgrounds the index 2 is the first one out of range; it and -1 leave the choice
    // alone.
    manager().selectBackgroundByIndex(2);
    manager().selectBackgroundByIndex(-1);
    EXPECT_EQ(manager().getBackground()->getName(), L"Wiese");
    manager().selectBackground(L"See");
    EXPECT_EQ(manager().getBackground()->getName(), L"See");
    // Backgrounds change without a signal.
    EXPECT_EQ(recorder.events.size(), 2u);

    // Null gives 0, the same answer as for the first background, so the index alone cannot show
    // that nothing is chosen.
    EXPECT_EQ(manager().getBackgroundIndex(nullptr), 0u);
    EXPECT_EQ(manager().findKartensetSet(L"B"), manager().getKartensetSets()[2].get());
    EXPECT_EQ(manager().findKartensetSet(L"b"), nullptr);
    EXPECT_EQ(manager().getKartensetSetIndex(manager().findKartensetSet(L"B")), 2u);
    EXPECT_EQ(manager().getKartensetSetIndex(nullptr), 0u);
}

TEST_F(StyleManagerTest, BackIndicesFromSettingsAndSettersStayInTheirTables) {
    // Settings values are cut to their low byte first and then bounded, to 0..1 for CARDS_BG and
    // 0..3 for CARDS_BG_NR. The last row shows the order: 256 has the low byte 0 and gives 0,
    // whereas bounding it first would give 3. For -2 the low byte is 254, which is bounded to 3.
    const struct {
        const wchar_t* cardsBg;
        const wchar_t* cardsBgNr;
        int32_t bg, nr;
    } cases[] = {
        {L"257", L"2", 1, 2}, {L"3", L"9", 1, 3}, {L"255", L"259", 1, 3}, {L"-1", L"-2", 1, 3},  // low byte 255 and 254
        {L"0", L"256", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.cardsBg) + L" " + c.cardsBgNr);
        // Starts each row from defaults, so a value left by the row before cannot make a check
        // pass.
        StyleManager::resetForTests();
        readText(std::wstring(L"<SOLITAIRE CARDS_BG=\"") + c.cardsBg + L"\" CARDS_BG_NR=\"" + c.cardsBgNr + L"\"/>");
        EXPECT_EQ(manager().getCardsBg(), c.bg);
        EXPECT_EQ(manager().getCardBackNr(), c.nr);
    }
    StyleSignalRecorder recorder(manager());
    // The setter bounds the number without taking its low byte: -4 becomes 0, while its low byte
    // 252 would have ended at 3. The signal carries the bounded number, so 7 is announced as 3.
    manager().setCardBackNr(7);
    manager().setCardBackNr(-4);
    manager().setCardBackNr(1);
    EXPECT_EQ(manager().getCardBackNr(), 1);
    EXPECT_EQ(recorder.events, (std::vector<std::wstring>{L"back 3", L"back 0", L"back 1"}));
}

TEST_F(StyleManagerTest, OptionSettersStoreAndAnnounce) {
    writeStylesFile();
    ASSERT_TRUE(manager().loadStylesFile());
    StyleSignalRecorder recorder(manager());
    manager().setTooltipType(Solitaire::TooltipType(1));
    manager().setPartikelSpawnMult(0.5f);
    manager().setStyleParam(1.0f);
    EXPECT_FLOAT_EQ(manager().getStyle()->pileOffset.current.y, 40.0f);
    // Card size: smallest + (largest - smallest) * variant factor * SCALE_PARAM,
    // times the screen factor.
    manager().setVariantCardScale(0.5f);
    // With sizes from 80 x 120 to 100 x 150 the width is (80 + 20 * 0.5 * 1) * 2 = 180 and the
    // height (120 + 30 * 0.5 * 1) * 2 = 270. The three scale setters together add a single card
    // set event.
    manager().setScreenScale(2.0f);
    manager().setScaleParam(1.0f);
    EXPECT_FLOAT_EQ(manager().getKartenset()->getCardWidth(), 180.0f);
    EXPECT_FLOAT_EQ(manager().getKartenset()->getCardHeight(), 270.0f);
    EXPECT_EQ(recorder.events,
              (std::vector<std::wstring>{L"tooltip 1", L"partikel 50", L"style Holz", L"kartenset Rot"}));
}

TEST_F(StyleManagerTest, ParametersWithoutCurrentObjectsAreOnlyStored) {
    // Nothing has been read yet, so not even the DEFAULT style exists. The setters must cope with
    // that, since parameters can arrive before the styles do.
    StyleSignalRecorder recorder(manager());
    manager().setScaleParam(0.9f);
    manager().setStyleParam(0.3f);
    EXPECT_FLOAT_EQ(manager().getScaleParam(), 0.9f);
    EXPECT_FLOAT_EQ(manager().getStyleParam(), 0.3f);
    EXPECT_TRUE(recorder.events.empty());
    manager().setKartenset(nullptr);
    // Without a chosen set there is nowhere to look the name up, and it is not remembered either.
    manager().selectKartenset(L"Rot");
    EXPECT_EQ(manager().getKartenset(), nullptr);
    EXPECT_TRUE(manager().getCurrentKartensetName().empty());
}

TEST_F(StyleManagerTest, StoredChoicesReadBackIntoAFreshManager) {
    writeStylesFile();
    ASSERT_TRUE(manager().loadStylesFile());
    manager().selectStyle(L"Filz");
    manager().selectKartensetSetByName(L"B");
    manager().selectKartenset(L"Gruen");
    manager().selectBackground(L"Wiese");
    manager().setStyleParam(0.25f);
    manager().setScaleParam(0.75f);
    manager().setCardBackNr(3);
    manager().setTooltipType(Solitaire::TooltipType(2));
    manager().setPartikelSpawnMult(0.5f);

    Orvo::XMLNode written(L"SOLITAIRE");
    manager().writeConfig(written);
    // ACTUAL_GAMESTYLE is read by readConfig but is not among the written keys, so this node does
    // not carry the game style over.
    std::vector<std::wstring> keys;
    for (const auto& attribute : written.attributes) keys.push_back(attribute->name);
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"ACTUAL_STYLE", L"ACTUAL_CARDSET_SET", L"ACTUAL_CARDSET",
                                               L"ACTUAL_BACKGROUND", L"STYLE_PARAM", L"SCALE_PARAM", L"CARDS_BG",
                                               L"CARDS_BG_NR", L"TOOLTIP_TYPE", L"PARTIKEL_SPAWN_MULT"}));
    EXPECT_EQ(written.findAttribute(L"ACTUAL_CARDSET")->getValue(), L"Gruen");
    // The file gave 257, but what is written is the index it was reduced to.
    EXPECT_EQ(written.findAttribute(L"CARDS_BG")->getValue(), L"1");

    StyleManager::resetForTests();
    // The file has to be loaded before the stored node is read: the node holds only names, which
    // need the filled lists. Its values then replace those of the file, such as "Holz" and 0.5.
    ASSERT_TRUE(manager().loadStylesFile());
    manager().readConfig(written);
    EXPECT_EQ(manager().getStyle()->getName(), L"Filz");
    EXPECT_EQ(manager().getKartensetSet()->getName(), L"B");
    EXPECT_EQ(kartensetName(), L"Gruen");
    EXPECT_EQ(manager().getBackground()->getName(), L"Wiese");
    EXPECT_FLOAT_EQ(manager().getStyleParam(), 0.25f);
    EXPECT_FLOAT_EQ(manager().getScaleParam(), 0.75f);
    EXPECT_EQ(manager().getCardBackNr(), 3);
    EXPECT_EQ(int32_t(manager().getTooltipType()), 2);
    EXPECT_FLOAT_EQ(manager().getPartikelSpawnMult(), 0.5f);
    // The stored parameter is applied to the restored style, not just kept: "Filz" gives 10 + 0.25
    // * (30 - 10) = 15.
    EXPECT_FLOAT_EQ(manager().getStyle()->pileOffset.current.y, 15.0f);
}

TEST_F(StyleManagerTest, ACardSetFiledUnderAnotherNameIsFoundAgain) {
    writeStylesFile();
    ASSERT_TRUE(manager().loadStylesFile());
    // "Blau" stands in set A as "Gross".
    manager().selectKartensetSetByName(L"A");
    manager().selectKartenset(L"Gross");
    ASSERT_EQ(kartensetName(), L"Blau");
    Orvo::XMLNode written(L"SOLITAIRE");
    manager().writeConfig(written);
    // The entry name is stored, not the card set's own name. "Blau" would match no entry of set A
    // when read back.
    EXPECT_EQ(written.findAttribute(L"ACTUAL_CARDSET")->getValue(), L"Gross");

    StyleManager::resetForTests();
    ASSERT_TRUE(manager().loadStylesFile());
    manager().readConfig(written);
    EXPECT_EQ(manager().getKartensetSet()->getName(), L"A");
    EXPECT_EQ(kartensetName(), L"Blau");
}

TEST_F(StyleManagerTest, WithoutCurrentObjectsOnlyTheOptionsAreWritten) {
    Orvo::XMLNode written(L"SOLITAIRE");
    manager().writeConfig(written);
    // The four ACTUAL_ keys are left out when nothing is chosen, which leaves six of the ten. The
    // options are written even if they were never set, with SCALE_PARAM at its default of 0.5.
    ASSERT_EQ(written.attributes.size(), 6u);
    EXPECT_EQ(written.attributes[0]->name, L"STYLE_PARAM");
    EXPECT_EQ(written.findAttribute(L"SCALE_PARAM")->getValue(), L"0.5");
}

TEST_F(StyleManagerTest, ClearReleasesEverything) {
    writeStylesFile();
    ASSERT_TRUE(manager().loadStylesFile());
    // This reference of the test's own keeps the card set alive through clear(), so that its count
    // can still be read. A count of 1 afterwards means that the manager has let go of every
    // reference it held.
    Orvo::Ref<Kartenset> held(manager().getKartenset());
    // Lists, the groups' entries and the current slot each hold a reference.
    EXPECT_GT(held->getRefCount(), 2);
    manager().clear();
    EXPECT_EQ(held->getRefCount(), 1);
    EXPECT_EQ(manager().getKartenset(), nullptr);
    EXPECT_EQ(manager().getKartensetSet(), nullptr);
    // Clearing does not bring the DEFAULT style back; the slot stays null.
    EXPECT_EQ(manager().getStyle(), nullptr);
    EXPECT_EQ(manager().getGameStyle(), nullptr);
    EXPECT_EQ(manager().getBackground(), nullptr);
    EXPECT_EQ(manager().getKartensetSetCount(), 0u);
    EXPECT_EQ(manager().getBackgroundCount(), 0u);
}

}  // namespace
