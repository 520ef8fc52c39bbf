// Reading the catalogue file: derived file names, goal lists, stars,
// overrides, unlocks, text-id defaults, preview pictures, and the catalogue
// as the manager holds it.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "engine/resources/language_manager.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/tests/catalogue_support.h"
#include "testing/config_test_helpers.h"

namespace {

using Solitaire::GoalList;
using Solitaire::SolCategorie;
using Solitaire::SolSolitaire;
using Solitaire::SolVariant;

// Feeds small pieces of catalogue XML to the entry classes and compares the fields they end up
// with. Most tests build a single variant or game straight from text through the fixture's
// helpers, without the manager. The tests on file order, release and logging go through
// loadCatalogueText into the singleton instead. Textures, the logger and the cache of file
// pictures are shared by the whole process, so the tests that touch them count references, take
// their console off again or empty the cache first.
constexpr uint32_t READING_NO_LIMIT = std::numeric_limits<uint32_t>::max();
// What a variant without TIME holds in its three time goals.
constexpr float READING_NO_TIME = std::numeric_limits<float>::max();

// Adds builders for single entries to the shared fixture, which already provides the temporary
// working folder and the resets around each test.
class CatalogueReadingTest : public catalogue_test::CatalogueTest {
protected:
    // The attributes are pasted into one self-closing element, so callers write plain XML
    // attributes and an empty string gives a variant with nothing set. The parsed node is local
    // and ends with this call, while the entry lives on in the returned Ref.
    static Orvo::Ref<SolVariant> variant(const std::wstring& attributes) {
        Orvo::XMLNode node = orvotest::parse(L"<VARIANTE " + attributes + L"/>");
        return Orvo::Ref<SolVariant>::adopt(new SolVariant(node));
    }
    // Takes a whole element rather than attributes, because a game's results also depend on the
    // variants nested in it.
    static Orvo::Ref<SolSolitaire> game(const std::wstring& text) {
        Orvo::XMLNode node = orvotest::parse(text);
        return Orvo::Ref<SolSolitaire>::adopt(new SolSolitaire(node));
    }
    // A texture the texture manager holds under name, made from file (which
    // need not exist: the name and file name are what the catalogue reads).
    static Orvo::Texture2D* registerTexture(const std::wstring& name, const std::wstring& file) {
        auto* texture = new Orvo::Texture2D();
        texture->loadFromFile(file, Orvo::TextureSizeLimits(), Orvo::Texture2DCreateParams());
        texture->setName(name);
        // The manager accounts for the one reference that remains: the preview test counts 2 once
        // a variant has taken the texture and 1 again at its end. The returned pointer is
        // therefore borrowed and adds nothing to the count.
        Orvo::TextureManager::getInstance()->addTexture(texture, true);
        return texture;
    }
};

// Naming one of the two files replaces that one and leaves the other derived: TUTORIAL_FILE keeps
// k.png, PREVIEW_FILE keeps k.tut.
TEST_F(CatalogueReadingTest, FileGivesThePreviewAndTutorialFilesUnlessTheyAreNamed) {
    struct Case {
        const wchar_t* attributes;
        const wchar_t* previewFile;
        const wchar_t* tutorialFile;
    };
    // For "x.y.var" the base is "x.y", since just the last extension is cut. "data\plain" has no
    // dot, so both names stay empty instead of getting an extension appended.
    const Case cases[] = {
        {L"FILE=\"data\\Var\\klon.var\"", L"data\\Var\\klon.png", L"data\\Var\\klon.tut"},
        // The base ends at the last "." of the whole string, folders included.
        {L"FILE=\"data\\a.b\\c\"", L"data\\a.png", L"data\\a.tut"},
        {L"FILE=\"x.y.var\"", L"x.y.png", L"x.y.tut"},
        {L"FILE=\"data\\plain\"", L"", L""},
        {L"", L"", L""},
        {L"FILE=\"k.var\" TUTORIAL_FILE=\"t\\eigen.tut\"", L"k.png", L"t\\eigen.tut"},
        {L"FILE=\"k.var\" PREVIEW_FILE=\"bild.png\"", L"bild.png", L"k.tut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        Orvo::Ref<SolVariant> read = variant(c.attributes);
        EXPECT_EQ(read->previewFile, c.previewFile);
        EXPECT_EQ(read->tutorialFile, c.tutorialFile);
        // Without PREVIEW the variant's picture comes from the file, loaded
        // when it is asked for.
        EXPECT_FALSE(read->preview);
        EXPECT_TRUE(read->previewFromFile);
        Orvo::Ref<Orvo::Texture2D> picture = read->getPreview();
        // No picture file exists in the temporary folder, and two cases have no file name at all,
        // yet getPreview still hands out a texture object. The file name it carries shows which
        // file was asked for.
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->getFileName(), c.previewFile);
    }
}

// A goal list has three places, and the last number given fills the places after it.
TEST_F(CatalogueReadingTest, GoalListsFillForward) {
    struct Case {
        const wchar_t* value;
        GoalList expected;
    };
    // "4 2" becomes 4, 2, 2, and a double space does not open an empty place. In "4 2 1 9" the
    // fourth number is dropped. A word such as "viele" counts as 0 but still takes its place, so
    // "viele 3" gives 0, 3, 3. "-1" wraps round to the largest unsigned value.
    const Case cases[] = {
        {L"4", {4, 4, 4}},       {L"4 2", {4, 2, 2}}, {L"4  2", {4, 2, 2}},
        {L"4 2 1 9", {4, 2, 1}}, {L"", {0, 0, 0}},    {L"-1", {READING_NO_LIMIT, READING_NO_LIMIT, READING_NO_LIMIT}},
        {L"viele 3", {0, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The same text goes into the three keys, so one table covers the three lists.
        Orvo::Ref<SolSolitaire> read = game(std::wstring(L"<GAME GOLD=\"") + c.value + L"\" SILVER=\"" + c.value +
                                            L"\" BRONZE=\"" + c.value + L"\"/>");
        EXPECT_EQ(read->gold, c.expected);
        EXPECT_EQ(read->silver, c.expected);
        EXPECT_EQ(read->bronze, c.expected);
    }
    // The float lists fill forward like the whole-number ones: "500 300.5" gives 500, 300.5,
    // 300.5. COMBO is a whole-number list.
    Orvo::Ref<SolVariant> goals = variant(L"PUNKTE=\"500 300.5\" TIME=\"120\" VERH=\"0.9 0.8 0.7\" COMBO=\"5 4\"");
    EXPECT_EQ(goals->punkte, (Solitaire::FloatGoalList{500.0f, 300.5f, 300.5f}));
    EXPECT_EQ(goals->time, (Solitaire::FloatGoalList{120.0f, 120.0f, 120.0f}));
    // Compared exactly, so "0.9" has to be read to the very float that the literal 0.9f stands
    // for.
    EXPECT_EQ(goals->verh, (Solitaire::FloatGoalList{0.9f, 0.8f, 0.7f}));
    EXPECT_EQ(goals->combo, (GoalList{5, 4, 4}));
    // Leaving a key out does not mean the same for both lists: the time goals go to the largest
    // float, the PUNKTE goals to 0. A change to one default must not be carried over to the other.
    Orvo::Ref<SolVariant> none = variant(L"");
    EXPECT_EQ(none->time, (Solitaire::FloatGoalList{READING_NO_TIME, READING_NO_TIME, READING_NO_TIME}));
    EXPECT_EQ(none->punkte, (Solitaire::FloatGoalList{0.0f, 0.0f, 0.0f}));
}

// The text is read as a float, cut towards zero to a signed 32-bit number and then stored with the
// same bits as unsigned.
TEST_F(CatalogueReadingTest, RestCardsAreTruncatedFloatsStoredUnsigned) {
    struct Case {
        const wchar_t* attributes;
        GoalList expected;
    };
    // "-1" has the bits of the largest unsigned value, so writing it equals leaving the key out.
    // "-2.7" is cut to -2, which is stored as 4294967294, one below that value. "1e20" is held at
    // 2147483647; "-1e20" is held at -2147483648, stored as 2147483648, and then fills the third
    // place too.
    const Case cases[] = {
        // Absent: any number of cards left passes.
        {L"", {READING_NO_LIMIT, READING_NO_LIMIT, READING_NO_LIMIT}},
        {L"REST_CARDS=\"-1\"", {READING_NO_LIMIT, READING_NO_LIMIT, READING_NO_LIMIT}},
        {L"REST_CARDS=\"2.7\"", {2, 2, 2}},
        {L"REST_CARDS=\"5 3\"", {5, 3, 3}},
        {L"REST_CARDS=\"-2.7 0 1\"", {READING_NO_LIMIT - 1, 0, 1}},
        // Beyond the 32-bit range the limit is held at the range's end
        // instead of an undefined conversion.
        {L"REST_CARDS=\"1e20 -1e20\"", {2147483647u, 2147483648u, 2147483648u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // The variant is a temporary that lives until the comparison is done, so its list can be
        // read without keeping a Ref.
        EXPECT_EQ(variant(c.attributes)->restCards, c.expected);
    }
}

// EXTRA_CARDS carries two things: three goals, and a fourth number for the stars offered.
TEST_F(CatalogueReadingTest, ExtraCardsGiveGoalsAndTheStarsOffered) {
    struct Case {
        const wchar_t* value;
        GoalList goals;
        uint32_t starsOffered;
    };
    // With four numbers the fourth is the offer, so "3 2 1 6" offers 6, and a fifth is ignored
    // even if it is larger. In the cases with fewer numbers the offer equals the first one: "3 2
    // 1" offers 3 and "2" offers 2.
    const Case cases[] = {
        {L"3 2 1", {3, 2, 1}, 3},
        {L"3 2 1 6", {3, 2, 1}, 6},
        {L"2", {2, 2, 2}, 2},
        {L"3 2 1 6 9", {3, 2, 1}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Orvo::Ref<SolVariant> read = variant(std::wstring(L"EXTRA_CARDS=\"") + c.value + L"\"");
        EXPECT_EQ(read->extraCards, c.goals);
        EXPECT_EQ(read->starsOffered, c.starsOffered);
    }
    // Without the key nothing is offered, so such a level adds nothing to a chapter's total.
    EXPECT_EQ(variant(L"")->starsOffered, 0u);

    // A chapter counts its levels' stars only when it has EXTRA_CARDS.
    const std::wstring levels =
        L"<VARIANTE NAME=\"L0\" EXTRA_CARDS=\"1 1 1 3\"/><VARIANTE NAME=\"L1\" EXTRA_CARDS=\"6\"/>"
        L"<VARIANTE NAME=\"L2\"/>";
    // L0 offers 3 by its fourth number, L1 offers 6 by its single one and L2 offers none, so the
    // total is 3 + 6 + 0 = 9. The chapter's own "8 5" gives its goals and does not enter the sum.
    Orvo::Ref<SolSolitaire> counted = game(L"<GAME EXTRA_CARDS=\"8 5\">" + levels + L"</GAME>");
    EXPECT_EQ(counted->starTotal, 9u);
    EXPECT_EQ(counted->extraCards, (GoalList{8, 5, 5}));
    // The same three levels under a chapter without the key, which leaves the total at 0.
    EXPECT_EQ(game(L"<GAME>" + levels + L"</GAME>")->starTotal, 0u);
}

// A variant has to tell "not given" from "given with the default value", so most overrides carry a
// has flag, and the right mouse button uses three states.
TEST_F(CatalogueReadingTest, OverridesRecordWhatIsGiven) {
    struct Case {
        const wchar_t* value;
        int8_t stored;
    };
    // 1 is on, -1 is off and 0 means the file says nothing. The value is read as a number, so the
    // word "AN" reads as 0 and is stored as off, not as left out.
    const Case rightMouse[] = {{L"OVERRIDE_USE_RIGHT_MOUSE=\"1\"", 1},
                               {L"OVERRIDE_USE_RIGHT_MOUSE=\"0\"", -1},
                               {L"OVERRIDE_USE_RIGHT_MOUSE=\"AN\"", -1},
                               {L"", 0}};
    for (const Case& c : rightMouse) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(variant(c.value)->overrides.useRightMouse, c.stored);
    }

    Orvo::Ref<SolVariant> none = variant(L"");
    EXPECT_FALSE(none->overrides.hasKartenset || none->overrides.hasGameStyle || none->overrides.hasBackground ||
                 none->overrides.hasStyleParam || none->overrides.hasScale);
    // The scale has a value even when it was not given, so code that applies overrides has to ask
    // hasScale and not look at the number.
    EXPECT_FLOAT_EQ(none->overrides.scale, 0.4f);
    EXPECT_EQ(none->overrides.alternativHg, 0);

    // Gives these overrides together, so that one reading over another's value would show.
    Orvo::Ref<SolVariant> given = variant(
        L"OVERRIDE_KARTENSET=\"B\" OVERRIDE_GAMESTYLE=\"\" OVERRIDE_BACKGROUND=\"See\" "
        L"OVERRIDE_STYLEPARAM=\"0.75\" OVERRIDE_SCALE=\"1.5\" ALTERNATIV_HG=\"-3\"");
    EXPECT_TRUE(given->overrides.hasKartenset);
    EXPECT_EQ(given->overrides.kartenset, L"B");
    // An empty name is still given.
    EXPECT_TRUE(given->overrides.hasGameStyle);
    EXPECT_EQ(given->overrides.gameStyle, L"");
    EXPECT_EQ(given->overrides.background, L"See");
    EXPECT_TRUE(given->overrides.hasStyleParam);
    EXPECT_FLOAT_EQ(given->overrides.styleParam, 0.75f);
    EXPECT_TRUE(given->overrides.hasScale);
    EXPECT_FLOAT_EQ(given->overrides.scale, 1.5f);
    // Kept with its sign; 0 is what a variant without the key holds.
    EXPECT_EQ(given->overrides.alternativHg, -3);
}

TEST_F(CatalogueReadingTest, FlagsUnlocksAndTexts) {
    // UNLOCKS and UNLOCKS_POST share one field, and when both are given UNLOCKS_POST wins, so
    // "ALT" is not seen here. UNLOCKS_PRE has a field of its own.
    Orvo::Ref<SolVariant> read = variant(
        L"NAME=\"L1\" UNLOCKS_PRE=\"GOD0\" UNLOCKS=\"ALT\" UNLOCKS_POST=\"KAPITEL_0_FINISHED\" HELP_FILE=\"h.txt\" "
        L"START_TUTORIAL=\"SOLITAIRE_START\" SHOW_TUTORIAL=\"SOLITAIRE_X\" SHOW_EXTENDEDTUTORIAL=\"EXT\" "
        L"SHOW_IN_AUSWAHL=\"AN\" SHOW_EXTRA_BANNER=\"2\"");
    EXPECT_EQ(read->unlocksPre, L"GOD0");
    EXPECT_EQ(read->unlocks, L"KAPITEL_0_FINISHED");
    EXPECT_EQ(read->helpFile, L"h.txt");
    EXPECT_EQ(read->startTutorial, L"SOLITAIRE_START");
    EXPECT_EQ(read->showTutorial, L"SOLITAIRE_X");
    EXPECT_EQ(read->showExtendedTutorial, L"EXT");
    // Flags are numbers: a word is false.
    EXPECT_FALSE(read->showInAuswahl);
    // Any number other than 0 would do for on; "2" shows that the test is not for exactly 1.
    EXPECT_TRUE(read->showExtraBanner);
    // Without UNLOCKS_POST the plain key fills the field.
    EXPECT_EQ(variant(L"UNLOCKS=\"ALT\"")->unlocks, L"ALT");
    // Left out, this flag is true, whereas the unreadable word above made it false. An absent key
    // and an unreadable one therefore differ.
    EXPECT_TRUE(variant(L"")->showInAuswahl);
}

TEST_F(CatalogueReadingTest, TextIdsDefaultToPrefixAndName) {
    // V and G leave their texts to the defaults, W and H name their own, and the category has no
    // name at all.
    Orvo::XMLNode node = orvotest::parse(
        L"<KATEGORIE IS_STORY=\"1\">"
        L"<GAME NAME=\"G\"><VARIANTE NAME=\"V\"/><VARIANTE NAME=\"W\" TEXT_ID=\"EIGEN\" GAMENAME=\"ZWEI\"/></GAME>"
        L"<GAME NAME=\"H\" TEXT_ID=\"SPIEL\"/>"
        L"</KATEGORIE>");
    // The category's constructor also builds the games and variants below it, so one node gives
    // the whole tree.
    auto categorie = Orvo::Ref<SolCategorie>::adopt(new SolCategorie(node));
    // Without NAME the category is named after its decimal object id.
    EXPECT_EQ(categorie->getName(), std::to_wstring(categorie->getID()));
    // The default id is built from the name after the name itself was filled in: an object id of
    // 12 would give "CAT_12". The id is not known beforehand, so the expected text is put together
    // here.
    EXPECT_EQ(categorie->textId, L"CAT_" + std::to_wstring(categorie->getID()));
    EXPECT_TRUE(categorie->isStory);
    // Stops the test on a wrong count, because the lines below index into the list.
    ASSERT_EQ(categorie->games.size(), 2u);
    const SolSolitaire& g = *categorie->games[0];
    EXPECT_EQ(g.textId, L"GAME_G");
    EXPECT_EQ(categorie->games[1]->textId, L"SPIEL");
    ASSERT_EQ(g.variants.size(), 2u);
    EXPECT_EQ(g.variants[0]->textId, L"VAR_V");
    // From the same NAME a variant derives two text ids with different prefixes, VAR_ for one and
    // NAME_ for the other.
    EXPECT_EQ(g.variants[0]->gameName, L"NAME_V");
    EXPECT_EQ(g.variants[1]->textId, L"EIGEN");
    EXPECT_EQ(g.variants[1]->gameName, L"ZWEI");
    // The find methods return plain pointers into the lists, which last no longer than the
    // category, and null when no name matches.
    EXPECT_EQ(categorie->findGame(L"H"), categorie->games[1].get());
    EXPECT_EQ(g.findVariant(L"W"), g.variants[1].get());
    EXPECT_EQ(g.findVariant(L"X"), nullptr);
}

TEST_F(CatalogueReadingTest, PreviewsComeFromTheTextureManagerOrTheirFile) {
    // Starts with the manager's reference alone; the counts below build on that 1.
    Orvo::Texture2D* shared = registerTexture(L"VORSCHAU", L"bilder\\vorschau.png");

    // A known name: that texture, one more reference, and its file.
    Orvo::Ref<SolVariant> named = variant(L"FILE=\"k.var\" PREVIEW=\"VORSCHAU\"");
    EXPECT_EQ(named->preview.get(), shared);
    // FILE alone would have given k.png; the file of the texture found by name replaces it.
    EXPECT_EQ(named->previewFile, L"bilder\\vorschau.png");
    EXPECT_EQ(shared->getRefCount(), 2);

    // An unknown name leaves the variant without a picture.
    Orvo::Ref<SolVariant> unknown = variant(L"FILE=\"k.var\" PREVIEW=\"FEHLT\"");
    EXPECT_FALSE(unknown->preview);
    // A variant with an unknown PREVIEW does not fall back to its file, although k.png is still
    // recorded as the file name.
    EXPECT_FALSE(unknown->getPreview());
    EXPECT_EQ(unknown->previewFile, L"k.png");

    // A game takes its first variant's picture and file ...
    Orvo::Ref<SolSolitaire> first =
        game(L"<GAME><VARIANTE FILE=\"k.var\" PREVIEW=\"VORSCHAU\"/><VARIANTE FILE=\"m.var\"/></GAME>");
    EXPECT_EQ(first->preview.get(), shared);
    EXPECT_EQ(first->previewFile, L"bilder\\vorschau.png");
    // The four holders are the manager, the variant named above, the first variant inside this
    // game and the game itself. The second variant has no PREVIEW and takes no part.
    EXPECT_EQ(shared->getRefCount(), 4);
    // ... but in the case of an unknown name it loads its own from its file.
    Orvo::Ref<SolSolitaire> own =
        game(L"<GAME PREVIEW=\"FEHLT\" PREVIEW_FILE=\"spiel.png\"><VARIANTE FILE=\"k.var\"/></GAME>");
    ASSERT_TRUE(own->getPreview());
    // The game loads spiel.png and its variant loads k.png, so these must be two textures.
    EXPECT_NE(own->getPreview().get(), own->variants[0]->getPreview().get());
    EXPECT_EQ(own->getPreview()->getFileName(), L"spiel.png");
    // With no variant to borrow from, the game uses its own file.
    Orvo::Ref<SolSolitaire> empty = game(L"<GAME PREVIEW_FILE=\"leer.png\"/>");
    ASSERT_TRUE(empty->getPreview());
    EXPECT_EQ(empty->getPreview()->getFileName(), L"leer.png");

    // Gives back two references, the game's and its first variant's. The next reset gives back one
    // more, so 4 falls to 1, the manager's.
    first.reset();
    named.reset();
    EXPECT_EQ(shared->getRefCount(), 1);
}

TEST_F(CatalogueReadingTest, ManagerMergesTextsAndKeepsCategoriesInFileOrder) {
    // Must be written before the catalogue is loaded, since loading is what reads the text files
    // it names. The quotes and bars around the value are not part of the text that comes out.
    folder.write("data/texte.txt",
                 "<TEXTE DEF_LANGUAGE=\"DE\"><TEXT NAME=\"CAT_Frei\" LANG=\"DE\">\"|Freies Spiel|\"</TEXT></TEXTE>");
    // Two categories share the name "Frei", and both are kept rather than joined. A TEXT_FILE
    // without FILE and one whose file does not exist are passed over without stopping the load.
    loadCatalogueText(
        L"<LEVEL>"
        L"<KATEGORIE NAME=\"Frei\"><GAME NAME=\"A\"><VARIANTE NAME=\"1\"/><VARIANTE NAME=\"2\"/></GAME>"
        L"<GAME NAME=\"B\"><VARIANTE NAME=\"3\"/></GAME></KATEGORIE>"
        L"<KATEGORIE NAME=\"KAMPAGNE\" IS_STORY=\"1\"><GAME NAME=\"KAPITEL_0\"><VARIANTE NAME=\"LEVEL_0\"/></GAME>"
        L"</KATEGORIE>"
        L"<KATEGORIE NAME=\"Frei\"><GAME NAME=\"A\"><VARIANTE NAME=\"4\"/></GAME></KATEGORIE>"
        L"<TEXT_FILE FILE=\"data\\texte.txt\"/><TEXT_FILE/><TEXT_FILE FILE=\"data\\fehlt.txt\"/>"
        L"</LEVEL>");
    auto& manager = catalogue();
    ASSERT_EQ(manager.getCategories().size(), 3u);
    // With a repeated name the lookup gives the first in file order. The second "Frei" can be
    // reached just through the list.
    EXPECT_EQ(manager.findKategorie(L"Frei"), manager.getCategories()[0].get());
    EXPECT_EQ(manager.findKategorie(L"KAMPAGNE"), manager.getCategories()[1].get());
    // Names are compared with their case.
    EXPECT_EQ(manager.findKategorie(L"frei"), nullptr);
    std::wstring order;
    // Walks the categories in file order, then their games, then their variants, so variant 4 from
    // the second "Frei" comes last. The loop puts a blank after each name, the last one included.
    for (SolVariant* v : manager.getAllVariants()) order += v->getName() + L" ";
    EXPECT_EQ(order, L"1 2 3 LEVEL_0 4 ");

    Orvo::LanguageManager* texts = Orvo::OrvoEngine::getInstance()->getLanguageManager();
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(texts->getTextString(L"CAT_Frei"), L"Freies Spiel");
}

TEST_F(CatalogueReadingTest, DestroyingTheManagerReleasesTheWholeCatalogue) {
    loadCatalogueText(
        L"<LEVEL><KATEGORIE NAME=\"K\"><GAME NAME=\"G\"><VARIANTE NAME=\"V\"/></GAME></KATEGORIE></LEVEL>");
    // Has to be alive when the manager is reset, because that is when the watched objects report
    // to it.
    orvotest::DeathLog deaths;
    // A plain pointer on purpose: a Ref would keep the category alive through the reset, and it
    // would be absent from the log.
    SolCategorie* categorie = catalogue().getCategories()[0].get();
    deaths.watch(*categorie);
    deaths.watch(*categorie->games[0]);
    deaths.watch(*categorie->games[0]->variants[0]);
    // The pointer taken above dangles from here on, so what follows looks at the log alone.
    Solitaire::SolitaireManager::resetForTests();
    // Each level lets go of what it holds as it goes.
    EXPECT_EQ(deaths.names, (std::vector<std::wstring>{L"V", L"G", L"K"}));
}

}  // namespace

namespace {

// Collects what the logger writes.
struct CatalogueLogConsole : Orvo::LogConsole {
    std::wstring text;
    void setTextAttribute(uint16_t) override {}
    // Appends, because a message may arrive in several pieces; the test searches the joined text.
    void write(std::wstring_view written) override { text += written; }
    void show(bool) override {}
};

TEST_F(CatalogueReadingTest, WhatTheReaderDoesNotUnderstandIsLoggedWithItsPlace) {
    CatalogueLogConsole console;
    // The logger is a singleton and is given the address of a local, so it has to be taken off
    // before the test returns.
    Orvo::MyLogger_buff::getInstance().setConsole(&console);
    loadCatalogueText(
        L"<LEVEL>\n"
        L"<KATEGORIE NAME=\"K\">\n"
        L"<GAME NAME=\"G\" GOLDEN=\"3\"><VARIANT NAME=\"falsch\"/>\n"
        L"<VARIANTE NAME=\"V\" OVERRIDE_KARTENST=\"B\" REST_CARDS=\"1e20\"/>\n"
        L"</GAME></KATEGORIE>\n"
        L"<KATEGORY NAME=\"X\"/>\n"
        L"</LEVEL>");
    // Pushes out what the logger still buffers while the console is attached; after the next line
    // it would no longer reach the text.
    Orvo::MyLogger_buff::getInstance().pubsync();
    // Done before the first ASSERT in this body, which could leave the test early with the logger
    // still pointing at the local console.
    Orvo::MyLogger_buff::getInstance().setConsole(nullptr);
    for (const wchar_t* expected :
         {L"GAME (line 3) has the unknown key GOLDEN", L"GAME (line 3) has the unknown child VARIANT",
          L"VARIANTE (line 4) has the unknown key OVERRIDE_KARTENST", L"variant V (line 4) has no FILE",
          L"REST_CARDS \"1e20\" (line 4)", L"unknown entry KATEGORY (line 6)"}) {
        EXPECT_NE(console.text.find(expected), std::wstring::npos) << "missing: " << Orvo::toNarrow(expected);
    }
    // The entries themselves are read all the same.
    ASSERT_NE(catalogue().findKategorie(L"K"), nullptr);
    // The misspelt VARIANT child is reported but does not become a variant, so one remains.
    EXPECT_EQ(catalogue().findKategorie(L"K")->games[0]->variants.size(), 1u);
}

}  // namespace

// Pictures from files are loaded when asked for, once per file however many
// entries name it, and forgotten once nothing but the cache holds them.
TEST_F(CatalogueReadingTest, FilePicturesAreLoadedWhenAskedForSharedByFileAndLetGo) {
    // Drops pictures an earlier test may have left unheld in the cache, so that the counts below
    // start at 0.
    Solitaire::releaseUnusedCataloguePreviews();
    Orvo::Ref<SolSolitaire> spiel = game(
        L"<GAME><VARIANTE FILE=\"a.var\"/><VARIANTE FILE=\"b.var\" PREVIEW_FILE=\"a.png\"/>"
        L"<VARIANTE FILE=\"c.var\"/></GAME>");
    // Building the game and its three variants has loaded nothing yet.
    EXPECT_EQ(Solitaire::heldCataloguePreviewCount(), 0u);

    Orvo::Ref<Orvo::Texture2D> a = spiel->variants[0]->getPreview();
    // The first variant derives a.png from a.var and the second names a.png outright, so both ask
    // the cache for the same file. The game takes its first variant's picture, so three requests
    // leave one entry.
    EXPECT_EQ(spiel->variants[1]->getPreview().get(), a.get());
    EXPECT_EQ(spiel->getPreview().get(), a.get());
    EXPECT_EQ(Solitaire::heldCataloguePreviewCount(), 1u);
    Orvo::Ref<Orvo::Texture2D> c = spiel->variants[2]->getPreview();
    EXPECT_NE(c.get(), a.get());
    EXPECT_EQ(Solitaire::heldCataloguePreviewCount(), 2u);

    // The variant that handed out this picture is still alive, yet the entry goes with the next
    // release, so variants do not hold their file pictures themselves. The entry for a.png stays
    // because the local Ref still holds it.
    c.reset();
    Solitaire::releaseUnusedCataloguePreviews();
    EXPECT_EQ(Solitaire::heldCataloguePreviewCount(), 1u);
    a.reset();
    Solitaire::releaseUnusedCataloguePreviews();
    EXPECT_EQ(Solitaire::heldCataloguePreviewCount(), 0u);
}
