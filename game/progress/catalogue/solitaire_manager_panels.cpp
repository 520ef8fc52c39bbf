// The free-game menu's three panels: categories, the games of the
// highlighted category and the variants of the highlighted game, with the
// preview picture and the two statistics lines of the highlighted variant.
// The windows and button templates come from the menu's GUI description;
// whatever is missing there switches off the step that needs it.
#include <string>

#include "engine/core/ref.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_scroll_panel.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/resources/fonts/text.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/table/stats/statistik.h"

namespace Solitaire {

namespace {

using ButtonList = std::vector<Orvo::Ref<Orvo::GUIButton>>;

constexpr wchar_t FG_PANEL_KATEGORIE[] = L"FG_KategoriePanel";
constexpr wchar_t FG_PANEL_GAME[] = L"FG_GamePanel";
constexpr wchar_t FG_PANEL_VARIANTEN[] = L"FG_VariantenPanel";
constexpr wchar_t FG_PREVIEW[] = L"FG_Preview";
constexpr wchar_t FG_STATS_WIN[] = L"FG_STATISTIKEN_WIN";
constexpr wchar_t FG_STATS_STARTED[] = L"FG_STATISTIKEN_STARTED";
constexpr wchar_t FG_FRAME[] = L"FG_FreiesSpielFrame";

// The fonts of one panel's buttons.
struct FgPanelFonts {
    const wchar_t* active;
    const wchar_t* inactive;
};
constexpr FgPanelFonts FG_FONTS_KATEGORIE{L"ActiveSolKategorieFont", L"SolKategorieFont"};
constexpr FgPanelFonts FG_FONTS_GAME{L"ActiveSolGameFont", L"SolGameFont"};
constexpr FgPanelFonts FG_FONTS_VARIANT{L"ActiveSolVariantFont", L"SolVariantFont"};

Orvo::GUIWindow* fgFindWindow(const wchar_t* name) {
    Orvo::GUISystem* gui = Orvo::GUISystem::peekInstance();
    return gui ? gui->findWindow(name) : nullptr;
}

Orvo::GUIWindow* fgFindVorlage(const wchar_t* name) {
    Orvo::GUISystem* gui = Orvo::GUISystem::peekInstance();
    return gui ? gui->findVorlage(name) : nullptr;
}

// A button template; one that is not a button counts as missing.
Orvo::GUIButton* fgFindButtonVorlage(const wchar_t* name) {
    return dynamic_cast<Orvo::GUIButton*>(fgFindVorlage(name));
}

// Common start of the fills: the panel, emptied and set to dock its
// children, or null when the GUI has none. A scroll panel passes its
// content to its inner window, whose own layout (from the description)
// keeps the scroll offset.
Orvo::GUIWindow* fgClearPanel(const wchar_t* name) {
    Orvo::GUIWindow* panel = fgFindWindow(name);
    if (!panel) return nullptr;
    panel->removeAllChildren();
    panel->getOptions().setLayoutManager(L"DEFAULT");
    return panel;
}

// A copy of the template standing for entry, visible, its caption the
// entry's text id, its click going to handler.
Orvo::Ref<Orvo::GUIButton> fgStampButton(Orvo::GUIButton& vorlage, CatalogueEntry& entry, void* userData,
                                         SolitaireManager& manager,
                                         void (SolitaireManager::*handler)(Orvo::GUIWindow&)) {
    auto button = Orvo::Ref<Orvo::GUIButton>::adopt(static_cast<Orvo::GUIButton*>(vorlage.clone()));
    if (Orvo::GUILabel* label = button->getLabel()) label->setTextId(entry.textId);
    button->setUserData(userData);
    button->getOptions().visible = true;
    button->leftClicked.connect(&manager, handler);
    return button;
}

// A banner put onto a button; the button keeps its caption as its only
// child for the layout, so the banner goes past the button's own refusal.
void fgAddBanner(Orvo::GUIButton& button, const wchar_t* vorlageName) {
    Orvo::GUIWindow* vorlage = fgFindVorlage(vorlageName);
    if (!vorlage) return;
    auto banner = Orvo::Ref<Orvo::GUIWindow>::adopt(vorlage->clone());
    button.Orvo::GUIWindow::addChild(banner.get());
}

// The highlighted entry's button gets the active label style and becomes
// the focus of a scroll panel; every other button the plain style.
void fgStyleButtons(const ButtonList& buttons, const void* highlighted, const wchar_t* panelName,
                    const FgPanelFonts& fonts) {
    auto* scroll = dynamic_cast<Orvo::GUIScrollPanel*>(fgFindWindow(panelName));
    for (const auto& button : buttons) {
        const bool active = button->getUserData() == highlighted;
        if (Orvo::GUILabel* label = button->getLabel()) {
            label->setFontStyle(active ? L"ACTIVE_FG_NORMAL" : L"INACTIVE_FG_NORMAL", 0);
            label->setFontStyle(active ? L"ACTIVE_FG_MARKED" : L"INACTIVE_FG_MARKED", 1);
            label->setFont(active ? fonts.active : fonts.inactive);
        }
        if (active && scroll) scroll->setFocusWindow(button.get(), Orvo::FRect(0.0f, 0.0f, 1.0f, 1.0f));
    }
}

// The label's own language text formatted with the number; empty when the
// id has no text. The formatter takes only conversions that fit a number
// and prints any other as it stands.
void fgShowCount(const wchar_t* labelName, uint32_t count) {
    auto* label = dynamic_cast<Orvo::GUILabel*>(fgFindWindow(labelName));
    if (!label) return;
    Orvo::LanguageManager* languages = Orvo::OrvoEngine::getInstance()->getLanguageManager();
    Orvo::Text* text = languages ? languages->getText(label->getTextId()) : nullptr;
    label->setText(text ? text->format(1, count) : std::wstring());
}

template <class Entry>
Entry* fgFirstShown(const std::vector<Orvo::Ref<Entry>>& entries) {
    for (const auto& entry : entries) {
        if (entry->showInAuswahl) return entry.get();
    }
    return nullptr;
}

}  // namespace

void SolitaireManager::fillKategoriePanel() {
    kategorieButtons_.clear();
    Orvo::GUIWindow* panel = fgClearPanel(FG_PANEL_KATEGORIE);
    if (!panel) return;
    if (Orvo::GUIButton* vorlage = fgFindButtonVorlage(L"FG_KategorieVorlage")) {
        for (const auto& categorie : categories_) {
            if (!categorie->showInAuswahl) continue;
            Orvo::Ref<Orvo::GUIButton> button = fgStampButton(*vorlage, *categorie, categorie.get(), *this,
                                                              &SolitaireManager::onKategorieButtonClicked);
            button->getOptions().layoutParam = L"LEFT";
            button->getOptions().usableForLayoutManager = true;
            kategorieButtons_.push_back(button);
            panel->addChild(button.get());
            if (categorie->showExtraBanner) fgAddBanner(*button, L"FG_KategorieBannerVorlage");
        }
    }
    if (!highlightedCategorie_ && !categories_.empty()) {
        if (SolCategorie* first = fgFirstShown(categories_)) {
            selectKategorieInPanel(first);
            scrollPanelsToSelection(PANEL_VARIANTS | PANEL_GAMES);
        }
    }
}

void SolitaireManager::fillGamePanel() {
    if (!highlightedCategorie_) return;
    gameButtons_.clear();
    Orvo::GUIWindow* panel = fgClearPanel(FG_PANEL_GAME);
    if (!panel) return;
    SolCategorie& categorie = *highlightedCategorie_;
    if (Orvo::GUIButton* plainVorlage = fgFindButtonVorlage(L"FG_GameVorlage")) {
        Orvo::GUIWindow* plainBanner = fgFindVorlage(L"FG_GameBannerVorlage");
        Orvo::GUIButton* extraVorlage = fgFindButtonVorlage(L"FG_GameVorlage2");
        Orvo::GUIWindow* extraBanner = fgFindVorlage(L"FG_GameBannerVorlage2");
        for (const auto& game : categorie.games) {
            if (!game->showInAuswahl) continue;
            if (plainBanner) {
                const bool extra = game->showExtraBanner && extraVorlage && extraBanner;
                auto banner = Orvo::Ref<Orvo::GUIWindow>::adopt((extra ? extraBanner : plainBanner)->clone());
                banner->getOptions().visible = true;
                banner->getOptions().usableForLayoutManager = true;
                Orvo::Ref<Orvo::GUIButton> button =
                    fgStampButton(extra ? *extraVorlage : *plainVorlage, *game, game.get(), *this,
                                  &SolitaireManager::onGameButtonClicked);
                gameButtons_.push_back(button);
                panel->addChild(banner.get());
                banner->addChild(button.get());
            } else {
                Orvo::Ref<Orvo::GUIButton> button =
                    fgStampButton(*plainVorlage, *game, game.get(), *this, &SolitaireManager::onGameButtonClicked);
                button->getOptions().usableForLayoutManager = true;
                gameButtons_.push_back(button);
                panel->addChild(button.get());
            }
        }
    }
    if (!highlightedGame_ && !categorie.games.empty()) {
        if (SolSolitaire* first = fgFirstShown(categorie.games)) {
            selectGameInPanel(first);
            scrollPanelsToSelection(PANEL_VARIANTS);
        }
    }
}

void SolitaireManager::fillVariantenPanel() {
    variantButtons_.clear();
    if (!highlightedGame_) return;
    Orvo::GUIWindow* panel = fgClearPanel(FG_PANEL_VARIANTEN);
    if (!panel) return;
    SolSolitaire& game = *highlightedGame_;
    if (Orvo::GUIButton* vorlage = fgFindButtonVorlage(L"FG_VarianteVorlage")) {
        for (const auto& variant : game.variants) {
            if (!variant->showInAuswahl) continue;
            Orvo::Ref<Orvo::GUIButton> button =
                fgStampButton(*vorlage, *variant, variant.get(), *this, &SolitaireManager::onVariantButtonClicked);
            button->getOptions().usableForLayoutManager = true;
            variantButtons_.push_back(button);
            panel->addChild(button.get());
            if (variant->showExtraBanner) fgAddBanner(*button, L"FG_VarianteBannerVorlage");
        }
    }
    if (!highlightedVariant_ && !game.variants.empty()) {
        if (SolVariant* first = fgFirstShown(game.variants)) {
            selectVariantInPanel(first);
            scrollPanelsToSelection(PANEL_VARIANTS);
        }
    }
}

void SolitaireManager::selectKategorieInPanel(SolCategorie* categorie) {
    highlightedCategorie_ = categorie;
    selectedCategorie_ = categorie;
    fgStyleButtons(kategorieButtons_, categorie, FG_PANEL_KATEGORIE, FG_FONTS_KATEGORIE);
    if (!categorie) return;
    highlightedGame_ = nullptr;
    selectedGame_ = nullptr;
    fillGamePanel();
}

void SolitaireManager::selectGameInPanel(SolSolitaire* game) {
    highlightedGame_ = game;
    selectedGame_ = game;
    fgStyleButtons(gameButtons_, game, FG_PANEL_GAME, FG_FONTS_GAME);
    if (!game) return;
    Orvo::GUIWindow* preview = fgFindWindow(FG_PREVIEW);
    Orvo::GUIWindow* variantPanel = fgFindWindow(FG_PANEL_VARIANTEN);
    if (preview && variantPanel) {
        size_t shown = 0;
        for (const auto& variant : game->variants) shown += variant->showInAuswahl ? 1 : 0;
        // With a single variant the picture takes the variant panel's place.
        preview->setGoal(shown >= 2 ? L"NORMAL" : L"FULL");
        variantPanel->setGoal(shown >= 2 ? L"NORMAL" : L"AUS");
    }
    if (preview) preview->getDrawOptions().texBackground = game->getPreview();
    releaseUnusedCataloguePreviews();
    highlightedVariant_ = nullptr;
    selectedVariant_ = nullptr;
    fillVariantenPanel();
}

void SolitaireManager::selectVariantInPanel(SolVariant* variant) {
    highlightedVariant_ = variant;
    selectedVariant_ = variant;
    fgStyleButtons(variantButtons_, variant, FG_PANEL_VARIANTEN, FG_FONTS_VARIANT);
    if (!variant) return;
    Orvo::Ref<Orvo::Texture2D> picture = variant->getPreview();
    if (!picture && highlightedGame_) picture = highlightedGame_->getPreview();
    if (Orvo::GUIWindow* preview = fgFindWindow(FG_PREVIEW)) preview->getDrawOptions().texBackground = picture;
    picture.reset();
    releaseUnusedCataloguePreviews();
    const Statistik* stats = variant->variantStatistik.get();
    const uint32_t won = stats ? stats->getWon() : 0;
    const uint32_t ended = stats ? stats->getEnded() : 0;
    fgShowCount(FG_STATS_WIN, won);
    fgShowCount(FG_STATS_STARTED, won + ended);
}

void SolitaireManager::onKategorieButtonClicked(Orvo::GUIWindow& button) {
    if (void* entry = button.getUserData()) selectKategorieInPanel(static_cast<SolCategorie*>(entry));
}

void SolitaireManager::onGameButtonClicked(Orvo::GUIWindow& button) {
    if (void* entry = button.getUserData()) selectGameInPanel(static_cast<SolSolitaire*>(entry));
}

void SolitaireManager::onVariantButtonClicked(Orvo::GUIWindow& button) {
    if (void* entry = button.getUserData()) selectVariantInPanel(static_cast<SolVariant*>(entry));
}

void SolitaireManager::scrollPanelsToSelection(uint32_t panels) {
    struct Step {
        uint32_t bit;
        const wchar_t* name;
        const ButtonList* buttons;
        const void* highlighted;
    };
    const Step steps[] = {{PANEL_VARIANTS, FG_PANEL_VARIANTEN, &variantButtons_, highlightedVariant_},
                          {PANEL_GAMES, FG_PANEL_GAME, &gameButtons_, highlightedGame_},
                          {PANEL_CATEGORIES, FG_PANEL_KATEGORIE, &kategorieButtons_, highlightedCategorie_}};
    for (const Step& step : steps) {
        if (!(panels & step.bit)) continue;
        auto* scroll = dynamic_cast<Orvo::GUIScrollPanel*>(fgFindWindow(step.name));
        if (!scroll) continue;
        Orvo::Ref<Orvo::GUIWindow> hold(scroll);
        scroll->calcScreenRect();
        scroll->update(0.0);
        // Past the end first; the panel's own correction brings the content
        // back to its edge, and the focus then scrolls the button into view.
        scroll->scrollTo(100000.0f, 100000.0f);
        scroll->update(0.0);
        for (const auto& button : *step.buttons) {
            if (button->getUserData() == step.highlighted)
                scroll->setFocusWindow(button.get(), Orvo::FRect(0.0f, 0.0f, 1.0f, 1.0f));
        }
    }
}

void SolitaireManager::connectFreeGameFrame() {
    Orvo::GUIWindow* frame = fgFindWindow(FG_FRAME);
    if (!frame) return;
    frame->goalReached.disconnect(this);
    frame->goalReached.connect(this, &SolitaireManager::onFreeGameFrameGoalReached);
}

void SolitaireManager::onFreeGameFrameGoalReached(Orvo::GUIWindow&, Orvo::GUIAnimationsGoal&) {
    scrollPanelsToSelection(PANEL_ALL);
}

void SolitaireManager::refreshFreeGameSelection() {
    // A variant chosen by name that the panels do not offer (a campaign
    // level, a hidden variant) is not the free game's: the panels' own pick
    // is selected again, so the variant highlighted is the one started.
    const bool offered = selectedCategorie_ && selectedCategorie_->showInAuswahl && selectedGame_ &&
                         selectedGame_->showInAuswahl && selectedVariant_ && selectedVariant_->showInAuswahl;
    if (selectedVariant_ && !offered && highlightedVariant_) {
        selectedCategorie_ = highlightedCategorie_;
        selectedGame_ = highlightedGame_;
        selectedVariant_ = highlightedVariant_;
    }
    if (selectedVariant_)
        selectVariantInPanel(selectedVariant_);
    else if (selectedGame_)
        selectGameInPanel(selectedGame_);
    else if (selectedCategorie_)
        selectKategorieInPanel(selectedCategorie_);
}

}  // namespace Solitaire
