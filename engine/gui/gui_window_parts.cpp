// The parts a window owns beside its state: the drawer, the movers and the
// live animations it advances.

#include "engine/gui/gui_window.h"
#include "engine/resources/animations/texture_2d_animation.h"

namespace Orvo {

// Drawer and movers arrive with the drawing side; until then a window has
// neither.
void GUIWindow::makePlainDrawer() {}

void GUIWindow::copyPartsFrom(const GUIWindow& other) { copyTooltipSetsFrom(other); }

void GUIWindow::destroyParts() {
    releaseTooltipSets();
    releasePixelState();
}

void GUIWindow::updateParts(double dt) {
    // ANI_FOREGROUND is drawn and hit-tested but, as ever, not advanced.
    for (Texture2DAnimation* ani : {drawOptions.aniNormal.get(), drawOptions.aniMark.get(),
                                    drawOptions.aniBackground.get()}) {
        if (!ani) continue;
        double seconds = dt;
        ani->update(seconds);
    }
}

void GUIWindow::applyMovers(FRect&, const FRect&) {}

}  // namespace Orvo
