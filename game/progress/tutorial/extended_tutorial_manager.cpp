/*
 * Keeps the loaded extended tutorials and forwards clicks and card events to the one that is
 * current. Loading has to come before a start, which looks the tutorial up by name. From then on
 * the per-frame update counts down the current page's timer, hands the page's name to
 * SolTutorialManager to show its strip, and keeps the arrows in step with the table.
 */
#include <memory>

#include "engine/core/xml_node.h"
#include "game/progress/tutorial/extended_tutorial.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"
#include "platform/os/test_reset.h"

namespace Solitaire {

namespace {
std::unique_ptr<ExtendedTutorialManager>& extendedTutorialSlot() {
    static std::unique_ptr<ExtendedTutorialManager> instance;
    return instance;
}
}  // namespace

ExtendedTutorialManager* ExtendedTutorialManager::getInstance() {
    std::unique_ptr<ExtendedTutorialManager>& slot = extendedTutorialSlot();
    // Plain new, because the constructor is private and std::make_unique could not reach it.
    if (!slot) slot.reset(new ExtendedTutorialManager());
    return slot.get();
}

void ExtendedTutorialManager::resetForTests() { extendedTutorialSlot().reset(); }

ExtendedTutorialManager::~ExtendedTutorialManager() = default;

void ExtendedTutorialManager::loadTutorials(Orvo::XMLNode& root) {
    for (const auto& child : root.children) {
        if (child->name == L"EXTENDED_TUTORIAL")
            tutorials.push_back(Orvo::Ref<ExtendedTutorial>::adopt(new ExtendedTutorial(*child)));
    }
}

bool ExtendedTutorialManager::startTutorial(const std::wstring& name) {
    // Dropped before the search, so an unknown name leaves nothing current. With duplicate names
    // the first one loaded wins.
    current.reset();
    for (const Orvo::Ref<ExtendedTutorial>& tutorial : tutorials) {
        if (tutorial->getName() == name) {
            current = tutorial;
            break;
        }
    }
    if (current && current->start()) return true;
    current.reset();
    return false;
}

bool ExtendedTutorialManager::onGuiClick(const std::wstring& windowName) {
    return current ? current->onGuiClick(windowName) : false;
}

bool ExtendedTutorialManager::onCardEvent(const std::wstring& userName, const bool& success) {
    return current ? current->onCardEvent(userName, success) : false;
}

void ExtendedTutorialManager::update(float& frameTime) {
    // Held: starting the strip may lead to listeners that start another.
    const Orvo::Ref<ExtendedTutorial> tutorial = current;
    if (!tutorial || !tutorial->currentPage || !tutorial->currentPage->active) return;
    const Orvo::Ref<ExtendedTutorialPage> page(tutorial->currentPage);
    if (page->timer > 0.0f) {
        // A timer of 0.5 with frames of 0.2 goes 0.3, 0.1, -0.1: the third call starts the strip.
        // Later calls find it at or below zero and only rebuild arrows.
        page->timer -= frameTime;
        if (page->timer > 0.0f) return;
        if (page->ownStrip) {
            // The arrows before the page shows: its box is placed by them.
            page->rebuildArrows();
            SolTutorialManager::getInstance()->startTutorial(page->getName(), true, false, {});
        }
    }
    page->rebuildArrows();
}

}  // namespace Solitaire

ORVO_REGISTER_TEST_RESET(Managers, [] { Solitaire::ExtendedTutorialManager::resetForTests(); })
