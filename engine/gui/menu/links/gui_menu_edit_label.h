#pragma once
// The EDIT_LABEL link: makes the keyboard a text field for its labels. Every
// key of the accepted key types (and every control key of the layout) edits
// the texts through the active keyboard layout: typing, cursor keys,
// Backspace, Delete, Enter, within MAX_LENGTH. A blinking cursor, a prompt
// cleared by the first key (FIRST_CLEAR, re-armed by RESET_CLEAR) and
// filters for the characters the configuration format reserves are
// optional. TRIGGER_KEYS play no part: any accepted key triggers.
//
// Labels that feed a name the game saves set both IGNORE_ATT_CHARS and
// IGNORE_PROP_CHARS; either flag also refuses control characters (Enter's
// line feed), which break a saved attribute as much as a quote does.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/gui/menu/gui_menu_link.h"

namespace Orvo {

class GUILabel;
class KeyState;

class GUIMenuEditLabelN : public GUIMenuLinkN {
public:
    // One bound label.
    struct Record {
        GUILabel* label = nullptr;  // one reference
        // True in the visible phase of the blink.
        bool cursorPhase = false;
        // -1: the end of the text.
        int32_t cursorPos = -1;
    };

    ~GUIMenuEditLabelN() override;

    void readConfig(XMLNode& node) override;
    // Conditions, then the key's type under the held modifiers must be one
    // of USES_KEYTYPES or KT_STEUER; the key and its state are kept for the
    // edit.
    bool testKeyTrigger(KeyState& keys, unsigned char key) override;
    void onMenuActivated() override;
    // Timers, then the cursor blink.
    void update(double dt) override;
    // Looks the labels up again (a button stands for its label).
    void bindWindows() override;
    // Applies the kept key to every bound label. Before any key was
    // accepted (fired by a menu's activation, a combination or a click)
    // there is nothing to apply and nothing changes.
    bool execute() override;

    const std::vector<Record>& getRecords() const { return records; }
    const std::vector<std::wstring>& getLabelNames() const { return labelNames; }
    uint32_t getMaxLength() const { return maxLength; }
    bool isClearPending() const { return clearPending; }
    bool getShowCursor() const { return showCursor; }
    bool getManipulateCursor() const { return manipulateCursor; }
    int32_t getUsesKeyTypes() const { return usesKeyTypes; }
    bool getIgnoreAttChars() const { return ignoreAttChars; }
    bool getIgnorePropChars() const { return ignorePropChars; }
    wchar_t getCursorOn() const { return cursorOn; }
    wchar_t getCursorOff() const { return cursorOff; }
    double getCursorBlinkFreq() const { return cursorBlinkFreq; }

private:
    void onLabelTextChanged(GUILabel& label);
    void releaseRecords();
    // Visibility, character and position of the record's cursor.
    void showRecordCursor(const Record& record) const;
    bool acceptsKeyType(int type) const;

    std::vector<std::wstring> labelNames;
    unsigned char key = 0;
    uint32_t maxLength = 4294967295u;
    // The keys held when the key was accepted (its modifiers decide the
    // character, also for an edit a WAITTIMER delays); none accepted yet
    // while keyAccepted is false.
    std::array<uint8_t, 256> heldKeys{};
    bool keyAccepted = false;
    bool clearPending = false;
    bool firstClear = false;
    bool resetClear = false;
    double blinkCountdown = 0.25;
    double cursorBlinkFreq = 0.25;
    bool showCursor = false;
    wchar_t cursorOn = L'_';
    wchar_t cursorOff = L' ';
    bool showCursorIfNotCleared = false;
    bool manipulateCursor = true;
    int32_t usesKeyTypes = 79;
    std::vector<Record> records;
    bool busy = false;
    bool ignoreAttChars = false;
    bool ignorePropChars = false;
};

}  // namespace Orvo
