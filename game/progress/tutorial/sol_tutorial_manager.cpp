/*
 * Runs named tutorials one at a time on top of the engine's strips. A request passes the profile
 * test, then either waits in the queue or has its arrows placed, its strip started and the
 * tutorial menu shown. Clicks on listed windows turn the pages; when the strip is finished or the
 * profile no longer allows it, the next queued request takes over or the earlier menu returns. The
 * running flag and the current strip are shared by all these steps and are set and cleared
 * together.
 */
#include "game/progress/tutorial/sol_tutorial_manager.h"

#include <memory>
#include <utility>

#include "engine/core/xml_node.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/gui/tutorial/tutorial_manager.h"
#include "engine/gui/tutorial/tutorial_strip.h"
#include "game/progress/tutorial/tutorial_lookup.h"
#include "game/progress/tutorial/tutorial_profile.h"
#include "platform/os/test_reset.h"

namespace Solitaire {

namespace {

std::unique_ptr<SolTutorialManager>& solTutorialSlot() {
    static std::unique_ptr<SolTutorialManager> instance;
    return instance;
}

// A missing attribute reads as an empty string.
std::wstring solTutAttribute(const Orvo::XMLNode& node, const wchar_t* key) {
    const Orvo::XMLAttribute* attribute = node.findAttribute(key);
    return attribute ? attribute->getValue().str() : std::wstring();
}

}  // namespace

SolTutorialManager* SolTutorialManager::getInstance() {
    std::unique_ptr<SolTutorialManager>& slot = solTutorialSlot();
    if (!slot) slot.reset(new SolTutorialManager());
    return slot.get();
}

void SolTutorialManager::resetForTests() { solTutorialSlot().reset(); }

SolTutorialManager::~SolTutorialManager() = default;

void SolTutorialManager::loadTutorials(Orvo::XMLNode& root) {
    // A later file replaces the menu name only if it has the attribute; names, tutorials and
    // coordinates accumulate.
    if (const Orvo::XMLAttribute* menu = root.findAttribute(L"TUTORIAL_MENU")) tutorialMenu = menu->getValue();
    if (const Orvo::XMLNode* next = root.getChild(L"NEXT_ON_CLICK")) {
        for (uint32_t i = 0; i < next->getValueCount(); ++i) nextOnClickNames.push_back(next->getValue(i)->getValue());
    }
    Orvo::TutorialManager* engine = Orvo::TutorialManager::getInstance();
    for (const auto& child : root.children) {
        if (child->name == L"USER_TUTORIAL") {
            // A name that already has a strip (an earlier load of the same
            // file, or an engine tutorial) adds nothing.
            const Orvo::XMLAttribute* name = child->findAttribute(L"NAME");
            if (name && findTutorialEntry(engine->getStrips(), name->getValue())) continue;
            userTutorials.push_back(Orvo::Ref<UserTutorial>::adopt(new UserTutorial(*child)));
        } else if (child->name == L"USER_COORDS") {
            userCoords.push_back(UserCoords{solTutAttribute(*child, L"STRIP"), solTutAttribute(*child, L"PAGE"),
                                            solTutAttribute(*child, L"POINT")});
        }
    }
}

bool SolTutorialManager::startTutorial(const std::wstring& name, const bool& force, const bool& hasPosition,
                                       const platform::math::Vector2& position) {
    return startTutorial(TutorialRequest{name, force, hasPosition, position});
}

bool SolTutorialManager::startTutorial(const TutorialRequest& request) {
    TutorialProfile* profile = getProfil();
    // Without a profile nothing starts, not even a forced request.
    if (!profile) return false;
    if (!request.force && !profile->needsTutorial(request.name)) return false;
    if (running) {
        // Queued without being marked seen. The request comes through this function again when its
        // turn comes, so the profile is asked a second time then.
        queue.push_back(request);
        return true;
    }

    Orvo::TutorialManager* engine = Orvo::TutorialManager::getInstance();
    // Set before any listener or engine call below, so that a start made from one of them is
    // queued instead of replacing this strip halfway.
    running = true;
    currentStrip = Orvo::Ref<Orvo::TutorialStrip>(findTutorialEntry(engine->getStrips(), request.name));
    if (!currentStrip) {
        // Marked seen all the same, so a tutorial without a strip is not
        // asked for again.
        if (!request.force) profile->setTutorialSeen(request.name);
        running = false;
        return false;
    }

    if (request.hasPosition) {
        // Several entries may name the same strip; each one whose page and point exist gets the
        // position, the others are skipped.
        for (const UserCoords& coords : userCoords) {
            if (coords.strip != request.name) continue;
            Orvo::TutorialPage* page = findTutorialEntry(currentStrip->getPages(), coords.page);
            if (!page) continue;
            if (Orvo::TutPoint* point = page->findPoint(coords.point)) {
                // With its flag: an offset without it is not drawn, and the
                // arrow would point at the screen's corner.
                point->offset = request.position;
                point->hasOffset = true;
            }
        }
    }
    placeArrowsFor(request.name);
    engine->startStrip(request.name);
    if (!request.force) profile->setTutorialSeen(request.name);
    Orvo::GUIMenuManagerN::getInstance()->activateMenuByName(tutorialMenu, -1.0);
    tutorialStarted.emit();
    return true;
}

void SolTutorialManager::endTutorial() {
    if (running && currentStrip) {
        // Through the engine's tutorials when the strip is their active one,
        // so that it is no longer taken for a strip that shows something.
        Orvo::TutorialManager* engine = Orvo::TutorialManager::getInstance();
        if (engine->getActiveStrip() == currentStrip.get()) {
            // The strip must be stopped before the reference is dropped and running is cleared,
            // because the queue below can only start something while running is false.
            engine->stopStrip();
        } else {
            currentStrip->stop();
        }
        currentStrip.reset();
        running = false;
    }
    while (!queue.empty()) {
        // Copied, since pop_front destroys the element. With A, B and C queued and A seen in the
        // meantime, A is refused and dropped, B starts, and C stays for the next call.
        const TutorialRequest next = queue.front();
        queue.pop_front();
        if (startTutorial(next)) break;
    }
    // A queued tutorial has started, so the tutorial menu stays and no end is signalled.
    if (running) return;
    leaveTutorialMenu();
    // Tested again, because changing the menu may lead to a new start; the end is signalled only
    // when nothing runs.
    if (!running) tutorialsEnded.emit();
}

void SolTutorialManager::leaveTutorialMenu() {
    // Back past every tutorial-menu entry at the end of the history, to the
    // menu shown before the tutorial.
    Orvo::GUIMenuManagerN* menus = Orvo::GUIMenuManagerN::getInstance();
    int32_t offset = 0;
    // The offset counts back from the current entry. At index 3 with the tutorial menu at 2 and 3
    // it goes 0, -1, -2 and stops at entry 1. The bound keeps it from stepping before entry 0.
    while (menus->getHistoryIndex() + offset > 0) {
        const Orvo::GUIMenuN* entry = menus->getHistoryMenu(offset);
        if (!entry || entry->getName() != tutorialMenu) break;
        --offset;
    }
    menus->stepHistory(offset, -1.0);
}

bool SolTutorialManager::onGuiClick(Orvo::GUIWindow& window) {
    bool listed = false;
    for (const std::wstring& name : nextOnClickNames) listed = listed || name == window.getUserId();
    if (!listed) return false;
    // A listed window reports true even when no tutorial is there to advance.
    if (!running || !currentStrip) return true;

    // The strip may be ended (and released) on the way: hold it.
    const Orvo::Ref<Orvo::TutorialStrip> strip = currentStrip;
    placeArrowsFor(strip->getName());
    strip->nextPage();
    if (strip->isFinished()) {
        endTutorial();
    } else if (TutorialProfile* profile = getProfil(); profile && !profile->isTutorialAllowed(strip->getName())) {
        endTutorial();
    }
    return true;
}

void SolTutorialManager::placeArrowsFor(const std::wstring& name) {
    // A listener may load or end tutorials; walk a copy.
    const std::vector<Orvo::Ref<UserTutorial>> tutorials = userTutorials;
    for (const Orvo::Ref<UserTutorial>& tutorial : tutorials) {
        if (tutorial->getName() == name) tutorial->placeArrows(*this);
    }
}

std::wstring SolTutorialManager::getUserTutorialText(const std::wstring& name, const bool& longText) const {
    const UserTutorial* tutorial = findTutorialEntry(userTutorials, name);
    if (!tutorial) return {};
    // Page and text must both carry the bit. A USE_ALL page holding a USE_SHORT text gives nothing
    // for the long form, as 1 & 2 is 0.
    const uint32_t bit = longText ? USE_LONG : USE_SHORT;
    std::wstring result;
    for (const Orvo::Ref<UserTutorialPage>& page : tutorial->pages) {
        if ((page->useMode & bit) == 0) continue;
        std::wstring pageText;
        for (const UserTutorialText& text : page->texts) {
            if ((text.useMode & bit) == 0) continue;
            const std::wstring assembled = text.assemble();
            if (!assembled.empty()) pageText += assembled + L"\n";
        }
        // Each text ends its own line and the page adds one more break, so texts A and B give
        // "A\nB\n\n". A page with no text left adds no blank line.
        if (!pageText.empty()) result += pageText + L"\n";
    }
    return result;
}

// The override is kept alive here by shared ownership; passing null goes back to the active
// profile.
void SolTutorialManager::setProfil(std::shared_ptr<TutorialProfile> profil) { profileOverride = std::move(profil); }

TutorialProfile* SolTutorialManager::getProfil() const {
    return profileOverride ? profileOverride.get() : getActiveTutorialProfile();
}

}  // namespace Solitaire

ORVO_REGISTER_TEST_RESET(Managers, [] { Solitaire::SolTutorialManager::resetForTests(); })
