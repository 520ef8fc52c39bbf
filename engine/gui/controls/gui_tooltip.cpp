/*
 * Decides when the tip for the hovered window appears, what it says and where it sits.
 * onHoverChanged picks the tooltip set of the new target, and both it and onMouseMove can move
 * showAt, a mark on the target's hover time. update compares the two and starts a blend to "AN" or
 * "AUS" when the outcome changes. Positions and sizes go through place, which writes them into
 * rectParams and then into the running blend so that the two agree. The label, the set and the
 * target are counted references, exchanged through swapTooltipRef and released in the destructor.
 */
#include "engine/gui/controls/gui_tooltip.h"

#include <cmath>
#include <cwchar>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/gui_tooltip_param.h"
#include "engine/runtime/input/mouse_state.h"

namespace Orvo {

namespace {

// One or two booleans: x, then y (one value sets both).
void readTooltipAxisFlags(const XMLNode& node, const wchar_t* key, bool (&out)[2]) {
    // A missing or blank attribute leaves out as it was. "1" gives true for both axes, "1 0" gives
    // true for x and false for y; a word that is no number counts as 0.
    const XMLAttribute* a = node.findAttribute(key);
    if (!a) return;
    const std::vector<std::wstring> words = splitAtBlanks(a->getValue());
    if (words.empty()) return;
    out[0] = out[1] = std::wcstol(words[0].c_str(), nullptr, 10) != 0;
    if (words.size() > 1) out[1] = std::wcstol(words[1].c_str(), nullptr, 10) != 0;
}

// One or two floats x and y (y defaults to x).
bool readTooltipPair(const XMLNode& node, const wchar_t* key, float& x, float& y) {
    const XMLAttribute* a = node.findAttribute(key);
    if (!a) return false;
    const std::vector<std::wstring> words = splitAtBlanks(a->getValue());
    if (words.empty()) return false;
    x = y = std::wcstof(words[0].c_str(), nullptr);
    if (words.size() > 1) y = std::wcstof(words[1].c_str(), nullptr);
    // On false, x and y may hold a non-finite value, so callers use them only after true.
    return std::isfinite(x) && std::isfinite(y);
}

// Copies the three parts of one axis and leaves the other axis alone, which lets place skip an
// axis marked static.
void setTooltipAxis(GUIPosParam& to, const GUIPosParam& from, int axis) {
    if (axis == 0) {
        to.x_rel = from.x_rel;
        to.x_off = from.x_off;
        to.x_rel_screen = from.x_rel_screen;
    } else {
        to.y_rel = from.y_rel;
        to.y_off = from.y_off;
        to.y_rel_screen = from.y_rel_screen;
    }
}

template <class T>
void swapTooltipRef(T*& slot, T* value) {
    // The new value gains its reference before the old one is released, so storing the object that
    // is already in the slot can't drop its count to zero on the way.
    if (value) value->addRef();
    T* old = slot;
    slot = value;
    if (old) old->release();
}

}  // namespace

GUITooltip::GUITooltip(XMLNode& node) : GUIWindow(node) {
    // These defaults must be set before readParams runs. A POS_OFFSET or SIZE_OFFSET child
    // replaces its default whole, because GUIPosParam::readConfig starts from a fresh value.
    posOffset.x_off = posOffset.y_off = 50.0f;
    sizeOffset.x_off = sizeOffset.y_off = 20.0f;
    applyVorlage(vorlagePre);
    if (XMLNode* params = node.getChild(L"TOOLTIP_PARAMS")) readParams(*params);
    setUserId(userId);
}

// Of the tip's own members only settings are copied. The label, set, target, shown flag and mouse
// positions keep their member initialisers, so the copy starts hidden and shares no reference with
// its source.
GUITooltip::GUITooltip(const GUITooltip& other)
    : GUIWindow(other),
      active(other.active),
      tooltipId(other.tooltipId),
      showAt(other.showAt),
      delay(other.delay),
      posOffset(other.posOffset),
      sizeOffset(other.sizeOffset),
      defaultSize(other.defaultSize),
      useDefaultTip(other.useDefaultTip),
      onlyStaticMaxDist(other.onlyStaticMaxDist),
      onlyStatic(other.onlyStatic),
      staticPosition{other.staticPosition[0], other.staticPosition[1]},
      staticSize{other.staticSize[0], other.staticSize[1]} {}

GUITooltip::~GUITooltip() {
    if (label) label->release();
    if (tipParam) tipParam->release();
    if (target) target->release();
}

GUIWindow* GUITooltip::clone() const { return new GUITooltip(*this); }

void GUITooltip::readParams(XMLNode& params) {
    // delay is the lasting setting, while showAt is the working mark that later calls compute from
    // it.
    if (const XMLAttribute* a = params.findAttribute(L"TIMER")) delay = showAt = a->getDouble();
    if (const XMLAttribute* a = params.findAttribute(L"USE_DEFAULT_TIP")) useDefaultTip = a->getInt() != 0;
    if (const XMLAttribute* a = params.findAttribute(L"TOOLTIP_ID"))
        tooltipId = static_cast<uint32_t>(std::wcstoul(a->getValue().c_str(), nullptr, 10));
    if (const XMLAttribute* a = params.findAttribute(L"ONLY_STATIC")) onlyStatic = a->getInt() != 0;
    if (const XMLAttribute* a = params.findAttribute(L"ONLY_STATIC_MAX_DIST")) onlyStaticMaxDist = a->getFloat();
    readTooltipAxisFlags(params, L"STATIC_POSITION", staticPosition);
    readTooltipAxisFlags(params, L"STATIC_SIZE", staticSize);
    if (const XMLAttribute* a = params.findAttribute(L"LABEL"))
        if (auto* found = dynamic_cast<GUILabel*>(findWindow(a->getValue()))) swapTooltipRef(label, found);
    if (label) {
        if (const XMLNode* border = params.getChild(L"RAND_SIZE")) {
            GUIRectParams& r = label->getRectParams();
            float x = 0.0f, y = 0.0f;
            if (readTooltipPair(*border, L"REL", x, y)) {
                r.position.x_rel = x;
                r.position.y_rel = y;
                // The border is taken off both sides: a REL of 0.1 puts the label at 0.1 with size
                // 0.8, and an OFF of 5 moves it by 5 and shrinks it by 10.
                r.size.x_rel = 1.0f - 2.0f * x;
                r.size.y_rel = 1.0f - 2.0f * y;
            }
            if (readTooltipPair(*border, L"OFF", x, y)) {
                r.position.x_off = x;
                r.position.y_off = y;
                r.size.x_off = -2.0f * x;
                r.size.y_off = -2.0f * y;
            }
        }
        if (XMLNode* labelParams = params.getChild(L"LABEL_PARAMS")) label->readLabelParams(*labelParams);
        label->resetGoals();
    }
    if (const XMLNode* n = params.getChild(L"POS_OFFSET")) posOffset.readConfig(*n);
    if (const XMLNode* n = params.getChild(L"SIZE_OFFSET")) sizeOffset.readConfig(*n);
    if (const XMLNode* n = params.getChild(L"DEFAULT_SIZE")) defaultSize.readConfig(*n);
}

bool GUITooltip::isStill() const {
    if (!GUIWindow::isStill()) return false;
    // With nothing to show, a tip that is still shown needs one more update to blend out.
    if (target == nullptr || !active || tipParam == nullptr) return !shown;
    // A listener may give the set another text at any time.
    if (tipParam->textRequested.connection_count() != 0) return false;
    // Waiting, the tip steps until the target's hover time passes the mark
    // (it shows then, or has no text to show); shown, nothing is left to do
    // until the pointer, the hovered window or the set changes.
    return shown || targetHoverTime() > showAt;
}

void GUITooltip::setActive(const bool& on) {
    wake();
    active = on;
    if (!on) options.visible = false;
}

// A timer in the tooltip set takes precedence over the tip's own TIMER value.
double GUITooltip::delayOf(const GUITooltipParam& set) const { return set.hasTimer() ? set.getTimer() : delay; }

double GUITooltip::targetHoverTime() const { return target ? target->getInputState().hoverTime : 0.0; }

void GUITooltip::setTipParam(GUITooltipParam* set) { swapTooltipRef(tipParam, set); }

void GUITooltip::holdTargetHoverTime() {
    // Passes on the current showAt, so it has to be called again after each change of that mark.
    if (target && tipParam) target->wantHoverTime(showAt);
}

void GUITooltip::onHoverChanged(GUIWindow* window) {
    wake();
    retarget(window);
    holdTargetHoverTime();
}

void GUITooltip::retarget(GUIWindow* window) {
    // Keeps the old set alive past setTipParam(nullptr), so that the comparisons below still have
    // a valid object.
    Ref<GUITooltipParam> previous(tipParam);
    setTipParam(nullptr);
    swapTooltipRef(target, window);
    // tipParam is null here, so the next update blends out a tip that is still shown.
    if (!target || !label) return;

    GUITooltipParam* set = target->findTooltipParamById(tooltipId);
    if (!set && useDefaultTip) set = target->getTooltipParam();
    setTipParam(set);
    // A disabled set is dropped and from here on counts as no set at all.
    if (tipParam && !tipParam->isEnabled()) {
        blendToGoal(L"AUS", 1.0, false);
        setTipParam(nullptr);
    }
    // The same set, or one that compares equal, leaves showAt, anchor and shown untouched.
    if (tipParam == previous.get()) return;
    if (tipParam && previous && *tipParam == *previous) return;

    anchor[0] = mousePixel[0];
    anchor[1] = mousePixel[1];
    if (tipParam) {
        // The mark lies on the target's own clock: with 0.2 already counted and a delay of 1.0 it
        // becomes 1.2.
        showAt = targetHoverTime() + delayOf(*tipParam);
        label->setText(tipParam->getText());
        shown = false;
        setGoal(L"AUS");
    } else {
        showAt = delay;
        blendToGoal(L"AUS", 1.0, false);
    }
    place(PLACE_POSITION | PLACE_SIZE);
}

void GUITooltip::onMouseMove(MouseState& state) {
    wake();
    mouseRel[0] = state.normX;
    mouseRel[1] = state.normY;
    mousePixel[0] = state.pixelX;
    mousePixel[1] = state.pixelY;
    if (onlyStatic) {
        const float dist = std::hypot(mousePixel[0] - anchor[0], mousePixel[1] - anchor[1]);
        // Small moves neither hide the tip nor restart the delay. With a limit of 5 and the anchor
        // at (100, 100), a pointer at (103, 103) stays within it, while (103, 104) is exactly 5
        // away and starts over.
        if (dist < onlyStaticMaxDist) {
            place(PLACE_POSITION);
            return;
        }
        shown = false;
        if (!tipParam) return;
        showAt = targetHoverTime() + delayOf(*tipParam);
        blendToGoal(L"AUS", 1.0, false);
        place(PLACE_POSITION | PLACE_SIZE);
        anchor[0] = mousePixel[0];
        anchor[1] = mousePixel[1];
        holdTargetHoverTime();
        return;
    }
    // Every move restarts the delay until the tip shows.
    if (!shown && tipParam) showAt = targetHoverTime() + delayOf(*tipParam);
    holdTargetHoverTime();
    place(PLACE_POSITION);
}

void GUITooltip::update(double dt) {
    GUIWindow::update(dt);
    // Holds a reference to this tip until update returns, should a call below give up the last
    // other one.
    Ref<GUITooltip> hold(this);
    if (target && active) {
        // A tip without text shows nothing (an empty box would only hide
        // what lies under it).
        if (targetHoverTime() > showAt && tipParam && !tipParam->getText().empty()) {
            if (!shown) {
                // Later moves are measured from the point where the tip appeared.
                anchor[0] = mousePixel[0];
                anchor[1] = mousePixel[1];
                shown = true;
                blendToGoal(L"AN", 1.0, false);
                place(PLACE_NONE);
            }
        } else if (shown) {
            shown = false;
            blendToGoal(L"AUS", 1.0, false);
            place(PLACE_NONE);
        }
        if (tipParam && label) {
            // A textRequested listener may change the text at any time.
            const std::wstring before = label->getText();
            label->setText(tipParam->getText());
            // Measuring the text is needed only when it has really changed.
            if (label->getText() != before) place(PLACE_SIZE);
        }
    } else if (shown) {
        shown = false;
        blendToGoal(L"AUS", 1.0, false);
        place(PLACE_NONE);
    }
}

// mode tells which parts to recompute. PLACE_NONE recomputes neither and only hands the current
// rectangle to the goal that a blend has just been started for.
void GUITooltip::place(unsigned mode) {
    if (mode & PLACE_POSITION) {
        GUIPosParam p;
        p.x_rel = mouseRel[0];
        p.y_rel = mouseRel[1];
        p = p + posOffset;
        for (int axis = 0; axis < 2; ++axis)
            if (!staticPosition[axis]) setTooltipAxis(rectParams.position, p, axis);
    }
    if ((mode & PLACE_SIZE) && label) {
        // DEFAULT_SIZE is the width a word-wrapping label breaks its lines in
        // while the text is measured.
        GUIRectParams& labelRect = label->getRectParams();
        // The label's own size is swapped out only for the measurement and must be restored
        // afterwards.
        const GUIPosParam saved = labelRect.size;
        labelRect.size = defaultSize;
        label->calcScreenRect();
        platform::gfx::Rect r;
        label->getTextRect(r);
        labelRect.size = saved;
        GUIPosParam s;
        s.x_off = static_cast<float>(r.width());
        s.y_off = static_cast<float>(r.height());
        // A text of 120 by 16 with the default offset of 20 gives a tip of 140 by 36.
        s = s + sizeOffset;
        for (int axis = 0; axis < 2; ++axis)
            if (!staticSize[axis]) setTooltipAxis(rectParams.size, s, axis);
    }
    // Has to run before the goal is filled, since it may still shift rectParams.position.
    if (mode != PLACE_NONE) keepInsideParent();
    GUIAnimationsGoal goal = getTargetGoal();
    // Without this the blend would head for the rectangle stored in the goal instead of the one
    // just computed.
    goal.rect.position = rectParams.position;
    goal.rect.size = rectParams.size;
    retargetBlend(goal);
    resetInterpolatedGoal();
    if (mode != PLACE_NONE) calcScreenRect();
}

void GUITooltip::keepInsideParent() {
    // screenRect must match the current rectParams before it is compared with the bounds.
    calcScreenRect();
    const FRect bounds = parent ? parent->getScreenRect() : guiScreenRect();
    FRect moved = screenRect;
    moved.keepInside(bounds);
    // The shift goes into the offset part alone: if x_min moves from 1000 to 980, x_off loses 20.
    rectParams.position.x_off -= screenRect.x_min - moved.x_min;
    rectParams.position.y_off -= screenRect.y_min - moved.y_min;
}

}  // namespace Orvo
