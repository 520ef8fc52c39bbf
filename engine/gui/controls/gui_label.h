#pragma once

// The window that writes one text into its rectangle: a literal text or a
// language text id (fetched at every draw), a named font, three named font
// styles (normal, mark, disabled) blended by the hover state, DrawText
// format flags and an optional cursor character for text entry.

#include <cstdint>
#include <string>

#include "engine/core/sigslot.h"
#include "engine/gui/gui_window.h"
#include "engine/resources/fonts/font_style.h"
#include "platform/gfx/types.h"

namespace Orvo {

class Font;

// DrawText format bits as the font draw takes them.
namespace GUITextFlags {
constexpr uint32_t LEFT = 0, TOP = 0, CENTER = 1, RIGHT = 2, VCENTER = 4, BOTTOM = 8, WORDBREAK = 0x10, NOCLIP = 0x100,
                   CALCRECT = 0x400;
constexpr uint32_t DEFAULT = CENTER | VCENTER | WORDBREAK;
}  // namespace GUITextFlags

// The bits of a list of flag words; unknown words add nothing.
uint32_t parseTextFlagWords(const std::wstring& words);

// Applies the window's VORLAGE_PRE template once more, once the control's
// own copyFromVorlage is in place (the window constructor could only run
// the plain window's copy).
void reapplyVorlagePre(GUIWindow& window);

class GUILabel : public GUIWindow {
public:
    sigslot::signal1<GUILabel&> textChanged;

    explicit GUILabel(XMLNode& node);
    explicit GUILabel(const std::wstring& name);
    GUILabel(const GUILabel& other);
    ~GUILabel() override;

    GUIWindow* clone() const override;
    void addToPictureStamp(PictureStamp& stamp) const override;
    bool drawsInsideRect() const override;
    bool paintsOnlyInsideRect() const override { return GUIWindow::paintsOnlyInsideRect() && drawsInsideRect(); }
    void drawSelf() override;
    void copyFromVorlage(GUIWindow* vorlage, const unsigned& mask) override;

    // In text-id mode the language text of the id, else the literal text;
    // never with the cursor.
    std::wstring getText() const;
    // Whether getText() gives this text; a literal text is compared in
    // place, without a copy.
    bool showsText(const std::wstring& shown) const;
    const std::wstring& getTextId() const { return textId; }
    bool isTextIdMode() const { return useTextId; }
    // Both emit textChanged, also when nothing changed.
    void setText(const std::wstring& newText);
    void setTextId(const std::wstring& newId);
    // A name that is not registered leaves no font (retried when drawing).
    void setFont(const std::wstring& name);
    // index 0 normal, 1 mark, 2 disabled; larger indexes do nothing.
    void setFontStyle(const std::wstring& name, unsigned index);
    // The pixel rectangle the displayed text occupies (the window rectangle
    // while no font is found).
    platform::gfx::Rect& getTextRect(platform::gfx::Rect& rect);

    void setCursorVisible(const bool& visible) {
        if (cursorVisible != visible) wake();
        cursorVisible = visible;
    }
    void setCursorChar(const wchar_t& c) {
        if (cursorChar != c) wake();
        cursorChar = c;
    }
    void setCursorPos(const unsigned& pos) {
        if (cursorPos != pos) wake();
        cursorPos = pos;
    }
    bool isCursorVisible() const { return cursorVisible; }
    unsigned getCursorPos() const { return cursorPos; }
    wchar_t getCursorChar() const { return cursorChar; }

    void readLabelParams(XMLNode& params);

    const std::wstring& getFontName() const { return fontName; }
    Font* getFont() const { return font; }
    const std::wstring& getFontStyleName(unsigned index) const { return fontStyleNames[index < 3 ? index : 0]; }
    uint32_t getFormatFlags() const { return formatFlags; }
    void setFormatFlags(uint32_t flags) {
        if (formatFlags != flags) wake();
        formatFlags = flags;
    }
    // The style a draw uses now: normal and mark blended by the hover state,
    // or the disabled style. Looks up missing styles first.
    FontStyle selectFontStyle();

private:
    void initLabel();
    void lookUpStyle(unsigned index);
    void resolveMissingStyles();
    // The screen rectangle truncated to integers.
    platform::gfx::Rect pixelRect() const;

    std::wstring fontName = L"default";
    std::wstring fontStyleNames[3] = {L"default", L"default", L"default"};
    uint32_t formatFlags = GUITextFlags::DEFAULT;
    Font* font = nullptr;  // one reference
    FontStyle fontStyles[3];
    bool fontStyleFound[3] = {false, false, false};
    bool useTextId = false;
    std::wstring text;
    std::wstring textId;
    bool cursorVisible = false;
    uint32_t cursorPos = 0xFFFFFFFFu;
    wchar_t cursorChar = 0;
};

}  // namespace Orvo
