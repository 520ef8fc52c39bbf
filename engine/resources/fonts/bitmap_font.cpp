/*
 * Gives a font its glyph data, either by looking up a loaded set by name or by rendering a system
 * font into texture pages. For a generating font, create drops the held data and runs
 * createBitmapFontData, which marks and measures characters in a table, sizes and lays out the
 * pages, and hands the table to a new BitmapFontData. release and onResetDevice drop generated
 * data, while looked-up data stays in place. The font keeps one counted reference on its data, and
 * changes to it go through setBitmapFontData.
 */
#include "engine/resources/fonts/bitmap_font.h"

#include <cmath>
#include <memory>

#include "engine/core/logger.h"
#include "engine/resources/fonts/bitmap_font_data.h"
#include "engine/resources/fonts/bitmap_font_interface.h"
#include "engine/resources/fonts/font_resource.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/gfx/text/font.h"
#include "platform/gfx/text/font_face.h"

namespace Orvo {

namespace {

// The font fields of a BitmapFont as a font node, for the device font that
// renders its glyphs.
XMLNode fontNode(const Font& font) {
    XMLNode node(L"D3DXFONT");
    node.addAttribute(L"NAME", font.getName());
    node.addAttribute(L"FONT_NAME", font.getFaceName());
    // The raw height travels with SCALE_WITH_SCREEN so that the device font applies the screen
    // scale itself; an already scaled height would be scaled twice.
    node.addAttribute(L"HEIGHT", font.getRawHeight());
    node.addAttribute(L"WIDTH", font.getWidth());
    node.addAttribute(L"ITALIC", int32_t(font.isItalic() ? 1 : 0));
    node.addAttribute(L"SIZE", font.getWeight());
    node.addAttribute(L"SCALE_WITH_SCREEN", int32_t(font.scalesWithScreen() ? 1 : 0));
    if (const FontResourceHandle* resource = font.getFontResource())
        node.addAttribute(L"USE_FONT_RESOURCE", resource->getName());
    return node;
}

}  // namespace

BitmapFont::BitmapFont() { computeHeight(); }

BitmapFont::BitmapFont(XMLNode& node) : Font(node) {
    if (BitmapFontInterface* fonts = BitmapFontInterface::get()) {
        const XMLAttribute* dataName = node.findAttribute(L"BITMAPFONT_DATA");
        BitmapFontData* data = dataName ? fonts->findBitmapFontData(dataName->getValue()) : nullptr;
        // Reached both when BITMAPFONT_DATA is missing and when its name finds nothing.
        if (!data) data = fonts->findBitmapFontData(faceName_);
        setBitmapFontData(data);
    }
    if (XMLNode* params = node.getChild(L"CREATE_PARAMS")) createParams_ = *params;
    if (const XMLAttribute* generate = node.findAttribute(L"CREATE_BITMAP_FONT_DATA"))
        generate_ = generate->getInt() != 0;
    computeHeight();
}

BitmapFont::~BitmapFont() { setBitmapFontData(nullptr); }

void BitmapFont::setBitmapFontData(BitmapFontData* data) {
    if (data == data_) return;
    if (data) data->addRef();
    BitmapFontData* old = data_;
    // The field is switched before the old data is released, so the font never points at an object
    // that release may have destroyed.
    data_ = data;
    if (old) old->release();
}

void BitmapFont::computeHeight() {
    const uint32_t display = D3DInterface::getInstance().getHeight();
    // Same order of operations as the device fonts' scaled height, so that
    // both truncate to the same pixel count.
    pixelHeight_ = scaleWithScreen_ && display != 0 ? float(display) / 768.0f * float(height_) : float(height_);
}

void BitmapFont::create() {
    if (created_) return;
    // Blocks a second call until release or onResetDevice clears the flag.
    created_ = true;
    computeHeight();
    if (generate_) {
        setBitmapFontData(nullptr);
        createBitmapFontData();
    }
}

void BitmapFont::release() {
    // Looked-up data is kept because create would not look it up again.
    if (generate_) setBitmapFontData(nullptr);
    created_ = false;
}

void BitmapFont::onResetDevice() {
    if (!generate_) return;
    // Glyphs of a fixed height do not depend on the display size, so valid ones can stay.
    if (!scaleWithScreen_ && data_ && data_->isValid()) return;
    setBitmapFontData(nullptr);
    if (created_) {
        // Cleared first, or create would return at once.
        created_ = false;
        create();
    }
}

float BitmapFont::getHeight(const bool& scaled) const {
    // With a display height of 1080 and a font height of 20, computeHeight stores 28.125 and this
    // returns 28.
    if (generate_) return std::trunc(pixelHeight_);
    return Font::getHeight(scaled);
}

void BitmapFont::setHeight(const int32_t& height) {
    Font::setHeight(height);
    computeHeight();
}

void BitmapFont::createBitmapFontData() {
    XMLNode node = fontNode(*this);
    D3DXFont deviceFont(node);
    deviceFont.create();

    GeneratedCharacterTable table = makeGeneratedCharacterTable();
    const GlyphGenerationParams params = readGenerationParams(createParams_, table);
    // Runs after the RANGE children were read, so it marks defaults again even where a RANGE with
    // ADD 0 had taken them out.
    if (params.defaultRanges) markDefaultCharacters(table, activeLayoutCharacters(), loadedTextCharacters());

    const platform::gfx::FontDesc desc = deviceDesc();
    std::unique_ptr<platform::gfx::FontFace> face;
    if (platform::gfx::failed(platform::gfx::FontFace::create(desc, face)) || !face) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
                   L"BitmapFont \"" + getName() + L"\": no face \"" + faceName_ + L"\"\n");
    } else {
        readGlyphMetrics(*face, table);
    }

    int32_t baseHeight = scaledHeight();
    if (baseHeight <= 0 && face) {
        // A height of 0 or an em height: the glyphs are as high as the face's cell.
        baseHeight = face->cellHeight();
        // Keeps getHeight in step with the glyphs, which would otherwise report 0 or a negative
        // height.
        pixelHeight_ = float(baseHeight);
    }
    const GlyphCellBorder border = glyphCellBorder(params.style);
    const int32_t cellHeight = int32_t(float(baseHeight) + std::fabs(border.top) + std::fabs(border.bottom));

    uint32_t pageWidth = params.pageWidth;
    uint32_t pageHeight = params.pageHeight;
    const bool anyPlaced = computePageSize(table, border, cellHeight, params.space, pageWidth, pageHeight);
    if (!anyPlaced || cellHeight <= 0) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
                   L"BitmapFont \"" + getName() + L"\": no character to generate glyphs for; the font draws nothing\n");
        // Empty data replaces any older glyphs. It is not valid, so onResetDevice tries again for
        // a created font, even one of fixed height.
        auto* empty = new BitmapFontData();
        empty->setName(getName());
        setBitmapFontData(empty);
        empty->release();
        return;
    }
    // computePageSize has overwritten both values; a size given in the parameters is put back.
    if (params.pageSizeGiven) {
        pageWidth = params.pageWidth;
        pageHeight = params.pageHeight;
    }
    // Must precede the layout, which does not check that a single cell fits the page.
    fitPageToCells(table, border, cellHeight, pageWidth, pageHeight);
    const int32_t lastPage = layoutGlyphCells(table, border, cellHeight, params.space, pageWidth, pageHeight);

    auto* data = new BitmapFontData(getName(), table, deviceFont, float(baseHeight), pageWidth, pageHeight, lastPage,
                                    params.style);
    setBitmapFontData(data);
    // Gives up the creator's reference; the font took its own in setBitmapFontData.
    data->release();
}

}  // namespace Orvo
