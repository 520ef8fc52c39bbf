/*
 * Builds keyboard layouts from XML and keeps them in one list, which the manager releases when it
 * is destroyed. A file load parses into a root node and passes it to loadLayouts, which appends to
 * the list and switches layouts through setActiveLayout, so listeners hear of each switch. Loads
 * add up: earlier layouts stay in the list.
 */
#include "engine/runtime/input/tastatur_layout_manager.h"

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/input/tastatur_layout.h"
#include "platform/os/test_reset.h"

namespace Orvo {

namespace {

std::unique_ptr<TastaturLayoutManager>& instance() {
    static std::unique_ptr<TastaturLayoutManager> manager;
    return manager;
}

}  // namespace

TastaturLayoutManager& TastaturLayoutManager::getInstance() {
    if (!instance()) instance() = std::make_unique<TastaturLayoutManager>();
    return *instance();
}

void TastaturLayoutManager::resetInstance() { instance().reset(); }

TastaturLayoutManager::~TastaturLayoutManager() {
    activeLayout = nullptr;
    for (TastaturLayout* layout : layouts) layout->release();
    layouts.clear();
}

TastaturLayout* TastaturLayoutManager::loadLayouts(XMLNode* root) {
    if (root == nullptr) return nullptr;
    bool first = true;
    for (const auto& child : root->children) {
        if (child->name != L"TASTATUR_LAYOUT") continue;
        layouts.push_back(new TastaturLayout(*child));
        if (first) {
            first = false;
            // On a second load front() is still the oldest layout, not the one just appended.
            setActiveLayout(layouts.front());
        }
    }
    const XMLAttribute* wanted = root->findAttribute(L"ACTIVE_LAYOUT");
    if (wanted == nullptr) return nullptr;
    TastaturLayout* found = findLayout(wanted->getValue());
    if (found == nullptr) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
                   L"Keyboard layout \"" + wanted->getValue() + L"\" not found\n");
        return nullptr;
    }
    setActiveLayout(found);
    return found;
}

TastaturLayout* TastaturLayoutManager::loadLayoutFile(const std::wstring& path) {
    XMLNode root;
    if (!loadConfig(root, path, CONFIG_SOURCE_FILE)) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR, L"Keyboard layouts \"" + path + L"\" not readable\n");
        return nullptr;
    }
    // The result is ignored because it is null when the root names no layout; the active one is
    // returned instead, even if an earlier load set it.
    loadLayouts(&root);
    return activeLayout;
}

TastaturLayout* TastaturLayoutManager::findLayout(const std::wstring& name) const {
    // Searched from the back, so with the names A, B, A the third entry wins over the first.
    for (auto it = layouts.rbegin(); it != layouts.rend(); ++it) {
        if ((*it)->getName() == name) return *it;
    }
    return nullptr;
}

void TastaturLayoutManager::setActiveLayout(TastaturLayout* layout) {
    TastaturLayout* previous = activeLayout;
    // Set before the signal, so a slot that calls getActiveLayout gets the new layout.
    activeLayout = layout;
    onActiveLayoutChanged.emit(previous, layout);
}

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(Managers, Orvo::TastaturLayoutManager::resetInstance)
