#pragma once
// The catalogue's three levels as read from "data\Level\Level.dat": a
// category holds games, a game holds variants, and a variant names the rules
// file the card table plays. Around that they carry the button texts, the
// preview pictures, the tutorial and help files, the appearance overrides,
// the medal goals and the unlock names. Nothing changes after loading except
// a variant's saved game, its variant statistics and its highscores.
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "game/progress/catalogue/catalogue_values.h"
#include "game/progress/highscore.h"
#include "game/progress/medal_rules.h"
#include "game/progress/profil.h"
#include "game/table/stats/statistik.h"

namespace Orvo {
class Texture2D;
}

namespace Solitaire {

// Preview pictures are loaded when a panel shows them, not with the
// catalogue: one texture per file, shared while anything holds it. The
// panel lets go of a picture when it shows another; the cache then forgets
// every picture only it still holds.
Orvo::Ref<Orvo::Texture2D> acquireCataloguePreview(const std::wstring& file);
void releaseUnusedCataloguePreviews();
// Pictures the cache holds (tests and the memory benchmark).
size_t heldCataloguePreviewCount();

class SolVariant : public CatalogueEntry {
public:
    static constexpr float NO_TIME_LIMIT = std::numeric_limits<float>::max();
    static constexpr uint32_t NO_REST_LIMIT = std::numeric_limits<uint32_t>::max();

    // Reads one VARIANTE node.
    explicit SolVariant(Orvo::XMLNode& node);
    ~SolVariant() override;

    std::wstring file;          // FILE: the rules file
    std::wstring tutorialFile;  // TUTORIAL_FILE, else FILE's base + ".tut"
    std::wstring helpFile;      // HELP_FILE
    // The picture PREVIEW named (the texture manager's); null when the
    // picture comes from previewFile or there is none.
    Orvo::Ref<Orvo::Texture2D> preview;
    std::wstring previewFile;  // PREVIEW_FILE, else FILE's base + ".png"
    bool previewFromFile = false;
    // The picture to show: the named one, or the file's, loaded now and
    // shared with every entry of the same file while it is shown (see
    // acquireCataloguePreview); null when there is none.
    Orvo::Ref<Orvo::Texture2D> getPreview() const;
    std::wstring gameName;              // GAMENAME: second text id, else "NAME_" + name
    std::wstring startTutorial;         // START_TUTORIAL
    std::wstring showExtendedTutorial;  // SHOW_EXTENDEDTUTORIAL
    std::wstring showTutorial;          // SHOW_TUTORIAL
    // The running game stored by a quick save; empty when there is none.
    Orvo::XMLNode savedGame;
    // Kept over every game of the variant; null until the first start.
    Orvo::Ref<Statistik> variantStatistik;
    // The best games of the variant, best first; shared by every profile.
    HighscoreList highscores;

    // Medal goals, gold, silver, bronze.
    FloatGoalList punkte{0.0f, 0.0f, 0.0f};                           // PUNKTE: score needed
    FloatGoalList time{NO_TIME_LIMIT, NO_TIME_LIMIT, NO_TIME_LIMIT};  // TIME: end in less (seconds)
    GoalList extraCards{0, 0, 0};                                     // EXTRA_CARDS: stars to find
    uint32_t starsOffered = 0;  // stars the level holds: EXTRA_CARDS item 3, else item 0
    GoalList restCards{NO_REST_LIMIT, NO_REST_LIMIT, NO_REST_LIMIT};  // REST_CARDS: cards left off the goals
    FloatGoalList verh{0.0f, 0.0f, 0.0f};                             // VERH: ratio at the end
    GoalList combo{0, 0, 0};                                          // COMBO: longest combo

    std::wstring unlocksPre;  // UNLOCKS_PRE: granted when the variant starts
    std::wstring unlocks;     // UNLOCKS, or UNLOCKS_POST: granted when the level is finished

    // Medal rules over this variant's goal lists.
    medals::LevelGoals getLevelGoals() const;
    medals::GoalKinds getGoalKinds() const;
    // The medal of a finished game (1 to 4); gameStatistik may be null.
    int32_t calcMedal(float score, float time, uint32_t starsFound, uint32_t cardsLeft, float ratio,
                      const Statistik* gameStatistik) const;
};

class SolSolitaire : public CatalogueEntry {
public:
    // Reads one GAME node and its variants.
    explicit SolSolitaire(Orvo::XMLNode& node);
    ~SolSolitaire() override;

    SolVariant* findVariant(const std::wstring& name) const { return findCatalogueEntry(variants, name); }

    std::vector<Orvo::Ref<SolVariant>> variants;  // VARIANTE children, file order
    // As for a variant.
    Orvo::Ref<Orvo::Texture2D> preview;
    std::wstring previewFile;  // PREVIEW_FILE, else the first variant's
    bool previewFromFile = false;
    Orvo::Ref<Orvo::Texture2D> getPreview() const;

    // Chapter medals: levels needed for a gold, silver and bronze chapter.
    GoalList gold{0, 0, 0};        // GOLD: gold levels
    GoalList silver{0, 0, 0};      // SILVER: silver-or-better levels
    GoalList bronze{0, 0, 0};      // BRONZE: bronze-or-better levels
    GoalList extraCards{0, 0, 0};  // EXTRA_CARDS: stars found in the chapter
    // The stars the chapter offers, summed over its variants; only counted
    // when the game has EXTRA_CARDS, else 0.
    uint32_t starTotal = 0;

    // Chapter medal rules over this game's thresholds and a profile chapter.
    medals::KapitelThresholds getKapitelThresholds() const;
    int32_t calcKapitelMedal(const Profil::Kapitel& kapitel) const;
    int32_t calcKapitelMissing(const Profil::Kapitel& kapitel, medals::KapitelMissing& missing,
                               bool useBestStars) const;
};

class SolCategorie : public CatalogueEntry {
public:
    // Reads one KATEGORIE node and its games.
    explicit SolCategorie(Orvo::XMLNode& node);
    ~SolCategorie() override;

    SolSolitaire* findGame(const std::wstring& name) const { return findCatalogueEntry(games, name); }

    std::vector<Orvo::Ref<SolSolitaire>> games;  // GAME children, file order
    bool isStory = false;                        // IS_STORY
};

}  // namespace Solitaire
