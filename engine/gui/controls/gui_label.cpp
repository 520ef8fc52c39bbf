/*
 * Draws one text into a window rectangle, with styles, flags and an optional cursor. Setters, the
 * XML reader and the template copy only store names, text and flags and look up the font and
 * styles. A draw takes the current text, retries whatever lookup failed before, mixes a style from
 * the hover state and hands both to the font interface. Setters wake the window on a change,
 * because a resting window is stamped only now and then. The label holds one counted reference to
 * its font, which constructors, setFont and destructor must keep balanced.
 */
#include "engine/gui/controls/gui_label.h"

#include "engine/core/picture_changes.h"
#include "engine/core/xml_node.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window_drawer.h"
#include "engine/resources/fonts/font.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"

namespace Orvo {

namespace {

// The match is exact, including case: "center" gives 0, just as an unknown word does.
uint32_t textFlagBit(const std::wstring& word) {
    using namespace GUITextFlags;
    if (word == L"CENTER") return CENTER;
    if (word == L"RIGHT") return RIGHT;
    if (word == L"VCENTER") return VCENTER;
    if (word == L"BOTTOM") return BOTTOM;
    if (word == L"WORDBREAK") return WORDBREAK;
    if (word == L"NOCLIP") return NOCLIP;
    return 0;  // LEFT, TOP and unknown words
}

// Without an engine or a language manager the text is empty, so a label can be asked for its text
// before either exists.
std::wstring labelLanguageText(const std::wstring& id) {
    OrvoEngine* engine = OrvoEngine::getInstance();
    LanguageManager* texts = engine ? engine->getLanguageManager() : nullptr;
    return texts ? texts->getTextString(id) : std::wstring();
}

// A missing or unreadable attribute leaves the target alone, so a default or template value
// survives.
void readLabelFlag(const XMLNode& node, const wchar_t* key, bool& target) {
    int32_t value = 0;
    if (readAttribute(node, key, value)) target = value != 0;
}

void readLabelText(const XMLNode& node, const wchar_t* key, std::wstring& target) {
    if (const XMLAttribute* a = node.findAttribute(key)) target = a->getValue();
}

}  // namespace

// "CENTER WORDBREAK" gives 1 | 0x10 = 0x11. An empty list gives 0, which means left and top, not
// DEFAULT.
uint32_t parseTextFlagWords(const std::wstring& words) {
    uint32_t flags = 0;
    for (const std::wstring& word : splitAtBlanks(words)) flags |= textFlagBit(word);
    return flags;
}

void reapplyVorlagePre(GUIWindow& window) {
    if (!window.getVorlagePre().isSet()) return;
    if (GUISystem* gui = GUISystem::peekInstance())
        if (GUIWindow* vorlage = gui->findVorlage(window.getVorlagePre().name))
            window.copyFromVorlage(vorlage, static_cast<unsigned>(window.getVorlagePre().mask));
}

// The order sets the priority: defaults first, then the template, then the label's own XML, which
// overrides both.
GUILabel::GUILabel(XMLNode& node) : GUIWindow(node) {
    initLabel();
    reapplyVorlagePre(*this);
    if (XMLNode* params = node.getChild(L"LABEL_PARAMS")) readLabelParams(*params);
}

GUILabel::GUILabel(const std::wstring& name) : GUIWindow(name) { initLabel(); }

// textChanged is left out of the list, so the copy starts with no listeners of its own.
GUILabel::GUILabel(const GUILabel& other)
    : GUIWindow(other),
      fontName(other.fontName),
      formatFlags(other.formatFlags),
      font(other.font),
      useTextId(other.useTextId),
      text(other.text),
      textId(other.textId),
      cursorVisible(other.cursorVisible),
      cursorPos(other.cursorPos),
      cursorChar(other.cursorChar) {
    for (unsigned i = 0; i < 3; ++i) {
        fontStyleNames[i] = other.fontStyleNames[i];
        fontStyles[i] = other.fontStyles[i];
        fontStyleFound[i] = other.fontStyleFound[i];
    }
    // The pointer was copied without a count. Each label releases its font when destroyed, so
    // without this reference two labels would give back the same one.
    if (font) font->NamedObject::addRef();
}

GUILabel::~GUILabel() {
    if (font) font->NamedObject::release();
}

// Follows the parent's hover state by default; a template or ACTIVATE_PARENT can still change this
// later.
void GUILabel::initLabel() { options.activateParent = true; }

GUIWindow* GUILabel::clone() const { return new GUILabel(*this); }

std::wstring GUILabel::getText() const { return useTextId ? labelLanguageText(textId) : text; }

bool GUILabel::showsText(const std::wstring& shown) const {
    return useTextId ? labelLanguageText(textId) == shown : text == shown;
}

// Leaving text-id mode wakes the label even if the literal text is the same, since the shown text
// may differ. The signal comes last, so listeners already read the new text.
void GUILabel::setText(const std::wstring& newText) {
    // The GUI stamps resting windows only now and then: a new text wakes.
    if (useTextId || text != newText) wake();
    text = newText;
    useTextId = false;
    textChanged.emit(*this);
}

void GUILabel::setTextId(const std::wstring& newId) {
    if (!useTextId || textId != newId) wake();
    useTextId = true;
    textId = newId;
    textChanged.emit(*this);
}

void GUILabel::setFont(const std::wstring& name) {
    // A draw asks again for a font that is missing: that changes nothing.
    Font* found = D3DXFontInterface::getInstance()->getFont(name);
    if (found == font && name == fontName) return;
    wake();
    // The new reference is taken before the old one is given back. When another name leads to the
    // same font, releasing first could destroy the object about to be kept.
    if (found) found->NamedObject::addRef();
    if (font) font->NamedObject::release();
    font = found;
    fontName = name;
}

// On failure the previous style values stay in use and the flag stays false, so the next draw or
// measurement tries again.
void GUILabel::lookUpStyle(unsigned index) {
    FontStyle* found = D3DXFontInterface::getInstance()->getFontStyle(fontStyleNames[index]);
    fontStyleFound[index] = found != nullptr;
    if (found) fontStyles[index] = *found;
}

void GUILabel::setFontStyle(const std::wstring& name, unsigned index) {
    if (index > 2) return;
    wake();
    fontStyleNames[index] = name;
    lookUpStyle(index);
}

void GUILabel::resolveMissingStyles() {
    for (unsigned i = 0; i < 3; ++i)
        if (!fontStyleFound[i]) lookUpStyle(i);
}

// A disabled label, or one below a disabled window, ignores hovering. Otherwise the parent's blend
// is used when activateParent is set, so the text lights up together with the control that
// contains it.
FontStyle GUILabel::selectFontStyle() {
    resolveMissingStyles();
    if (!isEnabledUpwards()) return fontStyles[2];
    // Read without waking: the label is being drawn.
    const GUIWindow* blendSource = options.activateParent && parent ? parent : this;
    const double h = blendSource->getInputState().hoverBlend;
    return lerpFontStyle(fontStyles[0], fontStyles[1], static_cast<float>(h));
}

// The casts cut toward zero: 10.9 becomes 10 and -0.5 becomes 0.
platform::gfx::Rect GUILabel::pixelRect() const {
    platform::gfx::Rect r;
    r.left = static_cast<int32_t>(screenRect.x_min);
    r.top = static_cast<int32_t>(screenRect.y_min);
    r.right = static_cast<int32_t>(screenRect.x_max);
    r.bottom = static_cast<int32_t>(screenRect.y_max);
    return r;
}

// Later reads win over earlier ones. FONT_STYLENAME fills all three slots before the mark and
// disabled names replace theirs, and TEXT_ID beats TEXT when both are given. Absent attributes
// keep their values.
void GUILabel::readLabelParams(XMLNode& params) {
    if (const XMLAttribute* a = params.findAttribute(L"FONT_STYLENAME"))
        fontStyleNames[0] = fontStyleNames[1] = fontStyleNames[2] = a->getValue();
    readLabelText(params, L"FONT_STYLENAME_MARK", fontStyleNames[1]);
    readLabelText(params, L"FONT_STYLENAME_DISABLED", fontStyleNames[2]);
    int32_t ignore = 0;
    if (readAttribute(params, L"INPUT_IGNORE", ignore)) options.inputIgnore = ignore != 0 ? 1u : 0u;
    readLabelFlag(params, L"ACTIVATE_PARENT", options.activateParent);
    readLabelText(params, L"FONT_NAME", fontName);
    if (const XMLAttribute* a = params.findAttribute(L"TEXT")) {
        text = a->getValue();
        useTextId = false;
    }
    if (const XMLAttribute* a = params.findAttribute(L"TEXT_ID")) {
        textId = a->getValue();
        useTextId = true;
    }
    if (const XMLAttribute* a = params.findAttribute(L"FLAGS")) formatFlags = parseTextFlagWords(a->getValue());
    if (const XMLNode* flagsNode = params.getChild(L"FLAGS")) {
        // The child node replaces the FLAGS attribute instead of adding to it.
        formatFlags = 0;
        for (const auto& value : flagsNode->values) formatFlags |= parseTextFlagWords(value->getValue());
    }
    if (const XMLNode* drawerNode = params.getChild(L"DRAWER"))
        if (GUIWindowDrawer* made = createWindowDrawer(*drawerNode)) setDrawer(made);
    // Lookups wait until all names are final, and they also run for names that came from defaults
    // or a template.
    for (unsigned i = 0; i < 3; ++i) lookUpStyle(i);
    setFont(fontName);
}

void GUILabel::drawSelf() {
    GUIWindow::drawSelf();
    const double alpha = getAbsoluteAlpha();
    FontDrawInterface::activeSprite = getGUISprite();
    std::wstring shown = getText();
    // A position inside the text puts the cursor into the string: "abc" with position 1 and '|' is
    // drawn as "a|bc". Position 3 or more, including the initial 0xFFFFFFFF, puts it behind the
    // text further down.
    const bool cursorInside = cursorVisible && cursorPos < shown.size();
    if (cursorInside) shown.insert(shown.begin() + cursorPos, cursorChar);
    resolveMissingStyles();
    if (!font) setFont(fontName);
    // With no font nothing is drawn, and the next draw asks again.
    if (!font) return;

    FontStyle style = selectFontStyle();
    platform::math::Color tint{1.0f, 1.0f, 1.0f, 1.0f};
    if (drawer) drawer->getColor(tint);
    // The drawer's colour and the inherited alpha scale both style colours: tint alpha 0.5 with
    // window alpha 0.5 leaves a quarter. Only the local copy of the style changes, so the factors
    // don't pile up over draws.
    const float factor[4] = {tint.r, tint.g, tint.b, static_cast<float>(tint.a * alpha)};
    for (int i = 0; i < 4; ++i) {
        style.foreground[i] *= factor[i];
        style.background[i] *= factor[i];
    }

    D3DXFontInterface* fonts = D3DXFontInterface::getInstance();
    const platform::gfx::Rect area = pixelRect();
    if (!shown.empty()) {
        platform::gfx::Rect r = area;
        fonts->drawTextWithFont(font, shown, r, formatFlags, &style);
    }
    if (!cursorVisible || cursorInside) return;
    const std::wstring cursor(1, cursorChar);
    if (shown.empty()) {
        platform::gfx::Rect r = area;
        fonts->drawTextWithFont(font, cursor, r, formatFlags, &style);
        return;
    }
    // The cursor stands right of the measured text, on its bottom line.
    platform::gfx::Rect measured = area;
    // With CALCRECT the call writes the measured size into the rectangle, so text and cursor glyph
    // each get their own copy of the area.
    fonts->drawTextWithFont(font, shown, measured, formatFlags | GUITextFlags::CALCRECT, &style);
    platform::gfx::Rect glyph = area;
    fonts->drawTextWithFont(font, cursor, glyph, formatFlags | GUITextFlags::CALCRECT, &style);
    platform::gfx::Rect at;
    at.left = measured.right;
    // Text measured to right 80 and bottom 40 with a 6 by 16 glyph puts the cursor at 80, 24 to
    // 86, 40.
    at.top = measured.bottom - (glyph.bottom - glyph.top);
    at.right = measured.right + (glyph.right - glyph.left);
    at.bottom = measured.bottom;
    // NOCLIP keeps the cursor visible when the text already reaches the label's edge.
    fonts->drawTextWithFont(font, cursor, at, formatFlags | GUITextFlags::NOCLIP, &style);
}

// Fills the caller's rectangle and returns that same reference. The cursor isn't measured, and the
// hover state at the time of the call picks the style.
platform::gfx::Rect& GUILabel::getTextRect(platform::gfx::Rect& rect) {
    rect = pixelRect();
    const std::wstring shown = getText();
    FontStyle style = selectFontStyle();
    style.drawBackground = false;
    if (!font) setFont(fontName);
    if (font)
        D3DXFontInterface::getInstance()->drawTextWithFont(
            font, shown, rect, formatFlags | GUITextFlags::CALCRECT | GUITextFlags::NOCLIP, &style);
    return rect;
}

// A part is copied only if both the template's own mask and the caller's mask name it. A template
// that isn't a label passes on just its plain window settings. The text is set directly, so
// textChanged is not emitted here.
void GUILabel::copyFromVorlage(GUIWindow* vorlage, const unsigned& mask) {
    GUIWindow::copyFromVorlage(vorlage, mask);
    auto* other = dynamic_cast<GUILabel*>(vorlage);
    if (!other) return;
    const uint32_t m = other->getVorlageMask() & mask;
    if (m & GUIVorlage::TEXTIDS) {
        textId = other->textId;
        text = other->text;
        useTextId = other->useTextId;
    }
    if (m & GUIVorlage::FONTSTYLES) {
        fontName = other->fontName;
        for (unsigned i = 0; i < 3; ++i) {
            fontStyleNames[i] = other->fontStyleNames[i];
            lookUpStyle(i);
        }
        // fontName is already the new name, so here only a different font object makes setFont
        // exchange the reference.
        setFont(fontName);
    }
    if (m & GUIVorlage::OPTIONS) formatFlags = other->formatFlags;
}

void GUILabel::addToPictureStamp(PictureStamp& stamp) const {
    GUIWindow::addToPictureStamp(stamp);
    stamp.add(useTextId).add(formatFlags).add(cursorVisible).add(cursorPos).add(cursorChar);
    // The lengths mark where each text ends, so moving characters between text and textId changes
    // the stamp.
    stamp.addBytes(text.data(), text.size() * sizeof(wchar_t)).add(text.size());
    stamp.addBytes(textId.data(), textId.size() * sizeof(wchar_t)).add(textId.size());
    for (const std::wstring& style : fontStyleNames) stamp.addBytes(style.data(), style.size() * sizeof(wchar_t));
    // Stamping the pointer makes a font that is found only on a later try count as a changed
    // picture.
    stamp.add(font);
}

bool GUILabel::drawsInsideRect() const {
    // The text is clipped to the rectangle unless NOCLIP; the cursor is
    // drawn unclipped beside the text; a turned or wandering drawer, and
    // whoever draws on the label's draw signals, may reach outside.
    if ((formatFlags & GUITextFlags::NOCLIP) != 0 || cursorVisible) return false;
    if (drawer && (drawer->rotation != 0.0f || drawer->moves())) return false;
    return preDraw.connection_count() == 0 && drawnSelf.connection_count() == 0;
}

}  // namespace Orvo
