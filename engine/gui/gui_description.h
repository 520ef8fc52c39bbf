#pragma once

// The window factory of GUI descriptions: a WINDOW node's TYPE picks the
// class. Types nobody registered, "" and "WINDOW" build a plain GUIWindow;
// the controls register their type words here.

#include <map>
#include <string>

namespace Orvo {

class GUIWindow;
class XMLNode;

using GUIWindowFactory = GUIWindow* (*)(XMLNode& node);

// Compared exactly; a null factory removes the type again.
void registerGUIWindowType(const std::wstring& type, GUIWindowFactory factory);

// The engine's own controls by type word (LABEL, BUTTON, ...): the factory
// starts with them. Defined beside the controls (controls/gui_control_types.cpp).
std::map<std::wstring, GUIWindowFactory> engineControlTypes();

}  // namespace Orvo
