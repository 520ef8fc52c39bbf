/*
 * Keeps the GUI's windows in reference-counted lists and slots, sends the mouse to them and
 * reports when their picture changes. mouseMove stores the pointer position; update steps the
 * trees that are awake, tests the hover at that position and compares the picture last, so a hover
 * change made by the test is part of the same comparison. topLevel runs from back to front: hit
 * tests walk it from the end, the picture walk from the start. Mouse events and updates go to
 * windows held by a Ref, because a handler may drop the other references.
 */
#include "engine/gui/gui_system.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/picture_changes.h"
#include "engine/core/ref.h"
#include "engine/gui/gui_hover_watcher.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/input/mouse_state.h"
#include "platform/os/test_reset.h"

namespace Orvo {

namespace {

// Holds the one instance. getInstance fills the slot, while peekInstance only reads it and so
// never builds a GUI.
std::unique_ptr<GUISystem>& guiSystemSlot() {
    static std::unique_ptr<GUISystem> instance;
    return instance;
}

bool nameMatches(const std::wstring& name, const GUINameFilter& filter) {
    for (const std::wstring& word : filter.include)
        if (name.find(word) == std::wstring::npos) return false;
    for (const std::wstring& word : filter.exclude)
        if (name.find(word) != std::wstring::npos) return false;
    return true;
}

// Climbs from window through its parents. A null window gives false, so an empty slot can be
// passed in, and a window counts as part of its own subtree.
bool isInSubtree(const GUIWindow* window, const GUIWindow* root) {
    for (const GUIWindow* w = window; w; w = w->getParent())
        if (w == root) return true;
    return false;
}

}  // namespace

GUINameFilter::GUINameFilter(const std::wstring& includeWord, const std::wstring& excludeWord) {
    include.push_back(includeWord);
    // An empty word is found in every name: as an include word it lets all names pass, but as an
    // exclude word it would reject them all.
    if (!excludeWord.empty()) exclude.push_back(excludeWord);
}

GUISystem* GUISystem::getInstance() {
    auto& instance = guiSystemSlot();
    if (!instance) instance.reset(new GUISystem());
    return instance.get();
}

GUISystem* GUISystem::peekInstance() { return guiSystemSlot().get(); }

// unique_ptr::reset empties the slot before it deletes, so whatever runs during the destructor
// gets null from peekInstance.
void GUISystem::resetForTests() { guiSystemSlot().reset(); }

GUISystem::GUISystem() {
    D3DInterface& d3d = D3DInterface::getInstance();
    d3d.onDeviceLost.connect(this, &GUISystem::onDeviceLost);
    d3d.onDeviceReset.connect(this, &GUISystem::onDeviceReset);
}

GUISystem::~GUISystem() { releaseAll(); }

void GUISystem::releaseAll() {
    // The lists are swapped into locals before anything is released, so code that runs while a
    // window goes away finds them empty and cannot disturb these loops. A second call finds
    // nothing left to release.
    GUIWindowList windows;
    windows.swap(topLevel);
    GUIWindowList templates;
    templates.swap(vorlagen);
    setSlot(hoverWindow, nullptr);
    setSlot(focusWindow, nullptr);
    setSlot(pressedWindow, nullptr);
    std::vector<GUIWindow*> tips;
    tips.swap(tooltips);
    for (GUIWindow* t : tips) t->release();
    for (GUIWindow* w : windows) w->release();
    for (GUIWindow* w : templates) w->release();
}

void GUISystem::setSlot(GUIWindow*& slot, GUIWindow* window) {
    // The new reference is taken before the old one is dropped, so storing the same window again
    // cannot destroy it. The slot is also rewritten before the release, so code run by that
    // release no longer finds the old window there.
    if (window) window->addRef();
    GUIWindow* old = slot;
    slot = window;
    if (old) old->release();
}

// --- lists --------------------------------------------------------------

void GUISystem::addTopLevelWindow(GUIWindow* window) {
    // A window already listed is ignored, which keeps one reference per entry to match the single
    // release in releaseAll.
    if (!window || std::find(topLevel.begin(), topLevel.end(), window) != topLevel.end()) return;
    window->addRef();
    topLevel.push_back(window);
    sortByEbene(topLevel);
}

void GUISystem::addVorlage(GUIWindow* window) {
    if (!window || std::find(vorlagen.begin(), vorlagen.end(), window) != vorlagen.end()) return;
    window->addRef();
    vorlagen.push_back(window);
}

void GUISystem::bringToFront(GUIWindow* window) { moveWithinLayer(topLevel, window, true); }

void GUISystem::sendToBack(GUIWindow* window) { moveWithinLayer(topLevel, window, false); }

GUIWindow* GUISystem::findWindow(const std::wstring& name) const {
    // Trees are searched from back to front and the first hit wins, so of two trees holding the
    // same name the rear one answers.
    for (GUIWindow* w : topLevel)
        if (GUIWindow* hit = w->findWindow(name)) return hit;
    return nullptr;
}

bool GUISystem::holdsWindow(const GUIWindow* window) const {
    if (window == nullptr) return false;
    // The window must still be alive, as its parent chain is read. A window in a template tree
    // gives false, unless its root is also in topLevel.
    const GUIWindow* root = window;
    while (root->getParent() != nullptr) root = root->getParent();
    return std::find(topLevel.begin(), topLevel.end(), root) != topLevel.end();
}

GUIWindow* GUISystem::findVorlage(const std::wstring& name) const {
    for (GUIWindow* w : vorlagen)
        if (GUIWindow* hit = w->findWindow(name)) return hit;
    return nullptr;
}

void GUISystem::getTopLevelWindows(GUIWindowList& out) const {
    out.insert(out.end(), topLevel.begin(), topLevel.end());
}

void GUISystem::getAllWindows(GUIWindowList& out) const {
    for (GUIWindow* w : topLevel) {
        // Appends to what out already holds, each root ahead of its descendants.
        out.push_back(w);
        w->getAllDescendants(out);
    }
}

void GUISystem::findWindows(GUIWindowList& out, const GUINameFilter& filter) const {
    GUIWindowList all;
    getAllWindows(all);
    for (GUIWindow* w : all)
        if (nameMatches(w->getName(), filter)) out.push_back(w);
}

void GUISystem::onDeviceReset() {
    // Walks by index and reads the size each turn, so a calcScreenRect that changes the list
    // leaves no stale iterator. Templates are not recalculated.
    for (std::size_t i = 0; i < topLevel.size(); ++i) topLevel[i]->calcScreenRect();
}

// --- hover, focus, press ------------------------------------------------

void GUISystem::setHoverWindow(GUIWindow* window) {
    // Compared before setSlot overwrites the old value; the signal follows setSlot, so listeners
    // that ask getHoverWindow see the new window.
    const bool changed = window != hoverWindow;
    setSlot(hoverWindow, window);
    if (changed) hoverChanged.emit(window);
    // Also when nothing changed: a tooltip re-checks the hovered window.
    const std::vector<Ref<GUIWindow>> tips(tooltips.begin(), tooltips.end());
    for (const Ref<GUIWindow>& t : tips)
        if (auto* watcher = dynamic_cast<GUIHoverWatcher*>(t.get())) watcher->onHoverChanged(window);
}

void GUISystem::rebuildTooltips() {
    std::vector<GUIWindow*> old;
    old.swap(tooltips);
    for (GUIWindow* t : old) t->release();
    GUIWindowList all;
    // Only the top-level trees are searched, so tooltips inside templates are left out. A tooltip
    // added later is not driven by the mouse until this runs again.
    getAllWindows(all);
    for (GUIWindow* w : all)
        if (dynamic_cast<GUIHoverWatcher*>(w)) {
            w->addRef();
            tooltips.push_back(w);
        }
}

void GUISystem::setFocusWindow(GUIWindow* window) {
    const bool changed = window != focusWindow;
    setSlot(focusWindow, window);
    if (changed) focusChanged.emit(window);
}

void GUISystem::setPressedWindow(GUIWindow* window, const MouseState& state) {
    setSlot(pressedWindow, window);
    if (!window) return;
    const FRect r = window->getScreenRect();
    // The way from the pointer to the window's corner: a press at x 110 on a window whose left
    // edge is at 100 gives -10. mouseMove adds it back to keep the grabbed point under the
    // pointer.
    pressOffsetX = r.x_min - state.pixelX;
    pressOffsetY = r.y_min - state.pixelY;
    lastDragX = state.pixelX;
    lastDragY = state.pixelY;
}

void GUISystem::forgetWindowTree(GUIWindow* window) {
    if (!window) return;
    // Membership is found through the parent links, so this has to run while the descendants still
    // lead up to window. The press is dropped without telling the window, unlike focus and hover
    // below.
    if (isInSubtree(pressedWindow, window)) setSlot(pressedWindow, nullptr);
    // They lose focus and hover as they would to another window, so what
    // listens to their unfocused and mouseLeft is not left waiting.
    if (isInSubtree(focusWindow, window)) {
        Ref<GUIWindow> focused(focusWindow);
        focused->endFocus();
    }
    if (isInSubtree(hoverWindow, window)) {
        Ref<GUIWindow> hovered(hoverWindow);
        hovered->endHover(nullptr);
    }
}

// --- mouse --------------------------------------------------------------

GUIWindow* GUISystem::windowAt(float x, float y, uint32_t flags) const {
    const FRect clip = guiScreenRect();
    // A hit test may run slots that change the list; walk a held copy.
    std::vector<Ref<GUIWindow>> windows;
    for (GUIWindow* w : topLevel) windows.emplace_back(w);
    // The last window is the front one, so it is asked first. The held references end with this
    // call: a caller that goes on to run handlers needs a Ref of its own.
    for (std::size_t i = windows.size(); i-- > 0;) {
        if (GUIWindow* hit = windows[i]->windowAt(x, y, clip, flags)) return hit;
        // Nothing behind a modal window takes the mouse.
        if (windows[i]->isModal()) return nullptr;
    }
    return nullptr;
}

void GUISystem::mouseDown(MouseState& state, int button) {
    Ref<GUIWindow> p(windowAt(state.pixelX, state.pixelY, GUIHitFlags::PRESS));
    // Cleared before the checks below, so a press that is refused by the hovered, focused or hit
    // window leaves no window pressed from an earlier one.
    setSlot(pressedWindow, nullptr);
    if (!p) return;
    if (hoverWindow && !hoverWindow->canLoseHover()) return;
    if (focusWindow && !focusWindow->canLoseFocus()) return;
    if (!p->canBePressed()) return;
    p->setHover(true, nullptr);
    if (!p->isActive()) return;
    p->bringToFront();
    if (button == 0) p->leftButtonDown(state);
    if (button == 1) p->rightButtonDown(state);
    // Comes after the button handlers, so the drag offset is measured from the rectangle as they
    // left it.
    setPressedWindow(p.get(), state);
}

void GUISystem::mouseUp(MouseState& state, int button) {
    GUIWindow* under = windowAt(state.pixelX, state.pixelY, GUIHitFlags::PRESS);
    Ref<GUIWindow> pressed(pressedWindow);
    // The button-up goes to the pressed window only when the pointer is still over it; a release
    // elsewhere just ends the press.
    if (pressed && pressed.get() == under) {
        if (button == 0) pressed->leftButtonUp(state);
        if (button == 1) pressed->rightButtonUp(state);
    }
    setSlot(pressedWindow, nullptr);
}

void GUISystem::testHover(float x, float y) {
    Ref<GUIWindow> w(windowAt(x, y, GUIHitFlags::PRESS | GUIHitFlags::HOVER));
    if (w) {
        // A hovered window that refuses to lose the hover blocks the change. Otherwise setHover is
        // called even when w already has the hover.
        if (!(hoverWindow && !hoverWindow->canLoseHover())) w->setHover(true, nullptr);
    } else if (hoverWindow && hoverWindow->canLoseHover()) {
        Ref<GUIWindow> old(hoverWindow);
        old->setHover(false, nullptr);
    }
}

void GUISystem::mouseMove(MouseState& state, int axis) {
    // Stored first and on every move, so the hover test in update uses the latest position even
    // when this call ends in a drag.
    lastMouseX = state.pixelX;
    lastMouseY = state.pixelY;
    {
        const std::vector<Ref<GUIWindow>> tips(tooltips.begin(), tooltips.end());
        for (const Ref<GUIWindow>& t : tips)
            if (auto* watcher = dynamic_cast<GUIHoverWatcher*>(t.get())) watcher->onMouseMove(state);
    }
    if (hoverWindow) {
        Ref<GUIWindow> hovered(hoverWindow);
        hovered->mouseMove(state, axis);
    }
    if (state.isButtonDown(MOUSE_LEFT) && pressedWindow) {
        Ref<GUIWindow> pressed(pressedWindow);
        if (pressed->getOptions().mouseMove && (state.pixelX != lastDragX || state.pixelY != lastDragY)) {
            GUIWindow* frame = pressed->getDragFrame();
            const float fx = frame ? frame->getScreenRect().x_min : 0.0f;
            const float fy = frame ? frame->getScreenRect().y_min : 0.0f;
            // Offset plus pointer is the wanted corner on the screen, and subtracting the frame's
            // corner makes it relative to the frame. With offset -10, pointer at 150 and frame at
            // 40, x becomes 100.
            pressed->moveTo(pressOffsetX + state.pixelX - fx, pressOffsetY + state.pixelY - fy);
            lastDragX = state.pixelX;
            lastDragY = state.pixelY;
        }
        // While the left button holds a pressed window the hover is not tested, whether or not
        // that window can be dragged.
        return;
    }
    testHover(state.pixelX, state.pixelY);
}

void GUISystem::update(double dt) {
    std::vector<Ref<GUIWindow>> windows;
    // Trees at rest take no step until something wakes them.
    for (GUIWindow* w : topLevel) {
        if (!w->isAtRest()) windows.emplace_back(w);
    }
    // Taken before the step, because a tree may come to rest during its update and its last change
    // still has to be looked at.
    const bool treesAwake = !windows.empty();
    for (auto& w : windows) w->update(dt);
    // hoverTestDue is called first even during a press, so it records the pressed window; once the
    // press ends, the stored pointer differs and a test becomes due.
    if (hoverTestDue(treesAwake) && !pressedWindow) {
        ++hoverTests;
        testHover(lastMouseX, lastMouseY);
        // Recorded after the test, so the hover it has just set does not count as a change at the
        // next update.
        hoverTestHover = hoverWindow;
    }
    // A GUI that looks as after the previous update needs no new frame.
    if (pictureWalkDue(treesAwake)) notePictureEntries();
}

bool GUISystem::hoverTestDue(bool treesAwake) {
    // A stepped tree may have moved, shown or hidden a window; anything else
    // that does so changes the picture (or is caught by the interval).
    const uint64_t changes = pictureChangeCount();
    // The counter grows only in updates without an awake tree and restarts at each look. At full
    // rest, 14 updates pass and the 15th is due.
    bool due = treesAwake || ++updatesSinceHoverTest >= PICTURE_WALK_INTERVAL;
    // hoverTestX and hoverTestY start as NaN, which is unequal to every number, so the first
    // update is due.
    due = due || lastMouseX != hoverTestX || lastMouseY != hoverTestY || changes != hoverTestChanges;
    due = due || hoverWindow != hoverTestHover || pressedWindow != hoverTestPressed;
    due = due || !std::equal(topLevel.begin(), topLevel.end(), hoverTestTopLevel.begin(), hoverTestTopLevel.end());
    if (!due) return false;
    updatesSinceHoverTest = 0;
    hoverTestX = lastMouseX;
    hoverTestY = lastMouseY;
    hoverTestChanges = changes;
    hoverTestPressed = pressedWindow;
    hoverTestTopLevel.assign(topLevel.begin(), topLevel.end());
    return true;
}

bool GUISystem::pictureWalkDue(bool treesAwake) {
    // A tree that was stepped may have changed; what a control shows (a
    // label's text, a bar's value) wakes its window, so a tree woken since
    // the last update was stepped by this one. Without a step only the hover
    // test ran, and what it wakes changes the hover too.
    bool due = treesAwake || ++updatesSinceWalk >= PICTURE_WALK_INTERVAL;
    due = due || hoverWindow != walkedHover || focusWindow != walkedFocus || pressedWindow != walkedPressed;
    due = due || !std::equal(topLevel.begin(), topLevel.end(), walkedTopLevel.begin(), walkedTopLevel.end());
    if (!due) return false;
    updatesSinceWalk = 0;
    // The remembered pointers are compared and never dereferenced, so they take no reference and
    // do not keep windows alive.
    walkedTopLevel.assign(topLevel.begin(), topLevel.end());
    walkedHover = hoverWindow;
    walkedFocus = focusWindow;
    walkedPressed = pressedWindow;
    ++pictureWalks;
    return true;
}

namespace {

void addPictureEntries(const GUIWindow& window, std::vector<GUISystem::PictureEntry>& entries) {
    PictureStamp stamp;
    const bool visible = window.getOptions().visible;
    // The visible flag is stamped for hidden windows too, so showing or hiding a window alters its
    // stamp.
    stamp.add(visible);
    if (visible) window.addToPictureStamp(stamp);
    // Each window is entered ahead of its children. A hidden one counts as not inside, so a
    // childless window that appears keeps the number of entries but still causes a full redraw.
    entries.push_back({&window, stamp.value(), window.getScreenRect(), visible && window.drawsInsideRect()});
    // A hidden window draws nothing of itself or of its children. Children
    // of a window that does not draw its subwindows are not drawn as a
    // tree: they are not shown, or the window draws them itself and stamps
    // what it draws of them (a progress bar's parts).
    if (!visible || !window.getOptions().drawSubWindows) return;
    for (const GUIWindow* child : window.children()) {
        if (child != nullptr) addPictureEntries(*child, entries);
    }
}

// The pixels a window's rectangle touches, a little wider for the
// rounding of what is drawn into it.
PictureArea pictureAreaOf(const FRect& r) {
    // Clamped while still a float, because converting a value outside the range of int32_t is
    // undefined. Edges at 10.4 and 20.1 become 8 and 23.
    auto low = [](float v) { return static_cast<int32_t>(std::clamp(std::floor(v) - 2.0f, -1.0e6f, 1.0e6f)); };
    auto high = [](float v) { return static_cast<int32_t>(std::clamp(std::ceil(v) + 2.0f, -1.0e6f, 1.0e6f)); };
    return PictureArea{low(r.x_min), low(r.y_min), high(r.x_max), high(r.y_max)};
}

}  // namespace

void GUISystem::notePictureEntries() {
    // Built in a member that trades places with pictureEntries at the end, so both vectors keep
    // their memory from walk to walk.
    std::vector<PictureEntry>& entries = pictureEntriesBuilt;
    entries.clear();
    for (const GUIWindow* w : topLevel) {
        if (w != nullptr) addPictureEntries(*w, entries);
    }
    PictureStamp whole;
    for (const PictureEntry& entry : entries) whole.add(entry.stamp);
    whole.add(hoverWindow).add(focusWindow).add(pressedWindow);
    const uint64_t stamp = whole.value();
    if (stamp != lastPictureStamp) {
        // Only windows that draw inside their rectangles changed, the same
        // windows in the same order: the screen changed in their old and
        // new rectangles. Anything else changes the whole picture.
        const PictureStamp focus = PictureStamp().add(hoverWindow).add(focusWindow).add(pressedWindow);
        // A different number of entries means windows came or went, and another hover, focus or
        // press may alter windows whose own stamps stayed equal. Neither can be pinned to
        // rectangles. On the first walk that finds windows, the earlier list is empty and the
        // sizes differ.
        bool limited = entries.size() == pictureEntries.size() && focus.value() == lastFocusStamp;
        std::vector<PictureArea> areas;
        for (size_t i = 0; limited && i < entries.size(); ++i) {
            const PictureEntry& now = entries[i];
            const PictureEntry& before = pictureEntries[i];
            if (now.window != before.window) limited = false;
            if (!limited || now.stamp == before.stamp) continue;
            if (!now.inside || !before.inside) limited = false;
            // The old rectangle has to be repainted where the window left it. A label moved from x
            // 10..20 to 50..60 marks 8..22 and 48..62.
            areas.push_back(pictureAreaOf(before.rect));
            areas.push_back(pictureAreaOf(now.rect));
        }
        // A changed stamp without an area to blame also marks the whole picture, so no change goes
        // unreported.
        if (limited && !areas.empty()) {
            for (const PictureArea& area : areas) markPictureChangedIn(area);
        } else {
            markPictureChanged();
        }
        lastPictureStamp = stamp;
        lastFocusStamp = focus.value();
    }
    // Done even when the stamps match, so the next walk compares with the latest rectangles.
    pictureEntries.swap(entries);
}

uint64_t GUISystem::pictureStamp() const {
    // Adds the same values in the same order as notePictureEntries, since the sum has to match,
    // but in a local list, so asking does not disturb the next comparison.
    std::vector<PictureEntry> entries;
    for (const GUIWindow* w : topLevel) {
        if (w != nullptr) addPictureEntries(*w, entries);
    }
    PictureStamp stamp;
    for (const PictureEntry& entry : entries) stamp.add(entry.stamp);
    stamp.add(hoverWindow).add(focusWindow).add(pressedWindow);
    return stamp.value();
}

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(Managers, Orvo::GUISystem::resetForTests)
