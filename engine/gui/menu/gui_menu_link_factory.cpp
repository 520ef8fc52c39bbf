// The registry of link kinds by TYPE word.
#include "engine/gui/menu/gui_menu_link_factory.h"

#include <map>

#include "engine/core/xml_node.h"
#include "engine/gui/menu/gui_menu_link.h"

namespace Orvo {

namespace {

// Maps TYPE words to creator functions in one table for the whole process and makes links from it.
// The table is created on first use, so kinds may register even during static initialisation.
// Looking up a type or making a link first ensures that the engine's own kinds are present.
std::map<std::wstring, GUIMenuLinkCreator>& menuLinkCreators() {
    static std::map<std::wstring, GUIMenuLinkCreator> creators;
    return creators;
}

// The static initialiser runs the registration once. registerGUIMenuLinkType must not call this
// function, as it would re-enter that initialiser.
void menuLinkEnsureStandardTypes() {
    static const bool registered = (registerStandardGUIMenuLinkTypes(), true);
    (void)registered;
}

}  // namespace

void registerGUIMenuLinkType(const std::wstring& type, GUIMenuLinkCreator creator) {
    if (creator == nullptr) return;
    menuLinkCreators()[type] = creator;
}

void unregisterGUIMenuLinkType(const std::wstring& type) { menuLinkCreators().erase(type); }

bool isGUIMenuLinkTypeRegistered(const std::wstring& type) {
    menuLinkEnsureStandardTypes();
    return menuLinkCreators().contains(type);
}

GUIMenuLinkN* createGUIMenuLink(XMLNode& node) {
    menuLinkEnsureStandardTypes();
    std::wstring type;
    if (const XMLAttribute* attribute = node.findAttribute(L"TYPE")) type = attribute->getValue();
    const auto found = menuLinkCreators().find(type);
    if (found != menuLinkCreators().end()) {
        // A creator that returns null falls through to the plain link, so the caller always gets
        // an object.
        if (GUIMenuLinkN* link = found->second()) return link;
    }
    return new GUIMenuLinkN();
}

}  // namespace Orvo
