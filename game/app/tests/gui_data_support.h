#pragma once
// The shipped GUI data as the game loads it: the loading screen first, then
// the GUI files the menus file names, in its order. Shared by the data lint
// and the menus' drawing test.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/core/xml_node.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/input/tastatur_layout_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "platform/input/keyboard_layout.h"
#include "platform/os/folders.h"

namespace guidata {

inline constexpr const wchar_t* LOADSCREEN_FILE = L"data\\GUI\\Loadscreen.gui";
inline constexpr const wchar_t* MENUS_FILE = L"data\\GUI\\menus.mnu";

// Window, menu and text names are ASCII.
inline std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The file system reads the built archive (run/brannik.gob).
inline bool useShippedArchive() {
    const std::optional<std::string> run = platform::os::getEnvironment("ORVO_TEST_DATA");
    if (!run) return false;
    Orvo::getFileSystem().addGOB(new Orvo::GOBFile(L"BASEGOB", platform::os::fromNativePath(*run + "/brannik.gob"), 0));
    Orvo::getFileSystem().buildDefaultOrder(0);
    return true;
}

// The shipped keyboard layouts over a US session layout, as the game loads
// them first; the other undoes it.
inline bool loadShippedKeyboardLayouts() {
    platform::input::setSessionKeyboardLayout(platform::input::KeyboardLayout::builtInUs());
    Orvo::TastaturLayoutManager::resetInstance();
    return Orvo::TastaturLayoutManager::getInstance().loadLayoutFile() != nullptr;
}
inline void resetKeyboardLayouts() {
    Orvo::TastaturLayoutManager::resetInstance();
    platform::input::resetSessionKeyboardLayout();
}

// The texts and the fonts, as the game loads them after the loading screen.
inline bool loadShippedTextsAndFonts() {
    Orvo::XMLNode texts;
    if (!Orvo::loadConfig(texts, L"data\\texte.lng", Orvo::CONFIG_SOURCE_FILE)) return false;
    Orvo::OrvoEngine::getInstance()->getLanguageManager()->loadTexts(texts);
    Orvo::XMLNode fonts;
    if (!Orvo::loadConfig(fonts, L"data\\font.fnt", Orvo::CONFIG_SOURCE_FILE)) return false;
    Orvo::D3DXFontInterface::getInstance()->loadFonts(fonts);
    Orvo::D3DXFontInterface::getInstance()->createAllFonts();
    return true;
}

// The free values of a child node ("|A|" "|B|"), empty without the child.
inline std::vector<std::wstring> valuesOf(const Orvo::XMLNode& node, const wchar_t* child) {
    std::vector<std::wstring> out;
    if (const Orvo::XMLNode* list = node.getChild(child))
        for (const auto& value : list->values) out.push_back(value->getValue());
    return out;
}

inline std::wstring attributeOf(const Orvo::XMLNode& node, const wchar_t* key) {
    const Orvo::XMLAttribute* a = node.findAttribute(key);
    return a ? a->getValue().str() : std::wstring();
}

// The GUI files the menus file loads, in its order.
inline std::vector<std::wstring> guiFilesOf(const Orvo::XMLNode& menus) {
    std::vector<std::wstring> files;
    for (const auto& child : menus.children)
        if (child->name == L"GUI" && child->findAttribute(L"FILE")) files.push_back(attributeOf(*child, L"FILE"));
    return files;
}

// The menu nodes of the menus file.
inline std::vector<const Orvo::XMLNode*> menuNodesOf(const Orvo::XMLNode& menus) {
    std::vector<const Orvo::XMLNode*> out;
    if (const Orvo::XMLNode* all = menus.getChild(L"GUIMENUS"))
        for (const auto& child : all->children)
            if (child->name == L"GUIMENU") out.push_back(child.get());
    return out;
}

}  // namespace guidata
