#include "engine/gui/gui_layout.h"

namespace Orvo {

void GUILayoutManager::layout(GUIWindow&) {}

}  // namespace Orvo
