// The shipped catalogue, read from the built archive the way the game reads
// it: every variant's rules file, texts and picture exist, every variant
// deals all its cards, and every variant can be won. The win is found by a
// bounded depth-first search over the card table's own legal moves on the
// real card manager, each move taken back with the table's undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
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
#include "game/table/tests/listed_move_support.h"
#include "game/table/tests/pile_fixture.h"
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

// What the catalogue must hold at least.
constexpr size_t SHIPPED_MIN_VARIANTS = 30;
constexpr size_t SHIPPED_MIN_CATEGORIES = 6;
// The game numbers tried for a win, and the positions searched per number.
constexpr int SHIPPED_GAME_NUMBERS = 20;
constexpr size_t SHIPPED_NODE_LIMIT = 2000;

class ShippedCatalogueTest : public pile_test::PileFixture {
protected:
    ShippedCatalogueTest() {
        // An empty working folder: only the archive answers.
        inFolder = std::make_unique<Orvo::test::CurrentFolderGuard>(folder.path());
        const std::optional<std::string> run = platform::os::getEnvironment("ORVO_TEST_DATA");
        if (!run) {
            ADD_FAILURE() << "ORVO_TEST_DATA is not set";
            return;
        }
        Orvo::getFileSystem().addGOB(
            new Orvo::GOBFile(L"BASEGOB", platform::os::fromNativePath(*run + "/brannik.gob"), 0));
        Orvo::getFileSystem().buildDefaultOrder(0);
        setUpTable();
        // The game asks for the folder with capitals; the archive stores it
        // in lower case.
        Orvo::XMLNode root;
        loaded = Orvo::loadConfig(root, SolitaireManager::CATALOGUE_FILE, Orvo::CONFIG_SOURCE_FILE);
        if (loaded) catalogue().loadCatalogue(root);
    }
    ~ShippedCatalogueTest() override {
        table().camera = nullptr;
        table().reset();
        inFolder.reset();
    }

    static SolitaireManager& catalogue() { return SolitaireManager::getInstance(); }
    static Kartenmanager& table() { return *Kartenmanager::getInstance(); }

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
        for (Kartenstapel* pile : table().piles) n += pile->getCards(true, true).size();
        return n;
    }

    Solitaire::SolitaireCamera camera{1.0f, 1.0f};
    Orvo::test::TempFolder folder;
    Orvo::test::FileSystemGuard fileSystemGuard;
    std::unique_ptr<Orvo::test::CurrentFolderGuard> inFolder;
    bool loaded = false;
};

// A bounded depth-first search for a win over the table's legal moves: a
// position seen before is not searched again, a run that would only change
// its place is not moved, the moves are tried by kind (onto a goal, turning
// a card, uncovering one, the stock, the rest, off a goal) or by how far the
// position they lead to is towards a win, and the search gives up after a
// number of positions.
class ShippedWinSearch {
public:
    // byPoints: the moves in the order of the positions they lead to, else
    // in the order of their kinds.
    ShippedWinSearch(size_t limit, bool byPoints) : limit_(limit), byPoints_(byPoints) {}

    bool findWin() {
        seen_.insert(key());
        return search();
    }
    size_t positions() const { return seen_.size(); }
    bool broken = false;

private:
    static Kartenmanager& table() { return *Kartenmanager::getInstance(); }

    // The piles' cards by suit, rank and face, and what the piles still
    // allow (the stock's remaining fetches).
    static uint64_t key() {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](uint64_t v) {
            h ^= v;
            h *= 1099511628211ull;
        };
        for (Kartenstapel* pile : table().piles) {
            mix(0xFFFF);
            mix(static_cast<uint64_t>(static_cast<int64_t>(pile->restCountHolen)) & 0xFFFF);
            for (Solitaire::Karte* card : pile->getCards(true, true))
                mix(static_cast<uint64_t>(card->getFarbe() * 13 + card->getWert()) * 2 + (card->isFaceUp() ? 1 : 0));
        }
        return h;
    }

    static bool apply(const Kartenmanager::Tipp& move) { return listed_move_test::applyListedMove(move, 0.0f); }

    // The card the run's first card lies on in its pile, or null.
    static Solitaire::Karte* cardBelow(const Kartenmanager::Tipp& move) {
        const std::vector<Solitaire::Karte*> held = move.pile->getCards(true, true);
        const auto it = std::find(held.begin(), held.end(), move.object);
        return it == held.begin() || it == held.end() ? nullptr : *(it - 1);
    }

    // The order in which moves are tried (lower first), or -1 for a move
    // that only carries a run from one proper place to another.
    static int rank(const Kartenmanager::Tipp& move) {
        if (move.kind == Kartenmanager::TIPP_MOVE && move.direction > 0) return 0;
        if (move.kind == Kartenmanager::TIPP_FLIP) return move.pile->rules.type == Solitaire::STAPELTYP_VORRAT ? 3 : 1;
        if (move.kind == Kartenmanager::TIPP_CLICK_EMPTY) return 3;
        if (move.direction < 0) return 5;
        const bool fromColumn = move.pile->rules.type == Solitaire::STAPELTYP_TABLEAU;
        if (!fromColumn) return move.target->rules.type == Solitaire::STAPELTYP_TABLEAU ? 2 : 4;
        const auto* first = static_cast<const Solitaire::Karte*>(move.object);
        Solitaire::Karte* below = cardBelow(move);
        if (!below) return move.target->getCards(true, true).empty() ? -1 : 2;
        if (!below->isFaceUp()) return 2;
        const Kartenstapel::Run run(move.run.begin(), move.run.end());
        const bool proper =
            move.pile->matchesPair(below, first, move.pile->rules.acceptSuit, move.pile->rules.acceptRank, run);
        if (!proper) return 4;
        // A run already in place moves on only when that frees the card
        // below it for a goal pile, when cards move one at a time (the way
        // to the cards further down), or onto a card of its own suit from
        // one of another suit.
        const Kartenstapel::Run alone{{below, 0}};
        for (Kartenstapel* goal : table().piles)
            if (goal->isZielstapel != 0 && goal->accepts(alone, nullptr)) return 4;
        if (move.pile->getMaxRunSize() == 0) return 5;
        const bool better = below->getFarbe() != first->getFarbe() && move.targetCard &&
                            move.targetCard->getFarbe() == first->getFarbe();
        return better ? 4 : -1;
    }

    // The table's own test of a win: the cards left off the goal piles are
    // exactly those the variant allows.
    static bool won() {
        int32_t offGoal = 0;
        for (Kartenstapel* pile : table().piles)
            if (pile->isZielstapel == 0) offGoal += static_cast<int32_t>(pile->getCards(true, true).size());
        return offGoal == table().cardsNotInGoal;
    }

    // How far a position is towards a win: cards on goal piles first, then
    // cards face up, cards in order on their piles (by the pile's rules for
    // laying and for carrying) and empty piles.
    static int score() {
        int points = 0;
        for (Kartenstapel* pile : table().piles) {
            const std::vector<Solitaire::Karte*> held = pile->getCards(true, true);
            if (pile->isZielstapel != 0) {
                points += 100 * static_cast<int>(held.size());
                continue;
            }
            if (held.empty() && pile->rules.type == Solitaire::STAPELTYP_TABLEAU) points += 8;
            const Kartenstapel::Run none;
            for (size_t i = 0; i < held.size(); ++i) {
                if (!held[i]->isFaceUp()) continue;
                points += 10;
                if (i == 0 || !held[i - 1]->isFaceUp()) continue;
                if (pile->matchesPair(held[i - 1], held[i], pile->rules.acceptSuit, pile->rules.acceptRank, none))
                    points += 4;
                if (pile->matchesPair(held[i - 1], held[i], pile->rules.moveSuit, pile->rules.moveRank, none))
                    points += 4;
            }
        }
        return points;
    }

    // Makes the move and records the step; false when it does nothing.
    bool play(const Kartenmanager::Tipp& move) {
        if (!apply(move)) return false;
        table().saveUndoStep();
        return true;
    }
    // Takes the step back, with the fetches the table's undo leaves alone.
    void takeBack(const std::vector<int32_t>& fetches) {
        if (table().undoStep(-1, false) != -1) {
            ADD_FAILURE() << "a move could not be taken back";
            broken = true;
        }
        for (size_t i = 0; i < fetches.size(); ++i) table().piles[i]->restCountHolen = fetches[i];
    }

    bool search() {
        if (seen_.size() >= limit_) return false;
        table().buildLegalMoves();
        const std::vector<Kartenmanager::Tipp> moves = table().legalMoves;
        // Fetches are no part of the table's undo: kept here by hand.
        std::vector<int32_t> fetches;
        for (Kartenstapel* pile : table().piles) fetches.push_back(pile->restCountHolen);
        // Every new position one move away, best first.
        struct Child {
            int points;
            int order;
            size_t move;
        };
        std::vector<Child> children;
        for (size_t i = 0; i < moves.size(); ++i) {
            const int order = rank(moves[i]);
            if (order < 0 || !play(moves[i])) continue;
            if (won()) return true;
            if (seen_.insert(key()).second) children.push_back({score(), order, i});
            takeBack(fetches);
            if (broken) return false;
        }
        const bool byPoints = byPoints_;
        std::stable_sort(children.begin(), children.end(), [byPoints](const Child& a, const Child& b) {
            if (byPoints && a.points != b.points) return a.points > b.points;
            return a.order < b.order;
        });
        for (const Child& child : children) {
            if (seen_.size() >= limit_ || broken) return false;
            if (!play(moves[child.move])) continue;
            if (search()) return true;
            takeBack(fetches);
        }
        return false;
    }

    size_t limit_;
    bool byPoints_;
    std::unordered_set<uint64_t> seen_;
};

TEST_F(ShippedCatalogueTest, TheCatalogueNamesItsFilesTextsAndPicturesAndEveryVariantDeals) {
    ASSERT_TRUE(loaded) << "data\\Level\\Level.dat is not in the archive";
    const std::vector<SolVariant*> variants = catalogue().getAllVariants();
    size_t freeCategories = 0;
    for (const auto& category : catalogue().getCategories()) freeCategories += category->isStory ? 0 : 1;
    EXPECT_GE(freeCategories, SHIPPED_MIN_CATEGORIES);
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
        EXPECT_FALSE(table().piles.empty());
        EXPECT_EQ(table().cards.size(), table().deckSize);
        EXPECT_EQ(cardsOnPiles(), table().cards.size()) << "every card lies on a pile";
        EXPECT_EQ(table().getStatus(), Solitaire::GAME_RUNNING);
        table().buildLegalMoves();
        EXPECT_FALSE(table().legalMoves.empty()) << "the dealt table offers a move";
        // A pile named in another's lists exists (a wrong name is silently
        // no pile at all).
        for (Kartenstapel* pile : table().piles)
            for (const auto* names : {&pile->rules.sourcePiles, &pile->rules.targetPiles, &pile->rules.linkedPiles})
                for (const std::wstring& name : *names)
                    EXPECT_NE(table().findPile(name), nullptr)
                        << shippedNarrow(pile->getName()) << " names " << shippedNarrow(name);
    }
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
        ShippedWinSearch search(SHIPPED_NODE_LIMIT, byPoints);
        EXPECT_FALSE(search.findWin());
        EXPECT_FALSE(search.broken);
        EXPECT_GT(search.positions(), 1u) << "the columns trade cards";
        EXPECT_LT(search.positions(), SHIPPED_NODE_LIMIT) << "every position is searched";
        EXPECT_EQ(table().getStatus(), Solitaire::GAME_RUNNING);
        EXPECT_EQ(table().findPile(L"ZIEL")->getCards(true, true).size(), 0u);
    }
}

// Long: a few seconds per variant. Skip locally with --gtest_filter=-*Long*.
TEST_F(ShippedCatalogueTest, LongEveryVariantCanBeWonFromOneOfTheFirstGameNumbers) {
    ASSERT_TRUE(loaded) << "data\\Level\\Level.dat is not in the archive";
    for (const std::wstring& file : rulesFiles()) {
        // SHIPPED_VARIANT=<part of a file name> searches only the files that
        // hold it (while working on one variant).
        const std::optional<std::string> only = platform::os::getEnvironment("SHIPPED_VARIANT");
        if (only && shippedNarrow(file).find(*only) == std::string::npos) continue;
        SCOPED_TRACE(shippedNarrow(file));
        const auto start = std::chrono::steady_clock::now();
        int wonNumber = 0;
        size_t searched = 0;
        for (int number = 1; number <= SHIPPED_GAME_NUMBERS && wonNumber == 0; ++number) {
            // Two searches, each its own way of ordering the moves.
            for (const bool byPoints : {false, true}) {
                ASSERT_TRUE(deal(file, std::to_wstring(number)));
                ShippedWinSearch search(SHIPPED_NODE_LIMIT, byPoints);
                const bool found = search.findWin();
                searched += search.positions();
                if (search.broken) return;
                if (!found) continue;
                // Without a camera the table does not settle its moves; with
                // one it settles the last and must call the game won.
                table().camera = &camera;
                table().saveUndoStep();
                EXPECT_EQ(table().getStatus(), Solitaire::GAME_WON);
                table().camera = nullptr;
                wonNumber = number;
                break;
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_NE(wonNumber, 0) << "no win among the first " << SHIPPED_GAME_NUMBERS << " game numbers";
        std::printf("%s: won game %d after %zu positions, %.1f s\n", shippedNarrow(file).c_str(), wonNumber, searched,
                    seconds);
    }
}

}  // namespace
