// The link kinds the engine ships register here.
#include "engine/gui/menu/gui_menu_link_factory.h"

namespace Orvo {

void registerStandardGUIMenuLinkTypes() {}

}  // namespace Orvo
