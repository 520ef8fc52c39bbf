// The parts a window owns beside its state: the drawer, the movers and the
// live animations it advances.

#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_drawer.h"
#include "engine/resources/animations/texture_2d_animation.h"

namespace Orvo {

void GUIWindow::makePlainDrawer() {
    delete drawer;
    drawer = new GUIWindowDrawer();
}

void GUIWindow::setDrawer(GUIWindowDrawer* newDrawer) {
    wake();
    if (newDrawer == drawer) return;
    delete drawer;
    drawer = newDrawer;
}

void GUIWindow::copyPartsFrom(const GUIWindow& other) {
    for (const GUIWindowMover* mover : other.movers) movers.push_back(mover->clone());
    if (other.drawer)
        drawer = other.drawer->clone();
    else
        makePlainDrawer();
    copyTooltipSetsFrom(other);
}

void GUIWindow::destroyParts() {
    releaseTooltipSets();
    releasePixelState();
    for (GUIWindowMover* mover : movers) delete mover;
    movers.clear();
    delete drawer;
    drawer = nullptr;
}

void GUIWindow::updateParts(double dt) {
    if (!movers.empty()) {
        for (GUIWindowMover* mover : movers) mover->update(static_cast<float>(dt));
        calcScreenRect();
    }
    if (drawer) drawer->update(static_cast<float>(dt));
    // ANI_FOREGROUND is drawn and hit-tested but, as ever, not advanced.
    for (Texture2DAnimation* ani :
         {drawOptions.aniNormal.get(), drawOptions.aniMark.get(), drawOptions.aniBackground.get()}) {
        if (!ani) continue;
        double seconds = dt;
        ani->update(seconds);
    }
}

void GUIWindow::applyMovers(FRect& rect, const FRect& parentRect) {
    for (const GUIWindowMover* mover : movers) mover->apply(rect, parentRect);
}

}  // namespace Orvo
