#include "engine/runtime/input/text_input.h"

namespace Orvo {

TextInput::TextInput(const std::wstring& text, wchar_t cursor, uint32_t cursorPosition, const int& maximum,
                     const bool& withCursorKeys)
    : maxLength(maximum), cursorChar(cursor), cursorKeys(withCursorKeys) {
    if (cursorPosition < text.size()) {
        before = text.substr(0, cursorPosition);
        after = text.substr(cursorPosition);
    } else {
        before = text;
    }
}

std::wstring TextInput::getText(const bool& withCursor) const {
    std::wstring text = before;
    if (withCursor) text += cursorChar;
    text += after;
    return text;
}

bool TextInput::isFull() const {
    // At least, not only exactly, the maximum: a text that came in longer
    // than its limit must not keep growing.
    return maxLength >= 0 && static_cast<int64_t>(getLength()) >= maxLength;
}

}  // namespace Orvo
