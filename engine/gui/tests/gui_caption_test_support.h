/*
 * Replaces real font drawing by a log that tests can compare. The fixture's SetUp resets the
 * global state, fixes the screen size and attaches a FixedFontInterface that writes into the
 * fixture's draws. Tests then add fonts and styles, load a description, draw, and read draws back.
 * The font interface owns the attached object, and the fixture keeps a plain pointer to it for
 * adding fonts, valid until TearDown resets the interface.
 */
#pragma once
// Shared by the label, button and checkbox tests: a font with fixed advances
// (10 pixels a character, 20 a line) whose interface records every text draw
// and measures like DrawText with the rectangle's left and top kept, and a
// fixture that loads GUI descriptions on an 800 x 600 screen.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/core/ref.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/resources/fonts/font.h"
#include "engine/resources/fonts/font_draw_interface.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/resources/fonts/font_style.h"
#include "platform/os/test_reset.h"

namespace captiontest {

using namespace Orvo;

constexpr int32_t ADVANCE = 10;
constexpr int32_t LINE = 20;

// Whether any recorded line starts with the prefix.
inline bool hasEvent(const std::vector<std::string>& events, const std::string& prefix) {
    for (const std::string& e : events)
        if (e.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

// A label named "L" at (x, y) with the size (w, h) in pixels.
inline Ref<GUILabel> labelAt(float x, float y, float w, float h) {
    auto label = Ref<GUILabel>::adopt(new GUILabel(std::wstring(L"L")));
    GUIRectParams& r = label->getRectParams();
    r.position.x_off = x;
    r.position.y_off = y;
    r.size.x_off = w;
    r.size.y_off = h;
    // The rectangle parameters were written directly, so the screen rectangle has to be worked out
    // from them here.
    label->calcScreenRect();
    return label;
}

class FixedFont : public Font {
public:
    explicit FixedFont(const std::wstring& name) { setName(name); }
    void create() override { created_ = true; }
    void release() override { created_ = false; }
};

struct TextDraw {
    std::wstring text;
    platform::gfx::Rect rect;
    uint32_t flags;
    FontStyle style;
};

class FixedFontInterface : public FontDrawInterface {
public:
    explicit FixedFontInterface(std::vector<TextDraw>& log) : log_(log) {}
    void loadConfig(XMLNode&) override {}
    void drawText(Font*, const std::wstring& text, platform::gfx::Rect& rect, uint32_t flags,
                  const FontStyle* style) override {
        // With this bit the call measures and logs nothing. Four characters at left 30 give right
        // 70, and bottom is top + 20 whatever the text holds, as line breaks are not counted. The
        // style is not read on this path; a drawing call must pass one, because it is copied into
        // the log.
        if (flags & 0x400) {
            rect.right = rect.left + ADVANCE * static_cast<int32_t>(text.size());
            rect.bottom = rect.top + LINE;
            return;
        }
        log_.push_back({text, rect, flags, *style});
    }
    void drawTextByFontName(const std::wstring& fontName, const std::wstring& text, platform::gfx::Rect& rect,
                            uint32_t flags, const FontStyle* style) override {
        if (Font* font = findFont(fontName)) drawText(font, text, rect, flags, style);
    }
    bool ownsFont(const Font* font) const override { return dynamic_cast<const FixedFont*>(font) != nullptr; }
    bool ownsFontText(const FontText*) const override { return false; }

private:
    // Borrowed: the vector must outlive this object.
    std::vector<TextDraw>& log_;
};

class CaptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::os::resetAllForTests();
        D3DXFontInterface::resetForTests();
        setGuiScreenSizeForTests(800, 600);
        auto fonts = std::make_unique<FixedFontInterface>(draws);
        // Taken before the move, which leaves the unique pointer empty.
        fixedFonts = fonts.get();
        D3DXFontInterface::getInstance()->attachInterface(std::move(fonts));
    }
    void TearDown() override {
        D3DXFontInterface::resetForTests();
        platform::os::resetAllForTests();
    }

    void addFont(const std::wstring& name) {
        auto* font = new FixedFont(name);
        fixedFonts->addFont(font);
        // Drops the creator's reference. The call is qualified because FixedFont overrides
        // release() to clear the created flag, so a plain call would leave the reference count as
        // it was.
        font->NamedObject::release();
    }
    // A style whose foreground is (r, g, b, a).
    void addStyle(const std::wstring& name, float r, float g = 1.0f, float b = 1.0f, float a = 1.0f) {
        auto* style = new FontStyle();
        style->setName(name);
        style->foreground[0] = r;
        style->foreground[1] = g;
        style->foreground[2] = b;
        style->foreground[3] = a;
        D3DXFontInterface::getInstance()->addFontStyle(style);
        style->release();
    }

    GUISystem& gui() { return *GUISystem::getInstance(); }
    void load(const std::wstring& text) {
        XMLNode root;
        // A failed assertion leaves this helper but not the test that called it, so tests check
        // the result of find() before using it.
        ASSERT_TRUE(loadConfigText(root, text));
        gui().load(root);
    }
    template <class T>
    T* find(const std::wstring& name) {
        // Null both for an unknown name and for a window of another type.
        return dynamic_cast<T*>(gui().findWindow(name));
    }

    std::vector<TextDraw> draws;
    FixedFontInterface* fixedFonts = nullptr;
};

}  // namespace captiontest
