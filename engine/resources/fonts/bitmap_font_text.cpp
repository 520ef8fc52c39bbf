// Laying out a text for a bitmap font: words into lines, lines aligned in
// the rectangle, glyph quads clipped and measured.
#include <algorithm>
#include <cmath>

#include "engine/resources/fonts/bitmap_font.h"
#include "engine/resources/fonts/bitmap_font_data.h"
#include "platform/gfx/text/text_layout.h"

namespace Orvo {

namespace {

// A run of characters without blanks, with its closing mark if it has one. The text "a-b c" gives
// "a-", then "b" joined to it, then "c" on its own.
struct Word {
    std::wstring text;
    // No blank between this word and the one before it (the one before
    // ended with '-', '/' or '\'), so no space is put between them.
    bool joined = false;
};

using Line = std::vector<Word>;

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
bool isBreakMark(wchar_t c) { return c == L'-' || c == L'/' || c == L'\\'; }

// Lines of words. Blanks, line ends and '-', '/', '\' end a word (the marks
// stay with it); CR LF counts once; empty lines at both ends are dropped.
std::vector<Line> splitIntoLines(const std::wstring& text) {
    // Starts with one line so that lines.back() is valid from the first word on.
    std::vector<Line> lines(1);
    std::wstring word;
    bool joinNext = false;
    // Stores the word collected so far, and notes for the next one whether it joins on. In "a- b"
    // the mark sets joinNext, then the blank arrives with no word pending and clears it, so "b"
    // gets its space. In "a-b" nothing clears it.
    auto endWord = [&](bool joins) {
        if (!word.empty()) {
            lines.back().push_back(Word{word, joinNext});
            word.clear();
            joinNext = joins;
        } else if (!joins) {
            joinNext = false;
        }
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            endWord(false);
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
            // Two breaks in a row leave an empty line in the middle of the text, which later takes
            // up a full row.
            lines.emplace_back();
        } else if (isBlank(c)) {
            endWord(false);
        } else if (isBreakMark(c)) {
            word += c;
            endWord(true);
        } else {
            word += c;
        }
    }
    // The last word has no blank or line end after it to store it.
    endWord(false);
    while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// Scales the ABC widths and derives what the layout needs: where the cell starts and ends relative
// to the pen, and how far the pen moves. With A -2, B 10, C 1 and scale 0.5, lead is -1, extent
// 5.5 and advance 4.5. The drawn width of 6.5 is half of |A| + B + C, so it matches the cell
// before rounding and border.
BitmapGlyphQuad makeQuad(const BitmapGlyph* glyph, float scale) {
    BitmapGlyphQuad quad;
    quad.glyph = glyph;
    if (!glyph) return quad;
    quad.source =
        FRect(float(glyph->cell.left), float(glyph->cell.top), float(glyph->cell.right), float(glyph->cell.bottom));
    const float a = glyph->a * scale;
    const float b = glyph->b * scale;
    const float c = glyph->c * scale;
    quad.lead = std::min(a, 0.0f);
    quad.extent = std::max(a, 0.0f) + b + std::max(c, 0.0f);
    quad.advance = a + b + c;
    return quad;
}

// Cuts a quad at the rectangle, moving its source edges in proportion;
// false when it lies wholly outside.
bool clipQuad(BitmapGlyphQuad& quad, const platform::gfx::Rect& rect) {
    // The uncut edges are kept because each proportion below is taken against the full quad. Using
    // the destination after its left edge moved would distort the right one.
    const FRect dest = quad.destination;
    const float left = float(rect.left), right = float(rect.right), top = float(rect.top), bottom = float(rect.bottom);
    // A quad that merely touches an edge counts as outside. This also ensures a positive width or
    // height wherever one is divided by below.
    if (dest.x_max <= left || dest.x_min >= right || dest.y_max <= top || dest.y_min >= bottom) return false;
    const float width = quad.glyph ? quad.glyph->width : 0.0f;
    const float height = quad.glyph ? quad.glyph->height : 0.0f;
    const float cellLeft = quad.source.x_min;
    const float cellTop = quad.source.y_min;
    if (dest.x_min < left) {
        // With a destination of 10 to 30, a left edge at 15 and a glyph 40 wide whose cell starts
        // at 100, a quarter is cut off and the source starts at 110.
        quad.source.x_min = cellLeft + (left - dest.x_min) / (dest.x_max - dest.x_min) * width;
        quad.destination.x_min = left;
    }
    if (dest.x_max > right) {
        // Measured from the cell's own left edge, not from the source edge that may just have
        // moved.
        quad.source.x_max = cellLeft + (right - dest.x_min) / (dest.x_max - dest.x_min) * width;
        quad.destination.x_max = right;
    }
    if (dest.y_min < top) {
        quad.source.y_min = cellTop + (top - dest.y_min) / (dest.y_max - dest.y_min) * height;
        quad.destination.y_min = top;
    }
    if (dest.y_max > bottom) {
        quad.source.y_max = cellTop + (bottom - dest.y_min) / (dest.y_max - dest.y_min) * height;
        quad.destination.y_max = bottom;
    }
    return true;
}

}  // namespace

// First fills lines with quads that know only their widths, then aligns each line, gives the quads
// their destinations and drops those clipped away. The alignment needs the finished line widths
// and line count, so the two passes cannot be merged.
void BitmapFontText::layout() {
    lines.clear();
    const bool calcRect = (flags & platform::gfx::DT_CALCRECT) != 0;
    if (calcRect) {
        // An empty text measures as an empty rectangle at the centre of the given one.
        if (text.empty()) {
            const int32_t x = (rect.left + rect.right) / 2;
            const int32_t y = (rect.top + rect.bottom) / 2;
            measured = platform::gfx::Rect{x, y, x, y};
        } else {
            // Starts inside out, with left at the right edge and top at the bottom, so that quads
            // within the rectangle pull every side to their own extent.
            measured = platform::gfx::Rect{rect.right, rect.bottom, rect.left, rect.top};
        }
    }
    auto* bitmapFont = dynamic_cast<BitmapFont*>(font);
    const BitmapFontData* data = bitmapFont ? bitmapFont->getBitmapFontData() : nullptr;
    // Without a glyph set the text ends up with no lines, and a measurement keeps the value set
    // above.
    if (!data) return;

    const float zeroSize = data->getZeroSize();
    float scale = bitmapFont->getHeight(true) * zeroSize;
    if (textScale >= 0.0f) scale *= textScale;
    const BitmapGlyphQuad space = makeQuad(data->getGlyph(data->getGlyphNumber(L' ')), scale);

    const float available = float(rect.right - rect.left) - 0.5f;
    const bool wordBreak = (flags & platform::gfx::DT_WORDBREAK) != 0;
    for (const Line& source : splitIntoLines(text)) {
        lines.emplace_back();
        for (const Word& word : source) {
            std::vector<BitmapGlyphQuad> quads;
            float wordWidth = 0.0f;
            for (wchar_t c : word.text) {
                const BitmapGlyph* glyph = data->getGlyph(data->getGlyphNumber(uint32_t(c)));
                // A character that yields no glyph is left out and takes no width.
                if (!glyph) continue;
                quads.push_back(makeQuad(glyph, scale));
                wordWidth += quads.back().advance;
            }
            const float gap = word.joined ? 0.0f : space.advance;
            BitmapTextLine* line = &lines.back();
            // Only a line that already has quads is broken, so a word wider than the rectangle
            // stays on a line of its own. For a width of 100 the limit is 99.5: a line of 60 with
            // a gap of 5 still takes a word of 34, but one of 35 wraps.
            if (wordBreak && !line->quads.empty() && available < line->width + wordWidth + gap) {
                lines.emplace_back();
                // Fetched again because adding a line may move the others in memory.
                line = &lines.back();
            }
            // No gap is put at the start of a line, so a wrapped word begins flush.
            if (!line->quads.empty() && !word.joined) {
                line->quads.push_back(space);
                line->width += space.advance;
            }
            line->quads.insert(line->quads.end(), quads.begin(), quads.end());
            line->width += wordWidth;
        }
    }

    // Dividing the reciprocal out again gives the line height in pixels: 0.5 / 0.03125 = 16.
    const float lineHeight = zeroSize != 0.0f ? scale / zeroSize : 0.0f;
    const float blockHeight = float(lines.size()) * lineHeight;
    const GlyphCellBorder& offsets = data->getOffsets();
    const bool noClip = (flags & platform::gfx::DT_NOCLIP) != 0;
    for (size_t j = 0; j < lines.size(); ++j) {
        BitmapTextLine& line = lines[j];
        const float row = float(j) * lineHeight;
        float y = float(rect.top) + row;
        // DT_BOTTOM wins over DT_VCENTER, as DT_RIGHT does over DT_CENTER below. Aligned positions
        // are cut to whole pixels.
        if (flags & platform::gfx::DT_BOTTOM)
            y = std::trunc(float(rect.bottom) - blockHeight + row);
        else if (flags & platform::gfx::DT_VCENTER)
            y = std::trunc((float(rect.top + rect.bottom) - blockHeight) * 0.5f + row);
        float x = float(rect.left);
        if (flags & platform::gfx::DT_RIGHT)
            x = std::trunc(float(rect.right) - line.width);
        else if (flags & platform::gfx::DT_CENTER)
            x = std::trunc((float(rect.left + rect.right) - line.width) * 0.5f);

        std::vector<BitmapGlyphQuad> kept;
        kept.reserve(line.quads.size());
        for (BitmapGlyphQuad& quad : line.quads) {
            // The border is added in pixels and is not scaled with the text.
            quad.destination = FRect(x + quad.lead + offsets.left, y + offsets.top, x + quad.extent + offsets.right,
                                     y + lineHeight + offsets.bottom);
            // The pen moves on before the clip test, so a glyph that is dropped still keeps its
            // place in the line.
            x += quad.advance;
            if (!noClip && !clipQuad(quad, rect)) continue;
            // Measured after clipping, so without DT_NOCLIP the result stays within the given
            // rectangle.
            if (calcRect) {
                measured.left = std::min(measured.left, truncateToInt(quad.destination.x_min));
                measured.top = std::min(measured.top, truncateToInt(quad.destination.y_min));
                measured.right = std::max(measured.right, truncateToInt(quad.destination.x_max));
                measured.bottom = std::max(measured.bottom, truncateToInt(quad.destination.y_max));
            }
            kept.push_back(quad);
        }
        line.quads.swap(kept);
    }
}

}  // namespace Orvo
