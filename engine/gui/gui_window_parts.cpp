// The parts a window owns beside its state: the drawer, the movers and the
// live animations it advances.

#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_drawer.h"
#include "engine/resources/animations/texture_2d_animation.h"

namespace Orvo {

void GUIWindow::makePlainDrawer() { setDrawer(new GUIWindowDrawer()); }

void GUIWindow::setDrawer(GUIWindowDrawer* newDrawer) {
    if (newDrawer == drawer) return;
    delete drawer;
    drawer = newDrawer;
}

void GUIWindow::copyPartsFrom(const GUIWindow& other) {
    setDrawer(other.drawer ? other.drawer->clone() : nullptr);
    for (GUIWindowMover* mover : other.movers) movers.push_back(mover->clone());
    copyTooltipSetsFrom(other);
}

void GUIWindow::destroyParts() {
    releaseTooltipSets();
    releasePixelState();
    for (GUIWindowMover* mover : movers) delete mover;
    movers.clear();
    setDrawer(nullptr);
}

void GUIWindow::updateParts(double dt) {
    // ANI_FOREGROUND is drawn and hit-tested but, as ever, not advanced.
    for (Texture2DAnimation* ani : {drawOptions.aniNormal.get(), drawOptions.aniMark.get(),
                                    drawOptions.aniBackground.get()}) {
        if (!ani) continue;
        double seconds = dt;
        ani->update(seconds);
    }
    const float seconds = static_cast<float>(dt);
    for (GUIWindowMover* mover : movers) mover->update(seconds);
    if (drawer) drawer->update(seconds);
}

void GUIWindow::applyMovers(FRect& rect, const FRect& parentRect) {
    for (GUIWindowMover* mover : movers) mover->apply(rect, parentRect);
}

}  // namespace Orvo
