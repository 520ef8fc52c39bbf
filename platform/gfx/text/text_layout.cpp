// DrawText-style layout: paragraphs, greedy word breaking, alignment.

#include "platform/gfx/text/text_layout.h"

#include <algorithm>
#include <cmath>

namespace platform::gfx {

namespace {

// Turns a UTF-16 string into characters with positions, line by line, for a given rectangle. The
// text is decoded to code points and split into paragraphs, which are placed whole or broken at
// blanks and hyphens with the pen starting from 0. A last pass shifts the finished lines to their
// aligned places and measures the block. One LineBuilder carries the pen through the whole layout,
// so it must be restarted before each new line.
constexpr uint32_t kTab = 0x09, kLineFeed = 0x0A, kReturn = 0x0D, kSpace = 0x20;

bool isBlank(uint32_t c) { return c == kSpace || c == kTab; }

// Places characters on one line, pen from 0, with tabs and kerning.
class LineBuilder {
public:
    LineBuilder(TextMetrics& metrics, uint32_t flags) : metrics_(metrics), flags_(flags) {}

    // Returns the pen position after the run, not the run's own width, and places nothing. It
    // needs the real starting pen because a tab's width depends on where it begins; sharing step()
    // with place() keeps measured and placed text equal.
    float widthOf(const std::vector<uint32_t>& chars, size_t begin, size_t end, float pen, uint32_t previous) const {
        for (size_t i = begin; i < end; ++i) {
            pen = step(pen, previous, chars[i]);
            previous = chars[i];
        }
        return pen;
    }
    void place(TextLine& line, const std::vector<uint32_t>& chars, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const uint32_t c = chars[i];
            const float kern = line.chars.empty() ? 0.0f : kerning(line.chars.back().codePoint, c);
            line.chars.push_back({c, pen_ + kern});
            // The new character is already in the line, so its predecessor is the second from the
            // end; 0 stands for the start of the line.
            pen_ = step(pen_, line.chars.size() > 1 ? line.chars[line.chars.size() - 2].codePoint : 0, c);
        }
    }
    float pen() const { return pen_; }
    uint32_t last(const TextLine& line) const { return line.chars.empty() ? 0 : line.chars.back().codePoint; }
    void restart() { pen_ = 0.0f; }

private:
    // Blanks are never kerned, nor is the first character of a line, whose left neighbour is 0.
    float kerning(uint32_t left, uint32_t right) const {
        if (left == 0 || isBlank(left) || isBlank(right)) return 0.0f;
        return metrics_.kerning(left, right);
    }
    float step(float pen, uint32_t previous, uint32_t c) const {
        if (c == kTab) {
            const float space = metrics_.advance(kSpace);
            // Unexpanded tabs are as wide as a space. A space without width also ends here, as the
            // division below needs a stop above 0.
            if (!(flags_ & DT_EXPANDTABS) || space <= 0.0f) return pen + space;
            const float stop = space * 8.0f;
            // Goes to the next stop strictly after the pen: with a space of 4 the stops are 32
            // apart, so a pen at 10 moves to 32 and one at 32 moves to 64.
            return (std::floor(pen / stop) + 1.0f) * stop;
        }
        return pen + kerning(previous, c) + metrics_.advance(c);
    }

    TextMetrics& metrics_;
    uint32_t flags_;
    float pen_ = 0.0f;
};

// A break ends a paragraph, so "a\n" gives one and "a\n\nb" three, the middle one empty. In
// single-line mode breaks are dropped and their neighbours join without a blank.
std::vector<std::vector<uint32_t>> splitParagraphs(const std::vector<uint32_t>& text, bool singleLine) {
    std::vector<std::vector<uint32_t>> paragraphs;
    if (text.empty()) return paragraphs;
    std::vector<uint32_t> current;
    bool endedWithBreak = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint32_t c = text[i];
        if (c == kReturn || c == kLineFeed) {
            if (singleLine) continue;
            // CR LF counts as one break, while LF CR counts as two.
            if (c == kReturn && i + 1 < text.size() && text[i + 1] == kLineFeed) ++i;
            paragraphs.push_back(std::move(current));
            current.clear();
            endedWithBreak = true;
            continue;
        }
        current.push_back(c);
        endedWithBreak = false;
    }
    if (!endedWithBreak) paragraphs.push_back(std::move(current));
    return paragraphs;
}

// Greedy breaking: a word goes onto the current line unless the line holds a
// word already and the word would end past `maxWidth`.
void breakParagraph(const std::vector<uint32_t>& chars, float maxWidth, LineBuilder& builder,
                    std::vector<TextLine>& lines) {
    TextLine line;
    builder.restart();
    bool lineHasWord = false;
    bool firstLine = true;
    size_t i = 0;
    while (i < chars.size()) {
        const size_t blankBegin = i;
        while (i < chars.size() && isBlank(chars[i])) ++i;
        const size_t wordBegin = i;
        while (i < chars.size() && !isBlank(chars[i])) {
            ++i;
            // "well-known" becomes "well-" and "known", and a line may break between them; the
            // second word simply has no blanks before it.
            if (chars[i - 1] == '-') break;  // a hyphen ends its word and stays with it
        }
        const size_t wordEnd = i;
        if (wordBegin == wordEnd) {
            // Blanks at the end of the paragraph stay on its last line.
            if (firstLine || lineHasWord) builder.place(line, chars, blankBegin, wordEnd);
            break;
        }
        if (lineHasWord) {
            // Measures the blanks together with the word. With every advance 10 and a limit of 50,
            // "ab cde" would end at 60, so "cde" moves to the next line; ending exactly at the
            // limit still fits.
            const float end = builder.widthOf(chars, blankBegin, wordEnd, builder.pen(), builder.last(line));
            if (end > maxWidth) {
                // The blanks before the moved word have not been placed, so they do not count in
                // the width used for alignment.
                line.width = builder.pen();
                lines.push_back(std::move(line));
                line = TextLine{};
                builder.restart();
                lineHasWord = false;
                firstLine = false;
            }
        }
        // Leading blanks survive only at the start of the paragraph.
        if (lineHasWord || firstLine) builder.place(line, chars, blankBegin, wordBegin);
        // A word wider than the limit is placed whole and runs past it, as words are not split
        // inside.
        builder.place(line, chars, wordBegin, wordEnd);
        lineHasWord = true;
    }
    // Also reached for an empty paragraph, which gives a line of width 0, so blank lines keep
    // their height.
    line.width = builder.pen();
    lines.push_back(std::move(line));
}

}  // namespace

std::vector<uint32_t> decodeUtf16(const std::wstring& text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // wchar_t is 32 bits wide on some platforms, but each element is still taken as one UTF-16
        // unit.
        const uint32_t unit = uint32_t(text[i]) & 0xFFFFu;
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size()) {
            const uint32_t low = uint32_t(text[i + 1]) & 0xFFFFu;
            if (low >= 0xDC00 && low < 0xE000) {
                // For example 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                out.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // A surrogate without its partner becomes U+FFFD; the unit after it is then decoded on its
        // own.
        out.push_back(unit >= 0xD800 && unit < 0xE000 ? 0xFFFDu : unit);
    }
    return out;
}

TextLayoutResult layoutText(const std::wstring& text, const Rect& rect, uint32_t flags, TextMetrics& metrics) {
    TextLayoutResult result;
    result.lineHeight = metrics.lineHeight();
    const bool singleLine = (flags & DT_SINGLELINE) != 0;
    const bool wordBreak = (flags & DT_WORDBREAK) && !singleLine;
    LineBuilder builder(metrics, flags);
    for (const std::vector<uint32_t>& paragraph : splitParagraphs(decodeUtf16(text), singleLine)) {
        if (wordBreak) {
            breakParagraph(paragraph, float(rect.right - rect.left), builder, result.lines);
        } else {
            TextLine line;
            builder.restart();
            builder.place(line, paragraph, 0, paragraph.size());
            line.width = builder.pen();
            result.lines.push_back(std::move(line));
        }
    }
    if (result.lines.empty()) {
        result.measured = {rect.left, rect.top, rect.left, rect.top};
        return result;
    }

    const int32_t lineHeight = result.lineHeight;
    const int32_t blockHeight = int32_t(result.lines.size()) * lineHeight;
    // The block may start above the rectangle when it is taller. Centring floors: a height of 25
    // and a block of 16 give an offset of 4, and negative halves round up the screen, not towards
    // zero.
    int32_t top = rect.top;
    if (flags & DT_BOTTOM)
        top = rect.bottom - blockHeight;
    else if (flags & DT_VCENTER)
        top = int32_t(std::floor((double(rect.top) + rect.bottom - blockHeight) / 2.0));
    float minX = 0.0f, maxX = 0.0f;
    for (size_t j = 0; j < result.lines.size(); ++j) {
        TextLine& line = result.lines[j];
        float x = float(rect.left);
        if (flags & DT_RIGHT)
            x = std::floor(float(rect.right) - line.width);
        else if (flags & DT_CENTER)
            x = std::floor((float(rect.left) + float(rect.right) - line.width) / 2.0f);
        line.x = x;
        line.y = float(top + int32_t(j) * lineHeight);
        for (PlacedChar& c : line.chars) c.x += x;
        // The first line sets both bounds; starting from 0 would stretch the measured box to x 0.
        minX = j == 0 ? x : std::min(minX, x);
        maxX = j == 0 ? x + line.width : std::max(maxX, x + line.width);
    }
    result.measured = {int32_t(std::floor(minX)), top, int32_t(std::ceil(maxX)), top + blockHeight};
    // When aligned to the middle or bottom, the height runs from the rectangle's top to the
    // block's end: one line of 16 centred in 0..100 starts at 42 and gives 58.
    result.height = (flags & (DT_VCENTER | DT_BOTTOM)) ? top + blockHeight - rect.top : blockHeight;
    return result;
}

}  // namespace platform::gfx
