/*
 * Runs a tutorial strip as an index into its list of pages. Starting, advancing and stopping each
 * hide the current page, move the index, update the process-wide count of showing strips and then
 * show the new page or switch the strip's windows off. The order matters because the current page
 * is derived from the index: once it has moved, the old page can no longer be found to hide it.
 * Windows are looked up by name at each switch, and names without a window are skipped.
 */
#include "engine/gui/tutorial/tutorial_strip.h"

#include "engine/core/xml_node.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/tutorial/tutorial_manager.h"

namespace Orvo {

namespace {

// Each strip adds at most one, remembered in its countedShowing flag.
size_t stripsShowingAPage = 0;

constexpr const wchar_t* STRIP_GOAL_ON = L"AN";
constexpr const wchar_t* STRIP_GOAL_OFF = L"AUS";

GUIWindow* tutStripWindow(const std::wstring& name) { return GUISystem::getInstance()->findWindow(name); }

void tutStripBlendAll(const std::vector<TutorialBlend>& blends, float speed) {
    for (const TutorialBlend& blend : blends)
        if (GUIWindow* window = tutStripWindow(blend.window)) window->blendToGoal(blend.goal, speed, false);
}

void tutStripJumpAll(const std::vector<std::wstring>& names, const wchar_t* goal) {
    for (const std::wstring& name : names)
        if (GUIWindow* window = tutStripWindow(name)) window->setGoal(goal);
}

}  // namespace

TutorialStrip::TutorialStrip(XMLNode& node) : NamedObject(node) {
    if (const XMLAttribute* vorlage = node.findAttribute(L"VORLAGE")) {
        if (TutorialStrip* tmpl = TutorialManager::getInstance()->findStripVorlage(vorlage->getValue())) {
            windowNames = tmpl->windowNames;
            showBlends = tmpl->showBlends;
            hideBlends = tmpl->hideBlends;
            blendSpeedShow = tmpl->blendSpeedShow;
            blendSpeedHide = tmpl->blendSpeedHide;
            canReset = tmpl->canReset;
            // The template's pages are copied with this strip as their owner, and readStrip then
            // appends the node's own pages, windows and blends behind the copied ones.
            for (const Ref<TutorialPage>& page : tmpl->pages) addPage(new TutorialPage(*page, this));
        }
    }
    readStrip(node);
}

// The page index and the counted flag are left at their defaults, so a copy of a running strip
// begins unstarted.
TutorialStrip::TutorialStrip(const TutorialStrip& vorlage)
    : NamedObject(vorlage),
      windowNames(vorlage.windowNames),
      showBlends(vorlage.showBlends),
      hideBlends(vorlage.hideBlends),
      blendSpeedShow(vorlage.blendSpeedShow),
      blendSpeedHide(vorlage.blendSpeedHide),
      canReset(vorlage.canReset) {
    for (const Ref<TutorialPage>& page : vorlage.pages) addPage(new TutorialPage(*page, this));
}

TutorialStrip::~TutorialStrip() {
    // A strip destroyed in the middle of a page has to give its share back, or the count would
    // stay above zero for good.
    if (countedShowing) --stripsShowingAPage;
}

size_t TutorialStrip::countShowingAPage() { return stripsShowingAPage; }

void TutorialStrip::noteShowing() {
    const bool showing = getCurrentPage() != nullptr;
    // Acts only on a change, so repeated calls, such as one per added page, do not count a strip
    // twice.
    if (showing == countedShowing) return;
    countedShowing = showing;
    if (showing)
        ++stripsShowingAPage;
    else
        --stripsShowingAPage;
}

void TutorialStrip::readStrip(XMLNode& node) {
    for (const auto& child : node.children)
        if (child->name == L"PAGE") addPage(new TutorialPage(*child, this));
    for (uint32_t i = 0; i < node.getValueCount(); ++i) windowNames.push_back(node.getValue(i)->getValue());
    tutorialread::readBlends(node.getChild(L"BLEND_ON_SHOW"), showBlends);
    tutorialread::readBlends(node.getChild(L"BLEND_ON_HIDE"), hideBlends);
    tutorialread::readFloat(node, L"BLENDSPEED_SHOW", blendSpeedShow);
    tutorialread::readFloat(node, L"BLENDSPEED_HIDE", blendSpeedHide);
    readAttributeFlag(node, L"CAN_RESET", canReset);
}

void TutorialStrip::addPage(TutorialPage* page) {
    if (page) pages.push_back(Ref<TutorialPage>::adopt(page));
    // A finished strip's index lies on the new page.
    noteShowing();
}

TutorialPage* TutorialStrip::getCurrentPage() const {
    // The sign is tested before the cast, since NO_PAGE would turn into a huge index.
    if (currentPage < 0 || static_cast<size_t>(currentPage) >= pages.size()) return nullptr;
    return pages[static_cast<size_t>(currentPage)].get();
}

// NO_PAGE becomes 0xFFFFFFFF here, so a strip that was not started yet also counts as finished.
bool TutorialStrip::isFinished() const { return static_cast<uint32_t>(currentPage) >= pages.size(); }

void TutorialStrip::start() {
    tutStripBlendAll(showBlends, blendSpeedShow);
    // Matters on a restart: the page still showing is hidden before the index returns to 0.
    if (TutorialPage* page = getCurrentPage()) page->show(false);
    currentPage = 0;
    noteShowing();
    if (TutorialPage* page = getCurrentPage()) page->show(true);
    tutStripJumpAll(windowNames, STRIP_GOAL_ON);
}

void TutorialStrip::nextPage() {
    // With two pages the index runs 0, 1, 2 and stays at 2. From NO_PAGE it moves to 0 and shows
    // the first page, without the blends and window switches that start() makes.
    if (TutorialPage* page = getCurrentPage()) page->show(false);
    // Past the end the index stays put, so a finished strip stays finished.
    if (static_cast<size_t>(currentPage + 1) <= pages.size()) ++currentPage;
    noteShowing();
    if (TutorialPage* page = getCurrentPage())
        page->show(true);
    else
        switchOff();
}

void TutorialStrip::stop() {
    if (TutorialPage* page = getCurrentPage()) page->show(false);
    currentPage = NO_PAGE;
    noteShowing();
    switchOff();
}

void TutorialStrip::switchOff() {
    tutStripJumpAll(windowNames, STRIP_GOAL_OFF);
    tutStripBlendAll(hideBlends, blendSpeedHide);
}

}  // namespace Orvo
