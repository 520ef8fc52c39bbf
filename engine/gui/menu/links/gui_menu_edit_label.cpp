/*
 * Types the player's keys into labels. bindWindows resolves the configured names to records, each
 * holding a label and its cursor; testKeyTrigger stores an accepted key, and execute later applies
 * that key to every record's text through the active keyboard layout. update blinks the cursors,
 * while onLabelTextChanged follows text changes made elsewhere. clearPending, shared by all
 * records, makes the next execution start from empty text.
 */
#include "engine/gui/menu/links/gui_menu_edit_label.h"

#include "engine/core/xml_node.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/gui_system.h"
#include "engine/runtime/input/key_state.h"
#include "engine/runtime/input/tastatur_layout.h"
#include "engine/runtime/input/tastatur_layout_manager.h"
#include "engine/runtime/input/text_input.h"

namespace Orvo {

namespace {

bool editLabelIsControlChar(wchar_t c) { return c < 0x20 || c == 0x7F; }

// Takes only the first character; a missing or empty attribute leaves the target as it was.
void editLabelReadChar(const XMLNode& node, const wchar_t* key, wchar_t& target) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (attribute != nullptr && !attribute->getValue().empty()) target = attribute->getValue().front();
}

}  // namespace

GUIMenuEditLabelN::~GUIMenuEditLabelN() { releaseRecords(); }

void GUIMenuEditLabelN::readConfig(XMLNode& node) {
    GUIMenuLinkN::readConfig(node);
    readAttribute(node, L"MAX_LENGTH", maxLength);
    if (readAttributeFlag(node, L"FIRST_CLEAR", firstClear)) clearPending = firstClear;
    readAttributeFlag(node, L"RESET_CLEAR", resetClear);
    labelNames = readNames(node, L"LABELS");
    readAttributeFlag(node, L"SHOW_CURSOR", showCursor);
    // Needs SHOW_CURSOR to be read already: a cursor that is not shown cannot be moved either.
    if (readAttributeFlag(node, L"MANIPULATE_CURSOR", manipulateCursor))
        manipulateCursor = manipulateCursor && showCursor;
    readAttributeFlag(node, L"SHOW_CURSOR_IF_NOT_CLEARED", showCursorIfNotCleared);
    if (const XMLAttribute* attribute = node.findAttribute(L"CURSOR_BLINK_FREQ"))
        cursorBlinkFreq = attribute->getDouble();
    readAttributeFlag(node, L"IGNORE_ATT_CHARS", ignoreAttChars);
    readAttributeFlag(node, L"IGNORE_PROP_CHARS", ignorePropChars);
    editLabelReadChar(node, L"CURSOR_ON", cursorOn);
    editLabelReadChar(node, L"CURSOR_OFF", cursorOff);
    if (const XMLAttribute* attribute = node.findAttribute(L"USES_KEYTYPES")) {
        // The attribute replaces the default mask instead of adding to it; its words are then
        // combined bit by bit.
        usesKeyTypes = 0;
        for (const std::wstring& word : splitAtBlanks(attribute->getValue())) usesKeyTypes |= parseKeyType(word);
    }
}

// Keys of type KT_STEUER pass whatever USES_KEYTYPES says.
bool GUIMenuEditLabelN::acceptsKeyType(int type) const { return (type & usesKeyTypes) != 0 || type == KT_STEUER; }

bool GUIMenuEditLabelN::testKeyTrigger(KeyState& keys, unsigned char pressed) {
    if (!testConditions()) return false;
    const TastaturLayout* layout = TastaturLayoutManager::getInstance().getActiveLayout();
    if (layout == nullptr || !acceptsKeyType(layout->getKeyType(pressed, &keys))) return false;
    // execute receives no key, so the pressed key and the whole keyboard state are copied here for
    // it.
    heldKeys = keys.keys;
    key = pressed;
    keyAccepted = true;
    return true;
}

void GUIMenuEditLabelN::onMenuActivated() {
    if (resetClear) clearPending = firstClear;
}

// Each record gives back the reference bindWindows took, so a label named twice is released twice.
// The slot is disconnected before the release, while the label is still sure to exist.
void GUIMenuEditLabelN::releaseRecords() {
    for (Record& record : records) {
        record.label->textChanged.disconnect(this);
        record.label->release();
    }
    records.clear();
}

// Can be called again: the old records go first. A name may lead to a label or to a button, which
// stands for its own label; other names are skipped.
void GUIMenuEditLabelN::bindWindows() {
    releaseRecords();
    GUISystem* gui = GUISystem::peekInstance();
    if (gui == nullptr) return;
    for (const std::wstring& name : labelNames) {
        GUIWindow* window = gui->findWindow(name);
        GUILabel* label = dynamic_cast<GUILabel*>(window);
        if (label == nullptr) {
            if (auto* button = dynamic_cast<GUIButton*>(window)) label = button->getLabel();
        }
        if (label == nullptr) continue;
        // Connected once however many names lead to the same label; each
        // record of it is served by the one slot.
        label->textChanged.disconnect(this);
        label->textChanged.connect(this, &GUIMenuEditLabelN::onLabelTextChanged);
        label->addRef();
        records.push_back(Record{label, false, -1});
    }
}

bool GUIMenuEditLabelN::execute() {
    const TastaturLayout* layout = TastaturLayoutManager::getInstance().getActiveLayout();
    if (!keyAccepted || layout == nullptr) return breakAfterAktion;
    KeyState keys;
    keys.keys = heldKeys;
    const int type = layout->getKeyType(key, &keys);
    const bool filtering = ignoreAttChars || ignorePropChars;
    // Keeps onLabelTextChanged out while setText runs below. Otherwise a character typed in the
    // middle of a text would send the cursor to the end: after an insertion at 2 in "abcd" it
    // belongs at 3, not 5.
    busy = true;
    for (Record& record : records) {
        std::wstring text = clearPending ? std::wstring() : record.label->getText();
        // Tested again because the active layout may have changed since the key was accepted. A
        // refused key still lets a pending clear empty the label.
        if (acceptsKeyType(type)) {
            // An unsigned "no limit" (or any length above the signed range)
            // reads as a negative maximum, which the input takes as none.
            const int limit = static_cast<int32_t>(maxLength);
            TextInput input(text, record.cursorPhase ? cursorOn : cursorOff, static_cast<uint32_t>(record.cursorPos),
                            limit, manipulateCursor);
            const size_t typedBefore = input.before.size();
            if (layout->applyKey(&input, key, &keys, ignoreAttChars, ignorePropChars)) {
                // Drops a control character only when this key added it, which the growth of the
                // text before the cursor shows.
                if (filtering && input.before.size() > typedBefore && editLabelIsControlChar(input.before.back()))
                    input.before.pop_back();
                text = input.getText(false);
                record.cursorPos = static_cast<int32_t>(input.getCursorPosition());
            }
        }
        record.label->setText(text);
        record.label->setCursorPos(static_cast<uint32_t>(record.cursorPos));
    }
    busy = false;
    // Reset only after the loop, so that every label starts from empty text, not just the first.
    clearPending = false;
    return breakAfterAktion;
}

void GUIMenuEditLabelN::showRecordCursor(const Record& record) const {
    // While a clear is still pending the cursor stays hidden, unless SHOW_CURSOR_IF_NOT_CLEARED is
    // set.
    record.label->setCursorVisible(!clearPending || showCursorIfNotCleared);
    record.label->setCursorChar(record.cursorPhase ? cursorOn : cursorOff);
    record.label->setCursorPos(static_cast<uint32_t>(record.cursorPos));
}

void GUIMenuEditLabelN::update(double dt) {
    GUIMenuLinkN::update(dt);
    if (!showCursor || !testConditions()) return;
    blinkCountdown -= dt;
    if (blinkCountdown > 0.0) return;
    // Restarts from the full interval, dropping any overshoot: with 0.5 and steps of 0.2 the
    // countdown runs 0.3, 0.1, -0.1, so the cursor flips at every third update.
    blinkCountdown = cursorBlinkFreq;
    for (Record& record : records) {
        record.cursorPhase = !record.cursorPhase;
        showRecordCursor(record);
    }
}

void GUIMenuEditLabelN::onLabelTextChanged(GUILabel& label) {
    if (busy) return;
    // No early exit, as several records may share the label.
    for (Record& record : records) {
        if (record.label != &label) continue;
        // Must come before showRecordCursor, which reads clearPending to decide whether the cursor
        // is visible.
        if (label.isTextIdMode() && resetClear) clearPending = firstClear;
        record.cursorPos = static_cast<int32_t>(label.getText().size());
        // Links without a cursor leave the label's cursor alone.
        if (showCursor) showRecordCursor(record);
    }
}

}  // namespace Orvo
