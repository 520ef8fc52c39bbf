/*
 * Runs step-by-step tutorials on the card table: each page limits which cards and piles may be
 * used, can show a text box with arrows, and names the page that follows a given card or window.
 * Pages are built from a description and copy the engine's templates for their boxes. Once start()
 * has activated the first page, card events and window clicks ask the current page for a result
 * code, and follow() turns it into a page change. Both event methods return false when no page is
 * current any more. Activating and leaving a page edit the table's shared lists of allowed names
 * in place.
 */
#include "game/progress/tutorial/extended_tutorial.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "engine/core/xml_node.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/tutorial/tutorial_manager.h"
#include "engine/gui/tutorial/tutorial_page.h"
#include "engine/gui/tutorial/tutorial_strip.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"
#include "game/progress/tutorial/tutorial_profile.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"

namespace Solitaire {

namespace {

// A missing attribute gives an empty string, so callers cannot tell it from an empty one.
std::wstring extTutAttribute(const Orvo::XMLNode& node, const wchar_t* key) {
    const Orvo::XMLAttribute* attribute = node.findAttribute(key);
    return attribute ? attribute->getValue().str() : std::wstring();
}

// The free values of the first child of that name.
std::vector<std::wstring> extTutNames(const Orvo::XMLNode& node, const wchar_t* child) {
    std::vector<std::wstring> names;
    if (const Orvo::XMLNode* list = node.getChild(child)) {
        for (uint32_t i = 0; i < list->getValueCount(); ++i) names.push_back(list->getValue(i)->getValue());
    }
    return names;
}

// Children of that name with the key and NEXT attributes; a child lacking
// either adds nothing, a repeated key replaces the earlier target.
void extTutReadNext(const Orvo::XMLNode& node, const wchar_t* child, const wchar_t* key,
                    std::map<std::wstring, std::wstring>& target) {
    for (const auto& entry : node.children) {
        if (entry->name != child) continue;
        const Orvo::XMLAttribute* from = entry->findAttribute(key);
        const Orvo::XMLAttribute* to = entry->findAttribute(L"NEXT");
        if (from && to) target[from->getValue()] = to->getValue();
    }
}

// The suffix selects one of two sets of the same keys: an empty one reads CLEAR_CARDS and
// CARD_TO_ADD for entering a page, "_POST" reads CLEAR_CARDS_POST and CARD_TO_ADD_POST for leaving
// it.
void extTutReadChanges(const Orvo::XMLNode& node, const std::wstring& suffix,
                       ExtendedTutorialPage::NameChanges& changes) {
    Orvo::readAttributeFlag(node, (L"CLEAR_CARDS" + suffix).c_str(), changes.clearCards);
    Orvo::readAttributeFlag(node, (L"CLEAR_STAPEL" + suffix).c_str(), changes.clearPiles);
    changes.cardsToAdd = extTutNames(node, (L"CARD_TO_ADD" + suffix).c_str());
    changes.pilesToAdd = extTutNames(node, (L"STAPEL_TO_ADD" + suffix).c_str());
    changes.cardsToRemove = extTutNames(node, (L"CARD_TO_REMOVE" + suffix).c_str());
    changes.pilesToRemove = extTutNames(node, (L"STAPEL_TO_REMOVE" + suffix).c_str());
}

// The order is clear, remove, add, so a name in both lists ends up allowed: {A, B} with B removed
// and B, C added gives {A, B, C}. Adding does not look for duplicates, but removing a name erases
// every copy of it.
void extTutApplyNames(std::vector<std::wstring>& allowed, bool clear, const std::vector<std::wstring>& remove,
                      const std::vector<std::wstring>& add) {
    if (clear) allowed.clear();
    std::erase_if(allowed, [&remove](const std::wstring& name) {
        return std::find(remove.begin(), remove.end(), name) != remove.end();
    });
    allowed.insert(allowed.end(), add.begin(), add.end());
}

}  // namespace

ExtendedTutorialPage::ExtendedTutorialPage(Orvo::XMLNode& node) : NamedObject(node) {
    float show = showTimer;
    if (Orvo::readAttribute(node, L"SHOW_TIMER", show)) showTimer = show;
    extTutReadChanges(node, L"", onActivate);
    // This value and END_ON_NF_FAIL are handed back by nextForCard as its result when the card is
    // not listed. They are therefore result codes for follow(): NEXT_NONE stays on the page,
    // NEXT_END finishes the tutorial.
    Orvo::readAttribute(node, L"END_ON_NF", endWhenNotFound);
    extTutReadChanges(node, L"_POST", onLeave);
    Orvo::readAttribute(node, L"END_ON_NF_FAIL", endWhenFailedNotFound);
    extTutReadNext(node, L"NEXT", L"KARTE", nextByCard);
    extTutReadNext(node, L"NEXT_FAIL", L"KARTE", nextByFailedCard);
    extTutReadNext(node, L"NEXT_GUI", L"GUI", nextByWindow);

    Orvo::TutorialManager* engine = Orvo::TutorialManager::getInstance();
    // The page gets its own copy of the strip template, registered with the engine under the
    // page's name. Without the attribute or with an unknown template ownStrip stays null, and the
    // page works without a box.
    if (const Orvo::XMLAttribute* stripVorlage = node.findAttribute(L"STRIP_VORLAGE")) {
        if (const Orvo::TutorialStrip* vorlage = engine->findStripVorlage(stripVorlage->getValue())) {
            ownStrip = Orvo::Ref<Orvo::TutorialStrip>::adopt(new Orvo::TutorialStrip(*vorlage));
            ownStrip->setName(getName());
            engine->addStrip(ownStrip.get());
        }
    }
    for (const auto& child : node.children) {
        if (child->name != L"TUTORIAL_PAGE") continue;
        PageEntry entry;
        entry.textId = extTutAttribute(*child, L"TEXT_ID");
        entry.startVorlage = extTutAttribute(*child, L"PFEIL_VORLAGE_START");
        entry.endVorlage = extTutAttribute(*child, L"PFEIL_VORLAGE_END");
        entry.arrowObjects = extTutNames(*child, L"PFEIL_KO");
        entry.arrowWindows = extTutNames(*child, L"GUI");
        entry.quietPiles = extTutNames(*child, L"OHNE_PFEIL");
        const Orvo::XMLAttribute* pageVorlage = child->findAttribute(L"PAGE_VORLAGE");
        const Orvo::TutorialPage* vorlage = pageVorlage ? engine->findPageVorlage(pageVorlage->getValue()) : nullptr;
        if (vorlage && ownStrip) {
            auto* page = new Orvo::TutorialPage(*vorlage, ownStrip.get());
            page->setName(getName());
            page->textRequested.connect(this, &ExtendedTutorialPage::onTextRequested);
            // This constructor adds a reference, unlike adopt, so the entry and the strip each own
            // one. The entry needs the page later for its text and its arrows.
            entry.enginePage = Orvo::Ref<Orvo::TutorialPage>(page);
            ownStrip->addPage(page);  // the strip takes over the first reference
        }
        // Stored even without an engine page; rebuildArrows skips such entries.
        entries.push_back(std::move(entry));
    }
}

ExtendedTutorialPage::~ExtendedTutorialPage() = default;

// Applies the entering or the leaving changes to the allowed names and restarts the timer in both
// cases. Nothing is restored by itself: a card added on entering stays allowed after the page
// unless the _POST keys remove or clear it.
void ExtendedTutorialPage::activate(bool on) {
    active = on;
    timer = showTimer;
    const NameChanges& changes = on ? onActivate : onLeave;
    Kartenmanager* table = Kartenmanager::getInstance();
    extTutApplyNames(table->getAllowedCardNames(), changes.clearCards, changes.cardsToRemove, changes.cardsToAdd);
    extTutApplyNames(table->getAllowedPileNames(), changes.clearPiles, changes.pilesToRemove, changes.pilesToAdd);
}

// Looks the card up in the map for successful or for failed moves. With KARTE "A" and NEXT "p2", a
// successful A gives "p2" and NEXT_FOUND; a successful B gives endWhenNotFound and leaves next
// untouched.
int32_t ExtendedTutorialPage::nextForCard(std::wstring& next, const std::wstring& userName, bool success) const {
    const std::map<std::wstring, std::wstring>& map = success ? nextByCard : nextByFailedCard;
    const auto found = map.find(userName);
    if (found == map.end()) return success ? endWhenNotFound : endWhenFailedNotFound;
    next = found->second;
    return NEXT_FOUND;
}

int32_t ExtendedTutorialPage::nextForGui(std::wstring& next, const std::wstring& windowName) const {
    const auto found = nextByWindow.find(windowName);
    // Unlike an unlisted card, an unlisted window cannot end the tutorial; the page simply stays.
    if (found == nextByWindow.end()) return NEXT_NONE;
    next = found->second;
    return NEXT_FOUND;
}

// Finds the entry by the identity of the asking page, as the pages of one strip all carry the same
// name. Clearing useTextId hands the text over in place of the id; without an engine instance it
// is empty.
void ExtendedTutorialPage::onTextRequested(Orvo::TutorialPage& page, const std::wstring& /*textId*/, std::wstring& text,
                                           bool& useTextId) {
    for (const PageEntry& entry : entries) {
        if (entry.enginePage.get() != &page) continue;
        Orvo::LanguageManager* languages =
            Orvo::OrvoEngine::hasInstance() ? Orvo::OrvoEngine::getInstance()->getLanguageManager() : nullptr;
        text = languages ? languages->getTextString(entry.textId) : std::wstring();
        useTextId = false;
        return;
    }
}

void ExtendedTutorialPage::rebuildArrows() {
    Orvo::TutorialManager* engine = Orvo::TutorialManager::getInstance();
    Kartenmanager* table = Kartenmanager::getInstance();
    for (PageEntry& entry : entries) {
        // Held: a listener of the arrow signal may change the tutorials.
        const Orvo::Ref<Orvo::TutorialPage> page = entry.enginePage;
        if (!page) continue;
        // Cleared before the templates are looked up, so repeated calls do not pile up arrows and
        // an entry with an unknown template ends up with none.
        page->clearPointPairs();
        page->setArrowObstacles(SolTutorialManager::getInstance()->cardAreas());
        const Orvo::TutPoint* start = engine->findPointVorlage(entry.startVorlage);
        const Orvo::TutPoint* end = engine->findPointVorlage(entry.endVorlage);
        if (!start || !end) continue;
        SolTutorialManager* tutorials = SolTutorialManager::getInstance();
        // Each arrow gets its own copies of both points, because aiming changes the end point and
        // the templates serve the other arrows too.
        const auto addPair = [&page, start, end](const std::function<void(Orvo::TutPoint&)>& aim) {
            auto startCopy = Orvo::Ref<Orvo::TutPoint>::adopt(new Orvo::TutPoint(*start));
            auto endCopy = Orvo::Ref<Orvo::TutPoint>::adopt(new Orvo::TutPoint(*end));
            aim(*endCopy);
            page->addPointPair(startCopy.get(), endCopy.get());
        };
        for (const Kartenstapel* pile : table->getPiles()) {
            for (const std::wstring& name : entry.arrowObjects) {
                if (pile->getUserName() == name)
                    addPair([&](Orvo::TutPoint& goal) { tutorials->aimAtPile(goal, *pile); });
            }
        }
        for (const Kartenstapel* pile : table->getPiles()) {
            for (const std::wstring& name : entry.quietPiles) {
                if (pile->getUserName() == name)
                    addPair([&](Orvo::TutPoint& goal) {
                        tutorials->aimAtPile(goal, *pile);
                        // The pair is aimed like the others, but with its arrow switched off, on
                        // this copy alone.
                        goal.drawPfeil = false;
                    });
            }
        }
        // PFEIL_KO names may mean piles or cards, so the list already matched against the piles is
        // used again here.
        for (const Karte* card : table->findCardsByUserName(entry.arrowObjects)) {
            addPair([&](Orvo::TutPoint& goal) { tutorials->aimAtCard(goal, *card); });
        }
        for (const std::wstring& name : entry.arrowWindows) {
            const Orvo::GUIWindow* window = Orvo::GUISystem::getInstance()->findWindow(name);
            if (!window) continue;
            const Orvo::FRect rect = window->getScreenRect();
            // Aims at the window's centre: x from 100 to 300 gives 100 + 0.5 * 200 = 200. The
            // rectangle is the one at the time of this call, so a window that moves needs a
            // rebuild.
            addPair([&rect](Orvo::TutPoint& goal) {
                goal.offset = platform::math::Vector2{rect.x_min + 0.5f * (rect.x_max - rect.x_min),
                                                      rect.y_min + 0.5f * (rect.y_max - rect.y_min)};
                goal.hasOffset = true;  // else the arrow ends at the screen's corner
                goal.area = rect;
                goal.hasArea = true;
            });
        }
    }
}

ExtendedTutorial::ExtendedTutorial(Orvo::XMLNode& node) : NamedObject(node) {
    for (const auto& child : node.children) {
        if (child->name != L"EXTENDED_TUTORIALPAGE") continue;
        auto page = Orvo::Ref<ExtendedTutorialPage>::adopt(new ExtendedTutorialPage(*child));
        // Pages are found by name; a later page of the same name replaces the earlier one.
        pages[page->getName()] = page;
    }
    stopNames = extTutNames(node, L"STOP_CANCEL_TUTORIALS");
    startPage = extTutAttribute(node, L"START_PAGE");
}

ExtendedTutorial::~ExtendedTutorial() = default;

// The map keeps owning the page; the pointer is good as long as the page stays in it.
ExtendedTutorialPage* ExtendedTutorial::findPage(const std::wstring& name) const {
    const auto found = pages.find(name);
    return found == pages.end() ? nullptr : found->second.get();
}

// All conditions are checked before anything changes: a missing start page, no active profile or a
// tutorial the profile does not need returns false and leaves other tutorials alone.
bool ExtendedTutorial::start() {
    ExtendedTutorialPage* first = findPage(startPage);
    if (!first) return false;
    TutorialProfile* profile = getActiveTutorialProfile();
    if (!profile || !profile->needsTutorial(getName())) return false;
    Orvo::TutorialManager* engine = Orvo::TutorialManager::getInstance();
    for (const std::wstring& name : stopNames) {
        profile->setTutorialSeen(name);
        // Asked anew for each name, since ending one strip can bring up another. Names on the list
        // are marked as seen even if they are not running.
        const Orvo::TutorialStrip* active = engine->getActiveStrip();
        if (active && active->getName() == name) {
            SolTutorialManager::getInstance()->endTutorial();
            // Ending it may have started a queued tutorial in its place; that
            // one keeps running.
            const Orvo::TutorialStrip* now = engine->getActiveStrip();
            if (now && now->getName() == name) engine->stopStrip();
        }
    }
    currentPage = first;
    currentPage->activate(true);
    // Marked at the start, not at the end, so a tutorial broken off midway counts as seen too.
    profile->setTutorialSeen(getName());
    return true;
}

bool ExtendedTutorial::onGuiClick(const std::wstring& windowName) {
    if (!currentPage) return false;
    // Another box is up while this page's is not yet: the click belongs to
    // that box (an earlier page's, left up while the player did what it
    // asked for), and closing it must not turn this page unseen.
    const Orvo::TutorialStrip* shown = Orvo::TutorialManager::getInstance()->getActiveStrip();
    // True keeps the tutorial going without asking the page. With no box up, or for a page without
    // a strip, the click is looked up as usual.
    if (currentPage->ownStrip && shown != nullptr && shown != currentPage->ownStrip.get()) return true;
    std::wstring next;
    const int32_t result = currentPage->nextForGui(next, windowName);
    return follow(result, next);
}

bool ExtendedTutorial::onCardEvent(const std::wstring& userName, bool success) {
    if (!currentPage) return false;
    // follow() replaces currentPage, so the asking page is remembered to find its box afterwards.
    // A page that names itself as next compares equal and keeps its box open.
    ExtendedTutorialPage* asking = currentPage;
    std::wstring next;
    const int32_t result = currentPage->nextForCard(next, userName, success);
    const bool goesOn = follow(result, next);
    // The player did on the table what the page asked for while its box was
    // still open: the box gives way, and the next page comes up in its time.
    if (currentPage != asking) {
        SolTutorialManager* tutorials = SolTutorialManager::getInstance();
        // Ends the running tutorial if it is the asking page's own strip; another one in its place
        // is left alone. This also covers the case where the card ended the whole tutorial.
        if (asking->ownStrip && tutorials->isRunning() && tutorials->getCurrentStrip() == asking->ownStrip.get()) {
            tutorials->endTutorial();
        }
    }
    return goesOn;
}

// Needs a current page, which both callers check. Results other than NEXT_NONE and NEXT_END count
// as found, and a name without a page ends the tutorial just as NEXT_END does.
bool ExtendedTutorial::follow(int32_t result, const std::wstring& next) {
    if (result == ExtendedTutorialPage::NEXT_NONE) return true;
    // The old page is left before the next one is entered. The other way round, a CLEAR_CARDS_POST
    // of the old page would wipe the cards the new one has just allowed.
    currentPage->activate(false);
    currentPage = result == ExtendedTutorialPage::NEXT_END ? nullptr : findPage(next);
    if (!currentPage) return false;
    currentPage->activate(true);
    return true;
}

}  // namespace Solitaire
