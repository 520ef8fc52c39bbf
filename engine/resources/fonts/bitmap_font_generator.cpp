/*
 * Decides which characters a generated font gets and where their cells lie on the texture pages.
 * The steps share one table indexed by character code: the range functions mark characters as
 * wanted, readGlyphMetrics marks those the face supports and stores their widths, and the page
 * functions work from these marks and widths. The order matters, since a page can be sized only
 * once the widths are known, and must be large enough for the biggest cell before layoutGlyphCells
 * runs. The result is a page number and a rectangle for each placed character.
 */
#include "engine/resources/fonts/bitmap_font_generator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/runtime/input/tastatur_layout.h"
#include "engine/runtime/input/tastatur_layout_manager.h"
#include "platform/gfx/text/font_face.h"

namespace Orvo {

namespace {

void markWanted(GeneratedCharacterTable& table, uint32_t character, bool wanted) {
    if (character < table.size()) table[character].wanted = wanted;
}

void markRange(GeneratedCharacterTable& table, uint32_t first, uint32_t last, bool wanted) {
    // On an empty table, size() - 1 below would wrap to a huge index.
    if (table.empty()) return;
    // Besides guarding the index, the cap lets the loop end: with a last of 0xFFFFFFFF, c <= last
    // would hold forever. A first beyond last marks nothing.
    last = std::min<uint32_t>(last, uint32_t(table.size() - 1));
    for (uint32_t c = first; c <= last; ++c) table[c].wanted = wanted;
}

void readRange(XMLNode& range, GeneratedCharacterTable& table) {
    bool add = true;
    if (const XMLAttribute* attribute = range.findAttribute(L"ADD")) add = attribute->getInt() != 0;
    const XMLAttribute* start = range.findAttribute(L"START");
    const XMLAttribute* end = range.findAttribute(L"END");
    const uint32_t first = start ? start->getUInt() : 32u;
    // START 65 alone means just 65, END 100 alone means 32 to 100, and neither means 32 to 256.
    // Both ends are included.
    const uint32_t last = end ? end->getUInt() : (start ? first : 256u);
    markRange(table, first, last, add);
}

}  // namespace

GeneratedCharacterTable makeGeneratedCharacterTable() { return GeneratedCharacterTable(GENERATED_CHARACTER_COUNT); }

GlyphGenerationParams readGenerationParams(XMLNode& createParams, GeneratedCharacterTable& table) {
    GlyphGenerationParams params;
    if (XMLNode* style = createParams.getChild(L"FONTSTYLE")) params.style.readConfig(*style);
    if (const XMLAttribute* sizes = createParams.findAttribute(L"SIZE_TABLES")) {
        const std::vector<std::wstring> pieces = splitAtBlanks(sizes->getValue());
        if (!pieces.empty()) {
            params.pageSizeGiven = true;
            // One number gives a square page: "512" means 512x512 and "512 256" means 512 wide and
            // 256 high.
            params.pageWidth = params.pageHeight = XMLProperty(pieces[0]).getUInt();
            if (pieces.size() > 1) params.pageHeight = XMLProperty(pieces[1]).getUInt();
        }
    }
    if (const XMLAttribute* space = createParams.findAttribute(L"SPACE")) params.space = space->getInt();
    if (params.space < 0) {
        logMessage(
            100, LOG_KIND_WARNING,
            L"BitmapFont: SPACE " + std::to_wstring(params.space) + L" is negative; cells are packed without space\n");
        params.space = 0;
    }
    const uint32_t ranges = createParams.countChildren(L"RANGE");
    // Later ranges override earlier ones, so a RANGE of 32 to 256 followed by one of 65 to 90 with
    // ADD 0 leaves a gap at 65 to 90.
    for (int32_t i = 0; XMLNode* range = createParams.getChild(L"RANGE", i); ++i) readRange(*range, table);
    if (const XMLAttribute* defaults = createParams.findAttribute(L"DEFAULT_RANGES"))
        params.defaultRanges = defaults->getInt() != 0;
    else
        params.defaultRanges = ranges == 0;
    return params;
}

// Only adds marks, so characters already wanted through a RANGE stay wanted.
void markDefaultCharacters(GeneratedCharacterTable& table, const std::wstring& layoutCharacters,
                           const std::vector<wchar_t>& textCharacters) {
    markRange(table, 32, 128, true);
    for (uint32_t c : {167u, 178u, 196u, 214u, 220u, 223u, 228u, 246u, 252u, 8364u, 8734u}) markWanted(table, c, true);
    for (wchar_t c : layoutCharacters)
        if (c != 0) markWanted(table, uint32_t(c), true);
    for (wchar_t c : textCharacters)
        if (c != 0) markWanted(table, uint32_t(c), true);
}

std::wstring activeLayoutCharacters() {
    const TastaturLayout* layout = TastaturLayoutManager::getInstance().getActiveLayout();
    return layout ? layout->getAllChars() : std::wstring();
}

std::vector<wchar_t> loadedTextCharacters() {
    // Generation must not build an engine (and its window) just to ask.
    if (!OrvoEngine::hasInstance()) return {};
    const LanguageManager* texts = OrvoEngine::getInstance()->getLanguageManager();
    return texts ? texts->getUsedCharacters() : std::vector<wchar_t>();
}

void readGlyphMetrics(platform::gfx::FontFace& face, GeneratedCharacterTable& table) {
    for (const platform::gfx::UnicodeRange& range : face.unicodeRanges()) {
        // The end is exclusive and summed in 64 bits so that it cannot wrap: low 65 with count 26
        // marks 65 to 90.
        const uint64_t end = std::min<uint64_t>(uint64_t(range.low) + range.count, table.size());
        for (uint64_t c = range.low; c < end; ++c) table[c].supported = true;
    }
    // A second pass, because the support marks have to be complete before placed() is asked.
    // Widths are fetched for placed characters alone.
    for (uint32_t c = 0; c < table.size(); ++c) {
        GeneratedCharacter& character = table[c];
        if (!character.placed()) continue;
        const std::vector<platform::gfx::AbcWidths> widths = face.abcWidths(c, c);
        // A character without widths stays in the table with the values it had.
        if (widths.empty()) continue;
        character.a = widths[0].a;
        character.b = widths[0].b;
        character.c = widths[0].c;
    }
}

// Room for outline and shadow around the ink. A radius of 2 with a shadow at (3, 1) gives left 0,
// top -1, right 5 and bottom 3. Left and top are never positive, right and bottom never negative.
GlyphCellBorder glyphCellBorder(const FontStyle& style) {
    GlyphCellBorder border;
    if (!style.drawBackground) return border;
    border.left = std::min(style.shadowX - style.radius, 0.0f);
    border.top = std::min(style.shadowY - style.radius, 0.0f);
    border.right = std::max(style.radius + style.shadowX, 0.0f);
    border.bottom = std::max(style.radius + style.shadowY, 0.0f);
    return border;
}

float glyphCellWidth(const GeneratedCharacter& character, const GlyphCellBorder& border) {
    // The face's widths are fractional; the ink takes whole pixels, so a cell
    // cut at the fraction would clip the glyph's last column.
    const float ink = std::ceil(std::fabs(character.a) + character.b + std::max(character.c, 0.0f));
    return ink + std::fabs(border.left) + std::fabs(border.right);
}

// Picks powers of two near the needed area, with a quarter step of reserve in the exponent. A
// width of 3000 at height 30 has a side of 300 and an exponent of about 8.48, giving 512x256
// before the cap; a width of 4000 gives about 8.69 and 512x512.
void pageSizeForArea(int32_t totalWidth, int32_t cellHeight, uint32_t& width, uint32_t& height) {
    // Below one pixel of area the logarithm has no meaningful value; the
    // smallest page stands in (fitPageToCells grows it to the cells).
    const float area = std::max(float(totalWidth) * float(cellHeight), 1.0f);
    const float side = std::sqrt(area);
    const float exponent = std::log2(side) + 0.25f;
    // The limit of 20 keeps the shift below within 32 bits.
    const int32_t whole = std::min(int32_t(exponent), 20);
    const uint32_t size = 1u << (whole + 1);
    width = std::min(size, MAX_AUTO_PAGE_SIZE);
    height = std::min(exponent - float(whole) < 0.5f ? size / 2 : size, MAX_AUTO_PAGE_SIZE);
}

bool computePageSize(const GeneratedCharacterTable& table, const GlyphCellBorder& border, int32_t cellHeight,
                     int32_t space, uint32_t& width, uint32_t& height) {
    int32_t total = 0;
    bool any = false;
    for (const GeneratedCharacter& character : table) {
        if (!character.placed()) continue;
        // The space follows every cell but the last.
        if (any) total += space;
        // Two cells of 10 and 12 pixels with a space of 2 total 24.
        total = int32_t(float(total) + glyphCellWidth(character, border));
        any = true;
    }
    // Width and height keep the caller's values here.
    if (!any) return false;
    // The total treats the cells as one long row and leaves out the unused ends of real rows. The
    // estimate may thus be too small, in which case the layout goes on to another page.
    pageSizeForArea(total, cellHeight, width, height);
    return true;
}

bool fitPageToCells(const GeneratedCharacterTable& table, const GlyphCellBorder& border, int32_t cellHeight,
                    uint32_t& width, uint32_t& height) {
    uint32_t widest = 0;
    for (const GeneratedCharacter& character : table)
        if (character.placed())
            widest = std::max(widest, uint32_t(std::max(0, int32_t(glyphCellWidth(character, border)))));
    const uint32_t tallest = uint32_t(std::max(cellHeight, 0));
    if (widest <= width && tallest <= height) return false;
    logMessage(100, LOG_KIND_WARNING,
               L"BitmapFont: page " + std::to_wstring(width) + L"x" + std::to_wstring(height) +
                   L" cannot hold a glyph cell of " + std::to_wstring(widest) + L"x" + std::to_wstring(tallest) +
                   L"; the pages grow to fit it\n");
    // Each side grows on its own: a 64x64 page with a 20x90 cell becomes 64x90.
    width = std::max(width, widest);
    height = std::max(height, tallest);
    return true;
}

// Fills rows from left to right in character order and opens a new page when a row would pass the
// bottom. Each cell must fit an empty page, because one that is too wide or too high would still
// be placed, past the edge.
int32_t layoutGlyphCells(GeneratedCharacterTable& table, const GlyphCellBorder& border, int32_t cellHeight,
                         int32_t space, uint32_t pageWidth, uint32_t pageHeight) {
    int32_t page = 0;
    int32_t x = 0;
    int32_t y = 0;
    // Stays at y + cellHeight throughout, so it serves as the bottom of each cell in the row.
    int32_t rowBottom = cellHeight;
    for (GeneratedCharacter& character : table) {
        // Set before the test, so skipped characters also carry the number of the page being
        // filled.
        character.page = page;
        if (!character.placed()) continue;
        const float w = glyphCellWidth(character, border);
        int32_t right = int32_t(float(x) + w);
        // A cell may end exactly at the page width. On a page 64 wide with a space of 1, cells of
        // 30 go to 0 to 30 and 31 to 61; the third would end at 92 and starts a new row.
        if (right > int32_t(pageWidth)) {
            x = 0;
            y += cellHeight + space;
            rowBottom += cellHeight + space;
            right = int32_t(w);
            if (rowBottom > int32_t(pageHeight)) {
                character.page = ++page;
                y = 0;
                right = int32_t(float(x) + w);
                rowBottom = cellHeight;
            }
        }
        character.cell = platform::gfx::Rect{x, y, right, rowBottom};
        x = right + space;
    }
    // The index of the last page, so the number of pages is one more; with nothing placed it is 0.
    return page;
}

}  // namespace Orvo
