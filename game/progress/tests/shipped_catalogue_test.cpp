// The shipped catalogue, read from the built archive the way the game reads
// it: every variant's rules file, texts and picture exist, every variant
// deals all its cards, and every variant can be won. The win is found by a
// bounded depth-first search over the card table's own legal moves on the
// real card manager, each move taken back with the table's undo.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/core/xml_node.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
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
constexpr size_t SHIPPED_NODE_LIMIT = 3000;

class ShippedCatalogueTest : public pile_test::PileFixture {
protected:
    ShippedCatalogueTest() {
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
    static bool deal(const std::wstring& file, const std::wstring& number) {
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

    Orvo::test::FileSystemGuard fileSystemGuard;
    bool loaded = false;
};

// A bounded depth-first search for a win: legal moves in the table's order
// (moves onto goal piles first), a position seen before is not searched
// again, and the search gives up after a number of positions.
class ShippedWinSearch {
public:
    explicit ShippedWinSearch(size_t limit) : limit_(limit) {}

    bool findWin() {
        seen_.insert(key());
        return search();
    }
    size_t positions() const { return seen_.size(); }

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

    // Carries a listed move out the way the table input does.
    static bool apply(const Kartenmanager::Tipp& move) {
        switch (move.kind) {
        case Kartenmanager::TIPP_MOVE: {
            const Kartenstapel::Run run(move.run.begin(), move.run.end());
            for (const auto& entry : run)
                if (!move.pile->removeCard(entry.first)) return false;
            move.target->dropRun(run, move.targetCard);
            const float speed = 0.0f;
            move.pile->relayout(&speed);
            move.target->relayout(&speed);
            return true;
        }
        case Kartenmanager::TIPP_FLIP: return move.pile->clickFaceDown(static_cast<Solitaire::Karte*>(move.object));
        case Kartenmanager::TIPP_CLICK_EMPTY: return move.pile->clickEmpty();
        default: return false;
        }
    }

    bool search() {
        if (seen_.size() >= limit_) return false;
        table().buildLegalMoves();
        const std::vector<Kartenmanager::Tipp> moves = table().legalMoves;
        for (const Kartenmanager::Tipp& move : moves) {
            // Fetches are no part of the table's undo: kept here by hand.
            std::vector<int32_t> fetches;
            for (Kartenstapel* pile : table().piles) fetches.push_back(pile->restCountHolen);
            if (!apply(move)) continue;
            table().saveUndoStep();
            if (table().getStatus() == Solitaire::GAME_WON) return true;
            const bool fresh = seen_.insert(key()).second;
            if (fresh && search()) return true;
            EXPECT_EQ(table().undoStep(-1, false), -1) << "a move could not be taken back";
            for (size_t i = 0; i < fetches.size(); ++i) table().piles[i]->restCountHolen = fetches[i];
            if (seen_.size() >= limit_ || ::testing::Test::HasFailure()) return false;
        }
        return false;
    }

    size_t limit_;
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

    // The pictures come with the archive once it holds any: then every one.
    size_t pictures = 0;
    std::set<std::wstring> names;
    for (SolVariant* variant : variants) {
        names.insert(variant->getName());
        pictures += Orvo::fileExists(variant->previewFile, nullptr) ? 1 : 0;
    }
    if (pictures > 0) {
        for (SolVariant* variant : variants)
            EXPECT_TRUE(Orvo::fileExists(variant->previewFile, nullptr)) << shippedNarrow(variant->previewFile);
    }
    EXPECT_EQ(names.size(), variants.size()) << "variant names are unique";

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
    }
}

// Long: a few seconds per variant. Skip locally with --gtest_filter=-*Long*.
TEST_F(ShippedCatalogueTest, LongEveryVariantCanBeWonFromOneOfTheFirstGameNumbers) {
    ASSERT_TRUE(loaded) << "data\\Level\\Level.dat is not in the archive";
    for (const std::wstring& file : rulesFiles()) {
        SCOPED_TRACE(shippedNarrow(file));
        const auto start = std::chrono::steady_clock::now();
        int wonNumber = 0;
        size_t searched = 0;
        for (int number = 1; number <= SHIPPED_GAME_NUMBERS && wonNumber == 0; ++number) {
            ASSERT_TRUE(deal(file, std::to_wstring(number)));
            ShippedWinSearch search(SHIPPED_NODE_LIMIT);
            if (search.findWin()) wonNumber = number;
            searched += search.positions();
            if (HasFailure()) return;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_NE(wonNumber, 0) << "no win among the first " << SHIPPED_GAME_NUMBERS << " game numbers";
        std::printf("%s: won game %d after %zu positions, %.1f s\n", shippedNarrow(file).c_str(), wonNumber, searched,
                    seconds);
    }
}

}  // namespace
