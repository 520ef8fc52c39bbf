#pragma once
// The edit state of a one-line text being typed: the text before and after
// the cursor. Built around one key press (TastaturLayout::applyKey).
#include <cstdint>
#include <string>

namespace Orvo {

class TextInput {
public:
    // A position below the text's length splits the text there; any other
    // puts the cursor at the end.
    TextInput(const std::wstring& text, wchar_t cursorChar, uint32_t cursorPosition, const int& maxLength,
              const bool& cursorKeys);

    // Before, the cursor character when asked, after.
    std::wstring getText(const bool& withCursor) const;
    // The length of the text before the cursor.
    uint32_t getCursorPosition() const { return static_cast<uint32_t>(before.size()); }
    uint32_t getLength() const { return static_cast<uint32_t>(before.size() + after.size()); }
    // Typed characters and Enter are refused once the text has maxLength
    // characters; a negative maximum (an unsigned "no limit" read as signed)
    // refuses nothing.
    bool isFull() const;

    std::wstring before;
    std::wstring after;
    int32_t maxLength;
    wchar_t cursorChar;
    // Left, Right, Home and End move the cursor only when set.
    bool cursorKeys;
};

}  // namespace Orvo
