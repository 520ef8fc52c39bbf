// The help book with its pages, sub-pages and credits page, the tutorial
// menu's two scrolling texts and the three show-tutorials check boxes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/app_info.h"
#include "engine/gui/controls/gui_checkbox.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_scroll_panel.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/resources/fonts/text.h"
#include "engine/resources/language_manager.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/solitaire_game2.h"
#include "game/progress/profil.h"
#include "game/progress/profil_manager.h"
#include "game/progress/tutorial/extended_tutorial.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"
#include "game/table/cards/karten_objekt.h"

namespace Solitaire {

namespace {

// The longest page or sub-page run looked for.
constexpr int32_t HELPBOOK_MAX_RUN = 256;

// Page -1 stands for the credits page throughout the help book, so it gets its own button name.
// The other pages count from 0, and page 2 gives H_HELP_S2.
std::wstring helpbookPageButton(int32_t page) {
    return page == -1 ? std::wstring(L"H_HELP_CREDITS") : L"H_HELP_S" + std::to_wstring(page);
}

// Page 1 with sub-page 0 gives H_HELP_S1_P0. The number goes in unchecked, so asking for the
// sub-page before 0 gives a name ending in _P-1, and the lookup decides whether such a picture
// exists.
std::wstring helpbookPicture(int32_t page, int32_t subPage) {
    return L"H_HELP_S" + std::to_wstring(page) + L"_P" + std::to_wstring(subPage);
}

// A null result means "no such sub-page" to the callers: this lookup decides how many sub-pages a
// page has and when stepping moves on to the next page. A missing device or texture manager gives
// the same answer as a missing picture.
Orvo::Texture2D* helpbookTexture(Orvo::D3DInterface* device, const std::wstring& name) {
    Orvo::TextureManager* textures = device != nullptr ? device->getTextureManager() : nullptr;
    Orvo::Texture2D* texture = nullptr;
    if (textures == nullptr || !textures->findTexture2D(name, texture)) return nullptr;
    return texture;
}

// The last sub-page of an unbroken run from 0; -1 when the page has none.
int32_t helpbookLastSubPage(Orvo::D3DInterface* device, int32_t page) {
    int32_t last = -1;
    // The run ends at the first gap: with pictures P0, P1 and P3 the result is 1, and P3 is not
    // reached. HELPBOOK_MAX_RUN bounds the search at index 255.
    for (int32_t k = 0; k < HELPBOOK_MAX_RUN && helpbookTexture(device, helpbookPicture(page, k)) != nullptr; ++k) {
        last = k;
    }
    return last;
}

// Label height handlers run one at a time each.
bool& helpbookLabelGuard() {
    // The flag is a function static, so it is shared by every label that onHelpLabelResized
    // serves. A call that arrives while another is still laying out returns at once instead of
    // recursing.
    static bool busy = false;
    return busy;
}
bool& helpbookTutorialGuard() {
    static bool busy = false;
    return busy;
}

// Takes the window as it comes: null or a window that is not a scroll panel fails the cast, and
// nothing happens. The callers can therefore pass getParent() unchecked.
void helpbookUpdateScrollBars(Orvo::GUIWindow* window) {
    if (auto* panel = dynamic_cast<Orvo::GUIScrollPanel*>(window)) panel->updateScrollBars();
}

float helpbookTextHeight(Orvo::GUILabel& label) {
    platform::gfx::Rect rect;
    label.getTextRect(rect);
    return static_cast<float>(rect.bottom - rect.top);
}

}  // namespace

void SolitaireGame2::showHelpPage(const int32_t& pageIn, const int32_t& subPageIn) {
    // Copied first, so that the two numbers stay fixed during the call even if the references
    // point at helpPage and helpSubPage themselves.
    const int32_t page = pageIn, subPage = subPageIn;
    Orvo::GUISystem& gui = *guiSystem;
    Orvo::GUIWindow* frame = gui.findWindow(L"H_HELP_FENSTER");
    Orvo::GUIWindow* prev = gui.findWindow(L"H_PREV");
    Orvo::GUIWindow* next = gui.findWindow(L"H_NEXT");
    Orvo::GUIWindow* credits = gui.findWindow(L"H_C_Credits");
    Orvo::GUIWindow* version = gui.findWindow(L"H_C_Version");
    Orvo::GUIWindow* previousPageButton = gui.findWindow(L"H_HELP_S" + std::to_wstring(page - 1));
    Orvo::GUIWindow* newButton = gui.findWindow(helpbookPageButton(page));
    Orvo::GUIWindow* oldButton = gui.findWindow(helpbookPageButton(helpPage));
    Orvo::GUIWindow* newPage = gui.findWindow(L"H_HELP_FENSTER_S" + std::to_wstring(page));
    Orvo::GUIWindow* oldPage = gui.findWindow(L"H_HELP_FENSTER_S" + std::to_wstring(helpPage));

    // While a button is selected, its texDisable keeps the ordinary picture and, if it has a
    // texPress, texPressMark keeps the ordinary mark picture. Here both go back. This has to come
    // before the new button is selected: when the same page is shown again, old and new are one
    // button, and the reverse order would leave it looking unselected.
    if (oldButton != nullptr) {
        Orvo::GUIDrawOptions& d = oldButton->getDrawOptions();
        d.texNormal = d.texDisable;
        if (d.texPress) d.texMark = d.texPressMark;
    }
    if (newButton != nullptr) {
        Orvo::GUIDrawOptions& d = newButton->getDrawOptions();
        // The ordinary picture is put aside before texNormal is overwritten, since the next call
        // restores it from here. For the same reason texPressMark takes texMark before texMark
        // changes. A button without a texPress shows its mark picture as the selected one, and its
        // texMark stays untouched.
        d.texDisable = d.texNormal;
        if (d.texPress) {
            d.texNormal = d.texPress;
            d.texPressMark = d.texMark;
            d.texMark = d.texPress;
        } else {
            d.texNormal = d.texMark;
        }
    }
    // When the page stays the same, both pointers are one window. AN is then the last goal asked
    // for, so the page is not left on its way out.
    if (oldPage != nullptr) oldPage->blendToGoal(L"AUS", 1.0, false);
    if (newPage != nullptr) newPage->blendToGoal(L"AN", 1.0, false);

    const bool onCredits = page == -1;
    // Both windows belong to the credits page alone and are hidden again on each numbered page.
    // The version label is filled on every call, whether visible or not, from the first two of the
    // four version numbers; without a VERSION text it becomes empty.
    if (credits != nullptr) credits->getOptions().visible = onCredits;
    if (version != nullptr) {
        version->getOptions().visible = onCredits;
        if (auto* label = dynamic_cast<Orvo::GUILabel*>(version)) {
            Orvo::LanguageManager* texts = Orvo::OrvoEngine::getInstance()->getLanguageManager();
            const Orvo::Text* text = texts != nullptr ? texts->getText(L"VERSION") : nullptr;
            const std::array<int32_t, 4>& numbers = Orvo::getAppInfo().getProductVersionNumbers();
            label->setText(text != nullptr ? text->format(2, numbers[0], numbers[1]) : std::wstring());
        }
    }

    Orvo::Texture2D* previousPicture = helpbookTexture(d3dInterface, helpbookPicture(page, subPage - 1));
    Orvo::Texture2D* picture = onCredits ? nullptr : helpbookTexture(d3dInterface, helpbookPicture(page, subPage));
    if (prev != nullptr) {
        // Back is possible from the credits, from a later sub-page, or when a button for the page
        // before exists. On page 0 that button would be H_HELP_S-1, not H_HELP_CREDITS, so the
        // credits button does not enable it there.
        prev->getOptions().enabled = onCredits || previousPicture != nullptr || previousPageButton != nullptr;
    }
    if (next != nullptr) next->getOptions().enabled = !onCredits;
    // The credits page has no picture of its own, so picture is null there and the background of
    // the page before is cleared.
    if (frame != nullptr) frame->getDrawOptions().texBackground = Orvo::Ref<Orvo::Texture2D>(picture);

    // Stored last, because the lookups above still need the old helpPage to find the button and
    // the page window that are being left.
    helpSubPage = subPage;
    helpPage = page;
}

// Only works out the new numbers and changes the caller's variables; showing them is the job of
// showHelpPage. If page 0 has two pictures, stepping forward runs (0,0), (0,1), (1,0), and after
// the last page comes (-1,0). Where there is nothing further in a direction, both numbers stay as
// they are.
void SolitaireGame2::stepHelpPage(int32_t& page, int32_t& subPage, bool forward) {
    Orvo::GUISystem& gui = *guiSystem;
    if (forward) {
        if (page == -1) return;
        if (helpbookTexture(d3dInterface, helpbookPicture(page, subPage + 1)) != nullptr) {
            ++subPage;
        } else if (gui.findWindow(L"H_HELP_S" + std::to_wstring(page + 1)) != nullptr) {
            ++page;
            subPage = 0;
        } else if (gui.findWindow(L"H_HELP_CREDITS") != nullptr) {
            page = -1;
            subPage = 0;
        }
        return;
    }
    // The credits have no page number to count down from, so the last page is found by walking the
    // buttons from 0 to the first missing one. Without any numbered page the credits stay open.
    if (page == -1) {
        int32_t last = -1;
        for (int32_t p = 0; p < HELPBOOK_MAX_RUN && gui.findWindow(L"H_HELP_S" + std::to_wstring(p)) != nullptr; ++p) {
            last = p;
        }
        if (last < 0) return;
        page = last;
        const int32_t lastSub = helpbookLastSubPage(d3dInterface, page);
        if (lastSub >= 0) subPage = lastSub;
        return;
    }
    // Stepping back into an earlier page lands on its last sub-page, not its first, so that back
    // undoes forward. If that page has no picture, subPage keeps the value it came with.
    if (helpbookTexture(d3dInterface, helpbookPicture(page, subPage - 1)) != nullptr) {
        --subPage;
    } else if (gui.findWindow(L"H_HELP_S" + std::to_wstring(page - 1)) != nullptr) {
        --page;
        const int32_t lastSub = helpbookLastSubPage(d3dInterface, page);
        if (lastSub >= 0) subPage = lastSub;
    }
}

// Reacts to one menu by its user id and puts its panel back at the top. The goal is not looked at,
// so this happens whichever goal the menu reached.
void SolitaireGame2::onHelpMenuGoalReached(Orvo::GUIWindow& window, Orvo::GUIAnimationsGoal&) {
    if (window.getUserId() != L"H_Hilfemenue") return;
    if (auto* panel = dynamic_cast<Orvo::GUIScrollPanel*>(window.findWindow(L"HILFE_PANEL"))) {
        panel->scrollTo(0.0f, 0.0f);
    }
}

void SolitaireGame2::onHelpLabelResized(Orvo::GUIWindow& window) {
    auto* label = dynamic_cast<Orvo::GUILabel*>(&window);
    bool& busy = helpbookLabelGuard();
    if (label == nullptr || busy) return;
    Orvo::GUIWindow* parent = label->getParent();
    if (parent == nullptr) return;
    const Orvo::FRect parentRect = parent->getScreenRect();
    // With a parent that has no height yet the label is left alone, and the guard is not taken.
    if (parentRect.y_max - parentRect.y_min <= 0.0f) return;
    busy = true;
    Orvo::GUIPosParam& size = label->getRectParams().size;
    // Only the height follows the text: the width stays as the data gives it
    // (a label of width 0 wraps every word and shows nothing).
    size.y_rel = size.y_rel_screen = 0.0f;
    // With both relative parts at zero the offset alone gives the height. The label's rectangle is
    // worked out before the parent's, and the scroll bars of the panel above them come last, since
    // they depend on the new size.
    size.y_off = helpbookTextHeight(*label);
    label->calcScreenRect();
    parent->calcScreenRect();
    helpbookUpdateScrollBars(parent->getParent());
    busy = false;
}

// Unlike onHelpLabelResized, this keeps the label at least as high as its parent less 1. In a
// parent 300 high, a text of 120 gives a label of 299 and a text of 450 gives 450. Without a
// parent the minimum is 0 and the text alone decides.
void SolitaireGame2::onTutorialHelpTextResized(Orvo::GUIWindow& window) {
    auto* label = dynamic_cast<Orvo::GUILabel*>(&window);
    bool& busy = helpbookTutorialGuard();
    if (label == nullptr || busy) return;
    Orvo::GUIWindow* parent = label->getParent();
    float minimum = 0.0f;
    if (parent != nullptr) {
        const Orvo::FRect parentRect = parent->getScreenRect();
        const float height = parentRect.y_max - parentRect.y_min;
        if (height <= 0.0f) return;
        minimum = height - 1.0f;
    }
    busy = true;
    Orvo::GUIPosParam& size = label->getRectParams().size;
    const float wanted = std::max(helpbookTextHeight(*label), minimum);
    // Only the height follows the text: the width stays as the data gives it
    // (a label of width 0 wraps every word and shows nothing).
    const bool changed = size.y_rel != 0.0f || size.y_rel_screen != 0.0f || size.y_off != wanted;
    size.y_rel = size.y_rel_screen = 0.0f;
    size.y_off = wanted;
    if (changed) {
        label->calcScreenRect();
        if (parent != nullptr) {
            parent->calcScreenRect();
            helpbookUpdateScrollBars(parent->getParent());
        }
        // Runs while the guard is still set, so a resize of these labels caused by the layout does
        // not start the handler again.
        layoutTutorialHelpScrolls();
    }
    busy = false;
}

// The second call matters when the new text needs the same height as the old one:
// onTutorialHelpTextResized then skips the layout, but the panels still have to be laid out for
// the changed text.
void SolitaireGame2::onTutorialHelpTextChanged(Orvo::GUILabel& label) {
    onTutorialHelpTextResized(label);
    layoutTutorialHelpScrolls();
}

void SolitaireGame2::onTutorialMenuGoalReached(Orvo::GUIWindow&, Orvo::GUIAnimationsGoal&) {
    layoutTutorialHelpScrolls();
}

// Both panels go through the same fixed sequence, with one update before the scroll and one after
// it. A name that is missing or is no scroll panel is passed over, and the other panel is still
// handled.
void SolitaireGame2::layoutTutorialHelpScrolls() {
    for (const wchar_t* name : {L"T_HELP_SCROLL", L"T_SOLITAIREHELP_SCROLL"}) {
        auto* panel = dynamic_cast<Orvo::GUIScrollPanel*>(guiSystem->findWindow(name));
        if (panel == nullptr) continue;
        panel->updateScrollBars();
        panel->calcScreenRect();
        panel->update(0.0);
        panel->scrollTo(100000.0f, 100000.0f);
        panel->update(0.0);
    }
}

void SolitaireGame2::onShowTutorialsChanged(Orvo::GUICheckboxButton& button) {
    // The setChecked calls below change the boxes this handler listens to. The flag makes a call
    // they cause return here, and other methods raise it too while they set the boxes themselves.
    if (syncingShowTutsBoxes) return;
    syncingShowTutsBoxes = true;
    const bool show = button.isChecked();
    // The pending new profile while the new-profile menu runs, else the
    // active one.
    Profil* profil = newProfil ? newProfil.get() : profilManager->getActiveProfil();
    if (profil != nullptr) {
        profil->setShowTutorials(show);
        // The sender is recognised by its button's address. The tutorial menu page opens only when
        // tutorials are switched on in one of the other two boxes, so ticking the box in the
        // new-profile menu does not cover that menu.
        const bool newProfileBox = newProfileShowTutsBox != nullptr && newProfileShowTutsBox->getButton() == &button;
        if (show && !newProfileBox && solTutorialManager != nullptr) {
            solTutorialManager->startTutorial(L"TUTORIALMENU", false, false, platform::math::Vector2{});
        }
    }
    // All three boxes are brought to the same state, the sender included, even without a profile
    // to store it in. Each box and its parts may be missing on their own. The labels differ: the
    // tutorial menu uses SHOWTUTS_AN and SHOWTUTS_AUS, the new-profile menu O_AN and O_AUS, and
    // the help menu's label is not touched.
    if (tutorialMenuShowTutsBox != nullptr) {
        if (tutorialMenuShowTutsBox->getButton() != nullptr) tutorialMenuShowTutsBox->getButton()->setChecked(show);
        if (tutorialMenuShowTutsBox->getLabel() != nullptr) {
            tutorialMenuShowTutsBox->getLabel()->setTextId(show ? L"SHOWTUTS_AN" : L"SHOWTUTS_AUS");
        }
    }
    if (helpMenuShowTutsBox != nullptr && helpMenuShowTutsBox->getButton() != nullptr) {
        helpMenuShowTutsBox->getButton()->setChecked(show);
    }
    if (newProfileShowTutsBox != nullptr) {
        if (newProfileShowTutsBox->getButton() != nullptr) newProfileShowTutsBox->getButton()->setChecked(show);
        if (newProfileShowTutsBox->getLabel() != nullptr) {
            newProfileShowTutsBox->getLabel()->setTextId(show ? L"O_AN" : L"O_AUS");
        }
    }
    // There is no return between raising and lowering the flag; an early exit added above would
    // leave the boxes dead from then on.
    syncingShowTutsBoxes = false;
}

void SolitaireGame2::onCardObjectEvent(KartenObjekt& object, const bool& flag) {
    // The tutorials know the card by its user name, not by the object.
    ExtendedTutorialManager::getInstance()->onCardEvent(object.getUserName(), flag);
}

}  // namespace Solitaire
