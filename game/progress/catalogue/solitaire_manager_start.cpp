// Starting the selected variant on the card table, ending it, and the quick
// save of the running game.
#include <algorithm>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/named_object.h"
#include "engine/core/xml_node.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/table/kartenmanager.h"
#include "game/table/stats/statistik.h"
#include "game/table/stats/statistik_manager.h"
#include "game/table/style/background.h"
#include "game/table/style/game_style.h"
#include "game/table/style/style_manager.h"

namespace Solitaire {

// A flag ending in Set tells whether a level gave the value; without it applyAppearance ignores
// the value beside it. useRightMouse keeps three states: 0 when no level mentions the switch,
// positive for on, negative for off, so that loadVariant can leave the rules file's own setting
// alone.
struct SolitaireManager::ResolvedOverrides {
    bool styleParamSet = false;
    float styleParam = 0.0f;
    bool kartensetSet = false;
    std::wstring kartenset;
    bool gameStyleSet = false;
    std::wstring gameStyle;
    bool backgroundSet = false;
    std::wstring background;
    bool scaleSet = false;
    float scale = 1.0f;
    int8_t useRightMouse = 0;
    bool alternativHg = false;
};

namespace {

// Called once per level from the category inwards, so a later call overwrites an earlier one. A
// level that gives nothing leaves both the flag and the value of the outer level as they are.
template <class Value>
void takeCatalogueOverride(bool given, const Value& value, bool& set, Value& target) {
    if (!given) return;
    set = true;
    target = value;
}

// What the player has chosen, held the first time an override replaces it
// and given back when a variant no longer overrides it.
template <class Value, class Current, class Apply>
void applyCatalogueAppearance(bool overridden, const Value& resolved, bool& held, Value& own, Current current,
                              Apply apply) {
    if (overridden) {
        // Only the first override in a row stores the own value, since after that current()
        // returns an override. With an own scale of 1.0, a variant giving 1.2 and then one giving
        // 1.5, 1.0 stays held and comes back with the next variant that gives none.
        if (!held) {
            own = current();
            held = true;
        }
        apply(resolved);
    } else if (held) {
        apply(own);
        held = false;
    }
}

// The card-scale factor takes effect through the scale parameter.
void applyCatalogueCardScale(float factor) {
    StyleManager& styles = StyleManager::getInstance();
    styles.setVariantCardScale(factor);
    styles.setScaleParam(styles.getScaleParam());
}

}  // namespace

// Merges the overrides of the selected category, game and variant without changing anything yet.
// All three must be selected, because each pointer is dereferenced; loadVariant checks this before
// calling.
SolitaireManager::ResolvedOverrides SolitaireManager::resolveOverrides() const {
    StyleManager& styles = StyleManager::getInstance();
    ResolvedOverrides resolved;
    resolved.styleParam = styles.getStyleParam();
    resolved.scale = styles.getVariantCardScale();
    // From the outermost level to the innermost, so the variant has the last word: a category
    // scale of 0.9 and a variant scale of 1.1 resolve to 1.1, and a game without a scale in
    // between changes nothing.
    const CatalogueEntry* levels[] = {selectedCategorie_, selectedGame_, selectedVariant_};
    for (const CatalogueEntry* level : levels) {
        const CatalogueOverrides& given = level->overrides;
        // Zero means the level says nothing. With 1 at the category, 0 at the game and -1 at the
        // variant the value goes true, true, false.
        if (given.alternativHg != 0) resolved.alternativHg = given.alternativHg > 0;
        takeCatalogueOverride(given.hasStyleParam, given.styleParam, resolved.styleParamSet, resolved.styleParam);
        takeCatalogueOverride(given.hasKartenset, given.kartenset, resolved.kartensetSet, resolved.kartenset);
        takeCatalogueOverride(given.hasGameStyle, given.gameStyle, resolved.gameStyleSet, resolved.gameStyle);
        takeCatalogueOverride(given.hasBackground, given.background, resolved.backgroundSet, resolved.background);
        takeCatalogueOverride(given.hasScale, given.scale, resolved.scaleSet, resolved.scale);
    }
    // The closest level that gives the switch decides.
    for (auto level = std::rbegin(levels); level != std::rend(levels); ++level) {
        if ((*level)->overrides.useRightMouse != 0) {
            resolved.useRightMouse = (*level)->overrides.useRightMouse;
            break;
        }
    }
    return resolved;
}

// Each of the five values is held and given back on its own, so a variant may override the
// background while the card set returns to the player's. The held flags live in own_, which
// writeHighscores also stores, so an own value survives a program end during an override.
void SolitaireManager::applyAppearance(const ResolvedOverrides& resolved) {
    StyleManager& styles = StyleManager::getInstance();
    applyCatalogueAppearance(
        resolved.styleParamSet, resolved.styleParam, own_.styleParamHeld, own_.styleParam,
        [&] { return styles.getStyleParam(); }, [&](float value) { styles.setStyleParam(value); });
    applyCatalogueAppearance(
        resolved.kartensetSet, resolved.kartenset, own_.kartensetHeld, own_.kartenset,
        [&] { return styles.getCurrentKartensetName(); },
        [&](const std::wstring& name) { styles.selectKartenset(name); });
    applyCatalogueAppearance(
        resolved.gameStyleSet, resolved.gameStyle, own_.gameStyleHeld, own_.gameStyle,
        [&] { return styles.getGameStyle() ? styles.getGameStyle()->getName() : std::wstring(); },
        [&](const std::wstring& name) { styles.selectGameStyle(name); });
    applyCatalogueAppearance(
        resolved.backgroundSet, resolved.background, own_.backgroundHeld, own_.background,
        [&] { return styles.getBackground() ? styles.getBackground()->getName() : std::wstring(); },
        [&](const std::wstring& name) { styles.selectBackground(name); });
    applyCatalogueAppearance(
        resolved.scaleSet, resolved.scale, own_.scaleHeld, own_.scale, [&] { return styles.getVariantCardScale(); },
        [](float factor) { applyCatalogueCardScale(factor); });
}

// Does nothing when no set is open, so callers need no check. The set is taken out of the manager
// by name first, while the reference that supplies the name still exists.
void SolitaireManager::closeGameStatistik() {
    if (!gameStatistik_) return;
    StatistikManager::getInstance().removeStatistik(gameStatistik_->getName());
    gameStatistik_.reset();
}

// Drops only the manager's registration and this reference. The variant keeps its own reference to
// the same set, so its counters stay for the next start and for the statistics lines of the menu.
void SolitaireManager::closeVariantStatistik() {
    if (!variantStatistik_) return;
    StatistikManager::getInstance().removeStatistik(variantStatistik_->getName());
    variantStatistik_.reset();
}

// Each old set is closed before its successor is opened: removal goes by name, and the game's set
// is created under the same fixed name every time, so closing afterwards could take out the new
// one.
void SolitaireManager::openStatistics(SolVariant& variant) {
    StatistikManager& statistics = StatistikManager::getInstance();
    closeGameStatistik();
    gameStatistik_ = Orvo::Ref<Statistik>(statistics.createStatistik(GAME_STATISTIK_NAME));
    closeVariantStatistik();
    if (variant.variantStatistik) {
        variantStatistik_ = variant.variantStatistik;
        statistics.addStatistik(variantStatistik_.get());
    } else {
        // First start of this variant: the new set is shared with the variant, and later starts
        // take the branch above and go on counting in it.
        variantStatistik_ = Orvo::Ref<Statistik>(statistics.createStatistik(VARIANT_STATISTIK_NAME));
        variant.variantStatistik = variantStatistik_;
    }
}

// Everything that can fail comes first. If the selection is incomplete or the rules file is
// unreadable, the appearance, the open statistics and the table are still untouched when false is
// returned; only the alternativHg_ switch has been cleared.
bool SolitaireManager::loadVariant() {
    alternativHg_ = false;
    if (!selectedVariant_) return false;
    if (!selectedGame_ || !selectedCategorie_) {
        // Only a half-finished pick in the panels leaves this state.
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_ERROR,
                         L"Catalogue: variant " + selectedVariant_->getName() +
                             L" cannot start without its game and category selected\n");
        return false;
    }
    SolVariant& variant = *selectedVariant_;
    Orvo::XMLNode rules;
    if (!Orvo::loadConfig(rules, variant.file, Orvo::CONFIG_SOURCE_FILE)) {
        Orvo::logMessage(
            Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_ERROR,
            L"Catalogue: cannot read the rules file \"" + variant.file + L"\" of variant " + variant.getName() + L"\n");
        return false;
    }

    const ResolvedOverrides resolved = resolveOverrides();
    alternativHg_ = resolved.alternativHg;
    applyAppearance(resolved);
    openStatistics(variant);
    // After openStatistics, so that the sets of this variant are the registered ones when the
    // start is counted.
    StatistikManager::getInstance().incStarted();

    Kartenmanager& table = *Kartenmanager::getInstance();
    table.reset();
    table.readVariant(rules);
    // After the rules file, so that the catalogue's switch wins.
    if (resolved.useRightMouse != 0) table.setUseRightMouse(resolved.useRightMouse > 0);

    Orvo::XMLNode tutorials;
    // Tutorials are optional: an unreadable file or an unset hook does not stop the start.
    if (Orvo::loadConfig(tutorials, variant.tutorialFile, Orvo::CONFIG_SOURCE_FILE) && hooks.loadTutorials)
        hooks.loadTutorials(tutorials);

    // After applyAppearance, so the texture is picked from the background this variant ends up
    // with.
    if (Background* background = StyleManager::getInstance().getBackground()) background->pickRandomTexture();
    return true;
}

bool SolitaireManager::startVariantTutorial(bool force) {
    if (!selectedVariant_) return false;
    return hooks.startTutorial ? hooks.startTutorial(selectedVariant_->startTutorial, force) : false;
}

// The result is counted while both sets are still registered, then they are closed. A second call
// finds none open and counts nothing, yet still returns true.
bool SolitaireManager::endGame(bool won) {
    if (gameStatistik_ && variantStatistik_) {
        if (won) {
            StatistikManager::getInstance().incWon();
        } else {
            StatistikManager::getInstance().incEnd();
        }
    }
    closeGameStatistik();
    closeVariantStatistik();
    return true;
}

// The game's set is open only between loadVariant and endGame, so cards still lying on the table
// after the end do not pass for a running game.
bool SolitaireManager::gameRunning() const {
    const Kartenmanager& table = *Kartenmanager::getInstance();
    return gameStatistik_ && !table.getCards().empty() && table.getStatus() == GAME_RUNNING && !table.isGameFinished();
}

bool SolitaireManager::storeQuickSave() {
    if (!selectedVariant_) return false;
    // A save request after the game has ended must not replace the stored
    // game with an empty one: the new save takes the old one's place only
    // once it is complete.
    Orvo::XMLNode written(selectedVariant_->savedGame.name);
    if (!gameRunning() || !Kartenmanager::getInstance()->writeQuickSave(written)) {
        Orvo::logMessage(
            Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_INFO,
            L"Catalogue: no running game to save; the stored game of " + selectedVariant_->getName() + L" stays\n");
        return false;
    }
    // Stored beside the table's data under the name loadQuickSave looks for.
    if (gameStatistik_) gameStatistik_->writeConfig(written.addChild(L"STATISTIK"));
    selectedVariant_->savedGame = std::move(written);
    return true;
}

// Expects the variant to be loaded already, as the counters go into the open game set. The stored
// game is not erased by loading; it stays until storeQuickSave replaces it.
bool SolitaireManager::loadQuickSave() {
    if (!selectedVariant_ || selectedVariant_->savedGame.isEmpty()) return false;
    Orvo::XMLNode& saved = selectedVariant_->savedGame;
    // A stored game that does not fit the table is refused there; the
    // caller then deals afresh and the statistics stay as they are.
    if (!Kartenmanager::getInstance()->readQuickSave(saved)) return false;
    if (gameStatistik_) {
        if (const Orvo::XMLNode* stored = saved.getChild(L"STATISTIK")) {
            // The counters only: a damaged NAME would rename the open set and
            // with it the set that endGame closes.
            Orvo::XMLNode counters(*stored);
            auto& kept = counters.attributes;
            kept.erase(std::remove_if(kept.begin(), kept.end(),
                                      [](const auto& attribute) { return attribute->name == L"NAME"; }),
                       kept.end());
            gameStatistik_->readConfig(counters);
        } else {
            // A save without counters starts them from zero, but the playing time is taken over
            // from the table just restored.
            gameStatistik_->reset();
            gameStatistik_->time = Kartenmanager::getInstance()->getTime();
        }
    }
    return true;
}

}  // namespace Solitaire
