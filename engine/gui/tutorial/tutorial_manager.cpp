/*
 * Keeps the loaded tutorial strips and the templates in lists and drives the strips by name. load
 * fills the lists from an XML tree, templates before strips, because a page under construction
 * asks this same manager for its template. startStrip and stopStrip share activeStrip, a bare
 * pointer that relies on the reference held in strips. update ignores that pointer and steps the
 * current page of whichever strips show one.
 */
#include "engine/gui/tutorial/tutorial_manager.h"

#include <memory>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_manager.h"
#include "platform/os/test_reset.h"

namespace Orvo {

namespace {

std::unique_ptr<TutorialManager>& tutManagerSlot() {
    static std::unique_ptr<TutorialManager> instance;
    return instance;
}

// T needs a constructor taking just the node; pages also take an owner, so load builds those in
// its own loop.
template <class T>
void tutAppendEach(XMLNode& parent, const wchar_t* name, std::vector<Ref<T>>& list) {
    for (const auto& child : parent.children)
        if (child->name == name) list.push_back(Ref<T>::adopt(new T(*child)));
}

}  // namespace

TutorialManager* TutorialManager::getInstance() {
    auto& instance = tutManagerSlot();
    if (!instance) instance.reset(new TutorialManager());
    return instance.get();
}

// unique_ptr::reset empties the slot before it deletes the manager, so a destructor calling
// getInstance meanwhile would build a second one.
void TutorialManager::resetForTests() { tutManagerSlot().reset(); }

TutorialManager::~TutorialManager() {
    // Pages leave the screen before the strips holding them go.
    activeStrip = nullptr;
    strips.clear();
    pageVorlagen.clear();
    stripVorlagen.clear();
    pointVorlagen.clear();
}

void TutorialManager::load(XMLNode& root) {
    for (const auto& child : root.children) {
        if (child->name != L"ANIMATIONEN") continue;
        const XMLAttribute* file = child->findAttribute(L"FILE");
        if (!file) continue;
        XMLNode description;
        // An unreadable file costs only its own animations: the loop goes on, and templates and
        // strips still load.
        if (!loadConfig(description, file->getValue(), CONFIG_SOURCE_FILE)) {
            logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
                       L"Tutorials: animation file \"" + file->getValue() + L"\" could not be read\n");
            continue;
        }
        TextureManager::getInstance()->loadAnimations(description);
    }
    if (XMLNode* vorlagen = root.getChild(L"VORLAGEN")) {
        tutAppendEach(*vorlagen, L"STRIP_VORLAGE", stripVorlagen);
        // Each template joins the list before the next is constructed, so a PAGE_VORLAGE can build
        // on one above it, but not on one below.
        for (const auto& child : vorlagen->children)
            if (child->name == L"PAGE_VORLAGE")
                pageVorlagen.push_back(Ref<TutorialPage>::adopt(new TutorialPage(*child, nullptr)));
        tutAppendEach(*vorlagen, L"PTS_VORLAGE", pointVorlagen);
    }
    tutAppendEach(root, L"STRIP", strips);
}

void TutorialManager::addStrip(TutorialStrip* strip) {
    if (strip) strips.push_back(Ref<TutorialStrip>(strip));
}

TutorialStrip* TutorialManager::startStrip(const std::wstring& name) {
    TutorialStrip* strip = nullptr;
    for (const Ref<TutorialStrip>& candidate : strips) {
        if (candidate->getName() == name) {
            strip = candidate.get();
            break;
        }
    }
    if (!strip) return nullptr;
    strip->start();
    activeStrip = strip;
    return strip;
}

void TutorialManager::stopStrip() {
    if (!activeStrip) return;
    TutorialStrip* strip = activeStrip;
    // Cleared before stop(), so a nested stopStrip finds nothing to do and a strip started
    // meanwhile stays the active one.
    activeStrip = nullptr;
    strip->stop();
}

void TutorialManager::update(double dt) {
    // By index: a page that moves its strip on may make receivers add strips.
    // Only strips showing a page are held for their step: most strips of a
    // game show nothing most of the time, and mostly none does.
    if (TutorialStrip::countShowingAPage() == 0) return;
    for (size_t i = 0; i < strips.size(); ++i) {
        if (strips[i]->getCurrentPage() == nullptr) continue;
        // A copied Ref, not a reference into the vector, which a push_back during the page's
        // update could leave dangling.
        Ref<TutorialStrip> strip = strips[i];
        if (TutorialPage* page = strip->getCurrentPage()) page->update(dt);
    }
}

// As in the two finders below, the first match wins and the pointer is borrowed from the list.
TutPoint* TutorialManager::findPointVorlage(const std::wstring& name) const {
    for (const Ref<TutPoint>& p : pointVorlagen)
        if (p->getName() == name) return p.get();
    return nullptr;
}

TutorialPage* TutorialManager::findPageVorlage(const std::wstring& name) const {
    for (const Ref<TutorialPage>& p : pageVorlagen)
        if (p->getName() == name) return p.get();
    return nullptr;
}

TutorialStrip* TutorialManager::findStripVorlage(const std::wstring& name) const {
    for (const Ref<TutorialStrip>& s : stripVorlagen)
        if (s->getName() == name) return s.get();
    return nullptr;
}

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(Managers, Orvo::TutorialManager::resetForTests)
