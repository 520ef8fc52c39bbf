// The shipped catalogue, read from the built archive the way the game reads
// it: every variant's rules file, texts and picture exist, every variant
// deals all its cards, and every variant can be won. The win is found by a
// bounded depth-first search on a compact copy of the dealt table and then
// played on the real card manager through its own move list; a table the
// copy cannot stand for is searched on the card manager itself, each move
// taken back with the table's undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/core/xml_node.h"
#include "engine/resources/fonts/text.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/render/solitaire_camera.h"
#include "game/table/search/compact_beam_search.h"
#include "game/table/search/compact_table.h"
#include "game/table/search/compact_win_search.h"
#include "game/table/tests/compact_search_support.h"
#include "game/table/tests/listed_move_support.h"
#include "game/table/tests/shipped_archive_fixture.h"
#include "game/table/tests/win_search_support.h"
#include "platform/os/folders.h"
#include "testing/file_test_helpers.h"

namespace {

using Solitaire::Kartenmanager;
using Solitaire::Kartenstapel;
using Solitaire::SolitaireManager;
using Solitaire::SolVariant;

std::string shippedNarrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

// What the catalogue must hold at least: rules files, free variants and
// free categories.
constexpr size_t SHIPPED_MIN_VARIANTS = 30;
constexpr size_t SHIPPED_MIN_FREE_VARIANTS = 45;
constexpr size_t SHIPPED_MIN_CATEGORIES = 7;
// A game number of each shipped rules file that the search wins, and the
// order of moves that wins it: the proof deals that game first and searches
// it with a large budget, so that it takes seconds. A file without one (a
// new variant) is searched over the first game numbers with a smaller
// budget, and the proof names the number it wins to be written here.
struct ShippedProvenGame {
    const char* variant;  // the rules file's name, without ".var"
    int number;
    bool byPoints;  // the order of moves: by the position they lead to
    // Searched best first on a beam (compact_beam_search.h), not depth first.
    bool bestFirst = false;
};
constexpr ShippedProvenGame SHIPPED_PROVEN_GAMES[] = {
    {"alaska", 13, true},
    {"baeckerdutzend", 20, false},
    {"bakersgame", 1, false},
    {"bastion", 10, true},
    {"begrenzt", 3, false},
    {"belagerung", 3, false},
    {"canfield", 1, false},
    {"canfield3", 1, true},
    {"canfieldoffen", 1, false},
    {"eightoff", 1, false},
    {"eightoffschloss", 1, false},
    {"einfachersimon", 1, false},
    {"faecher", 5, false},
    {"festung", 4, true},
    {"fleissigeasse", 1, false},
    {"freecell", 3, true},
    {"freecell3", 16, false},
    {"freecellkoenige", 3, true},
    {"gargantua", 2, false},
    {"gassen", 24, false},
    {"golf", 23, false},
    {"golfrund", 3, false},
    {"golfsechs", 4, false},
    {"klondike1", 1, true},
    {"klondike3", 1, false},
    {"klondikefrei", 1, false},
    {"klondikeoffen", 1, true},
    {"klondikeoffen3", 1, false},
    {"klondikeschloss", 6, false},
    {"klondikevegas", 9, true},
    {"klondikezweirunden", 6, false},
    {"lagerhaus", 3, false},
    {"lucas", 1, false},
    {"luftschloesserspanien", 2, false},
    {"nummerzehn", 6, false},
    {"reiheundglied", 3, false},
    {"russisch", 8, false},
    {"russischeinezelle", 1, false},
    {"russischzellen", 1, false},
    {"schwarzesloch", 13, false},
    {"scorpion", 20, false},
    {"seahaven", 1, true},
    {"spanischepatience", 1, false},
    {"spider1", 1, false},
    {"spider2", 6, true},
    {"spider4", 13, false, true},
    {"spiderette1", 1, false},
    {"spinneoffen", 2, false},
    {"strassen", 10, false},
    {"vierzigraeuber", 22, false},
    {"vierzigundacht", 10, false},
    {"wespe", 1, false},
    {"whitehead", 2, false},
    {"yukon", 1, false},
    {"yukoneinezelle", 1, false},
    {"yukonoffen", 1, false},
    {"yukonzellen", 1, false},
};
constexpr size_t SHIPPED_PROVEN_NODE_LIMIT = 4000000;
// The game numbers tried for a win where none is stored, and the positions
// searched per number. SHIPPED_GAMES="<first> <last>" and
// SHIPPED_POSITIONS=<n> search other numbers with another budget, stored
// numbers aside (to find a number to store).
constexpr int SHIPPED_GAME_NUMBERS = 30;
constexpr size_t SHIPPED_NODE_LIMIT = 40000;
// The beam of the best-first search's first round (it doubles each round).
constexpr size_t SHIPPED_BEAM_WIDTH = 256;
// The positions are counted for the compact copy; the search on the card
// manager itself, some fifty times slower, gets this share of them.
constexpr size_t SLOW_SEARCH_SHARE = 10;

class ShippedCatalogueTest : public pile_test::ShippedArchiveFixture {
protected:
    ShippedCatalogueTest() {
        if (HasFailure()) return;
        // The game asks for the folder with capitals; the archive stores it
        // in lower case.
        Orvo::XMLNode root;
        loaded = Orvo::loadConfig(root, SolitaireManager::CATALOGUE_FILE, Orvo::CONFIG_SOURCE_FILE);
        if (loaded) catalogue().loadCatalogue(root);
    }

    static SolitaireManager& catalogue() { return SolitaireManager::getInstance(); }

    // The rules files of the catalogue, each once, in catalogue order.
    static std::vector<std::wstring> rulesFiles() {
        std::vector<std::wstring> files;
        for (SolVariant* variant : catalogue().getAllVariants())
            if (std::find(files.begin(), files.end(), variant->file) == files.end()) files.push_back(variant->file);
        return files;
    }

    // A fresh table with the rules file read and the game dealt at once.
    bool deal(const std::wstring& file, const std::wstring& number) {
        table().reset();
        Orvo::XMLNode root;
        if (!Orvo::loadConfig(root, file, Orvo::CONFIG_SOURCE_FILE)) return false;
        table().readVariant(root);
        // The search takes moves back; a table out of moves must stay open.
        table().autoCheckEnd = false;
        table().startGame(nullptr, number, true, {}, {}, 0.0f);
        return true;
    }

    static size_t cardsOnPiles() {
        size_t n = 0;
        for (Kartenstapel* pile : table().getPiles()) n += pile->getCards(true, true).size();
        return n;
    }

    bool loaded = false;
};

TEST_F(ShippedCatalogueTest, TheCatalogueNamesItsFilesTextsAndPicturesAndEveryVariantDeals) {
    ASSERT_TRUE(loaded) << "data\\Level\\Level.dat is not in the archive";
    const std::vector<SolVariant*> variants = catalogue().getAllVariants();
    size_t freeCategories = 0;
    size_t freeVariants = 0;
    for (const auto& category : catalogue().getCategories()) {
        if (category->isStory) continue;
        ++freeCategories;
        for (const auto& game : category->games) freeVariants += game->variants.size();
    }
    EXPECT_GE(freeCategories, SHIPPED_MIN_CATEGORIES);
    EXPECT_GE(freeVariants, SHIPPED_MIN_FREE_VARIANTS);
    ASSERT_NE(catalogue().findKategorie(L"KAMPAGNE"), nullptr) << "the campaign";
    EXPECT_TRUE(catalogue().findKategorie(L"KAMPAGNE")->isStory);
    EXPECT_TRUE(catalogue().selectVariant(L"KAMPAGNE", L"KAPITEL_0", L"LEVEL_0"));

    // Every text id of the catalogue in both languages.
    Orvo::LanguageManager* texts = Orvo::OrvoEngine::getInstance()->getLanguageManager();
    ASSERT_NE(texts, nullptr);
    std::vector<std::wstring> ids;
    for (const auto& category : catalogue().getCategories()) {
        ids.push_back(category->textId);
        for (const auto& game : category->games) {
            ids.push_back(game->textId);
            for (const auto& variant : game->variants) {
                ids.push_back(variant->textId);
                ids.push_back(variant->gameName);
                // The free games describe their rules.
                if (!category->isStory) ids.push_back(L"HELP_" + variant->getName());
            }
        }
    }
    for (const wchar_t* language : {L"DE", L"EN"}) {
        const auto found = texts->getLanguages().find(language);
        ASSERT_NE(found, texts->getLanguages().end()) << shippedNarrow(language);
        for (const std::wstring& id : ids)
            EXPECT_NE(found->second.find(id), nullptr)
                << shippedNarrow(id) << " has no text in " << shippedNarrow(language);
    }

    // Umlauts survive the way into the archive and back.
    const Orvo::Text* german = texts->getLanguages().find(L"DE")->second.find(L"GAME_BakersGame");
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(german->getString(), L"B\u00E4ckerspiel");

    // The pictures come with the archive once it holds any: then every one.
    size_t pictures = 0;
    for (SolVariant* variant : variants) pictures += Orvo::fileExists(variant->previewFile, nullptr) ? 1 : 0;
    if (pictures > 0) {
        for (SolVariant* variant : variants)
            EXPECT_TRUE(Orvo::fileExists(variant->previewFile, nullptr)) << shippedNarrow(variant->previewFile);
    }
    // The player's results are kept by category, game and variant: every
    // campaign chapter has its own "LEVEL_0", but no path is there twice.
    std::set<std::wstring> paths;
    for (const auto& category : catalogue().getCategories())
        for (const auto& game : category->games)
            for (const auto& variant : game->variants)
                paths.insert(category->getName() + L"/" + game->getName() + L"/" + variant->getName());
    EXPECT_EQ(paths.size(), variants.size()) << "variants are told apart by their paths";
    // Every variant sets its medals: gold asks most, bronze least.
    for (SolVariant* variant : variants) {
        EXPECT_GT(variant->punkte[2], 0.0f) << shippedNarrow(variant->getName());
        EXPECT_GE(variant->punkte[1], variant->punkte[2]) << shippedNarrow(variant->getName());
        EXPECT_GE(variant->punkte[0], variant->punkte[1]) << shippedNarrow(variant->getName());
    }

    const std::vector<std::wstring> files = rulesFiles();
    EXPECT_GE(files.size(), SHIPPED_MIN_VARIANTS);
    for (const std::wstring& file : files) {
        SCOPED_TRACE(shippedNarrow(file));
        ASSERT_TRUE(Orvo::fileExists(file, nullptr));
        ASSERT_TRUE(deal(file, L"1"));
        EXPECT_FALSE(table().getPiles().empty());
        // The deck and its star cards: every star is dealt where a wish asks
        // for one, or found at once where it lies free.
        EXPECT_EQ(table().getCards().size(), table().deckSize + table().starCount);
        EXPECT_EQ(cardsOnPiles() + table().getExtraCardsFound(), table().getCards().size())
            << "every card lies on a pile";
        EXPECT_EQ(table().getStatus(), Solitaire::GAME_RUNNING);
        table().buildLegalMoves();
        EXPECT_FALSE(table().legalMoves.empty()) << "the dealt table offers a move";
        // A pile named in another's lists exists (a wrong name is silently
        // no pile at all).
        for (Kartenstapel* pile : table().getPiles())
            for (const auto* names : {&pile->rules.sourcePiles, &pile->rules.targetPiles, &pile->rules.linkedPiles})
                for (const std::wstring& name : *names)
                    EXPECT_NE(table().findPile(name), nullptr)
                        << shippedNarrow(pile->getName()) << " names " << shippedNarrow(name);
    }
}

// What the shop sells is of use: a bought wildcard or joker lies on the
// table's pile for it, and some shipped table has that pile and another pile
// that takes cards from it. The gifts the campaign grants (the profile's
// "GOD0" to "GOD3") act on the table of the level that grants them: the
// reveal gift finds a face-down card, the shuffle gift a pile whose cards
// lie in more than its first arrangement, the remove gift a face-up card of
// its pile type and a pile with room to lay it on. All four are granted.
TEST_F(ShippedCatalogueTest, EveryShopItemAndEveryGrantedGiftHasAShippedTableWhereItIsUsed) {
    ASSERT_TRUE(loaded);
    Orvo::XMLNode shop;
    ASSERT_TRUE(Orvo::loadConfig(shop, L"data\\gui\\shop.gui", Orvo::CONFIG_SOURCE_FILE));
    std::set<std::wstring> shopWindows;
    std::function<void(const Orvo::XMLNode&)> visit = [&](const Orvo::XMLNode& node) {
        if (const Orvo::XMLAttribute* name = node.findAttribute(L"NAME")) shopWindows.insert(name->getValue());
        for (const auto& child : node.children) visit(*child);
    };
    visit(shop);
    // The shop's buy windows and the table's pile each item is put on.
    struct Item {
        const wchar_t* window;
        Kartenstapel* (Kartenmanager::*pileOf)() const;
    };
    const Item items[] = {{L"S_WILDCARD", &Kartenmanager::findWildcardPile},
                          {L"S_JOKER", &Kartenmanager::findJokerPile}};
    size_t sold = 0;
    for (const Item& item : items) {
        if (shopWindows.count(item.window) == 0) continue;
        ++sold;
        std::vector<std::wstring> usedIn;
        for (const std::wstring& file : rulesFiles()) {
            ASSERT_TRUE(deal(file, L"1"));
            const Kartenstapel* holder = (table().*item.pileOf)();
            if (holder == nullptr) continue;
            for (const Kartenstapel* pile : table().getPiles()) {
                const auto& from = pile->rules.sourcePiles;
                const auto& to = holder->rules.targetPiles;
                if (pile != holder && std::find(from.begin(), from.end(), holder->getName()) != from.end() &&
                    std::find(to.begin(), to.end(), pile->getName()) != to.end()) {
                    usedIn.push_back(file);
                    break;
                }
            }
        }
        EXPECT_FALSE(usedIn.empty()) << shippedNarrow(item.window) << " is sold but no shipped table takes it";
    }
    EXPECT_EQ(sold, std::size(items)) << "the shop sells a joker and a wildcard";

    std::set<int> granted;
    const SolitaireManager& all = catalogue();
    const Solitaire::SolCategorie* campaign = all.findKategorie(L"KAMPAGNE");
    ASSERT_NE(campaign, nullptr);
    for (const auto& chapter : campaign->games) {
        for (const auto& level : chapter->variants) {
            for (const std::wstring* unlock : {&level->unlocksPre, &level->unlocks}) {
                if (unlock->size() != 4 || unlock->rfind(L"GOD", 0) != 0) continue;
                const int god = (*unlock)[3] - L'0';
                ASSERT_TRUE(god >= 0 && god <= 3) << shippedNarrow(*unlock);
                granted.insert(god);
                SCOPED_TRACE(shippedNarrow(chapter->getName() + L"/" + level->getName() + L" grants " + *unlock +
                                           L", " + level->file));
                ASSERT_TRUE(deal(level->file, L"1"));
                Kartenmanager& t = table();
                if (god == 0) {
                    EXPECT_TRUE(t.setClickMode(Solitaire::CLICK_MODE_REVEAL)) << "no face-down card to reveal";
                    t.setClickMode(Solitaire::CLICK_MODE_NONE);
                } else if (god == 2) {
                    const Kartenstapel* pile = t.findPile(t.shufflePileName);
                    ASSERT_NE(pile, nullptr) << "no pile " << shippedNarrow(t.shufflePileName) << " to shuffle";
                    EXPECT_LT(pile->getRootCards().size(), pile->getCards(true, true).size())
                        << "every card lies in the first arrangement: the shuffle has nothing to trade";
                } else if (god == 3) {
                    const Kartenstapel* target = t.findPile(t.removeTargetName);
                    ASSERT_NE(target, nullptr) << "no pile " << shippedNarrow(t.removeTargetName) << " to lay on";
                    uint32_t place = 0;
                    ASSERT_NE(target->getRootAnordnung(), nullptr);
                    EXPECT_NE(target->getRootAnordnung()->findNextFree(place), nullptr) << "no room";
                    EXPECT_NE(target->isZielstapel, 0u) << "a removed card would stand between the player and the win";
                    bool faceUp = false;
                    for (const Kartenstapel* pile : t.getPilesOfType(t.removeSourceType))
                        faceUp = faceUp || !pile->getCards(false, true).empty();
                    EXPECT_TRUE(faceUp) << "no face-up card to remove";
                }
            }
        }
    }
    EXPECT_EQ(granted, (std::set<int>{0, 1, 2, 3})) << "every gift is granted by a level";
}

// The search is no proof unless it can fail: on a table whose goal takes no
// card it finds no win, however long it looks.
TEST_F(ShippedCatalogueTest, TheWinSearchFindsNoWinWhereThereIsNone) {
    table().reset();
    Orvo::XMLNode root;
    ASSERT_TRUE(Orvo::loadConfigText(root,
                                     LR"(<V ANZAHL_KARTEN="6" KARTEN_FARBE="HERZ">
        <STAPEL NAME="A" POSITION_REL="1 3" INIT_KARTEN_SICHTBAR="3" MOVE_STAPEL="-1">
            <QUELLSTAPEL> "|B|" </QUELLSTAPEL> <ZIELSTAPEL> "|B|" "|ZIEL|" </ZIELSTAPEL> <ANORDNUNG/> </STAPEL>
        <STAPEL NAME="B" POSITION_REL="3 3" INIT_KARTEN_SICHTBAR="3" MOVE_STAPEL="-1">
            <QUELLSTAPEL> "|A|" </QUELLSTAPEL> <ZIELSTAPEL> "|A|" "|ZIEL|" </ZIELSTAPEL> <ANORDNUNG/> </STAPEL>
        <STAPEL NAME="ZIEL" POSITION_REL="5 1" STAPELTYP="BASIS" IS_ZIELSTAPEL="1" ACCEPT_KARTEN_WERT_LEER="NICHTS">
            <QUELLSTAPEL> "|A|" "|B|" </QUELLSTAPEL> <ANORDNUNG/> </STAPEL> </V>)"));
    table().readVariant(root);
    table().autoCheckEnd = false;
    table().startGame(nullptr, L"1", true, {}, {}, 0.0f);
    ASSERT_EQ(cardsOnPiles(), 6u);
    for (const bool byPoints : {false, true}) {
        win_search::WinSearch search(SHIPPED_NODE_LIMIT, byPoints);
        EXPECT_FALSE(search.findWin());
        EXPECT_FALSE(search.broken);
        EXPECT_GT(search.positions(), 1u) << "the columns trade cards";
        EXPECT_LT(search.positions(), SHIPPED_NODE_LIMIT) << "every position is searched";
        EXPECT_EQ(table().getStatus(), Solitaire::GAME_RUNNING);
        EXPECT_EQ(table().findPile(L"ZIEL")->getCards(true, true).size(), 0u);
        std::optional<compact_search::CompactTable> copy = compact_search::CompactTable::make(table());
        ASSERT_TRUE(copy.has_value());
        compact_search::CompactWinSearch compact(*copy, SHIPPED_NODE_LIMIT, byPoints);
        EXPECT_FALSE(compact.findWin());
        EXPECT_GT(compact.positions(), 1u) << "the columns trade cards";
        EXPECT_LT(compact.positions(), SHIPPED_NODE_LIMIT) << "every position is searched";
        EXPECT_TRUE(compact.table().samePosition(*copy)) << "the copy is back where it began";
    }
}

// The search walks a compact copy of the table: from the deal of every
// shipped rules file the copy offers the moves of the table's own list, in
// its order and with its weights, and each move, made on both in turn along a random game, leaves
// the copy where a fresh copy of the table stands. Taking every change back
// returns the copy to the deal. Only tables with features the copy does not
// model (stars, locks, pairs, auto-fill) are left to the slower search, and
// no free variant is among them.
TEST_F(ShippedCatalogueTest, TheSearchCopyOffersAndMakesTheTablesMovesOnEveryShippedVariant) {
    ASSERT_TRUE(loaded);
    using compact_search::CompactTable;
    std::set<std::wstring> freeFiles;
    for (const auto& category : catalogue().getCategories())
        if (!category->isStory)
            for (const auto& game : category->games)
                for (const auto& variant : game->variants) freeFiles.insert(variant->file);
    std::mt19937 random(39);
    size_t modelled = 0;
    for (const std::wstring& file : rulesFiles()) {
        SCOPED_TRACE(shippedNarrow(file));
        for (const wchar_t* number : {L"1", L"7"}) {
            ASSERT_TRUE(deal(file, number));
            std::string why;
            std::optional<CompactTable> copy = CompactTable::make(table(), &why);
            if (!copy) {
                EXPECT_EQ(freeFiles.count(file), 0u) << "a free variant is left to the slow search: " << why;
                break;
            }
            ++modelled;
            const CompactTable dealt = *copy;
            for (int step = 0; step < 120; ++step) {
                table().buildLegalMoves();
                const std::vector<CompactTable::Move> moves = copy->legalMoves();
                ASSERT_EQ(moves.size(), table().legalMoves.size()) << "step " << step;
                for (size_t i = 0; i < moves.size(); ++i) {
                    const CompactTable::Move listed = compact_search::describe(table(), table().legalMoves[i]);
                    ASSERT_EQ(listed, moves[i]) << "step " << step << ", move " << i;
                    ASSERT_EQ(listed.weight, moves[i].weight) << "step " << step << ", move " << i;
                }
                if (moves.empty()) break;
                const size_t pick = random() % moves.size();
                const Kartenmanager::Tipp listed = table().legalMoves[pick];
                ASSERT_TRUE(listed_move_test::applyListedMove(listed, 0.0f));
                table().saveUndoStep();
                ASSERT_TRUE(copy->apply(moves[pick]));
                const std::optional<CompactTable> fresh = CompactTable::make(table());
                ASSERT_TRUE(fresh.has_value());
                ASSERT_TRUE(copy->samePosition(*fresh)) << "step " << step;
                ASSERT_EQ(copy->key(), fresh->key());
            }
            copy->undo(0);
            EXPECT_TRUE(copy->samePosition(dealt)) << "every change taken back";
        }
    }
    EXPECT_GE(modelled, 2 * freeFiles.size());
}

// The rules file's name without folder and ".var", in lower case.
std::string shippedBaseName(const std::wstring& file) {
    std::string name = shippedNarrow(file);
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".var") == 0) name.resize(name.size() - 4);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

// Long: seconds per variant; CTest runs it once per rules file
// (SHIPPED_VARIANT), in parallel. Skip locally with --gtest_filter=-*Long*.
TEST_F(ShippedCatalogueTest, LongEveryVariantCanBeWonFromOneOfTheFirstGameNumbers) {
    ASSERT_TRUE(loaded) << "data\\Level\\Level.dat is not in the archive";
    // SHIPPED_VARIANT=<name> searches the rules file of that name
    // (klondike1), or else the files whose name holds the text.
    const std::optional<std::string> only = platform::os::getEnvironment("SHIPPED_VARIANT");
    const std::vector<std::wstring> files = rulesFiles();
    const bool exact = only && std::any_of(files.begin(), files.end(), [&only](const std::wstring& file) {
                           return shippedBaseName(file) == *only;
                       });
    int first = 1;
    int last = SHIPPED_GAME_NUMBERS;
    size_t limit = SHIPPED_NODE_LIMIT;
    bool useStored = true;
    if (const std::optional<std::string> games = platform::os::getEnvironment("SHIPPED_GAMES")) {
        std::sscanf(games->c_str(), "%d %d", &first, &last);
        useStored = false;
    }
    if (const std::optional<std::string> positions = platform::os::getEnvironment("SHIPPED_POSITIONS"))
        limit = static_cast<size_t>(std::stoul(*positions));
    // SHIPPED_BEST_FIRST=1 tries the best-first search alone (for games
    // such as four-suit Spider that the depth-first orders do not win).
    const bool onlyBestFirst = platform::os::getEnvironment("SHIPPED_BEST_FIRST").has_value();
    size_t searchedFiles = 0;
    for (const std::wstring& file : files) {
        const std::string name = shippedBaseName(file);
        if (only && (exact ? name != *only : name.find(*only) == std::string::npos)) continue;
        ++searchedFiles;
        SCOPED_TRACE(shippedNarrow(file));
        const auto start = std::chrono::steady_clock::now();
        size_t searched = 0;
        // Searches one game number in one order; true when it is won.
        auto wins = [&](int number, bool byPoints, bool bestFirst, size_t positions) {
            if (!deal(file, std::to_wstring(number))) {
                ADD_FAILURE() << "the rules file cannot be read";
                return false;
            }
            std::optional<compact_search::CompactTable> copy = compact_search::CompactTable::make(table());
            if (copy && bestFirst) {
                compact_search::CompactBeamSearch search(std::move(*copy), positions, SHIPPED_BEAM_WIDTH);
                const bool found = search.findWin();
                searched += search.positions();
                if (!found || !compact_search::replay(table(), search.line())) return false;
            } else if (copy) {
                compact_search::CompactWinSearch search(std::move(*copy), positions, byPoints);
                const bool found = search.findWin();
                searched += search.positions();
                if (!found || !compact_search::replay(table(), search.line())) return false;
            } else {
                win_search::WinSearch search(positions / SLOW_SEARCH_SHARE, byPoints);
                const bool found = search.findWin();
                searched += search.positions();
                if (search.broken || !found) return false;
            }
            // Without a camera the table does not settle its moves; with
            // one it settles the last and must call the game won.
            table().camera = &camera;
            table().saveUndoStep();
            EXPECT_EQ(table().getStatus(), Solitaire::GAME_WON);
            table().camera = nullptr;
            return true;
        };
        const ShippedProvenGame* stored = nullptr;
        for (const ShippedProvenGame& proven : SHIPPED_PROVEN_GAMES)
            if (name == proven.variant) stored = &proven;
        int wonNumber = 0;
        bool wonByPoints = false;
        bool wonBestFirst = false;
        if (stored && useStored) {
            if (wins(stored->number, stored->byPoints, stored->bestFirst, SHIPPED_PROVEN_NODE_LIMIT)) {
                wonNumber = stored->number;
                wonByPoints = stored->byPoints;
                wonBestFirst = stored->bestFirst;
            } else {
                ADD_FAILURE() << "the stored game " << stored->number << " is no longer won";
            }
        }
        for (int number = first; number <= last && wonNumber == 0 && !HasFatalFailure(); ++number) {
            // Three searches: depth first in two orders of moves, then
            // best first.
            for (const int order : {0, 1, 2}) {
                if (onlyBestFirst && order != 2) continue;
                if (!wins(number, order == 1, order == 2, limit)) continue;
                wonNumber = number;
                wonByPoints = order == 1;
                wonBestFirst = order == 2;
                break;
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_NE(wonNumber, 0) << "no win among the game numbers " << first << " to " << last;
        if (wonNumber != 0 && (!stored || stored->number != wonNumber || stored->byPoints != wonByPoints ||
                               stored->bestFirst != wonBestFirst))
            std::printf("store: {\"%s\", %d, %s%s},\n", name.c_str(), wonNumber, wonByPoints ? "true" : "false",
                        wonBestFirst ? ", true" : "");
        std::printf("%s: won game %d after %zu positions, %.1f s\n", shippedNarrow(file).c_str(), wonNumber, searched,
                    seconds);
    }
    EXPECT_GT(searchedFiles, 0u) << "SHIPPED_VARIANT names no rules file";
}

}  // namespace

// A double click gives a card to the first pile in table order that takes
// it. Where a free cell comes before a goal pile that takes from the same
// pile, an ace double-clicked on the tableau lands in the cell, not on its
// empty goal: in every shipped table the goals come before the cells they
// compete with.
TEST_F(ShippedCatalogueTest, NoFreeCellComesBeforeAGoalThatTakesFromTheSamePile) {
    ASSERT_TRUE(loaded);
    auto names = [](const std::vector<std::wstring>& list, const std::wstring& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    for (const std::wstring& file : rulesFiles()) {
        SCOPED_TRACE(shippedNarrow(file));
        ASSERT_TRUE(deal(file, L"1"));
        const std::vector<Kartenstapel*>& piles = table().getPiles();
        for (size_t cell = 0; cell < piles.size(); ++cell) {
            if (piles[cell]->rules.type != Solitaire::STAPELTYP_RESERVE) continue;
            for (size_t goal = cell + 1; goal < piles.size(); ++goal) {
                if (piles[goal]->isZielstapel != 1) continue;
                for (Kartenstapel* source : piles) {
                    const bool toCell = names(piles[cell]->rules.sourcePiles, source->getName()) &&
                                        names(source->rules.targetPiles, piles[cell]->getName());
                    const bool toGoal = names(piles[goal]->rules.sourcePiles, source->getName()) &&
                                        names(source->rules.targetPiles, piles[goal]->getName());
                    EXPECT_FALSE(toCell && toGoal) << shippedNarrow(piles[cell]->getName()) << " comes before "
                                                   << shippedNarrow(piles[goal]->getName()) << ", both take from "
                                                   << shippedNarrow(source->getName());
                }
            }
        }
    }
}
