// The scroll panel's construction, parts, templates and tree operations.
// Bar layout and scrolling are in gui_scroll_panel_scrolling.cpp.

#include "engine/gui/controls/gui_scroll_panel.h"

#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_slider.h"

#include "engine/core/xml_node.h"
#include "engine/gui/gui_description.h"
#include "engine/gui/gui_system.h"

namespace Orvo {

namespace {

// Builds a scroll panel from an XML description or as a copy of another panel, and keeps content
// apart from the panel's own parts. The description path applies the template, reads the
// parameters, creates the parts still absent and names them; the copy path clones the parts. Both
// end in finishConstruction, which wires the bars, moves the described children into the inner
// panel window and does the first bar layout. From then on addChild, removeChild and
// removeAllChildren work on that inner window, and the signals connected here lead to the
// scrolling slots. Buttons and tracks are held by Ref members, while the panel window and knobs
// are raw pointers whose references go to child lists.
std::vector<float> scrollPanelNumbers(const XMLAttribute& a) {
    std::vector<float> out;
    for (const std::wstring& word : splitAtBlanks(a.getValue())) out.push_back(XMLProperty(word).getFloat());
    return out;
}

// One to four numbers: one sets both; a third divides x, and y by the
// fourth or, without one, by the third.
void readScrollPanelPair(const XMLNode& node, const wchar_t* key, float& x, float& y) {
    const XMLAttribute* a = node.findAttribute(key);
    // An absent attribute, like one without numbers, leaves x and y as they were, so the member
    // defaults or template values stay.
    if (!a) return;
    const std::vector<float> v = scrollPanelNumbers(*a);
    if (v.empty()) return;
    x = v[0];
    y = v.size() > 1 ? v[1] : v[0];
    // "200 150 800 600" gives 200 / 800 = 0.25 and 150 / 600 = 0.25, while "1 2 4" gives 0.25 and
    // 0.5 because both are divided by the 4.
    if (v.size() > 2) {
        x /= v[2];
        y /= v.size() > 3 ? v[3] : v[2];
    }
}

// Pixels, then a fraction that a third value divides.
template <class Change>
void readScrollPanelChange(const XMLNode& node, const wchar_t* key, Change& change) {
    const XMLAttribute* a = node.findAttribute(key);
    if (!a) return;
    const std::vector<float> v = scrollPanelNumbers(*a);
    if (v.empty()) return;
    change.pixels = v[0];
    // "0 1 4" means no fixed pixels and a quarter of the view. A single number leaves the fraction
    // alone: "30" for the wheel change sets 30 pixels on top of the default fraction 0.1.
    if (v.size() > 1) change.fraction = v.size() > 2 ? v[1] / v[2] : v[1];
}

// The integer is cut to eight bits, so 256 turns into 0. The knob drag only tests the value
// against zero: zero means a free drag, anything else snaps.
void readScrollPanelRaster(const XMLNode& node, uint8_t& raster) {
    if (const XMLAttribute* a = node.findAttribute(L"SCROLL_RASTER")) raster = static_cast<uint8_t>(a->getInt());
}

// A part from its description node when there is one; a later node of the
// same part takes the place of an earlier one.
void buildScrollPanelPart(XMLNode& block, const std::wstring& key, Ref<GUIWindow>& part, bool viaFactory) {
    XMLNode* node = block.getChild(key);
    if (!node) return;
    // Step buttons are built as GUIButton directly, whereas knobs and tracks go through the
    // factory, so that their node can choose the window class.
    GUIWindow* window = viaFactory ? GUISystem::getInstance()->createWindow(*node) : new GUIButton(*node);
    // adopt takes over the reference the new window was created with, so no extra one is counted.
    // Assigning over an earlier part lets go of that part.
    part = Ref<GUIWindow>::adopt(window);
}

// Fills a gap only: a part already built from its description is kept. Knobs are not handled here
// because they are kept as raw pointers.
void ensureScrollPanelPart(Ref<GUIWindow>& part, const std::wstring& name, bool button) {
    if (!part)
        part = Ref<GUIWindow>::adopt(button ? static_cast<GUIWindow*>(new GUIButton(name)) : new GUIWindow(name));
}

}  // namespace

GUIScrollPanel::GUIScrollPanel(XMLNode& node) : GUIWindow(node) {
    // The template goes in before the panel's own parameters are read, so attributes given in the
    // node win over it. The panel window does not exist yet at this point.
    applyVorlage(vorlagePre);
    if (XMLNode* params = node.getChild(L"SCROLL_PANEL_PARAMS")) readParams(*params);
    // Must follow readParams: only then is it known which parts were described, and whether
    // useLeftRight asks for a second vertical bar.
    createMissingParts();

    // Tooltip sets first, names after: the parts answer to the panel's name.
    for (GUIWindow* part : {panelWindow, upButton.get(), downButton.get(), verticalKnob, verticalTrack.get(),
                            upButtonLeft.get(), downButtonLeft.get(), verticalKnobLeft, verticalTrackLeft.get(),
                            leftButton.get(), rightButton.get(), horizontalKnob, horizontalTrack.get()})
        if (part) part->copyTooltipParams(*this);
    nameParts();

    GUIWindowOptions& po = panelWindow->getOptions();
    po.layoutParam = L"NULL";
    po.activateParent = true;
    po.moveParent = true;
    po.drawInClientOnly = drawInClientOnly;
    // The layout manager is set before finishConstruction moves the described children in, so the
    // panel window already has it when they arrive.
    if (useLayoutManager) po.setLayoutManager(layoutManagerName);
    panelWindow->resetGoals();
    finishConstruction();
}

// Queued scrolls, the focus window and the shown flags are not taken over; they start from their
// defaults in the header. The scroll offset is copied, but the content it was applied to is not.
GUIScrollPanel::GUIScrollPanel(const GUIScrollPanel& other)
    : GUIWindow(other),
      noButtons(other.noButtons),
      useLeftRight(other.useLeftRight),
      overflowLeft(other.overflowLeft),
      overflowTop(other.overflowTop),
      overflowRight(other.overflowRight),
      overflowBottom(other.overflowBottom),
      scrollOffsetX(other.scrollOffsetX),
      scrollOffsetY(other.scrollOffsetY),
      verticalChange(other.verticalChange),
      horizontalChange(other.horizontalChange),
      verticalWheelChange(other.verticalWheelChange),
      horizontalWheelChange(other.horizontalWheelChange),
      verticalRaster(other.verticalRaster),
      horizontalRaster(other.horizontalRaster),
      sizeAbsX(other.sizeAbsX),
      sizeAbsY(other.sizeAbsY),
      sizeRelX(other.sizeRelX),
      sizeRelY(other.sizeRelY),
      scrollSizeRelX(other.scrollSizeRelX),
      scrollSizeRelY(other.scrollSizeRelY),
      verticalScroll(other.verticalScroll),
      horizontalScroll(other.horizontalScroll),
      autoScroll(other.autoScroll),
      focusPart(other.focusPart),
      focusBorder(other.focusBorder),
      scrollSpeed(other.scrollSpeed) {
    // An absent part stays absent in the copy. The clone's own reference passes into the Ref.
    const auto cloneOf = [](GUIWindow* w) { return w ? Ref<GUIWindow>::adopt(w->clone()) : Ref<GUIWindow>(); };
    // The panel window and the knobs are cloned into raw pointers. Their references are given to
    // child lists in finishConstruction, so that call has to follow on this path too.
    panelWindow = other.panelWindow->clone();
    upButton = cloneOf(other.upButton.get());
    downButton = cloneOf(other.downButton.get());
    verticalKnob = other.verticalKnob->clone();
    verticalTrack = cloneOf(other.verticalTrack.get());
    // Relies on useLeftRight implying a left knob, because the knob is cloned without a null test.
    // createMissingParts sets this up, and copyFromVorlage keeps it by switching the flag on only
    // when the knob exists.
    if (useLeftRight) {
        upButtonLeft = cloneOf(other.upButtonLeft.get());
        downButtonLeft = cloneOf(other.downButtonLeft.get());
        verticalKnobLeft = other.verticalKnobLeft->clone();
        verticalTrackLeft = cloneOf(other.verticalTrackLeft.get());
    }
    leftButton = cloneOf(other.leftButton.get());
    rightButton = cloneOf(other.rightButton.get());
    horizontalKnob = other.horizontalKnob->clone();
    horizontalTrack = cloneOf(other.horizontalTrack.get());
    // The window part's copy has no children; the copy's content comes with
    // nothing but its parts.
    finishConstruction();
}

GUIScrollPanel::~GUIScrollPanel() {
    // No bar update while the parts go; the child lists release the panel
    // window and the knobs, the members the buttons and tracks.
    updating = true;
    focusWindow.reset();
    // The base destructor releases the panel window, whose children leave it
    // with signals this panel listens to; by then only the base part of the
    // panel is left to take them.
    disconnect_all();
}

// The caller receives the new panel together with its first reference and has to adopt or release
// it.
GUIWindow* GUIScrollPanel::clone() const { return new GUIScrollPanel(*this); }

// Reads settings and builds the described parts without putting them into the tree; connections
// and parents come in finishConstruction. Whatever the node does not mention keeps its earlier
// value.
void GUIScrollPanel::readParams(XMLNode& params) {
    readAttributeFlag(params, L"IS_USER_LAYOUT", isUserLayout);
    readAttributeFlag(params, L"CLICK_ON_FIRST_IN_PANEL", clickOnFirstInPanel);
    if (XMLNode* n = params.getChild(L"PANEL")) panelWindow = new GUIWindow(*n);
    if (XMLNode* n = params.getChild(L"VERTICAL_PARAMS")) readVerticalBlock(*n);
    if (XMLNode* n = params.getChild(L"HORIZONTAL_PARAMS")) readHorizontalBlock(*n);
    readAttributeFlag(params, L"USE_LAYOUTMANAGER", useLayoutManager);
    if (const XMLAttribute* a = params.findAttribute(L"LAYOUTMANAGER")) layoutManagerName = a->getValue();
    if (const XMLAttribute* a = params.findAttribute(L"LAYOUTMANAGER_PARAMS")) layoutManagerParams = a->getValue();
    readAttributeFlag(params, L"NO_BUTTONS", noButtons);
    readAttributeFlag(params, L"DRAW_IN_CLIENT_ONLY", drawInClientOnly);
    if (const XMLAttribute* a = params.findAttribute(L"SCROLL_SPEED")) scrollSpeed = a->getFloat();
    readScrollPanelPair(params, L"SIZE_ABSOLUT", sizeAbsX, sizeAbsY);
    readScrollPanelPair(params, L"SIZE_RELATIV", sizeRelX, sizeRelY);
    readScrollPanelPair(params, L"SCROLL_SIZE_RELATIV", scrollSizeRelX, scrollSizeRelY);
    readAttributeFlag(params, L"VERTICAL_SCROLL", verticalScroll);
    readAttributeFlag(params, L"HORIZONTAL_SCROLL", horizontalScroll);
    readAttributeFlag(params, L"AUTO_SCROLL", autoScroll);
    readAttributeFlag(params, L"AUTO_FOCUS", autoFocus);
    if (const XMLAttribute* a = params.findAttribute(L"FOCUS_BORDER")) {
        // A present attribute starts again from no flags, so an empty value clears the border.
        // Words act in order: "RIGHT BOTTOM" gives 1 | 2 = 3, whereas "RIGHT LEFT" ends at 0
        // because LEFT takes the RIGHT flag away again. Unknown words are ignored.
        focusBorder = 0;
        for (const std::wstring& word : splitAtBlanks(a->getValue())) {
            if (word == L"LEFT")
                focusBorder &= ~FOCUS_RIGHT;
            else if (word == L"RIGHT")
                focusBorder |= FOCUS_RIGHT;
            else if (word == L"TOP")
                focusBorder &= ~FOCUS_BOTTOM;
            else if (word == L"BOTTOM")
                focusBorder |= FOCUS_BOTTOM;
        }
    }
}

void GUIScrollPanel::readVerticalBlock(XMLNode& block) {
    readScrollPanelChange(block, L"SCROLL_CHANGE", verticalChange);
    readScrollPanelChange(block, L"SCROLL_CHANGE_WHEEL", verticalWheelChange);
    readScrollPanelRaster(block, verticalRaster);
    readAttributeFlag(block, L"USE_LEFT_RIGHT", useLeftRight);
    // Knobs are collected in local Refs, so that a knob replaced by a later key is released. Only
    // the final one is handed on as a raw pointer.
    Ref<GUIWindow> knob, knobLeft;
    // The right bar's plain keys, its _RIGHT keys (later, so they win) and
    // the left bar's keys.
    const auto readBar = [&block](const std::wstring& suffix, Ref<GUIWindow>& up, Ref<GUIWindow>& down,
                                  Ref<GUIWindow>& knobPart, Ref<GUIWindow>& track) {
        buildScrollPanelPart(block, L"BUTTON_UP" + suffix, up, false);
        buildScrollPanelPart(block, L"BUTTON_DOWN" + suffix, down, false);
        buildScrollPanelPart(block, L"SCROLL_BUTTON" + suffix, knobPart, true);
        buildScrollPanelPart(block, L"SCROLL_UNDERGROUND" + suffix, track, true);
    };
    readBar(L"", upButton, downButton, knob, verticalTrack);
    // The suffix picks the bar, not the scroll direction: "BUTTON_UP_RIGHT" is the up button of
    // the right bar and overrides a plain "BUTTON_UP".
    readBar(L"_RIGHT", upButton, downButton, knob, verticalTrack);
    readBar(L"_LEFT", upButtonLeft, downButtonLeft, knobLeft, verticalTrackLeft);
    // The knobs' references go to their tracks' child lists.
    verticalKnob = knob.detach();
    verticalKnobLeft = knobLeft.detach();
}

// There is a single horizontal bar, so the keys carry no bar suffix here: BUTTON_LEFT and
// BUTTON_RIGHT are its two step buttons.
void GUIScrollPanel::readHorizontalBlock(XMLNode& block) {
    readScrollPanelChange(block, L"SCROLL_CHANGE", horizontalChange);
    readScrollPanelChange(block, L"SCROLL_CHANGE_WHEEL", horizontalWheelChange);
    readScrollPanelRaster(block, horizontalRaster);
    Ref<GUIWindow> knob;
    buildScrollPanelPart(block, L"BUTTON_LEFT", leftButton, false);
    buildScrollPanelPart(block, L"BUTTON_RIGHT", rightButton, false);
    buildScrollPanelPart(block, L"SCROLL_BUTTON", knob, true);
    buildScrollPanelPart(block, L"SCROLL_UNDERGROUND", horizontalTrack, true);
    // From here the raw pointer carries the knob's reference until connectBar passes it to the
    // track.
    horizontalKnob = knob.detach();
}

// Afterwards the panel window and the parts of the right and bottom bars exist, which connectBar
// needs because it uses its arguments without null tests. Parts that were described are left
// untouched.
void GUIScrollPanel::createMissingParts() {
    const std::wstring& n = getName();
    if (!panelWindow) panelWindow = new GUIWindow(n + L"_Panel");
    ensureScrollPanelPart(upButton, n + L"_Hoch", true);
    ensureScrollPanelPart(downButton, n + L"_Runter", true);
    if (!verticalKnob) verticalKnob = new GUIButton(n + L"_Scroll_TB");
    ensureScrollPanelPart(verticalTrack, n + L"_Grenze_TB", false);
    // Without the left bar its undescribed parts stay null. Code that loops over parts of both
    // vertical bars therefore tests for null.
    if (useLeftRight) {
        ensureScrollPanelPart(upButtonLeft, n + L"_Hoch_L", true);
        ensureScrollPanelPart(downButtonLeft, n + L"_Runter_L", true);
        if (!verticalKnobLeft) verticalKnobLeft = new GUIButton(n + L"_Scroll_TB_L");
        ensureScrollPanelPart(verticalTrackLeft, n + L"_Grenze_TB_L", false);
    }
    ensureScrollPanelPart(leftButton, n + L"_Links", true);
    ensureScrollPanelPart(rightButton, n + L"_Rechts", true);
    if (!horizontalKnob) horizontalKnob = new GUIButton(n + L"_Scroll_RL");
    ensureScrollPanelPart(horizontalTrack, n + L"_Grenze_RL", false);
}

// Overwrites names that came from the descriptions. The suffixes equal those in
// createMissingParts, so described and default parts are found the same way: the up button of a
// panel named "Log" is "Log_Hoch". Change both places together.
void GUIScrollPanel::nameParts() {
    const std::wstring& n = getName();
    const auto name = [&](GUIWindow* w, const wchar_t* suffix) {
        if (w) w->setName(n + suffix);
    };
    name(panelWindow, L"_Panel");
    name(upButton.get(), L"_Hoch");
    name(downButton.get(), L"_Runter");
    name(verticalKnob, L"_Scroll_TB");
    name(verticalTrack.get(), L"_Grenze_TB");
    name(upButtonLeft.get(), L"_Hoch_L");
    name(downButtonLeft.get(), L"_Runter_L");
    name(verticalKnobLeft, L"_Scroll_TB_L");
    name(verticalTrackLeft.get(), L"_Grenze_TB_L");
    name(leftButton.get(), L"_Links");
    name(rightButton.get(), L"_Rechts");
    name(horizontalKnob, L"_Scroll_RL");
    name(horizontalTrack.get(), L"_Grenze_RL");
}

// Serves all three bars; for the horizontal one, up and down are the left and right buttons. The
// slots tell the senders apart by pointer, so the same two slots can be shared.
void GUIScrollPanel::connectBar(GUIWindow* up, GUIWindow* down, GUIWindow* knob, GUIWindow* track) {
    knob->getOptions().mouseMove = true;
    up->leftClicked.connect(this, &GUIScrollPanel::onButtonClicked);
    down->leftClicked.connect(this, &GUIScrollPanel::onButtonClicked);
    knob->dragged.connect(this, &GUIScrollPanel::onKnobDragged);
    // The track owns the knob, even a track described as a button (which
    // takes no children of its own accord).
    track->GUIWindow::addChild(knob, true, true);
}

// Runs once, at the end of either constructor, when the parts exist but are not yet in the tree.
// The order matters: bars, then the panel window, then the content, then the first layout, and
// last the connections to the panel window.
void GUIScrollPanel::finishConstruction() {
    updating = true;  // no bar update while the parts are put together
    connectBar(upButton.get(), downButton.get(), verticalKnob, verticalTrack.get());
    if (useLeftRight) connectBar(upButtonLeft.get(), downButtonLeft.get(), verticalKnobLeft, verticalTrackLeft.get());
    connectBar(leftButton.get(), rightButton.get(), horizontalKnob, horizontalTrack.get());

    GUIWindowList described;
    // The base constructor has put the described children straight into this panel. Swapping the
    // list out empties the panel, so that the panel window can become its child and take them in.
    described.swap(childList);
    for (GUIWindow* child : described) {
        child->setParent(nullptr);
        // Undoes the ties to this panel as parent, since these windows are about to get the panel
        // window as their parent.
        child->layerChanged.disconnect(this);
    }
    // The base version is named on purpose: the panel's own addChild would try to put the panel
    // window into itself.
    GUIWindow::addChild(panelWindow, true, true);
    updating = false;
    for (GUIWindow* child : described) {
        addChild(child);
        // The swapped-out list still held one reference per child. addChild was called without
        // adopting, so that old reference is given up here.
        child->release();
    }

    // Both shown flags may already equal the wanted ones, for instance when no bar is wanted.
    // Clearing laidOut makes showScrollBars do its work regardless.
    laidOut = false;
    showScrollBars(horizontalScroll, verticalScroll);
    panelWindow->rectChanged.connect(this, &GUIScrollPanel::onRectChanged);
    // Connected only after the described content is in, so those children do not pass through
    // onChildAdded and, with autoFocus on, do not become the focus window.
    panelWindow->childRemoved.connect(this, &GUIScrollPanel::onChildRemoved);
    panelWindow->childAdded.connect(this, &GUIScrollPanel::onChildAdded);
    rectChanged.connect(this, &GUIScrollPanel::onRectChanged);
}

// The id goes to the panel window, the buttons and the knobs, not to the tracks. Left bar controls
// are included only while that bar is in use.
void GUIScrollPanel::setUserId(const std::wstring& id) {
    for (GUIWindow* w : {panelWindow, upButton.get(), downButton.get(), verticalKnob})
        if (w) w->setUserId(id);
    if (useLeftRight)
        for (GUIWindow* w : {upButtonLeft.get(), downButtonLeft.get(), verticalKnobLeft})
            if (w) w->setUserId(id);
    for (GUIWindow* w : {leftButton.get(), rightButton.get(), horizontalKnob})
        if (w) w->setUserId(id);
}

bool GUIScrollPanel::addChild(GUIWindow* child, const bool& adoptReference, const bool& append) {
    if (!child) return false;
    // Keeps the child alive to the end of the call, so the undo below can still touch it if the
    // panel window turns it down.
    Ref<GUIWindow> hold(child);
    if (useLayoutManager) {
        child->getOptions().usableForLayoutManager = true;
        child->getOptions().layoutParam = layoutManagerParams;
    }
    GUIPosParam& pos = child->getRectParams().position;
    pos.x_off -= scrollOffsetX;
    pos.y_off -= scrollOffsetY;
    // Connected before the insertion, so a rectangle change during it already reaches the panel.
    child->rectChanged.connect(this, &GUIScrollPanel::onRectChanged);
    const bool added = panelWindow->addChild(child, adoptReference, append);
    // A refused child gets its position offsets back and loses the connection, so it does not go
    // on reporting to a panel it is not in.
    if (!added) {
        pos.x_off += scrollOffsetX;
        pos.y_off += scrollOffsetY;
        child->rectChanged.disconnect(this);
    }
    return added;
}

// The clean-up is not done here: the panel window's childRemoved signal leads to onChildRemoved,
// which disconnects the child, drops a lost focus window and updates the bars.
bool GUIScrollPanel::removeChild(GUIWindow* child) { return panelWindow->removeChild(child); }

void GUIScrollPanel::removeAllChildren() {
    // The connections are cut before the bulk removal starts, so rectangle changes of these
    // windows during it no longer reach onRectChanged.
    for (GUIWindow* child : panelWindow->children()) {
        child->rectChanged.disconnect(this);
        if (focusWindow.get() == child) focusWindow.reset();
    }
    panelWindow->removeAllChildren();
    // A focus window deeper in the removed content goes with it.
    dropFocusOutsideContent();
}

void GUIScrollPanel::applyVorlagePost() {
    const bool keepAuto = autoScroll;
    // Auto scroll has to rest here: otherwise the bar update inside showScrollBars could hide the
    // very bars that are put in for the base call.
    autoScroll = false;
    const bool h = horizontalShown, v = verticalShown;
    if (!h || !v) showScrollBars(true, true);
    GUIWindow::applyVorlagePost();
    // Returns to the bars that were shown on entry, whatever was shown in between.
    showScrollBars(h, v);
    autoScroll = keepAuto;
}

void GUIScrollPanel::copyFromVorlage(GUIWindow* vorlage, const unsigned& mask) {
    GUIWindow::copyFromVorlage(vorlage, mask);
    auto* other = dynamic_cast<GUIScrollPanel*>(vorlage);
    // A template of another window class contributes only the base part copied above.
    if (!other || other == this) return;
    // A group of settings is copied only if both the template and the caller allow it: a template
    // mask of 0x41 with a caller mask of 0x60 leaves 0x40.
    const unsigned m = other->getVorlageMask() & mask;
    const auto copyPart = [m](GUIWindow* mine, GUIWindow* theirs) {
        if (mine && theirs) mine->copyFromVorlage(theirs, m);
    };
    // Parts may not exist yet while the window part is being built.
    if (panelWindow) {
        // Parts are matched by role and skipped when either side lacks them, as happens when only
        // one of the two panels has a left bar.
        copyPart(panelWindow, other->panelWindow);
        copyPart(upButton.get(), other->upButton.get());
        copyPart(downButton.get(), other->downButton.get());
        copyPart(verticalKnob, other->verticalKnob);
        copyPart(verticalTrack.get(), other->verticalTrack.get());
        copyPart(upButtonLeft.get(), other->upButtonLeft.get());
        copyPart(downButtonLeft.get(), other->downButtonLeft.get());
        copyPart(verticalKnobLeft, other->verticalKnobLeft);
        copyPart(verticalTrackLeft.get(), other->verticalTrackLeft.get());
        copyPart(leftButton.get(), other->leftButton.get());
        copyPart(rightButton.get(), other->rightButton.get());
        copyPart(horizontalKnob, other->horizontalKnob);
        copyPart(horizontalTrack.get(), other->horizontalTrack.get());
    }
    // This bit guards all of the panel's own settings below. The parts above were copied under the
    // same mask, with each part's own copy deciding what it takes.
    if (!(m & 0x40u)) return;
    layoutManagerName = other->layoutManagerName;
    useLayoutManager = other->useLayoutManager;
    layoutManagerParams = other->layoutManagerParams;
    scrollSpeed = other->scrollSpeed;
    sizeAbsX = other->sizeAbsX;
    sizeAbsY = other->sizeAbsY;
    sizeRelX = other->sizeRelX;
    sizeRelY = other->sizeRelY;
    scrollSizeRelX = other->scrollSizeRelX;
    scrollSizeRelY = other->scrollSizeRelY;
    verticalScroll = other->verticalScroll;
    horizontalScroll = other->horizontalScroll;
    verticalShown = other->verticalShown;
    horizontalShown = other->horizontalShown;
    updating = other->updating;
    // The left bar's parts exist only when this panel was built with them.
    useLeftRight = other->useLeftRight && verticalKnobLeft != nullptr;
    verticalChange = other->verticalChange;
    horizontalChange = other->horizontalChange;
    verticalWheelChange = other->verticalWheelChange;
    horizontalWheelChange = other->horizontalWheelChange;
    verticalRaster = other->verticalRaster;
    horizontalRaster = other->horizontalRaster;
    autoScroll = other->autoScroll;
    noButtons = other->noButtons;
    autoFocus = other->autoFocus;
    scrollOffsetX = other->scrollOffsetX;
    scrollOffsetY = other->scrollOffsetY;
    overflowLeft = other->overflowLeft;
    overflowTop = other->overflowTop;
    overflowRight = other->overflowRight;
    overflowBottom = other->overflowBottom;
    isUserLayout = other->isUserLayout;
    clickOnFirstInPanel = other->clickOnFirstInPanel;
}

}  // namespace Orvo
