/*
 * Runs the tree, layer order, goals and per-step update of a GUI window. Parents hold one counted
 * reference per child and keep the child list sorted by layer; children hold a plain pointer back.
 * A goal change goes from setGoal or blendToGoal through interpolateGoals into currentGoal, and
 * applyGoal then copies it to the live rect, options and draw options. During a blend, update
 * steps the keys, which call back into onGoalInterpolate. Code that changes state must call wake,
 * since update passes over children marked atRest.
 */
#include "engine/gui/gui_window.h"

#include <algorithm>
#include <cmath>

#include "engine/core/picture_changes.h"
#include "engine/core/ref.h"
#include "engine/gui/gui_layout.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window_drawer.h"

namespace Orvo {

// Taking the windows as const picks the getDrawOptions that does not wake; with the other one
// every sort would wake the windows it compares.
void sortByEbene(GUIWindowList& list) {
    std::stable_sort(list.begin(), list.end(), [](const GUIWindow* a, const GUIWindow* b) {
        return a->getDrawOptions().ebene < b->getDrawOptions().ebene;
    });
}

GUIWindow::GUIWindow(const std::wstring& name) : NamedObject(name), userId(name) {
    maxSize.x_rel = 1.0f;
    maxSize.y_rel = 1.0f;
    makePlainDrawer();
}

// The members left out of the list keep their defaults: the copy starts without parent, children,
// hover or press state, awake, and with an empty screen rect until one is calculated.
GUIWindow::GUIWindow(const GUIWindow& other)
    : NamedObject(other),
      rectParams(other.rectParams),
      minSize(other.minSize),
      maxSize(other.maxSize),
      drawOptions(other.drawOptions),
      options(other.options),
      startGoal(other.startGoal ? std::make_unique<GUIAnimationsGoal>(*other.startGoal) : nullptr),
      currentGoal(other.currentGoal),
      blendUnstepped(other.blendUnstepped),
      vorlagePre(other.vorlagePre),
      vorlagePost(other.vorlagePost),
      vorlageMask(other.vorlageMask),
      userId(other.userId) {
    // Each window deletes its own goals in the destructor, so the copy needs goals of its own, not
    // the same pointers.
    goals.reserve(other.goals.size());
    for (const GUIAnimationsGoal* goal : other.goals) goals.push_back(new GUIAnimationsGoal(*goal));
    copyPartsFrom(other);
    if (other.blend) {
        blend = std::make_unique<GUIGoalBlend>(*other.blend);
        // The copied blend has to drive this window; without the connection its steps would never
        // reach the copy's goal and rect.
        blend->interpolate.connect(this, &GUIWindow::onGoalInterpolate);
    }
}

// Children leave through removeChild, so its signals still go out and the GUI system forgets them.
// Being in a destructor, the call runs GUIWindow's own version, not an override.
GUIWindow::~GUIWindow() {
    for (std::size_t i = childList.size(); i-- > 0;) {
        // Listeners of the removal signals may take out further children. If handling index 2 of
        // three empties the list, indices 1 and 0 no longer exist and are skipped.
        if (i >= childList.size()) continue;
        GUIWindow* child = childList[i];
        child->addRef();
        removeChild(child);
        child->release();
    }
    for (GUIAnimationsGoal* goal : goals) delete goal;
    goals.clear();
    destroyParts();
}

GUIWindow* GUIWindow::clone() const { return new GUIWindow(*this); }

void GUIWindow::setUserId(const std::wstring& id) { userId = id; }

GUIGoalBlend& GUIWindow::ensureBlend() {
    if (!blend) {
        blend = std::make_unique<GUIGoalBlend>();
        // A window that already had a step without a blend gets one that is not dirty, just as if
        // the blend had existed and been stepped then.
        blend->dirty = blendUnstepped;
        blend->interpolate.connect(this, &GUIWindow::onGoalInterpolate);
    }
    return *blend;
}

// --- tree ---------------------------------------------------------------

bool GUIWindow::addChild(GUIWindow* child, const bool& adoptReference, const bool& append) {
    wake();
    if (!child) return true;
    // Keeps the child alive while listeners run. The search for a duplicate comes after
    // childAdding, so a child that a listener has added meanwhile is found too.
    Ref<GUIWindow> hold(child);
    childAdding.emit(*child);
    if (std::find(childList.begin(), childList.end(), child) != childList.end()) {
        childAdded.emit(*child, false);
        return false;
    }
    // The list's reference is taken before the old parent is asked to let go below, so a move
    // between parents cannot drop the last one.
    if (!adoptReference) child->addRef();
    if (append)
        childList.push_back(child);
    else
        childList.insert(childList.begin(), child);
    child->layerChanged.connect(this, &GUIWindow::onChildLayerChanged);
    // append only decides the place among equal layers: a layer 0 child appended to layers 0, 0, 5
    // ends up third, ahead of the 5.
    sortChildren();
    // The old parent's removeChild clears child->parent, so the new parent must be set after it.
    // It disconnects only the old parent's slot; the connection made above stays.
    if (child->parent && child->parent != this) child->parent->removeChild(child);
    child->parent = this;
    // The new child takes its own next step, whatever it did elsewhere.
    child->atRest = false;
    // The child's mark was cleared directly, without its ancestors. An awake child under a resting
    // window would get no step, so the chain above it is woken here.
    wake();
    child->calcScreenRect();
    calcScreenRect();
    childAdded.emit(*child, true);
    return true;
}

// Takes out every occurrence and releases one reference for each. Both signals are sent even when
// the child was not in the list; childRemoved then carries false and the child's parent stays as
// it is.
bool GUIWindow::removeChild(GUIWindow* child) {
    wake();
    if (!child) return false;
    Ref<GUIWindow> hold(child);
    childRemoving.emit(*child);
    bool removed = false;
    for (auto it = childList.begin(); it != childList.end();) {
        if (*it == child) {
            it = childList.erase(it);
            child->release();
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed) {
        child->parent = nullptr;
        if (GUISystem* gui = GUISystem::peekInstance()) gui->forgetWindowTree(child);
    }
    child->layerChanged.disconnect(this);
    childRemoved.emit(*child, removed);
    return removed;
}

void GUIWindow::removeAllChildren() {
    wake();
    GUIWindowList old;
    // The list is emptied first, so whatever looks at this window during the loop already finds it
    // without children.
    old.swap(childList);
    for (GUIWindow* child : old) {
        // A child that outlives this window must not point back at it.
        if (child->parent == this) child->parent = nullptr;
        child->layerChanged.disconnect(this);
        if (GUISystem* gui = GUISystem::peekInstance()) gui->forgetWindowTree(child);
        child->release();
    }
}

// Sets only the link upward; the new parent's child list is not touched, that is addChild's work.
// Leaving the old parent releases its list reference, so the caller must hold one of its own.
void GUIWindow::setParent(GUIWindow* newParent) {
    wake();
    if (parent && parent != newParent) parent->removeChild(this);
    parent = newParent;
    if (newParent) calcScreenRect();
}

void GUIWindow::getChildren(GUIWindowList& out) const { out.insert(out.end(), childList.begin(), childList.end()); }

void GUIWindow::getAllDescendants(GUIWindowList& out) const {
    for (GUIWindow* child : childList) {
        out.push_back(child);
        child->getAllDescendants(out);
    }
}

// Searches depth first, starting with this window; with duplicate names the first in child order
// wins.
GUIWindow* GUIWindow::findWindow(const std::wstring& name) {
    if (getName() == name) return this;
    for (GUIWindow* child : childList)
        if (GUIWindow* hit = child->findWindow(name)) return hit;
    return nullptr;
}

// With a and b in layer 0 and c in layer 5, moving a to the front first gives b, c, a; the sort
// then brings it to b, a, c. A window not in the list is not inserted.
void moveWithinLayer(GUIWindowList& list, GUIWindow* window, bool toFront) {
    const auto old = list.size();
    std::erase(list, window);
    if (list.size() != old) list.insert(toFront ? list.end() : list.begin(), window);
    sortByEbene(list);
}

void GUIWindow::sortChildren() { sortByEbene(childList); }

void GUIWindow::onChildLayerChanged() { sortChildren(); }

// --- layer order --------------------------------------------------------

void GUIWindow::bringChildToFront(GUIWindow* child) { moveChildInLayer(child, true); }

void GUIWindow::sendChildToBack(GUIWindow* child) { moveChildInLayer(child, false); }

void GUIWindow::moveChildInLayer(GUIWindow* child, bool toFront) {
    // A child the layout docks keeps its place in the list: the list's
    // order is the order of the row or column, and a pressed button moved
    // to its end would jump there at the next layout.
    const bool docked = options.layoutManager != nullptr && options.layoutManager->places(*child);
    if (!docked) moveWithinLayer(childList, child, toFront);
    // The climb goes on even when a docked child stayed put. It ends at the first window that may
    // not move, or at a top-level window, which the GUI system orders.
    if (!options.canBringToFront) return;
    if (!parent)
        toFront ? GUISystem::getInstance()->bringToFront(this) : GUISystem::getInstance()->sendToBack(this);
    else
        toFront ? parent->bringChildToFront(this) : parent->sendChildToBack(this);
}

void GUIWindow::bringToFront() { moveInLayer(true); }

void GUIWindow::sendToBack() { moveInLayer(false); }

void GUIWindow::moveInLayer(bool toFront) {
    if (!options.canBringToFront) return;
    if (!parent)
        toFront ? GUISystem::getInstance()->bringToFront(this) : GUISystem::getInstance()->sendToBack(this);
    else if (options.canBringParentToFront)
        toFront ? parent->bringToFront() : parent->sendToBack();
    else
        toFront ? parent->bringChildToFront(this) : parent->sendChildToBack(this);
}

// --- goals --------------------------------------------------------------

GUIAnimationsGoal& GUIWindow::getAnimationGoal(const std::wstring& name) {
    wake();
    for (GUIAnimationsGoal* goal : goals)
        if (goal->name == name) return *goal;
    // The caller may change it: it is held apart from the current goal.
    return keepStartGoal();
}

// Unlike getAnimationGoal this neither wakes the window nor splits off the start goal. The result
// may be currentGoal itself, so copy it before changing that one.
const GUIAnimationsGoal& GUIWindow::findAnimationGoal(const std::wstring& name) const {
    for (const GUIAnimationsGoal* goal : goals)
        if (goal->name == name) return *goal;
    return startGoalOrCurrent();
}

GUIAnimationsGoal& GUIWindow::keepStartGoal() {
    if (!startGoal) startGoal = std::make_unique<GUIAnimationsGoal>(currentGoal);
    return *startGoal;
}

void GUIWindow::setStartAndCurrentGoal(const GUIAnimationsGoal& goal) {
    // goal may be the held start goal itself.
    currentGoal = goal;
    startGoal.reset();
}

bool GUIWindow::hasAnimationGoal(const std::wstring& name) const {
    return std::any_of(goals.begin(), goals.end(), [&](const GUIAnimationsGoal* g) { return g->name == name; });
}

// With an overshoot the last key is again the target, so the goal past it is never returned.
const GUIAnimationsGoal& GUIWindow::getTargetGoal() const {
    if (!blend || blend->keys.empty()) return currentGoal;
    return blend->keys.back().value;
}

GUIAnimationsGoal GUIWindow::liveGoal() const {
    GUIAnimationsGoal live;
    live.rect = rectParams;
    live.drawOptions = drawOptions;
    live.options = options;
    return live;
}

void GUIWindow::applyGoal(const GUIAnimationsGoal& goal) {
    wake();
    rectParams = goal.rect;
    options = goal.options;
    drawOptions = goal.drawOptions;
    calcScreenRect();
}

// Makes the live state both start and current goal. Only rect, options and draw options are
// replaced; the start goal's name, speed and overshoot values carry over.
void GUIWindow::resetGoals() {
    wake();
    GUIAnimationsGoal& start = keepStartGoal();
    start.rect = rectParams;
    start.options = options;
    start.drawOptions = drawOptions;
    setStartAndCurrentGoal(start);
}

// Moves only the current goal to the live state. As blendToGoal takes the current goal as its
// first key, the next blend then starts from what is on screen.
void GUIWindow::resetInterpolatedGoal() {
    wake();
    keepStartGoal();
    currentGoal.rect = rectParams;
    currentGoal.options = options;
    currentGoal.drawOptions = drawOptions;
}

void GUIWindow::setGoal(const std::wstring& name) {
    wake();
    // A copy, because the found goal may be currentGoal, which is overwritten below.
    const GUIAnimationsGoal target = findAnimationGoal(name);
    if (blend) {
        blend->keys.clear();
        blend->calcTotalTime();
        blend->time = 0.0f;
    }
    keepStartGoal();
    // Even at 1.0 this is no plain copy of the target: the current and live goals supply what the
    // blend functions do not take from it.
    currentGoal = interpolateGoals(currentGoal, target, currentGoal, liveGoal(), 1.0);
    applyGoal(currentGoal);
    // A listener may release the window; it has to last until the second signal is out.
    Ref<GUIWindow> hold(this);
    goalChanged.emit(*this, currentGoal);
    goalReached.emit(*this, currentGoal);
}

void GUIWindow::blendToGoal(const std::wstring& name, const double& speedFactor, const bool& force) {
    wake();
    const GUIAnimationsGoal target = findAnimationGoal(name);
    // An unnamed target never counts as the one already aimed at, so it always starts anew.
    if (!force && !target.name.empty() && target.name == getTargetGoal().name) return;
    const double speed = speedFactor * target.speed;
    // A blend at speed 0 would never arrive, so the window jumps instead.
    if (speed == 0.0 || !std::isfinite(speed)) {
        setGoal(name);
        return;
    }
    GUIGoalBlend& made = ensureBlend();
    made.keys.clear();
    made.addKey(currentGoal, 1.0f, true);
    made.addKey(target, 1.0f, true);
    // Adds a swing past the target and back, making four keys: current, target, overshoot, target.
    // An overshootTime of 0.4 gives the last two 0.2 each. retargetBlend recognises an overshoot
    // by this count of four, so change both together.
    if (target.overshootPerc != 0.0f && target.overshootTime > 0.0f) {
        const float half = target.overshootTime * 0.5f;
        made.addKey(makeOvershootGoal(currentGoal, target, target.overshootPerc), half, true);
        made.addKey(target, half, true);
    }
    made.time = 0.0f;
    // Marks the blend for evaluation at its first step and keeps isStill from reporting rest
    // before that.
    made.dirty = true;
    made.speed = static_cast<float>(speed);
    Ref<GUIWindow> hold(this);
    // Listeners get a goal they may change; the copy keeps such changes out of the blend's keys.
    GUIAnimationsGoal announced = target;
    goalChanged.emit(*this, announced);
}

bool GUIWindow::isBlending() const { return blend && blend->totalTime > blend->time; }

// Swaps the destination of a blend while its time and first key stay, so it carries on from where
// it is. Without keys the window jumps to the goal; no goal signals are sent.
void GUIWindow::retargetBlend(const GUIAnimationsGoal& goal) {
    wake();
    // Works on a copy of the keys, so goal stays readable even if it refers to one of the blend's
    // own, as getTargetGoal returns.
    auto keys = blend ? blend->getKeys() : std::vector<GUIGoalBlend::Key>{};
    if (keys.empty()) {
        keepStartGoal();
        currentGoal = goal;
        applyGoal(currentGoal);
        return;
    }
    keys.back().value = goal;
    if (keys.size() == 4) {
        keys[1].value = goal;
        keys[2].value = makeOvershootGoal(keys[0].value, goal, goal.overshootPerc);
        keys[3].value = goal;
    }
    blend->keys = std::move(keys);
    blend->calcTotalTime();
}

void GUIWindow::onGoalInterpolate(GUIGoalBlend&, const GUIAnimationsGoal& a, const GUIAnimationsGoal& b, const float& t,
                                  GUIAnimationsGoal& out) {
    // applyGoal overwrites the layer, so the old one is noted first; the parent re-sorts only on a
    // real change, not at every step.
    const uint32_t oldEbene = drawOptions.ebene;
    keepStartGoal();
    currentGoal = interpolateGoals(a, b, currentGoal, liveGoal(), t);
    out = currentGoal;
    applyGoal(currentGoal);
    if (drawOptions.ebene != oldEbene) layerChanged.emit();
}

void GUIWindow::onBlendEnd(GUIGoalBlend&) {
    Ref<GUIWindow> hold(this);
    goalReached.emit(*this, currentGoal);
}

// --- update -------------------------------------------------------------

void GUIWindow::update(double dt) {
    Ref<GUIWindow> hold(this);
    // The end is reported after the last step's value is applied, and only
    // by the step that arrives there (a step at the start evaluates too).
    if (blend) {
        // With a total of 2.0 and the time at 1.9, a step of 0.2 arrives and reports the end; at
        // the next step beforeEnd is false, so it is not reported twice.
        const bool beforeEnd = blend->time < blend->totalTime;
        if (blend->step(static_cast<float>(dt * blend->speed)) != 0 && beforeEnd && blend->time >= blend->totalTime)
            onBlendEnd(*blend);
    } else {
        // A blend without keys: its step only clears the first-step mark.
        blendUnstepped = false;
    }
    updateParts(dt);
    GUIInputState& in = inputState;
    if (in.pressCounting) {
        in.pressTime += dt;
        // Past the longest click nothing reads the time any more: once a
        // window was clicked it would otherwise never rest.
        if (in.pressTime > GUIInputState::CLICK_LONGEST) in.pressCounting = false;
    }
    if (in.hovered) {
        if (in.hoverTime <= in.hoverTimeWanted) in.hoverTime += dt;
        // The blend times are seconds for the full way: with activeBlend 0.25, a step of 0.05 adds
        // 0.2. Zero or less switches at once and avoids the division.
        in.hoverBlend = drawOptions.activeBlend <= 0.0 ? 1.0 : in.hoverBlend + dt / drawOptions.activeBlend;
    } else {
        in.hoverBlend = drawOptions.inactiveBlend <= 0.0 ? 0.0 : in.hoverBlend - dt / drawOptions.inactiveBlend;
    }
    // isStill compares with exactly 0.0 and 1.0; without the clamp the value would run past them
    // and the window would never rest.
    in.hoverBlend = std::clamp(in.hoverBlend, 0.0, 1.0);
    // Goes by index and reads the size anew each time, because a child's step can change this
    // list, for example when its new layer makes it re-sort.
    for (std::size_t i = 0; i < childList.size(); ++i) {
        if (!childList[i]->atRest) childList[i]->update(dt);
    }
    // A step of one child may have woken another, or this window; only
    // what is still at rest after all of them counts.
    bool rest = isStill();
    for (const GUIWindow* child : childList) rest = rest && child->atRest;
    atRest = rest;
}

// Must cover everything update advances. State that is stepped but not tested here would freeze
// once the window rests. A blend with negative speed is finished at time 0, not at its total time.
bool GUIWindow::isStill() const {
    const bool blendStill =
        blend ? !blend->dirty && (blend->speed == 0.0f ||
                                  (blend->speed > 0.0f ? blend->time >= blend->totalTime : blend->time <= 0.0f))
              : !blendUnstepped;
    const GUIInputState& in = inputState;
    return blendStill && movers.empty() && (drawer == nullptr || !drawer->moves()) && !drawOptions.aniNormal &&
           !drawOptions.aniMark && !drawOptions.aniBackground && !drawOptions.aniForeground && !in.pressCounting &&
           !(in.hovered && in.hoverTime <= in.hoverTimeWanted) && in.hoverBlend == (in.hovered ? 1.0 : 0.0);
}

// --- state --------------------------------------------------------------

double GUIWindow::getAbsoluteAlpha() const {
    // Alpha multiplies up the tree: 0.5 inside a parent of 0.5 gives 0.25.
    return parent ? drawOptions.alpha * parent->getAbsoluteAlpha() : drawOptions.alpha;
}

platform::math::Color GUIWindow::getDrawColor() const {
    platform::math::Color c = drawOptions.modulateColor;
    c.a = static_cast<float>(c.a * getAbsoluteAlpha());
    return c;
}

bool GUIWindow::isEnabledUpwards() const {
    for (const GUIWindow* w = this; w; w = w->parent)
        if (!w->options.enabled) return false;
    return true;
}

// A value that changes the window's picture has to be added here, or its change alone will not
// lead to a redraw.
void GUIWindow::addToPictureStamp(PictureStamp& stamp) const {
    stamp.add(screenRect.x_min).add(screenRect.y_min).add(screenRect.x_max).add(screenRect.y_max);
    stamp.add(drawOptions.alpha).add(drawOptions.modulateColor).add(options.enabled).add(options.drawSubWindows);
    stamp.add(inputState.focused).add(inputState.hovered).add(inputState.hoverBlend).add(blend ? blend->time : 0.0f);
    stamp.add(drawOptions.texNormal.get()).add(drawOptions.texPress.get()).add(drawOptions.texMark.get());
    stamp.add(drawOptions.texPressMark.get()).add(drawOptions.texDisable.get()).add(drawOptions.texBackground.get());
    stamp.add(drawOptions.texForeground.get());
    for (const Texture2DAnimation* ani : {drawOptions.aniNormal.get(), drawOptions.aniMark.get(),
                                          drawOptions.aniBackground.get(), drawOptions.aniForeground.get()}) {
        // The frame index makes a running animation change the stamp; an empty slot adds a null
        // pointer and -1.
        stamp.add(ani).add(ani ? ani->getCurrentFrameIndex() : -1);
    }
    if (drawer) {
        platform::math::Color color{};
        drawer->getColor(color);
        stamp.add(drawer).add(color);
    }
    stamp.add(childList.size());
}

}  // namespace Orvo
