/*
 * A button is a window with a single inner label that shows its content and passes input up to it.
 * Each constructor builds the base window first, then makes or clones the label, attaches it
 * through GUIWindow::addChild and hands it the user id. The button's own addChild and removeChild
 * refuse, so the label stays its fixed child. Settings read from XML or copied from a Vorlage go
 * to the base first and then to the label.
 */
#include "engine/gui/controls/gui_button.h"

#include <algorithm>

#include "engine/core/xml_node.h"
#include "engine/gui/controls/gui_checkbox.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/gui_description.h"
#include "engine/gui/gui_system.h"

namespace Orvo {

namespace {

// One to four border widths: one for all sides; two for left/right and
// top/bottom; three for left, top, right with bottom = top.
void expandButtonBorder(const std::wstring& text, float out[4]) {
    std::vector<float> n;
    // Words that don't parse are skipped, not counted as zero, so the number of readable values
    // picks the case below; words after the fourth value are ignored.
    for (const std::wstring& word : splitAtBlanks(text)) {
        float v = 0.0f;
        if (parseRatio(word, v)) n.push_back(v);
        if (n.size() == 4) break;
    }
    switch (n.size()) {
    case 0: out[0] = out[1] = out[2] = out[3] = 0.0f; break;
    case 1: out[0] = out[1] = out[2] = out[3] = n[0]; break;
    case 2:
        out[0] = out[2] = n[0];
        out[1] = out[3] = n[1];
        break;
    case 3:
        out[0] = n[0];
        out[1] = n[1];
        out[2] = n[2];
        out[3] = n[1];
        break;
    default: std::copy(n.begin(), n.end(), out); break;
    }
}

}  // namespace

// Splits the list in two, so [a, L, b] with L kept gives stay [L] and leave [b, a]. `children`
// must be the window's own list, since the clearing works on what is put there. The kept ones are
// out of it meanwhile and are never detached.
void removeChildrenExcept(GUIWindow& window, GUIWindowList& children, const GUIWindowList& kept) {
    GUIWindowList stay;
    GUIWindowList leave;
    for (GUIWindow* child : children)
        (std::find(kept.begin(), kept.end(), child) != kept.end() ? stay : leave).push_back(child);
    std::reverse(leave.begin(), leave.end());
    // The window's own clearing detaches each child properly (parent,
    // layer link, the GUI system's slots) before dropping its reference.
    children = leave;
    // The qualified call matters: the button's override calls this function, so a virtual call
    // would recurse without end.
    window.GUIWindow::removeAllChildren();
    children = stay;
}

GUILabel* GUIButton::makeLabel() {
    auto* made = new GUILabel(getName() + L"_LABEL");
    made->getOptions().inputToParent = true;
    return made;
}

GUIButton::GUIButton(XMLNode& node) : GUIWindow(node) {
    label = makeLabel();
    label->copyTooltipParams(*this);
    reapplyVorlagePre(*this);
    GUIWindowOptions& o = label->getOptions();
    o.mouseMove = options.mouseMove;
    o.moveParent = true;
    GUIDrawOptions& d = label->getDrawOptions();
    d = drawOptions;
    d.releaseAll();
    GUIRectParams& r = label->getRectParams();
    r.position = GUIPosParam();
    r.size = GUIPosParam();
    r.size.x_rel = r.size.y_rel = 1.0f;
    GUIWindow::addChild(label, true);
    // Read after the full-size default above, so that the borders replace it.
    if (XMLNode* params = node.getChild(L"BUTTON_PARAMS")) readButtonParams(*params);
    label->resetGoals();
    setUserId(userId);
}

GUIButton::GUIButton(const std::wstring& name) : GUIWindow(name) {
    label = makeLabel();
    GUIDrawOptions& d = label->getDrawOptions();
    d = drawOptions;
    d.releaseAll();
    label->getRectParams().size.x_rel = label->getRectParams().size.y_rel = 1.0f;
    GUIWindow::addChild(label, true);
    label->resetGoals();
    // A call made while the base was being built could not reach the label, so the id is handed on
    // here.
    setUserId(userId);
}

GUIButton::GUIButton(const GUIButton& other) : GUIWindow(other) {
    label = static_cast<GUILabel*>(other.label->clone());
    GUIWindow::addChild(label, true);
    label->resetGoals();
    setUserId(userId);
}

void GUIButton::readButtonParams(XMLNode& params) {
    if (const XMLNode* border = params.getChild(L"RAND_SIZE")) {
        GUIRectParams& r = label->getRectParams();
        float b[4];
        if (const XMLAttribute* rel = border->findAttribute(L"REL")) {
            expandButtonBorder(rel->getValue(), b);
            r.position.x_rel = b[0];
            r.position.y_rel = b[1];
            // Widths 0.1 and 0.2 put the label at 0.1, 0.2 with size 0.8, 0.6.
            r.size.x_rel = 1.0f - (b[0] + b[2]);
            r.size.y_rel = 1.0f - (b[1] + b[3]);
        }
        if (const XMLAttribute* off = border->findAttribute(L"OFF")) {
            expandButtonBorder(off->getValue(), b);
            r.position.x_off = b[0];
            r.position.y_off = b[1];
            // Negative, because it shrinks the relative size: 4 and 2 give -8 and -4.
            r.size.x_off = -(b[0] + b[2]);
            r.size.y_off = -(b[1] + b[3]);
        }
    }
    if (XMLNode* labelParams = params.getChild(L"LABEL_PARAMS")) label->readLabelParams(*labelParams);
}

GUIWindow* GUIButton::clone() const { return new GUIButton(*this); }

void GUIButton::setUserId(const std::wstring& id) {
    GUIWindow::setUserId(id);
    if (label) label->setUserId(id);
}

// The window passed in is neither stored nor released here.
bool GUIButton::addChild(GUIWindow*, const bool&, const bool&) { return false; }

bool GUIButton::removeChild(GUIWindow*) { return false; }

void GUIButton::removeAllChildren() { removeChildrenExcept(*this, childList, {label}); }

void GUIButton::copyFromVorlage(GUIWindow* vorlage, const unsigned& mask) {
    GUIWindow::copyFromVorlage(vorlage, mask);
    auto* other = dynamic_cast<GUIButton*>(vorlage);
    if (!other || !label || !other->label) return;
    // Position and size are copied whatever the masks say, so the label's borders follow the
    // Vorlage.
    label->copyFromVorlage(other->label, (other->getVorlageMask() & mask) | GUIVorlage::POSITION | GUIVorlage::SIZE);
}

}  // namespace Orvo
