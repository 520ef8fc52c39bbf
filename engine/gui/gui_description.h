#pragma once

// The window factory of GUI descriptions: a WINDOW node's TYPE picks the
// class. Types nobody registered, "" and "WINDOW" build a plain GUIWindow;
// the controls register their type words here.

#include <string>

namespace Orvo {

class GUIWindow;
class XMLNode;

using GUIWindowFactory = GUIWindow* (*)(XMLNode& node);

// Compared exactly; a null factory removes the type again.
void registerGUIWindowType(const std::wstring& type, GUIWindowFactory factory);

}  // namespace Orvo
