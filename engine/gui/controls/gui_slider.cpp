/*
 * Keeps a number inside a range and shows it as a knob on a track. A dragged knob, a clicked step
 * button and calls to setValue or setRange all go through changeValue, which clamps, snaps and
 * announces the number, and then through placeKnob, which turns it into an offset along the track.
 * The second call is needed because changeValue does not move the knob. The slider holds its own
 * reference to its parts besides the window tree, so a part can leave the tree and return.
 * placeKnob relies on knob and track being there, so the constructors create both before calling
 * it.
 */
#include "engine/gui/controls/gui_slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/picture_changes.h"
#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/gui_description.h"

namespace Orvo {

namespace {

// A missing child node gives null, which the constructor accepts for the buttons and replaces with
// a plain window for knob and track.
template <class Part>
GUIWindow* buildSliderPart(XMLNode& params, const wchar_t* key) {
    XMLNode* node = params.getChild(key);
    return node ? new Part(*node) : nullptr;
}

void copySliderPart(GUIWindow*& mine, const GUIWindow* theirs) {
    if (theirs) mine = theirs->clone();
}

}  // namespace

GUISlider::GUISlider(XMLNode& node) : GUIWindow(node) {
    bool useLoadedPos = false;
    // Without this node the defaults from the class stay: range 0 to 10, value 5, step 3, no
    // buttons and no label.
    if (XMLNode* params = node.getChild(L"SLIDER_PARAMS")) {
        readAttributeFlag(*params, L"SHOW_BUTTONS", showButtons);
        readAttributeFlag(*params, L"ALTERNATE_MODE", alternateMode);
        readAttributeFlag(*params, L"HORIZONTAL", horizontal);
        readAttributeFlag(*params, L"SHOW_LABEL", showLabel);
        readAttributeFlag(*params, L"SHOW_LABEL_ON_SLIDER_INNEN", labelOnKnob);
        if (const XMLAttribute* a = params->findAttribute(L"GRANULARITAET")) granularity = a->getFloat();
        readAttributeFlag(*params, L"USE_LOADED_SLIDER_POS", useLoadedPos);
        if (const XMLAttribute* a = params->findAttribute(L"VALUE_RANGE")) {
            const std::vector<std::wstring> words = splitAtBlanks(a->getValue());
            // One word collapses the range: "3" makes minimum, maximum and value 3. With "2 8" the
            // range is 2 to 8 and the value starts at 2, unless VALUE, read afterwards, replaces
            // it.
            if (!words.empty()) minValue = maxValue = value = XMLProperty(words[0]).getFloat();
            if (words.size() > 1) maxValue = XMLProperty(words[1]).getFloat();
        }
        if (const XMLAttribute* a = params->findAttribute(L"VALUE")) value = a->getFloat();
        if (const XMLAttribute* a = params->findAttribute(L"VALUE_CHANGE")) valueChange = a->getFloat();
        leftButton = buildSliderPart<GUIButton>(*params, L"BUTTON_LEFT");
        rightButton = buildSliderPart<GUIButton>(*params, L"BUTTON_RIGHT");
        for (GUIWindow* b : {leftButton, rightButton})
            if (b) {
                b->getOptions().usableForLayoutManager = true;
                connectButton(b);
            }
        label = buildSliderPart<GUILabel>(*params, L"LABEL");
        innerWindow = buildSliderPart<GUIWindow>(*params, L"SLIDER_INNEN");
        outerWindow = buildSliderPart<GUIWindow>(*params, L"SLIDER_AUSSEN");
    }
    // From here on the knob is never null, and the same goes for the track two lines down.
    if (!innerWindow) innerWindow = new GUIWindow(L"_INNEN");
    innerWindow->dragged.connect(this, &GUISlider::onKnobDragged);
    if (!outerWindow) outerWindow = new GUIWindow(L"_AUSSEN");
    outerWindow->getOptions().usableForLayoutManager = true;
    outerWindow->rectChanged.connect(this, &GUISlider::onTrackRectChanged);

    // Knob and track have to exist by now, because copyFromVorlage stops after the base part
    // without them.
    applyVorlage(vorlagePre);

    // Taken after the template had its say and before placeKnob first overwrites the position,
    // since placeKnob starts from this value on each call.
    knobBasePosition = innerWindow->getRectParams().position;
    outerWindow->addChild(innerWindow);

    if (showLabel) {
        if (!label) label = new GUILabel(getName() + L"_LABEL");
        // Unless the loaded position is wanted, the label gets no offset and the full relative
        // size, so it covers the knob or track it is added to.
        if (!useLoadedPos) {
            GUIRectParams& r = label->getRectParams();
            r.position = GUIPosParam();
            r.size = GUIPosParam();
            r.size.x_rel = 1.0f;
            r.size.y_rel = 1.0f;
        }
        GUIWindowOptions& o = label->getOptions();
        o.canBringParentToFront = true;
        o.activateParent = true;
        o.enabled = false;
        o.inputIgnore = 1;
        (labelOnKnob ? innerWindow : outerWindow)->addChild(label);
    }
    if (showButtons) {
        addButton(leftButton, true);
        addButton(rightButton, false);
    }
    innerWindow->getOptions().mouseMove = true;
    innerWindow->getOptions().canBringToFront = false;

    GUIWindowOptions& track = outerWindow->getOptions();
    if (alternateMode) {
        // A missing button counts as zero width. With a left button 20 wide and a right one 30
        // wide, the track starts at 20 and its size is the full width minus 50, so 150 in a slider
        // of 200.
        const GUIPosParam none;
        const GUIPosParam& ls = leftButton ? leftButton->getRectParams().size : none;
        const GUIPosParam& rs = rightButton ? rightButton->getRectParams().size : none;
        GUIRectParams& r = outerWindow->getRectParams();
        r.position.x_off = ls.x_off;
        r.position.x_rel = ls.x_rel;
        r.size.x_off = -(ls.x_off + rs.x_off);
        r.size.x_rel = 1.0f - (ls.x_rel + rs.x_rel);
    } else {
        track.setLayoutManager(L"DEFAULT");
        track.layoutParam = L"FILL";
        track.canBringToFront = false;
        track.activateParent = true;
    }
    // The base method is named explicitly because the slider's own addChild refuses every window.
    GUIWindow::addChild(outerWindow);

    for (GUIWindow* part : {innerWindow, outerWindow, leftButton, rightButton, label})
        if (part) part->copyTooltipParams(*this);

    // Only a value that clamping or snapping changes is announced.
    changeValue(value);
    placeKnob();
}

// Clones the parts one by one, then rebuilds the tree and connects the slots to the new slider.
// valueChanged is not copied, so listeners of the source do not hear the copy. knobBasePosition
// comes from the source's field, as the knob's current position already contains the offset for
// the value.
GUISlider::GUISlider(const GUISlider& other)
    : GUIWindow(other),
      showButtons(other.showButtons),
      showLabel(other.showLabel),
      labelOnKnob(other.labelOnKnob),
      minValue(other.minValue),
      maxValue(other.maxValue),
      value(other.value),
      valueChange(other.valueChange),
      alternateMode(other.alternateMode),
      knobBasePosition(other.knobBasePosition),
      horizontal(other.horizontal),
      granularity(other.granularity) {
    copySliderPart(leftButton, other.leftButton);
    copySliderPart(rightButton, other.rightButton);
    copySliderPart(label, other.label);
    copySliderPart(innerWindow, other.innerWindow);
    copySliderPart(outerWindow, other.outerWindow);
    for (GUIWindow* b : {leftButton, rightButton})
        if (b) connectButton(b);
    outerWindow->addChild(innerWindow);
    if (showLabel && label) (labelOnKnob ? innerWindow : outerWindow)->addChild(label);
    if (showButtons)
        for (GUIWindow* b : {leftButton, rightButton})
            if (b) GUIWindow::addChild(b);
    GUIWindow::addChild(outerWindow);
    innerWindow->dragged.connect(this, &GUISlider::onKnobDragged);
    outerWindow->rectChanged.connect(this, &GUISlider::onTrackRectChanged);
    placeKnob();
}

GUISlider::~GUISlider() {
    // The slider's own removeAllChildren is empty, so the base version is called by name. The tree
    // lets go of the parts first, then the loop gives back the slider's own references.
    GUIWindow::removeAllChildren();
    for (GUIWindow* part : {leftButton, rightButton, label, innerWindow, outerWindow})
        if (part) part->release();
}

GUIWindow* GUISlider::clone() const { return new GUISlider(*this); }

void GUISlider::connectButton(GUIWindow* button) { button->leftClicked.connect(this, &GUISlider::onButtonClicked); }

// Accepts null, so callers need not check. In alternate mode the button keeps its own rectangle;
// otherwise it docks at the start or end of the slider's axis, which for a vertical slider means
// top or bottom.
void GUISlider::addButton(GUIWindow* button, bool left) {
    if (!button) return;
    GUIWindow::addChild(button);
    if (alternateMode) return;
    button->getOptions().setLayoutManager(L"DEFAULT");
    button->getOptions().layoutParam = horizontal ? (left ? L"LEFT" : L"RIGHT") : (left ? L"TOP" : L"BOTTOM");
}

void GUISlider::setUserId(const std::wstring& id) {
    for (GUIWindow* part : {leftButton, rightButton, label, outerWindow, innerWindow})
        if (part) part->setUserId(id);
}

bool GUISlider::addChild(GUIWindow*, const bool&, const bool&) { return false; }

void GUISlider::changeValue(float v) {
    const float before = value;
    // If the bounds are reversed, the minimum wins.
    v = std::max(std::min(v, maxValue), minValue);
    // Rounds to a multiple of the granularity, counted from zero and not from minValue. With 0.5,
    // a value of 3.3 gives 6.6 + 0.5 = 7.1, cut to 7, so 3.5. Zero or a negative granularity, the
    // default, turns snapping off.
    if (granularity > 0.0f) v = std::trunc(v / granularity + 0.5f) * granularity;
    value = v;
    if (value != before) {
        // The GUI stamps resting windows only now and then.
        wake();
        // A slot may drop the last outside reference to the slider; this one keeps it alive until
        // the signal has returned.
        Ref<GUIWindow> hold(this);
        // The signal passes a reference. A slot that calls setValue changes the member, but later
        // slots still get the number this call announced.
        const float announced = value;
        valueChanged.emit(*this, announced);
    }
}

void GUISlider::setValue(const float& v) {
    changeValue(v);
    placeKnob();
}

// Both bounds are set before clamping, so the value is judged against the new range only: 5
// becomes 6 in a range of 6 to 9 and is announced. The knob is placed even if the value stays,
// because its share of the range may differ.
void GUISlider::setRange(const float& min, const float& max) {
    minValue = min;
    maxValue = max;
    changeValue(value);
    placeKnob();
}

void GUISlider::placeKnob() {
    const FRect track = outerWindow->getScreenRect();
    const FRect knob = innerWindow->getScreenRect();
    const float freeLength = horizontal ? track.getWidth() - knob.getWidth() : track.getHeight() - knob.getHeight();
    // An empty range or a track no longer than the knob has no place to
    // map to: the knob stays at the start.
    const float range = maxValue - minValue;
    // With a range of 0 to 10, a value of 5, a track of 220 and a knob of 20, the free length is
    // 200 and the knob goes to 100.
    const float along = range != 0.0f && freeLength > 0.0f ? (value - minValue) / range * freeLength : 0.0f;
    GUIPosParam& pos = innerWindow->getRectParams().position;
    // Starting from the base keeps the loaded position across the track, while the axis along it
    // is replaced below.
    pos = knobBasePosition;
    if (horizontal) {
        pos.x_rel = 0.0f;
        pos.x_off = along;
    } else {
        pos.y_rel = 0.0f;
        pos.y_off = along;
    }
    // onKnobDragged reads the knob's screen rectangle, so it has to match the new position.
    innerWindow->calcScreenRect();
}

// One slot serves both buttons and tells them apart by address. Clamping ends the steps at the
// bounds: with the defaults, 5 goes to 8 and then to 10, not 11.
void GUISlider::onButtonClicked(GUIWindow& button) {
    if (&button == leftButton)
        changeValue(value - valueChange);
    else if (&button == rightButton)
        changeValue(value + valueChange);
    else
        return;
    placeKnob();
}

void GUISlider::onKnobDragged(GUIWindow& knob) {
    if (&knob != innerWindow) return;
    const FRect track = outerWindow->getScreenRect();
    const FRect k = innerWindow->getScreenRect();
    const float freeLength = horizontal ? track.getWidth() - k.getWidth() : track.getHeight() - k.getHeight();
    // The inverse of placeKnob: a knob at 150 on a track starting at 100 is 50 along, and with a
    // free length of 200 that is a quarter, or 2.5 in a range of 0 to 10.
    const float d = horizontal ? k.x_min - track.x_min : k.y_min - track.y_min;
    // Without free track length every place along it is the start.
    const float fraction = freeLength > 0.0f ? d / freeLength : 0.0f;
    changeValue(minValue + (maxValue - minValue) * fraction);
    // Needed even if the value did not change: it pulls back a knob dragged past an end, between
    // two snap steps or off the track's axis.
    placeKnob();
}

// A resized track has another free length, so the same value needs a new offset; nothing is
// announced.
void GUISlider::onTrackRectChanged(GUIWindow& window) {
    if (&window == outerWindow) placeKnob();
}

void GUISlider::update(double dt) {
    GUIWindow::update(dt);
    if (!showButtons || childList.size() <= 2) return;
    // A layout manager of the slider places the buttons before the track:
    // the three parts lead the list in this order; other children follow.
    GUIWindowList wanted;
    for (GUIWindow* part : {leftButton, rightButton, outerWindow})
        if (part && std::find(childList.begin(), childList.end(), part) != childList.end()) wanted.push_back(part);
    // In the usual case the order is right already and the frame costs no more than this
    // comparison.
    if (std::equal(wanted.begin(), wanted.end(), childList.begin())) return;
    GUIWindowList reordered = wanted;
    for (GUIWindow* child : childList)
        if (std::find(wanted.begin(), wanted.end(), child) == wanted.end()) reordered.push_back(child);
    // Holds the same windows in a new order; none is added or dropped.
    childList.swap(reordered);
    calcScreenRect();
}

void GUISlider::copyFromVorlage(GUIWindow* vorlage, const unsigned& mask) {
    GUIWindow::copyFromVorlage(vorlage, mask);
    // A template of another type, or null, gives null here and contributes only the base part.
    auto* other = dynamic_cast<GUISlider*>(vorlage);
    // The window part's constructor copies before the parts exist.
    if (!other || other == this || !innerWindow || !outerWindow) return;
    const unsigned m = other->getVorlageMask() & mask;
    // Clones a template part only where this slider has none, so parts of its own are kept. The
    // clone becomes the slider's own reference.
    const auto missing = [this](GUIWindow*& mine, GUIWindow* theirs, bool button) {
        if (mine || !theirs) return;
        mine = theirs->clone();
        mine->copyTooltipParams(*this);
        if (button) {
            mine->getOptions().usableForLayoutManager = true;
            connectButton(mine);
        }
    };
    missing(label, other->label, false);
    missing(leftButton, other->leftButton, true);
    missing(rightButton, other->rightButton, true);
    const unsigned partMask = m | 3u;
    // The pairs copy the pointers, so this list has to be built after the missing parts were
    // filled in.
    for (auto [mine, theirs] : {std::pair{label, other->label}, std::pair{leftButton, other->leftButton},
                                std::pair{rightButton, other->rightButton}, std::pair{outerWindow, other->outerWindow},
                                std::pair{innerWindow, other->innerWindow}})
        if (mine && theirs) mine->copyFromVorlage(theirs, partMask);
    knobBasePosition = other->knobBasePosition;
    // Copied directly, so no signal is sent here; the constructor later runs the value through
    // changeValue.
    if (m & 0x20u) {
        minValue = other->minValue;
        maxValue = other->maxValue;
        value = other->value;
        valueChange = other->valueChange;
        granularity = other->granularity;
    }
    if (m & 0x40u) {
        horizontal = other->horizontal;
        showLabel = other->showLabel;
        labelOnKnob = other->labelOnKnob;
        showButtons = other->showButtons;
        alternateMode = other->alternateMode;
        outerWindow->addChild(innerWindow);
        // Empties the slider's list so that the flags just copied decide what goes back in. The
        // slider's own references keep the parts alive meanwhile.
        GUIWindow::removeAllChildren();
        // labelOnKnob may have changed, so the label leaves its old parent before it joins the
        // knob or the track.
        if (label && label->getParent()) label->getParent()->removeChild(label);
        if (showLabel && label) (labelOnKnob ? innerWindow : outerWindow)->addChild(label);
        if (showButtons) {
            addButton(leftButton, true);
            addButton(rightButton, false);
        }
        GUIWindow::addChild(outerWindow);
    }
}

void GUISlider::addToPictureStamp(PictureStamp& stamp) const {
    GUIWindow::addToPictureStamp(stamp);
    // Makes a new value change the stamp by itself, even where the knob has no free length to move
    // along.
    stamp.add(value);
}

}  // namespace Orvo
