// The scroll panel's bar layout, knob placement and every way of moving
// the content: step buttons, wheel, knob drag, scrollTo, the correction
// against the panel's edges, focus following and smooth scrolling.

#include <algorithm>
#include <cmath>

#include "engine/gui/controls/gui_scroll_panel.h"
#include "engine/gui/gui_layout.h"
#include "engine/runtime/input/mouse_state.h"

namespace Orvo {

namespace {

// Lays out the bars and moves the content, keeping knobs, overflows and the scroll offset in
// agreement. Buttons and wheel go through scrollStep, which either calls scrollBy at once or
// queues the distance for update; knob drags, scrollTo, edge corrections and focus following call
// shiftContent themselves. A move changes the content's position offsets and adds the same amount
// to scrollOffset, then updateScrollBars measures again and places the knobs. The flags updating,
// scrolling and shifting stop the rectangle signals raised by this work from starting it anew.
// Positions are a fraction of the parent plus a pixel offset.
void placeScrollPart(GUIWindow* w, float prx, float pry, float pox, float poy, float srx, float sry, float sox,
                     float soy) {
    // The left bar's parts are null when that bar is not used, and callers pass them on without
    // testing.
    if (!w) return;
    GUIRectParams& r = w->getRectParams();
    r.position.x_rel = prx;
    r.position.y_rel = pry;
    r.position.x_off = pox;
    r.position.y_off = poy;
    r.size.x_rel = srx;
    r.size.y_rel = sry;
    r.size.x_off = sox;
    r.size.y_off = soy;
}

// A knob relative to its track: REL values only, offsets 0.
// The knob shows only while there is something to scroll: a knob filling
// its whole track would promise a movement that does nothing.
void placeScrollKnob(GUIWindow* knob, float px, float py, float sx, float sy, float share) {
    if (!knob) return;
    placeScrollPart(knob, px, py, 0.0f, 0.0f, sx, sy, 0.0f, 0.0f);
    knob->getOptions().visible = share < 1.0f;
    knob->calcScreenRect();
}

}  // namespace

// Expects exactly one direction flag. A combination such as SCROLL_UP | SCROLL_LEFT matches no
// case and gives 0.
float GUIScrollPanel::getPending(unsigned direction) const {
    switch (direction) {
    case SCROLL_LEFT: return pendingLeft;
    case SCROLL_RIGHT: return pendingRight;
    case SCROLL_UP: return pendingUp;
    case SCROLL_DOWN: return pendingDown;
    default: return 0.0f;
    }
}

void GUIScrollPanel::showScrollBars(bool horizontal, bool vertical) {
    // Repeated calls with the same choice cost nothing. This also ends the mutual calls between
    // this method and updateScrollBars.
    if (laidOut && horizontal == horizontalShown && vertical == verticalShown) return;
    laidOut = true;
    // The bars are taken out first and the wanted ones put back below. Knobs are not listed
    // because they move with their tracks. The base removeChild is needed, since the override
    // looks in the panel window.
    for (GUIWindow* w :
         {upButton.get(), downButton.get(), verticalTrack.get(), upButtonLeft.get(), downButtonLeft.get(),
          verticalTrackLeft.get(), leftButton.get(), rightButton.get(), horizontalTrack.get()})
        if (w && w->getParent() == this) GUIWindow::removeChild(w);
    horizontalShown = horizontal;
    verticalShown = vertical;
    // Has to come after the shown flags are set, because layoutParts sizes everything by them.
    // With a user layout the described rectangles stay, but bars are still shown and hidden.
    if (!isUserLayout) layoutParts();
    if (vertical) {
        // Added without giving up a reference: the Ref members keep their own, so a hidden bar
        // survives its removal and can be shown again.
        for (GUIWindow* w : {upButton.get(), downButton.get(), verticalTrack.get()})
            GUIWindow::addChild(w, false, false);
        if (useLeftRight)
            for (GUIWindow* w : {upButtonLeft.get(), downButtonLeft.get(), verticalTrackLeft.get()})
                GUIWindow::addChild(w, false, false);
    }
    if (horizontal)
        for (GUIWindow* w : {leftButton.get(), rightButton.get(), horizontalTrack.get()})
            GUIWindow::addChild(w, false, false);
    panelWindow->resetGoals();
    panelWindow->calcScreenRect();
    updateScrollBars();
}

void GUIScrollPanel::layoutParts() {
    const bool h = horizontalShown, v = verticalShown, nb = noButtons;
    const float ax = sizeAbsX, ay = sizeAbsY, rx = sizeRelX, ry = sizeRelY;
    // The number of vertical bars the panel window has to make room for. At 50 pixels per bar and
    // a width of 400, two bars leave 300 pixels, starting at 50.
    const float n = useLeftRight ? 2.0f : 1.0f;
    // Counts of button lengths. a and c place the far button from the end, and b and d are what
    // the track loses; each grows by one when the other bar takes the corner. With 50-pixel
    // buttons, both bars and a height of 300, the down button starts at 300 - 100 = 200, and the
    // track runs from 50 for 300 - 150 = 150, ending exactly there.
    const float a = h ? 2.0f : 1.0f, b = h ? 3.0f : 2.0f, c = v ? 2.0f : 1.0f, d = v ? 3.0f : 2.0f;
    const bool leftBar = v && useLeftRight;

    placeScrollPart(panelWindow, leftBar ? rx : 0.0f, 0.0f, leftBar ? ax : 0.0f, 0.0f, v ? 1.0f - n * rx : 1.0f,
                    h ? 1.0f - ry : 1.0f, v ? -n * ax : 0.0f, h ? -ay : 0.0f);

    // A bar without buttons: its track runs one pixel past the full length.
    placeScrollPart(upButton.get(), 1.0f - rx, 0.0f, -ax, 0.0f, nb ? 0.0f : rx, nb ? 0.0f : ry, nb ? 0.0f : ax,
                    nb ? 0.0f : ay);
    placeScrollPart(downButton.get(), 1.0f - rx, 1.0f - a * ry, -ax, -a * ay, rx, nb ? 0.0f : ry, ax, nb ? 0.0f : ay);
    placeScrollPart(verticalTrack.get(), 1.0f - rx, nb ? 0.0f : ry, -ax, nb ? 0.0f : ay, rx, nb ? 1.0f : 1.0f - b * ry,
                    ax, nb ? 1.0f : -b * ay);
    // The knob fills its track for now; updateScrollBars gives it its real size and place.
    placeScrollPart(verticalKnob, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);

    if (useLeftRight) {
        placeScrollPart(upButtonLeft.get(), 0.0f, 0.0f, 0.0f, 0.0f, rx, nb ? 0.0f : ry, ax, nb ? 0.0f : ay);
        placeScrollPart(downButtonLeft.get(), 0.0f, 1.0f - a * ry, 0.0f, -a * ay, rx, nb ? 0.0f : ry, ax,
                        nb ? 0.0f : ay);
        placeScrollPart(verticalTrackLeft.get(), 0.0f, nb ? 0.0f : ry, 0.0f, nb ? 0.0f : ay, rx,
                        nb ? 1.0f : 1.0f - b * ry, ax, nb ? 1.0f : -b * ay);
        placeScrollPart(verticalKnobLeft, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    }

    placeScrollPart(leftButton.get(), 0.0f, 1.0f - ry, 0.0f, -ay, nb ? 0.0f : rx, ry, nb ? 0.0f : ax, ay);
    // With a vertical bar shown, c is 2, so this button stops one bar width short of the edge and
    // the bottom right corner stays empty. At a width of 400 it covers 300 to 350.
    placeScrollPart(rightButton.get(), 1.0f - c * rx, 1.0f - ry, -c * ax, -ay, nb ? 0.0f : rx, ry, nb ? 0.0f : ax, ay);
    placeScrollPart(horizontalTrack.get(), nb ? 0.0f : rx, 1.0f - ry, nb ? 0.0f : ax, -ay, nb ? 1.0f : 1.0f - d * rx,
                    ry, nb ? 1.0f : -d * ax, ay);
    placeScrollPart(horizontalKnob, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
}

// Both rectangles are in screen coordinates. Without content the arguments are left untouched, so
// callers must check the result or know that there is content. Visibility is not tested, so hidden
// content windows count as well.
bool GUIScrollPanel::measure(FRect& p, FRect& c) {
    const GUIWindowList& content = panelWindow->children();
    if (content.empty()) return false;
    p = panelWindow->getScreenRect();
    // Starting from a real window keeps an unrelated origin out of the union.
    c = content.front()->getScreenRect();
    for (const GUIWindow* w : content) {
        const FRect r = w->getScreenRect();
        c.x_min = std::min(c.x_min, r.x_min);
        c.y_min = std::min(c.y_min, r.y_min);
        c.x_max = std::max(c.x_max, r.x_max);
        c.y_max = std::max(c.y_max, r.y_max);
    }
    return true;
}

// With a view from 100 to 300 and content from 60 to 400, the top overflow is 40 and the bottom
// one 100. Content starting at 120 would give a top overflow of -20, a gap.
void GUIScrollPanel::storeOverflows(const FRect& p, const FRect& c) {
    overflowLeft = p.x_min - c.x_min;
    overflowTop = p.y_min - c.y_min;
    overflowRight = c.x_max - p.x_max;
    overflowBottom = c.y_max - p.y_max;
}

// Does not touch scrollOffset: the caller has to add the same dx and dy, or the offset no longer
// tells how far the content was moved.
void GUIScrollPanel::shiftContent(float dx, float dy) {
    // The content moves as one block: its half-moved states are no reason
    // for a correction, and every caller updates the bars afterwards.
    const bool wasShifting = shifting;
    shifting = true;
    // A copy: a content window's rectangle signal may change the list.
    const GUIWindowList content = panelWindow->children();
    for (GUIWindow* w : content) {
        GUIPosParam& pos = w->getRectParams().position;
        pos.x_off += dx;
        pos.y_off += dy;
        w->calcScreenRect();
    }
    // Restored rather than cleared, so that a nested shift does not end the protection of the
    // outer one.
    shifting = wasShifting;
}

void GUIScrollPanel::updateScrollBars() {
    // Recalculating rectangles below can signal onRectChanged, which calls this method again; the
    // guard turns that into a plain return.
    if (updating) return;
    updating = true;
    if (panelWindow->children().empty()) {
        // A share of 1 hides the knobs, as there is nothing to scroll.
        for (GUIWindow* knob : {verticalKnob, verticalKnobLeft, horizontalKnob}) placeScrollKnob(knob, 0, 0, 1, 1, 1);
        updating = false;
        // The guard is already cleared, so showScrollBars may call back here. The second round
        // finds both bars hidden and returns early, which ends the exchange.
        if (autoScroll) showScrollBars(false, false);
        return;
    }
    // This layout manager holds its own copy of the shift, so it gets the current values before
    // the panel window is recalculated.
    if (auto* fill = dynamic_cast<GUILayoutFILL_WOffset*>(panelWindow->getOptions().layoutManager)) {
        fill->offsetX = scrollOffsetX;
        fill->offsetY = scrollOffsetY;
    }
    panelWindow->calcScreenRect();
    FRect p, c;
    measure(p, c);
    storeOverflows(p, c);
    const float vw = p.getWidth(), vh = p.getHeight();
    float cw = c.getWidth(), ch = c.getHeight();
    // Content without width or height counts as one pixel, since the shares below divide by these
    // sizes.
    if (cw == 0.0f) cw = 1.0f;
    if (ch == 0.0f) ch = 1.0f;

    if (autoScroll) {
        // Larger content asks for the bar and smaller content for none. At exactly equal sizes the
        // present state is kept, so the bar does not flip on and off at the boundary.
        const bool wantH = cw > vw ? true : (vw > cw ? false : horizontalShown);
        const bool wantV = ch > vh ? true : (vh > ch ? false : verticalShown);
        if (wantH != horizontalShown || wantV != verticalShown) {
            // The nested update inside the layout returns at once; the next
            // call places the knobs.
            showScrollBars(wantH && horizontalScroll, wantV && verticalScroll);
            updating = false;
            return;
        }
    }

    // The knob's share of the track is the visible share of the content: a view of 100 over
    // content of 400 gives 0.25.
    const float sizeY = std::min(vh / ch, 1.0f);
    // The start is the share hidden above the view. With 200 hidden below, 1 - (200 + 100) / 400 =
    // 0.25, so 100 pixels are hidden above. The clamp keeps the knob inside its track even while
    // the content stands off an edge.
    const float posY = std::clamp(1.0f - (overflowBottom + vh) / ch, 0.0f, std::max(0.0f, 1.0f - sizeY));
    // Centres the knob across the track: a relative width of 0.8 starts at 0.5 - 0.4 = 0.1.
    placeScrollKnob(verticalKnob, 0.5f - 0.5f * scrollSizeRelX, posY, scrollSizeRelX, sizeY, sizeY);
    if (useLeftRight)
        placeScrollKnob(verticalKnobLeft, 0.5f - 0.5f * scrollSizeRelX, posY, scrollSizeRelX, sizeY, sizeY);
    const float sizeX = std::min(vw / cw, 1.0f);
    const float posX = std::clamp(1.0f - (overflowRight + vw) / cw, 0.0f, std::max(0.0f, 1.0f - sizeX));
    placeScrollKnob(horizontalKnob, posX, 0.5f - 0.5f * scrollSizeRelY, sizeX, scrollSizeRelY, sizeX);
    updating = false;
}

// Carries out one direction per call; with several flags set, up comes before down, then left,
// then right. The overflows used are those of the last measurement, which is why the call ends
// with updateScrollBars.
void GUIScrollPanel::scrollBy(unsigned direction, float amount) {
    // Smooth scrolling may start a step from inside another one.
    const bool wasScrolling = scrolling;
    scrolling = true;
    // The signal handlers below may drop the last outside reference to the panel; this one keeps
    // it alive until the method returns.
    Ref<GUIWindow> hold(this);
    const auto step = [&](float overflow, float& pending, float dx, float dy) {
        // With nothing hidden on that side the content stays put, but the signals are still sent.
        if (overflow <= 0.0f) return;
        // Stops at the edge: 30 hidden pixels and an amount of 50 move the content by 30. The
        // remaining queue for that direction is then cleared, as there is nowhere left to go.
        const float s = std::min(overflow, amount);
        shiftContent(dx * s, dy * s);
        if (amount >= overflow) pending = 0.0f;
        scrollOffsetX += dx * s;
        scrollOffsetY += dy * s;
    };
    if (direction & SCROLL_UP) {
        step(overflowTop, pendingUp, 0.0f, 1.0f);
        scrolledUp.emit(*this);
        scrolledVertically.emit(*this);
        scrolled.emit(*this);
    } else if (direction & SCROLL_DOWN) {
        step(overflowBottom, pendingDown, 0.0f, -1.0f);
        scrolledDown.emit(*this);
        scrolledVertically.emit(*this);
        scrolled.emit(*this);
    } else if (direction & SCROLL_LEFT) {
        step(overflowLeft, pendingLeft, 1.0f, 0.0f);
        scrolledLeft.emit(*this);
        scrolledHorizontally.emit(*this);
        scrolled.emit(*this);
    } else if (direction & SCROLL_RIGHT) {
        step(overflowRight, pendingRight, -1.0f, 0.0f);
        scrolledRight.emit(*this);
        scrolledHorizontally.emit(*this);
        scrolled.emit(*this);
    }
    // Tested after the signals, because their handlers may have emptied the content.
    if (clickOnFirstInPanel && !panelWindow->children().empty()) {
        const FRect p = panelWindow->getScreenRect();
        GUIWindow* nearest = nullptr;
        float best = 0.0f;
        for (GUIWindow* w : panelWindow->children()) {
            const FRect r = w->getScreenRect();
            const float dx = r.x_min - p.x_min, dy = r.y_min - p.y_min;
            // The squared distance between the upper left corners is enough to find the nearest
            // window. On a tie the earlier window in the list wins.
            const float dist = dx * dx + dy * dy;
            if (!nearest || dist < best) {
                nearest = w;
                best = dist;
            }
        }
        // Keeps the window alive between press and release, should the press remove it from the
        // content.
        Ref<GUIWindow> clicked(nearest);
        MouseState state;
        nearest->leftButtonDown(state);
        nearest->leftButtonUp(state);
    }
    // Restores the caller's state, so an inner call does not end the outer one's scrolling phase.
    scrolling = wasScrolling;
    updateScrollBars();
}

// x and y are the wanted total shift, not a distance: from an offset of -50, scrollTo(0, -120)
// moves the content by -70. The target is not limited to the content; the correction in update
// pulls it back from an edge. Only the general scrolled signal is sent.
void GUIScrollPanel::scrollTo(float x, float y) {
    if (x == scrollOffsetX && y == scrollOffsetY) return;
    shiftContent(x - scrollOffsetX, y - scrollOffsetY);
    scrollOffsetX = x;
    scrollOffsetY = y;
    Ref<GUIWindow> hold(this);
    scrolled.emit(*this);
    updateScrollBars();
}

// Replaces a window still waiting to be shown. The panel is woken because the scrolling itself
// happens in update, which first drops a window that is not inside the content.
void GUIScrollPanel::setFocusWindow(GUIWindow* window, const FRect& part) {
    focusWindow = Ref<GUIWindow>(window);
    focusPart = part;
    wake();
}

bool GUIScrollPanel::isStill() const {
    // The limit of one pixel matches the one in update's smooth scrolling. Both have to stay
    // equal, or the panel would remain awake for a remainder it does not scroll.
    return GUIWindow::isStill() && !focusWindow && pendingLeft < 1.0f && pendingRight < 1.0f && pendingUp < 1.0f &&
           pendingDown < 1.0f;
}

void GUIScrollPanel::scrollStep(unsigned direction, float step) {
    // A negative speed, the default, turns smooth scrolling off and the whole step is made at
    // once.
    if (scrollSpeed < 0.0f) {
        scrollBy(direction, step);
        return;
    }
    // Queued for smooth scrolling; the opposite way is forgotten.
    switch (direction) {
    case SCROLL_UP:
        pendingDown = 0.0f;
        // Steps in the same direction add up: two clicks of 50 queue 100 pixels.
        pendingUp += step;
        break;
    case SCROLL_DOWN:
        pendingUp = 0.0f;
        pendingDown += step;
        break;
    case SCROLL_LEFT:
        pendingRight = 0.0f;
        pendingLeft += step;
        break;
    case SCROLL_RIGHT:
        pendingLeft = 0.0f;
        pendingRight += step;
        break;
    default: break;
    }
    wake();
    // An amount of 0 moves nothing but sends the direction's signals at the time of the request;
    // the movement follows in update.
    scrollBy(direction, 0.0f);
}

// One slot for the buttons of all bars. They are recognised by pointer, and the up and down
// buttons of either vertical bar act alike.
void GUIScrollPanel::onButtonClicked(GUIWindow& button) {
    const FRect p = panelWindow->getScreenRect();
    GUIWindow* b = &button;
    unsigned direction = 0;
    if (b == upButton.get() || (useLeftRight && b == upButtonLeft.get()))
        direction = SCROLL_UP;
    else if (b == downButton.get() || (useLeftRight && b == downButtonLeft.get()))
        direction = SCROLL_DOWN;
    else if (b == leftButton.get())
        direction = SCROLL_LEFT;
    else if (b == rightButton.get())
        direction = SCROLL_RIGHT;
    // The step is a fraction of the visible size plus fixed pixels: a view height of 300, a
    // fraction of 0.25 and 10 pixels give 85.
    if (direction == SCROLL_UP || direction == SCROLL_DOWN)
        scrollStep(direction, p.getHeight() * verticalChange.fraction + verticalChange.pixels);
    else if (direction != 0)
        scrollStep(direction, p.getWidth() * horizontalChange.fraction + horizontalChange.pixels);
    updateScrollBars();
}

void GUIScrollPanel::mouseMove(MouseState& state, int axis) {
    const FRect p = panelWindow->getScreenRect();
    const bool minus = axis == static_cast<int>(OrvoAchse::WHEEL_MINUS);
    const bool plus = axis == static_cast<int>(OrvoAchse::WHEEL_PLUS);
    if (minus || plus) {
        // The wheel drives the vertical direction whenever that bar is shown, and the horizontal
        // one only otherwise. With the default change a view height of 300 gives steps of 30
        // pixels.
        if (verticalShown)
            scrollStep(minus ? SCROLL_DOWN : SCROLL_UP,
                       p.getHeight() * verticalWheelChange.fraction + verticalWheelChange.pixels);
        else if (horizontalShown)
            scrollStep(minus ? SCROLL_LEFT : SCROLL_RIGHT,
                       p.getWidth() * horizontalWheelChange.fraction + horizontalWheelChange.pixels);
    }
    // The parent receives the event in any case, including when the wheel has just scrolled this
    // panel.
    if (parent) parent->mouseMove(state, axis);
}

void GUIScrollPanel::onKnobDragged(GUIWindow& knob) {
    Ref<GUIWindow> hold(this);
    FRect p, c;
    const std::size_t count = panelWindow->children().size();
    const bool content = measure(p, c);
    if (content) {
        // Cut to whole pixels before measuring, so the overflows and sizes used for this drag
        // agree with each other.
        for (FRect* r : {&p, &c}) {
            r->x_min = std::trunc(r->x_min);
            r->x_max = std::trunc(r->x_max);
            r->y_min = std::trunc(r->y_min);
            r->y_max = std::trunc(r->y_max);
        }
        storeOverflows(p, c);
    }
    const float vw = p.getWidth(), vh = p.getHeight(), cw = c.getWidth(), ch = c.getHeight();
    // The knob's place along its track as a fraction, snapped to content
    // steps with a raster.
    const auto fraction = [count](float t, float length, float knobLength, uint8_t raster) {
        // A track without length would otherwise lead to a division by zero.
        if (length == 0.0f) length = 1.0f;
        if (raster != 0 && count > 0) {
            const float k = static_cast<float>(count);
            // The track is divided into as many steps as there are content windows. With 5
            // windows, a track of 200 and the knob at 90, 90 / 200 * 5 = 2.25 is cut to 2, which
            // puts the knob at 80.
            t = std::trunc(t / length * k) / k * length;
        }
        // The upper bound leaves room for the knob itself: a knob of 50 on a track of 200 can
        // start at 0.75 at most.
        return std::clamp(t / length, 0.0f, std::max(0.0f, 1.0f - knobLength / length));
    };
    GUIWindow* k = &knob;
    if (k == verticalKnob || (useLeftRight && k == verticalKnobLeft)) {
        const FRect track = k->getParent() ? k->getParent()->getScreenRect() : FRect();
        const FRect kr = k->getScreenRect();
        const float f = fraction(kr.y_min - track.y_min, track.getHeight(), kr.getHeight(), verticalRaster);
        if (content) {
            // f is the share of the content that should lie above the view, so (1 - f) * ch - vh
            // should be hidden below. With content of 400, a view of 100 and f = 0.5 that is 100;
            // if 300 are hidden now, delta is 200 and the content moves up by 200.
            const float delta = overflowBottom - ((1.0f - f) * ch - vh);
            // Content that fits the view is not moved by the knob, though the signals below are
            // still sent.
            if (delta != 0.0f && vh < ch) {
                shiftContent(0.0f, -delta);
                scrollOffsetY -= delta;
            }
        }
        scrolledVertically.emit(*this);
        scrolled.emit(*this);
    } else if (k == horizontalKnob) {
        const FRect track = k->getParent() ? k->getParent()->getScreenRect() : FRect();
        const FRect kr = k->getScreenRect();
        const float f = fraction(kr.x_min - track.x_min, track.getWidth(), kr.getWidth(), horizontalRaster);
        if (content) {
            // The same calculation along x, with the overflow at the right edge.
            const float delta = overflowRight - ((1.0f - f) * cw - vw);
            if (delta != 0.0f && vw < cw) {
                shiftContent(-delta, 0.0f);
                scrollOffsetX -= delta;
            }
        }
        scrolledHorizontally.emit(*this);
        scrolled.emit(*this);
    }
    // The drag decides the position, so queued smooth scrolling must not carry the content on from
    // there.
    pendingLeft = pendingRight = pendingUp = pendingDown = 0.0f;
    updateScrollBars();
}

// Works in a fixed order: measure, correct against the edges, bring the focus window into view,
// then advance the queued scrolls. A correction in this step puts off the focus window to a later
// one.
void GUIScrollPanel::update(double dt) {
    GUIWindow::update(dt);
    Ref<GUIWindow> hold(this);
    float dx = 0.0f, dy = 0.0f, sx = 0.0f, sy = 0.0f;
    FRect p, c;
    const bool content = measure(p, c);
    if (content) {
        storeOverflows(p, c);
        const auto correction = [](float view, float size, float before, float after) {
            // Content smaller than the view is aligned with its start: if it begins 10 pixels
            // inside, before is -10 and the result 10, which shifts it back by 10.
            if (view > size) return -before;
            // Closes a gap at the start only as far as content is hidden at the other end: a gap
            // of 30 with 10 hidden moves 10. The next line does the same for a gap at the end.
            if (before < 0.0f && after > 0.0f) return std::min(-before, after);
            if (after < 0.0f && before > 0.0f) return -std::min(-after, before);
            return 0.0f;
        };
        dx = correction(p.getWidth(), c.getWidth(), overflowLeft, overflowRight);
        dy = correction(p.getHeight(), c.getHeight(), overflowTop, overflowBottom);
    }
    // Differences below a pixel are left alone, so rounding remainders do not keep the panel
    // correcting and awake.
    const bool correct = std::fabs(dx) >= 1.0f || std::fabs(dy) >= 1.0f;
    // Must come before the focus rectangle is read, so that a window no longer in the content does
    // not steer the scrolling.
    dropFocusOutsideContent();
    if (!correct && focusWindow) {
        const FRect f = focusWindow->getScreenRect();
        const float left = f.x_min + focusPart.x_min * f.getWidth(), right = f.x_min + focusPart.x_max * f.getWidth();
        const float top = f.y_min + focusPart.y_min * f.getHeight(), bottom = f.y_min + focusPart.y_max * f.getHeight();
        const bool borderY = focusBorder & FOCUS_BOTTOM, borderX = focusBorder & FOCUS_RIGHT;
        // With a view from 0 to 100 and a focus area from 110 to 130, the scroll is 30.
        // FOCUS_BOTTOM adds the area's own length of 20 and makes it 50.
        if (bottom > p.y_max) sy = bottom - p.y_max + (borderY ? bottom - top : 0.0f);
        if (top < p.y_min) sy += top - p.y_min + (borderY ? bottom - top : 0.0f);
        if (right > p.x_max) sx = right - p.x_max + (borderX ? right - left : 0.0f);
        if (left < p.x_min) sx += left - p.x_min + (borderX ? right - left : 0.0f);
        // The request counts once: it is dropped even if the window was already in view.
        focusWindow.reset();
    }
    if (correct) {
        // A correction along one axis cancels the queue of that axis only; the other one keeps
        // running.
        if (dx != 0.0f) pendingLeft = pendingRight = 0.0f;
        if (dy != 0.0f) pendingUp = pendingDown = 0.0f;
        shiftContent(-dx, -dy);
        scrollOffsetX -= dx;
        scrollOffsetY -= dy;
        updateScrollBars();
    } else if (std::fabs(sx) >= 1.0f || std::fabs(sy) >= 1.0f) {
        // With a positive speed the distance joins the queues and is worked off below; otherwise
        // the content is moved at once.
        if (scrollSpeed > 0.0f) {
            if (sx < 0.0f)
                pendingLeft += -sx;
            else if (sx > 0.0f)
                pendingRight += sx;
            if (sy < 0.0f)
                pendingUp += -sy;
            else if (sy > 0.0f)
                pendingDown += sy;
        } else {
            shiftContent(-sx, -sy);
            scrollOffsetX -= sx;
            scrollOffsetY -= sy;
            updateScrollBars();
        }
    }
    if (scrollSpeed > 0.0f) {
        const auto smooth = [&](float& pending, unsigned direction) {
            if (pending < 1.0f) return;
            // A share of what is left is moved, so the movement slows down towards its end: with
            // 100 pending, a speed of 5 and dt = 0.1, the step is 50, then 25.
            const auto step = static_cast<float>(static_cast<double>(pending) * dt * scrollSpeed);
            // Subtracted before scrollBy, because that call may set the queue to 0 at the edge;
            // subtracting afterwards would make it negative.
            pending -= step;
            scrollBy(direction, step);
        };
        smooth(pendingLeft, SCROLL_LEFT);
        smooth(pendingRight, SCROLL_RIGHT);
        smooth(pendingUp, SCROLL_UP);
        smooth(pendingDown, SCROLL_DOWN);
    }
    // The rest was judged before this step's own work: a step that moved
    // the content looks again at the next one.
    if (correct || std::fabs(sx) >= 1.0f || std::fabs(sy) >= 1.0f || !isStill()) wake();
}

void GUIScrollPanel::onRectChanged(GUIWindow&) {
    // With a layout manager, rectangle changes do not trigger a correction here. During a block
    // shift the caller updates the bars itself.
    if (useLayoutManager || shifting) return;
    // A change from outside, such as a resize, makes the queued distances meaningless. Changes
    // that come from scrolling or from the bar update keep them.
    if (!scrolling && !updating) pendingLeft = pendingRight = pendingUp = pendingDown = 0.0f;
    updateScrollBars();
    // Runs the edge correction at once instead of waiting for the next regular step; a time of 0
    // gives the smooth scrolling no distance.
    update(0.0);
}

void GUIScrollPanel::onChildAdded(GUIWindow& child, const bool& added) {
    if (!added) return;
    // The newest content window takes the place of one still waiting. It is brought into view by
    // the part set last, which is the whole window by default.
    if (autoFocus) focusWindow = Ref<GUIWindow>(&child);
    wake();
    updateScrollBars();
}

void GUIScrollPanel::onChildRemoved(GUIWindow& child, const bool& removed) {
    if (!removed) return;
    // The counterpart of the connection made in addChild. As this hangs on the panel window's
    // signal, it also covers removals made directly there.
    child.rectChanged.disconnect(this);
    // A window that left the content is no longer scrolled into view.
    dropFocusOutsideContent();
    updateScrollBars();
}

void GUIScrollPanel::dropFocusOutsideContent() {
    if (!focusWindow) return;
    // Climbs from the focus window's parent, so windows nested at any depth in the content count
    // as inside, while the panel window itself does not.
    for (const GUIWindow* w = focusWindow->getParent(); w; w = w->getParent())
        if (w == panelWindow) return;
    focusWindow.reset();
}

}  // namespace Orvo
