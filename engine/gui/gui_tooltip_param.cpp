/*
 * Holds one set of tooltip settings and the window's list of such sets. A set's text is either its
 * own or looked up by id through the language manager, and useTextId tells which; getText resolves
 * it at each call. Changes made through setText and setEnabled wake the tooltip windows. The
 * window functions share or copy sets and release them.
 */
#include "engine/gui/gui_tooltip_param.h"

#include <cmath>

#include "engine/core/xml_node.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"

namespace Orvo {

GUITooltipParam::GUITooltipParam(XMLNode& node) : NamedObject(node) {
    if (const XMLAttribute* a = node.findAttribute(L"TEXT_ID")) {
        textId = a->getValue();
        useTextId = true;
    }
    // Read after TEXT_ID, so the literal text wins when a node has both.
    if (const XMLAttribute* a = node.findAttribute(L"TEXT")) {
        text = a->getValue();
        useTextId = false;
    }
    readAttribute(node, L"TOOLTIP_ID", tooltipId);
    readAttributeFlag(node, L"ENABLED", enabled);
    if (const XMLAttribute* a = node.findAttribute(L"TIMER")) {
        const double v = a->getDouble();
        // An infinite or NaN TIMER becomes -1; without the attribute the member keeps its initial
        // value.
        timer = std::isfinite(v) ? v : -1.0;
    }
}

// The owner is copied as well, so a copy meant for another window needs setOwner, as in
// copyTooltipSetsFrom. textRequested is not among the copied members.
GUITooltipParam::GUITooltipParam(const GUITooltipParam& other)
    : NamedObject(other),
      tooltipId(other.tooltipId),
      textId(other.textId),
      text(other.text),
      timer(other.timer),
      owner(other.owner),
      useTextId(other.useTextId),
      enabled(other.enabled) {}

std::wstring GUITooltipParam::getText() {
    std::wstring result;
    if (useTextId) {
        OrvoEngine* engine = OrvoEngine::getInstance();
        LanguageManager* texts = engine ? engine->getLanguageManager() : nullptr;
        // Without an engine or language manager the text stays empty, and the signal below is
        // still sent.
        if (texts) result = texts->getTextString(textId);
    } else {
        result = text;
    }
    // The signal passes the owner by dereferencing it, so a set without one skips the signal.
    if (owner) textRequested.emit(*owner, *this, result);
    return result;
}

void GUITooltipParam::setText(const std::wstring& newText) {
    // An equal text is not enough to stop here: while the id is in use, setting the same text
    // still has to switch useTextId off.
    if (text == newText && !useTextId) return;
    text = newText;
    useTextId = false;
    tooltipsShouldLook();
}

void GUITooltipParam::setEnabled(bool on) {
    if (enabled == on) return;
    enabled = on;
    tooltipsShouldLook();
}

// Peeks instead of calling getInstance, so changing a set does not build a GUI.
void GUITooltipParam::tooltipsShouldLook() {
    // A resting tooltip does not read its set again by itself.
    if (GUISystem* gui = GUISystem::peekInstance()) {
        for (GUIWindow* tip : gui->getTooltips()) tip->wake();
    }
}

bool GUITooltipParam::operator==(const GUITooltipParam& other) const {
    return textId == other.textId && tooltipId == other.tooltipId && !useTextId && !other.useTextId;
}

// ---- the window's sets ----

GUITooltipParam* GUIWindow::getTooltipParam() const { return tooltipParams.empty() ? nullptr : tooltipParams[0]; }

GUITooltipParam* GUIWindow::findTooltipParam(const std::wstring& name) const {
    // The first match wins when names repeat.
    for (GUITooltipParam* p : tooltipParams)
        if (p->getName() == name) return p;
    return nullptr;
}

GUITooltipParam* GUIWindow::findTooltipParamById(const unsigned& id) const {
    for (GUITooltipParam* p : tooltipParams)
        if (p->getTooltipId() == id) return p;
    return nullptr;
}

// Takes over the other window's sets: one reference more on each.
void GUIWindow::copyTooltipParams(const GUIWindow& other) {
    for (GUITooltipParam* p : other.tooltipParams) {
        // The sets stay shared: a later setText shows in both windows, and the owner remains the
        // one set before.
        p->addRef();
        tooltipParams.push_back(p);
    }
}

void GUIWindow::copyTooltipSetsFrom(const GUIWindow& other) {
    for (GUITooltipParam* p : other.tooltipParams) {
        auto* copy = new GUITooltipParam(*p);
        // Replaces the owner taken over from the original, so textRequested names this window.
        copy->setOwner(this);
        tooltipParams.push_back(copy);
    }
}

void GUIWindow::releaseTooltipSets() {
    // Gives back one reference per entry, for shared and copied sets alike; clearing the list
    // makes a second call do nothing.
    for (GUITooltipParam* p : tooltipParams) p->release();
    tooltipParams.clear();
}

}  // namespace Orvo
