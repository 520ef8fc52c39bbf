/*
 * Drives the font registry through short XML texts: each test parses a description, gives it to
 * the registry or builds a font from it, and checks lookups, creation state, drawing or held
 * resources. The registry and the device interface are process-wide singletons, so the fixture
 * resets both around each test. Fonts are reference counted, and a test that makes one with new
 * must in the end drop its own reference, whether the registry took the font or refused it. A
 * second font kind and a logging interface show which interface a draw call reaches.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/resources/fonts/font.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/resources/fonts/font_resource.h"
#include "engine/runtime/d3d_interface.h"

namespace Orvo {
namespace {

// A second kind of font, standing in for the bitmap fonts, and its interface
// recording what it is asked to draw.
class OtherFont : public Font {
public:
    explicit OtherFont(const std::wstring& name) { setName(name); }
    void create() override { created_ = true; }
    // Undoes create() only. The reference count is a separate matter, reached through
    // NamedObject::release().
    void release() override { created_ = false; }
};

class RecordingInterface : public FontDrawInterface {
public:
    explicit RecordingInterface(std::vector<std::wstring>& log) : log_(log) {}
    void loadConfig(XMLNode& node) override {
        // The index counts OTHERFONT children alone, so other nodes in between do not disturb it,
        // and the first null ends the loop.
        for (int32_t i = 0; XMLNode* child = node.getChild(L"OTHERFONT", i); ++i) {
            auto* font = new OtherFont(child->findAttribute(L"NAME")->getValue());
            addFont(font);
            // The registry holds its own reference after addFont, so the creation reference goes
            // here. The call is qualified because a plain release() would run OtherFont's
            // override, which just clears the created flag.
            font->NamedObject::release();
        }
    }
    // Logs font, text and style name, for example "other:Both:a:S". The style is dereferenced, so
    // callers must not pass null here.
    void drawText(Font* font, const std::wstring& text, platform::gfx::Rect&, uint32_t,
                  const FontStyle* style) override {
        log_.push_back(L"other:" + font->getName() + L":" + text + L":" + style->getName());
    }
    void drawTextByFontName(const std::wstring& fontName, const std::wstring& text, platform::gfx::Rect& rect,
                            uint32_t flags, const FontStyle* style) override {
        // A name this interface does not hold leaves the log untouched.
        if (Font* font = findFont(fontName)) drawText(font, text, rect, flags, style);
    }
    // Ownership goes by concrete type, not by registration: an OtherFont that was never added
    // still counts, and a null pointer gives false.
    bool ownsFont(const Font* font) const override { return dynamic_cast<const OtherFont*>(font) != nullptr; }
    bool ownsFontText(const FontText*) const override { return false; }

private:
    // Held by reference to a vector local to the test body. That vector is gone before TearDown
    // runs, so nothing may log from a destructor.
    std::vector<std::wstring>& log_;
};

class FontInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        D3DXFontInterface::resetForTests();
        D3DInterface::resetForTests();
    }

    // A parse failure is recorded without stopping the test, since the fatal ASSERT macros cannot
    // be used in a function that returns a value. The caller then goes on with whatever root
    // holds.
    static XMLNode parse(const std::wstring& text) {
        XMLNode root;
        EXPECT_TRUE(loadConfigText(root, text));
        return root;
    }

    // Fetches the instance on each call rather than caching it, because a reset may come in the
    // middle of a test.
    D3DXFontInterface& fonts() { return *D3DXFontInterface::getInstance(); }
};

TEST_F(FontInterfaceTest, FontNodeDefaultsAndKeys) {
    // NAME is the sole key, so the other values checked below are what the constructor falls back
    // to.
    XMLNode bare = parse(L"<D3DXFONT NAME=\"Plain\"/>");
    D3DXFont plain(bare);
    EXPECT_EQ(plain.getName(), L"Plain");
    EXPECT_EQ(plain.getFaceName(), L"Arial");
    EXPECT_EQ(plain.getRawHeight(), 15);
    EXPECT_EQ(plain.getWidth(), 0);
    EXPECT_EQ(plain.getWeight(), 400);
    EXPECT_FALSE(plain.isItalic());
    EXPECT_TRUE(plain.scalesWithScreen());
    EXPECT_FALSE(plain.isCreated());
    EXPECT_EQ(plain.getFontResource(), nullptr);
    // No display mode yet: the unscaled height.
    EXPECT_FLOAT_EQ(plain.getHeight(true), 15.0f);

    // Three keys are easy to misread: SIZE sets the weight, not the height; ITALIC counts as true
    // for 3 as well as 1; and a negative HEIGHT keeps its sign in getRawHeight().
    XMLNode full = parse(
        L"<D3DXFONT NAME=\"Full\" FONT_NAME=\"DejaVu Sans\" HEIGHT=\"-20\" WIDTH=\"7\" ITALIC=\"3\" SIZE=\"700\" "
        L"SCALE_WITH_SCREEN=\"0\"/>");
    D3DXFont font(full);
    EXPECT_EQ(font.getFaceName(), L"DejaVu Sans");
    EXPECT_EQ(font.getRawHeight(), -20);
    EXPECT_EQ(font.getWidth(), 7);
    EXPECT_TRUE(font.isItalic());
    EXPECT_EQ(font.getWeight(), 700);
    EXPECT_FALSE(font.scalesWithScreen());
}

TEST_F(FontInterfaceTest, RegistersFontsByNameOnce) {
    XMLNode node = parse(L"<D3DXFONT NAME=\"F\" HEIGHT=\"20\"/>");
    // Two separate objects from one node share the name "F", so the second is refused for its name
    // and not for being the same pointer.
    auto* first = new D3DXFont(node);
    auto* second = new D3DXFont(node);
    EXPECT_TRUE(fonts().addFont(first));
    EXPECT_FALSE(fonts().addFont(second));
    EXPECT_FALSE(fonts().addFont(nullptr));
    EXPECT_EQ(fonts().getFont(L"F"), first);
    EXPECT_TRUE(fonts().hasFont(L"F"));
    EXPECT_FALSE(fonts().hasFont(L"f"));
    // A refused font gains no reference from the registry, so the test still has to let go of it.
    second->NamedObject::release();

    // The other kind is refused by the device-font registry.
    auto* other = new OtherFont(L"O");
    EXPECT_FALSE(fonts().addFont(other));
    other->NamedObject::release();

    EXPECT_FALSE(fonts().removeFont(nullptr));
    EXPECT_TRUE(fonts().removeFont(first));  // drops the registry's reference only
    EXPECT_FALSE(fonts().removeFont(first));
    EXPECT_EQ(fonts().getFont(L"F"), nullptr);
    // The creation reference is kept until here so that the repeated removeFont above compares a
    // live pointer.
    first->NamedObject::release();
}

TEST_F(FontInterfaceTest, FontsAddedAfterCreateAllAreCreatedAtOnce) {
    XMLNode root = parse(L"<FONTS><D3DXFONT NAME=\"Early\"/></FONTS>");
    // Loading only registers fonts. Creation waits for createAllFonts(), after which addFont()
    // creates newcomers itself.
    fonts().loadFonts(root);
    ASSERT_NE(fonts().getFont(L"Early"), nullptr);
    EXPECT_FALSE(fonts().getFont(L"Early")->isCreated());
    EXPECT_TRUE(fonts().createAllFonts());
    EXPECT_TRUE(fonts().getFont(L"Early")->isCreated());
    EXPECT_TRUE(fonts().areFontsCreated());

    int32_t signalled = 0;
    // has_slots disconnects in its destructor, so the font keeps no link to this local once the
    // test body ends, although the registry still holds the font until TearDown.
    struct Listener : sigslot::has_slots<> {
        int32_t* count;
        void onCreated(Font&) { ++*count; }
    } listener;
    listener.count = &signalled;
    XMLNode late = parse(L"<D3DXFONT NAME=\"Late\"/>");
    auto* font = new D3DXFont(late);
    // Connected before addFont() because the signal fires inside that call; a later connection
    // would leave the count at 0.
    font->fontCreated.connect(&listener, &Listener::onCreated);
    EXPECT_TRUE(fonts().addFont(font));
    font->NamedObject::release();
    EXPECT_TRUE(font->isCreated());
    EXPECT_EQ(signalled, 1);
}

TEST_F(FontInterfaceTest, LoadsStylesKeepingTheFirstOfAName) {
    XMLNode root = parse(
        L"<FONTS>"
        L"<D3DXFONT NAME=\"Text\"/>"
        L"<FONTSTYLE NAME=\"S\" COLOR_VG=\"FFFF0000\"/>"
        L"<FONTSTYLE NAME=\"S\" COLOR_VG=\"FF00FF00\"/>"
        L"<FONTSTYLE NAME=\"Plain\"/>"
        L"<D3DXFONT NAME=\"Text\" HEIGHT=\"30\"/>"
        L"</FONTS>");
    // Duplicates are dropped, not merged: "S" stays red (1, 0) instead of turning green, and
    // "Text" keeps the default height of 15 instead of taking 30.
    fonts().loadFonts(root);
    FontStyle* style = fonts().getFontStyle(L"S");
    ASSERT_NE(style, nullptr);
    EXPECT_FLOAT_EQ(style->foreground[0], 1.0f);
    EXPECT_FLOAT_EQ(style->foreground[1], 0.0f);
    ASSERT_NE(fonts().getFontStyle(L"Plain"), nullptr);
    EXPECT_FLOAT_EQ(fonts().getFontStyle(L"Plain")->foreground[3], 1.0f);
    EXPECT_EQ(fonts().getFontStyle(L"Missing"), nullptr);
    ASSERT_NE(fonts().getFont(L"Text"), nullptr);
    EXPECT_EQ(fonts().getFont(L"Text")->getRawHeight(), 15);
}

TEST_F(FontInterfaceTest, RoutesToTheLastInterfaceHoldingTheName) {
    std::vector<std::wstring> log;
    // Attached before loadFonts() so that its loadConfig() gets to see the OTHERFONT node.
    fonts().attachInterface(std::make_unique<RecordingInterface>(log));
    XMLNode root = parse(
        L"<FONTS><FONTSTYLE NAME=\"S\"/>"
        L"<D3DXFONT NAME=\"Both\"/><OTHERFONT NAME=\"Both\"/><D3DXFONT NAME=\"Device\"/></FONTS>");
    fonts().loadFonts(root);
    // Device fonts, bitmap fonts, then the attached one.
    ASSERT_EQ(fonts().getInterfaces().size(), 3u);

    Font* both = fonts().getFont(L"Both");
    ASSERT_NE(both, nullptr);
    EXPECT_NE(dynamic_cast<OtherFont*>(both), nullptr);
    EXPECT_NE(dynamic_cast<D3DXFont*>(fonts().getFont(L"Device")), nullptr);

    platform::gfx::Rect rect{0, 0, 100, 20};
    const FontStyle* style = fonts().getFontStyle(L"S");
    // Five calls leave three log entries: "c" is lost because the style name is unknown, and "e"
    // because no interface holds the font name. The WithFont calls choose among the interfaces,
    // while drawTextByFontName and drawText further down address the device-font interface itself.
    fonts().drawTextWithFontName(L"Both", L"a", rect, 0, style);
    fonts().drawTextWithStyleName(L"Both", L"b", rect, 0, L"S");
    fonts().drawTextWithStyleName(L"Both", L"c", rect, 0, L"NoStyle");
    fonts().drawTextWithFont(both, L"d", rect, 0, style);
    fonts().drawTextWithFontName(L"Nobody", L"e", rect, 0, style);
    EXPECT_EQ(log, (std::vector<std::wstring>{L"other:Both:a:S", L"other:Both:b:S", L"other:Both:d:S"}));

    // The device-font interface draws nothing for a font of the other kind.
    fonts().drawTextByFontName(L"Both", L"f", rect, 0, style);
    fonts().drawText(both, L"g", rect, 0, style);
    EXPECT_EQ(log.size(), 3u);
    // A null style draws nothing instead of failing.
    fonts().drawText(fonts().getFont(L"Device"), L"h", rect, 0, nullptr);

    // Creation has to reach the attached interface too, which sits last in the list.
    fonts().createAllFonts();
    EXPECT_TRUE(both->isCreated());
    EXPECT_TRUE(fonts().getInterfaces().back()->areFontsCreated());
}

TEST_F(FontInterfaceTest, FontResourcesAreListedOnceAndHeldByFonts) {
    // Files that cannot be opened leave the handle at 0 but stay listable.
    XMLNode root = parse(
        L"<FONTS>"
        L"<FONT_RESOURCE NAME=\"Face\" FILENAME=\"no\\such\\face.ttf\"/>"
        L"<FONT_RESOURCE NAME=\"Face\" FILENAME=\"no\\such\\other.ttf\"/>"
        L"<FONT_RESOURCE NAME=\"Extra\" FILENAME=\"no\\such\\extra.ttf\"/>"
        L"<D3DXFONT NAME=\"ByFace\" FONT_NAME=\"Face\"/>"
        L"<D3DXFONT NAME=\"ByUse\" FONT_NAME=\"Face\" USE_FONT_RESOURCE=\"Extra\"/>"
        L"<D3DXFONT NAME=\"None\" FONT_NAME=\"Arial\"/>"
        L"</FONTS>");
    fonts().loadFonts(root);
    // Three nodes but two names: the second "Face" is refused, leaving "Face" and "Extra".
    ASSERT_EQ(fonts().getFontResources().size(), 2u);
    FontResourceHandle* face = fonts().findFontResource(L"Face");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getHandle(), 0u);
    EXPECT_EQ(fonts().getFont(L"ByFace")->getFontResource(), face);
    // USE_FONT_RESOURCE wins over a FONT_NAME that also matches a resource. Without it the face
    // name is looked up, as for "ByFace", and a face with no resource of that name leaves null.
    EXPECT_EQ(fonts().getFont(L"ByUse")->getFontResource(), fonts().findFontResource(L"Extra"));
    EXPECT_EQ(fonts().getFont(L"None")->getFontResource(), nullptr);

    EXPECT_FALSE(fonts().addFontResource(nullptr));
    EXPECT_FALSE(fonts().addFontResource(face));
    XMLNode again = parse(L"<FONT_RESOURCE NAME=\"Extra\"/>");
    auto* duplicate = new FontResourceHandle(again);
    EXPECT_FALSE(fonts().addFontResource(duplicate));
    duplicate->release();

    // A font copy holds its own reference: the resource outlives the manager.
    auto copy = std::make_unique<D3DXFont>(*static_cast<D3DXFont*>(fonts().getFont(L"ByFace")));
    EXPECT_EQ(copy->getFontResource(), face);
    // From here the copy's reference is what keeps the resource alive. TearDown resets again, so a
    // repeated reset must be harmless.
    D3DXFontInterface::resetForTests();
    EXPECT_EQ(copy->getFontResource()->getName(), L"Face");
}

}  // namespace
}  // namespace Orvo
