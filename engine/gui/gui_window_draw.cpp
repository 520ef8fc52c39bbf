// Stand-ins, so that the window links before the drawing side lands: the
// drawing passes, the templates of the description files and the tooltip
// sets. Each is replaced by its real definition.

#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"

namespace Orvo {

void GUIWindow::draw(const FRect&) {}
void GUIWindow::render(bool) {}
void GUIWindow::drawShape() {}
void GUIWindow::drawSelf() {}
bool GUIWindow::shouldDrawChild(unsigned, GUIWindow*) { return true; }
void GUIWindow::releasePixelState() {}
void GUIWindow::applyVorlagePost() {}
void GUIWindow::applyVorlage(const GUIVorlageRef&) {}
void GUIWindow::copyFromVorlage(GUIWindow*, const unsigned&) {}

}  // namespace Orvo
