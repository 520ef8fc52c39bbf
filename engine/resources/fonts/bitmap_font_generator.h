#pragma once
// The steps of generating a bitmap font's glyph set that need no device:
// which characters are wanted (the CREATE_PARAMS ranges, the built-in
// default set, the keyboard layout's and the language texts' characters),
// which the face supports with their ABC widths, the cell border of the
// style, the page size and the placement of every cell on the pages.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/resources/fonts/font_style.h"
#include "platform/gfx/types.h"

namespace platform::gfx {
class FontFace;
}

namespace Orvo {

class XMLNode;

// Generation covers the character codes 0 .. 0x4FFE.
inline constexpr uint32_t GENERATED_CHARACTER_COUNT = 0x4FFF;
// Automatically sized pages are at most this wide and high.
inline constexpr uint32_t MAX_AUTO_PAGE_SIZE = 1024;

struct GeneratedCharacter {
    platform::gfx::Rect cell;
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    bool supported = false;
    bool wanted = false;
    int32_t page = 0;

    // Only characters the face has and the font wants get a cell.
    bool placed() const { return supported && wanted; }
};

using GeneratedCharacterTable = std::vector<GeneratedCharacter>;

// The extra room around every glyph for a shadow or outline: left and top
// <= 0, right and bottom >= 0.
struct GlyphCellBorder {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

struct GlyphGenerationParams {
    // FONTSTYLE over opaque white text on transparent black, no background.
    FontStyle style;
    // SIZE_TABLES (one value sets both).
    bool pageSizeGiven = false;
    uint32_t pageWidth = 0;
    uint32_t pageHeight = 0;
    // SPACE, pixels between cells.
    int32_t space = 0;
    // DEFAULT_RANGES: on without RANGE nodes, else only when given non-zero.
    bool defaultRanges = true;
};

// A table of GENERATED_CHARACTER_COUNT empty entries.
GeneratedCharacterTable makeGeneratedCharacterTable();

// Reads a CREATE_PARAMS node; its RANGE children set or clear the wanted
// marks in order (codes from 0x4FFF on are ignored).
GlyphGenerationParams readGenerationParams(XMLNode& createParams, GeneratedCharacterTable& table);

// Marks the built-in set (32..128, § ² Ä Ö Ü ß ä ö ü, € and ∞) and every
// non-zero character below 0x4FFF of the layout's and the texts' lists.
void markDefaultCharacters(GeneratedCharacterTable& table, const std::wstring& layoutCharacters,
                           const std::vector<wchar_t>& textCharacters);
// What the active keyboard layout can type (empty without a layout).
std::wstring activeLayoutCharacters();
// Every character of the loaded language texts (empty without an engine).
std::vector<wchar_t> loadedTextCharacters();

// Supported marks from the face's coverage and the ABC widths of every
// placed character.
void readGlyphMetrics(platform::gfx::FontFace& face, GeneratedCharacterTable& table);

GlyphCellBorder glyphCellBorder(const FontStyle& style);
// |A| + B + max(C, 0), rounded up to whole pixels, + the border's width.
float glyphCellWidth(const GeneratedCharacter& character, const GlyphCellBorder& border);

// The automatic page size for placed cells of summed width totalWidth and
// height cellHeight: the smallest power-of-two square (or half-height
// rectangle) of about that area, each side at most MAX_AUTO_PAGE_SIZE.
void pageSizeForArea(int32_t totalWidth, int32_t cellHeight, uint32_t& width, uint32_t& height);
// The automatic page size of the placed characters; false (sizes untouched)
// when no character is placed.
bool computePageSize(const GeneratedCharacterTable& table, const GlyphCellBorder& border, int32_t cellHeight,
                     int32_t space, uint32_t& width, uint32_t& height);
// Grows a page that could not hold the tallest or widest cell to fit it
// (with a log line); true when it grew.
bool fitPageToCells(const GeneratedCharacterTable& table, const GlyphCellBorder& border, int32_t cellHeight,
                    uint32_t& width, uint32_t& height);
// Places the cells row by row, page by page, in code order; every entry
// records its page. Returns the last page number.
int32_t layoutGlyphCells(GeneratedCharacterTable& table, const GlyphCellBorder& border, int32_t cellHeight,
                         int32_t space, uint32_t pageWidth, uint32_t pageHeight);

}  // namespace Orvo
