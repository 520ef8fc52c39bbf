#pragma once
// The catalogue: owns the categories read from "data\Level\Level.dat",
// keeps which category, game and variant is selected, prepares the card
// table for the selected variant (rules, appearance overrides, statistics,
// game tutorials), closes the statistics when a game ends, and stores and
// restores the running game in the variant's saved-game node.
//
// The game application calls, in this order: select (by name or through the
// panels), loadVariant, deal or loadQuickSave, play, endGame;
// storeQuickSave while a game runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/sigslot.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/highscore.h"

namespace Orvo {
class XMLNode;
class GUIAnimationsGoal;
class GUIButton;
class GUIWindow;
}  // namespace Orvo

namespace Solitaire {

class Statistik;

// What the catalogue asks of the game tutorials, which are built beside it.
// A hook left empty does nothing (a tutorial request is refused).
struct SolitaireManagerHooks {
    // Hands the loaded tutorial file of a starting variant to the game
    // tutorials.
    std::function<void(Orvo::XMLNode& tutorials)> loadTutorials;
    // Starts the named game tutorial; force shows it again when seen.
    std::function<bool(const std::wstring& name, bool force)> startTutorial;
};

class SolitaireManager : public sigslot::has_slots<> {
public:
    static constexpr wchar_t CATALOGUE_FILE[] = L"data\\Level\\Level.dat";
    // getPreviewFile's answer when nothing is selected.
    static constexpr wchar_t DEFAULT_PREVIEW_FILE[] = L"Preview.png";
    static constexpr wchar_t GAME_STATISTIK_NAME[] = L"STATS";
    static constexpr wchar_t VARIANT_STATISTIK_NAME[] = L"VAR_STATS";

    // The player's own appearance, kept while a catalogue override replaces
    // it; each value counts only while its flag is set.
    struct OwnAppearance {
        bool styleParamHeld = false;
        float styleParam = 0.0f;
        bool kartensetHeld = false;
        std::wstring kartenset;
        bool gameStyleHeld = false;
        std::wstring gameStyle;
        bool backgroundHeld = false;
        std::wstring background;
        bool scaleHeld = false;
        float scale = 1.0f;
    };

    // Built on first use with nothing loaded and nothing selected.
    static SolitaireManager& getInstance();
    // Drops the manager; the next getInstance builds a fresh one.
    static void resetForTests();

    SolitaireManager();
    ~SolitaireManager() override;
    SolitaireManager(const SolitaireManager&) = delete;
    SolitaireManager& operator=(const SolitaireManager&) = delete;

    // Reads the root of the loaded catalogue file: every TEXT_FILE merged
    // into the language texts, then every KATEGORIE appended; connects the
    // profiles to the catalogue (connectProfiles) and fills the free-game
    // category panel. Meant to run once; a second call appends a second copy.
    void loadCatalogue(Orvo::XMLNode& root);

    // Lets the profiles reach this catalogue: the profile file's highscores
    // and each profile's variant data are then read into the variants and
    // written from them. Meant to happen before ProfilManager::load; what the
    // profiles loaded earlier (the highscores, the active profile's variant
    // data) is handed over at once. A second call changes nothing. Undone
    // when this manager is destroyed.
    void connectProfiles();
    // Every variant's names and player data, in catalogue order.
    VariantProgressSlots getProgressSlots();

    const std::vector<Orvo::Ref<SolCategorie>>& getCategories() const { return categories_; }
    // The first category of exactly that name, else null.
    SolCategorie* findKategorie(const std::wstring& name) const { return findCatalogueEntry(categories_, name); }
    // Every variant in catalogue order: categories, their games, their variants.
    std::vector<SolVariant*> getAllVariants() const;

    // Selects the first variant named v of a game named g of a category named
    // c (later namesakes are searched when an earlier one holds no match).
    // False, keeping the selection, when there is none.
    bool selectVariant(const std::wstring& c, const std::wstring& g, const std::wstring& v);
    SolCategorie* getCurrentKategorie() const { return selectedCategorie_; }
    SolSolitaire* getCurrentGame() const { return selectedGame_; }
    SolVariant* getCurrentVariant() const { return selectedVariant_; }
    // IS_STORY of the selected category; false without one.
    bool isStoryKategorie() const { return selectedCategorie_ && selectedCategorie_->isStory; }
    // PREVIEW_FILE of the selected variant, else of the selected game, else
    // "Preview.png".
    std::wstring getPreviewFile() const;

    // Prepares the card table for the selected variant: reads its rules file,
    // applies the overrides, opens fresh game statistics and the variant's
    // statistics, counts the start and loads the variant's tutorials. False
    // without a complete selection or when the rules file cannot be read;
    // then nothing but the alternative background (false) has changed.
    bool loadVariant();
    // Starts the selected variant's START_TUTORIAL; false without a variant.
    bool startVariantTutorial(bool force);
    // Counts the game as won or ended in every active statistics set (only
    // when both the game's and the variant's are open) and closes both.
    // Always true.
    bool endGame(bool won);
    // Stores the card table's running game (and the game statistics) in the
    // selected variant. False, leaving a stored game as it was, when no
    // variant is selected or no game is running.
    bool storeQuickSave();
    // Puts the selected variant's stored game back on the table (started and
    // dealt for the variant) and the game statistics with it. False without
    // one or when the table refuses it. The stored game stays, so a second
    // load restores the same game.
    bool loadQuickSave();

    // Records the game just finished in the selected variant's highscores:
    // the active profile's name, the table's score and game number, and the
    // game statistics, shared so that the WON or END count endGame adds shows
    // in the entry. Call it when the game is over and before endGame. False,
    // with a log line, without a selected variant or an active profile, and
    // when the game does not make the best five.
    bool addHighscore();
    // The HIGHSCORES node of the profile file: the saved own appearance
    // values are held and selected (background, game style, card set, card
    // scale, style parameter), then every variant's list is read.
    void readHighscores(Orvo::XMLNode& node);
    // Fills an empty HIGHSCORES node: the own appearance values held while an
    // override is in force, then the lists.
    void writeHighscores(Orvo::XMLNode& node);
    // A PROFILE_DATA node: saved games and variant statistics into the
    // variants they name; every other variant is left without either.
    void readVariantData(Orvo::XMLNode& node);
    // Fills an empty PROFILE_DATA node from the variants.
    void writeVariantData(Orvo::XMLNode& node);

    // The open "STATS" set: null before the first loadVariant and after endGame.
    Statistik* getGameStatistik() const { return gameStatistik_.get(); }
    // The open "VAR_STATS" set of the running variant, else null.
    Statistik* getVariantStatistik() const { return variantStatistik_.get(); }
    // ALTERNATIV_HG of the variant last loaded, resolved over its levels.
    bool getAlternativHg() const { return alternativHg_; }
    const OwnAppearance& getOwnAppearance() const { return own_; }

    SolitaireManagerHooks hooks;

    // The free-game panels (solitaire_manager_panels.cpp): three lists of
    // buttons stamped out of GUI templates for the categories, the games of
    // the highlighted category and the variants of the highlighted game.
    // A window or template that is missing switches off what needs it.
    static constexpr uint32_t PANEL_VARIANTS = 1, PANEL_GAMES = 2, PANEL_CATEGORIES = 4;
    static constexpr uint32_t PANEL_ALL = PANEL_VARIANTS | PANEL_GAMES | PANEL_CATEGORIES;

    // Rebuild one panel; an empty panel selection picks its first shown entry.
    void fillKategoriePanel();
    void fillGamePanel();
    void fillVariantenPanel();
    // Highlight and select an entry, restyle the panel's buttons and (for a
    // category or game) rebuild the panels below it.
    void selectKategorieInPanel(SolCategorie* categorie);
    void selectGameInPanel(SolSolitaire* game);
    void selectVariantInPanel(SolVariant* variant);
    // The buttons' leftClicked handlers.
    void onKategorieButtonClicked(Orvo::GUIWindow& button);
    void onGameButtonClicked(Orvo::GUIWindow& button);
    void onVariantButtonClicked(Orvo::GUIWindow& button);
    // Scrolls each panel named by the bits to its highlighted button.
    void scrollPanelsToSelection(uint32_t panels);
    // Connects the menu frame's goalReached once, however often it is called.
    void connectFreeGameFrame();
    void onFreeGameFrameGoalReached(Orvo::GUIWindow& frame, Orvo::GUIAnimationsGoal& goal);
    // Brings the panels back to the selected variant, else game, else
    // category; a selected variant the panels do not offer gives way to
    // the one they highlight.
    void refreshFreeGameSelection();

    SolCategorie* getHighlightedKategorie() const { return highlightedCategorie_; }
    SolSolitaire* getHighlightedGame() const { return highlightedGame_; }
    SolVariant* getHighlightedVariant() const { return highlightedVariant_; }
    const std::vector<Orvo::Ref<Orvo::GUIButton>>& getKategorieButtons() const { return kategorieButtons_; }
    const std::vector<Orvo::Ref<Orvo::GUIButton>>& getGameButtons() const { return gameButtons_; }
    const std::vector<Orvo::Ref<Orvo::GUIButton>>& getVariantButtons() const { return variantButtons_; }

private:
    // The overrides of the selected category, game and variant, resolved
    // onto the style manager and the card table.
    struct ResolvedOverrides;
    ResolvedOverrides resolveOverrides() const;
    void applyAppearance(const ResolvedOverrides& resolved);
    void openStatistics(SolVariant& variant);
    void closeGameStatistik();
    void closeVariantStatistik();
    // A game is on the table and not over, and the catalogue still counts it.
    bool gameRunning() const;
    // Empties the profiles' link when it leads to this manager.
    void disconnectProfiles();

    std::vector<Orvo::Ref<SolCategorie>> categories_;
    SolCategorie* selectedCategorie_ = nullptr;
    SolSolitaire* selectedGame_ = nullptr;
    SolVariant* selectedVariant_ = nullptr;
    Orvo::Ref<Statistik> variantStatistik_;
    Orvo::Ref<Statistik> gameStatistik_;
    OwnAppearance own_;
    bool alternativHg_ = false;

    // The entries the panels show highlighted, and the panels' buttons (one
    // reference each; each button's user data is its catalogue entry).
    SolCategorie* highlightedCategorie_ = nullptr;
    SolSolitaire* highlightedGame_ = nullptr;
    SolVariant* highlightedVariant_ = nullptr;
    std::vector<Orvo::Ref<Orvo::GUIButton>> kategorieButtons_;
    std::vector<Orvo::Ref<Orvo::GUIButton>> gameButtons_;
    std::vector<Orvo::Ref<Orvo::GUIButton>> variantButtons_;
};

}  // namespace Solitaire
