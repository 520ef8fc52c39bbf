#include "engine/gui/gui_layout.h"

namespace Orvo {

void GUILayoutManager::layout(GUIWindow&) {}

// Placeholders until the docking lands with the window.
void GUILayoutFILL::layout(GUIWindow&) {}
void GUILayoutFILL_WOffset::layout(GUIWindow&) {}

}  // namespace Orvo
