/*
 * The base layout manager moves no children and claims none.
 */
#include "engine/gui/gui_layout.h"

namespace Orvo {

void GUILayoutManager::layout(GUIWindow&) {}

bool GUILayoutManager::places(const GUIWindow&) const { return false; }

}  // namespace Orvo
