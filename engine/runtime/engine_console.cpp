// The in-game console's front end: the line editor driven by the keyboard,
// the history of typed lines and the engine's E_ commands. Nothing is drawn
// here; a display follows the console signals.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/console_command.h"
#include "engine/core/logger.h"
#include "engine/core/typed_console_command.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/input/key_state.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/runtime/input/tastatur_layout.h"
#include "engine/runtime/input/tastatur_layout_manager.h"
#include "platform/input/key_codes.h"

namespace Orvo {

using platform::input::DIK_DOWN;
using platform::input::DIK_GRAVE;
using platform::input::DIK_LCONTROL;
using platform::input::DIK_LEFT;
using platform::input::DIK_NUMPADENTER;
using platform::input::DIK_RCONTROL;
using platform::input::DIK_RETURN;
using platform::input::DIK_RIGHT;
using platform::input::DIK_TAB;
using platform::input::DIK_UP;

namespace {

// Space and tab are the word separators for the Ctrl deletions; punctuation counts as part of a
// word.
bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The cursor as an index into the text: an unset or out-of-range cursor
// stands at the end, so editing never reaches outside the text.
size_t cursorIn(const std::wstring& text, int32_t cursor) {
    // A cursor equal to the length passes through unchanged: it is the insertion point behind the
    // last character.
    if (cursor < 0 || static_cast<size_t>(cursor) > text.size()) return text.size();
    return static_cast<size_t>(cursor);
}

// Removes characters before the cursor until a blank has gone and the next
// one is a word character again: the word before the cursor and the blanks
// before it.
void deleteWordBackward(std::wstring& text, size_t& cursor) {
    // "set  fog" with the cursor at 8 loses "fog" and both blanks and stops at the "t", leaving
    // "set" and cursor 3. If the cursor already stands behind a blank, just the blanks go and the
    // word stays.
    bool blankRemoved = false;
    while (cursor > 0) {
        const wchar_t c = text[cursor - 1];
        if (blankRemoved && !isBlank(c)) break;
        text.erase(cursor - 1, 1);
        --cursor;
        if (isBlank(c)) blankRemoved = true;
    }
}

// The same forward: the rest of the word and the blanks after it.
void deleteWordForward(std::wstring& text, size_t cursor) {
    // The cursor comes by value because text removed behind it does not move it. "fog on" with the
    // cursor at 0 becomes "on".
    bool blankRemoved = false;
    while (cursor < text.size()) {
        const wchar_t c = text[cursor];
        if (blankRemoved && !isBlank(c)) break;
        text.erase(cursor, 1);
        if (isBlank(c)) blankRemoved = true;
    }
}

}  // namespace

void OrvoEngine::setUpConsole() {
    directInput_->getState().keyState.onKeyPressedConsole.connect(this, &OrvoEngine::onConsoleKey);
    // The keyboard state answers queries as if nothing were held while the
    // console is open; input init connects this as well (without doubling),
    // but the console may open before it.
    onConsoleShown.connect(directInput_, &DirectInputInterface::setConsoleOpen);

    // handleCommand picks its branch by the all-lower-case spelling, so a name added here needs a
    // matching lower-case branch there.
    addCommand(L"E_Exit", 1, L"E_Exit 1; um Anwendung zu beenden");
    addCommand(L"E_MaxConsoleHistory", 1, L"E_MaxConsoleHistory anz; um L\u00e4nge der Consolenhistory zu setzen");
    addCommand(L"E_Debug", 1, L"E_Debug 0/1; um Debugeinstellungen zu aktivieren");
    addCommand(L"E_ShowOutputWindow", 1, L"E_ShowOutputWindow 0/1; um Ausgabefenster zu zeigen/verstecken");
    addCommand(L"E_SetErrorOutputPriority", 1,
               L"E_SetErrorOutputPriority 0 - 100; zum Fehlermeldungen filtern 0- viele 100 wenige");
    addCommand(L"E_SetWarningOutputPriority", 1,
               L"E_SetWarningOutputPriority 0 - 100; zum Warnmeldungen filtern 0- viele 100 wenige");
    addCommand(L"E_SetInfoOutputPriority", 1,
               L"E_SetInfoOutputPriority 0 - 100; zum Infomeldungen filtern 0- viele 100 wenige");
}

// Entry point for each console key press. Grave toggles the console; with it open, the layout's
// key type sends a key either to the line editor or to the control keys. Both of those dereference
// currentLine_, so it has to be set before the switch.
void OrvoEngine::onConsoleKey(KeyState& keys, const unsigned char& key) {
    // This also blocks the grave key, so a console that is open when the flag is cleared stays
    // open.
    if (!ingameConsoleEnabled_) return;
    if (key == DIK_GRAVE) {
        consoleOpen_ = !consoleOpen_;
        const bool open = consoleOpen_;
        onConsoleShown.emit(open);
        consoleHistoryIndex_ = 0;
        // The first opening creates the first line here, so its added signal follows the shown
        // signal.
        trimConsoleHistory();
        return;
    }
    if (!consoleOpen_) return;
    // The key type comes from the layout, so without an active one even Return and the arrows do
    // nothing.
    const TastaturLayout* layout = TastaturLayoutManager::getInstance().getActiveLayout();
    if (!layout) return;
    // The console may have been opened from outside, before any line.
    if (!currentLine_) trimConsoleHistory();

    const int type = layout->getKeyType(key, &keys);
    switch (type) {
    case KT_LETTER:
    case KT_NUMBER:
    case KT_SONDER:
    case KT_BACKSPACE:
    case KT_DEL: editConsoleLine(*layout, keys, key, type); break;
    default: handleConsoleControlKey(key); break;
    }
    trimConsoleHistory();
}

// Edits a copy of the text and writes text and cursor back together. The change signal goes out
// even if the key altered nothing, such as Backspace at the start. currentLine_ must not be null.
void OrvoEngine::editConsoleLine(const TastaturLayout& layout, KeyState& keys, unsigned char key, int type) {
    TypedConsoleCommand& line = *currentLine_;
    std::wstring text = line.getLine();
    size_t cursor = cursorIn(text, line.getCursor());
    const bool control = keys.isKeyDown(DIK_LCONTROL, true) || keys.isKeyDown(DIK_RCONTROL, true);

    if (type == KT_BACKSPACE) {
        if (control) {
            deleteWordBackward(text, cursor);
        } else if (!text.empty() && cursor > 0) {
            --cursor;
            text.erase(cursor, 1);
        }
    } else if (type == KT_DEL) {
        if (control)
            deleteWordForward(text, cursor);
        else if (cursor < text.size())
            text.erase(cursor, 1);
    } else {
        wchar_t character = 0;
        // A key that yields no character leaves the text as it was. Otherwise "ab" with cursor 1
        // and an "x" becomes "axb" with cursor 2.
        if (layout.getChar(key, character, &keys)) {
            text.insert(cursor, 1, character);
            ++cursor;
        }
    }
    line.setLine(text);
    line.setCursor(static_cast<int32_t>(cursor));
    onConsoleLineChanged.emit(&line);
}

void OrvoEngine::handleConsoleControlKey(unsigned char key) {
    TypedConsoleCommand& line = *currentLine_;
    switch (key) {
    case DIK_TAB: {
        line.setEditText(std::wstring());
        std::vector<std::wstring> candidates;
        getConsoleCommandRegistry().complete(line, candidates);
        std::wstring list;
        size_t shortest = std::numeric_limits<size_t>::max();
        for (const std::wstring& candidate : candidates) {
            if (!list.empty()) list += L'\n';
            list += candidate;
            shortest = std::min(shortest, candidate.size());
        }
        // Without candidates this leaves the edit text empty, and the typed line stays as it is.
        line.setEditText(list);
        if (!candidates.empty()) {
            // The line keeps the typed length, in the candidates' spelling,
            // and grows while every candidate agrees on the next character.
            const std::wstring& first = candidates.front();
            // The min covers a candidate shorter than the typed text. If "e_" yields
            // E_SetErrorOutputPriority and E_SetWarningOutputPriority, the line starts as "E_",
            // grows to "E_Set" and stops where "E" and "W" differ.
            std::wstring completed = first.substr(0, std::min(line.getLine().size(), first.size()));
            // Staying below the shortest candidate keeps the index inside every candidate in the
            // comparison.
            while (completed.size() < shortest) {
                const wchar_t next = first[completed.size()];
                const bool shared = std::all_of(candidates.begin(), candidates.end(),
                                                [&](const std::wstring& c) { return c[completed.size()] == next; });
                if (!shared) break;
                completed += next;
            }
            line.setLine(completed);
        }
        line.setCursor(static_cast<int32_t>(line.getLine().size()));
        onConsoleLineChanged.emit(&line);
        break;
    }
    case DIK_RETURN:
    case DIK_NUMPADENTER:
        // An empty line is not run and adds no entry to the history.
        if (line.getLine().empty()) break;
        line.setLine(line.getLine());
        line.setEditText(std::wstring());
        line.setCursor(-1);
        // Starts the answer as "Befehl nicht gefunden!"; a receiver that
        // takes the line replaces it.
        getConsoleCommandRegistry().run(line);
        // Sent after the run so that receivers see the result, and before newConsoleLine makes
        // another line current. The finished line outlives that call because the history keeps at
        // least two lines.
        onConsoleLineChanged.emit(&line);
        newConsoleLine();
        consoleHistoryIndex_ = 0;
        break;
    case DIK_UP:
    case DIK_DOWN: {
        const int32_t count = static_cast<int32_t>(consoleLines_.size());
        // Index 0 is the empty new line, 1 the line before the current one, and so on back. With
        // three lines the index stops at 2; index 1 reads end - 2 and index 2 reads end - 3, the
        // oldest.
        consoleHistoryIndex_ += key == DIK_UP ? 1 : -1;
        if (consoleHistoryIndex_ > count - 1) consoleHistoryIndex_ = count - 1;
        if (consoleHistoryIndex_ < 1) consoleHistoryIndex_ = 0;
        std::wstring text;
        if (consoleHistoryIndex_ > 0) {
            auto earlier = consoleLines_.end();
            std::advance(earlier, -(consoleHistoryIndex_ + 1));
            text = (*earlier)->getLine();
        }
        // The earlier text is copied, so editing it leaves the history entry alone. Text typed but
        // not yet run is overwritten, and going back down to 0 gives an empty line.
        line.setLine(text);
        line.setCursor(static_cast<int32_t>(text.size()));
        onConsoleLineChanged.emit(&line);
        break;
    }
    case DIK_LEFT:
    case DIK_RIGHT: {
        const int32_t length = static_cast<int32_t>(line.getLine().size());
        // An unset cursor is resolved to the end before it moves: Left in "abc" with cursor -1
        // gives 2.
        int32_t cursor = static_cast<int32_t>(cursorIn(line.getLine(), line.getCursor()));
        cursor += key == DIK_LEFT ? -1 : 1;
        if (cursor > length) cursor = length;
        if (cursor < 1) cursor = 0;
        line.setCursor(cursor);
        onConsoleLineChanged.emit(&line);
        break;
    }
    default: break;
    }
}

// Appends an empty line and lets trimConsoleHistory make it current.
void OrvoEngine::newConsoleLine() {
    consoleLines_.push_back(std::make_unique<TypedConsoleCommand>());
    TypedConsoleCommand* added = consoleLines_.back().get();
    const int index = static_cast<int>(consoleLines_.size()) - 1;
    // The index is the position before trimming. With a limit of two, a third line is announced at
    // 2 and moves to 1 once the oldest has gone.
    onConsoleLineAdded.emit(added, index);
    trimConsoleHistory();
}

// Enforces the limit and keeps currentLine_ on the newest line. It is cheap to call after each
// key: if nothing is over the limit and the current line is already the newest, no signal is sent.
void OrvoEngine::trimConsoleHistory() {
    // Room for the line being typed and the one just run; a limit of 0 or a negative one becomes
    // 2.
    maxConsoleHistory_ = std::max<int32_t>(maxConsoleHistory_, 2);
    while (static_cast<int32_t>(consoleLines_.size()) > maxConsoleHistory_) {
        TypedConsoleCommand* oldest = consoleLines_.front().get();
        // Receivers get the pointer while the line still exists and must drop it now, since
        // pop_front destroys it.
        onConsoleLineRemoved.emit(oldest);
        if (currentLine_ == oldest) currentLine_ = nullptr;
        consoleLines_.pop_front();
    }
    if (consoleLines_.empty()) {
        // newConsoleLine calls back into this function with one line present, and that inner call
        // sets currentLine_.
        newConsoleLine();
        return;
    }
    TypedConsoleCommand* newest = consoleLines_.back().get();
    if (currentLine_ != newest) {
        currentLine_ = newest;
        newest->setCursor(0);
        onConsoleLineChanged.emit(newest);
    }
}

// Works whether the console is open or not; before the first line exists the text is dropped.
void OrvoEngine::insertConsoleText(const std::wstring& text) {
    if (!currentLine_) return;
    std::wstring edited = currentLine_->getLine();
    const int32_t cursor = currentLine_->getCursor();
    // Text is appended for an unset or out-of-range cursor, which is itself left untouched.
    // Otherwise "abcd" with cursor 2 and "xyz" inserted ends with cursor 5.
    if (cursor < 0 || static_cast<size_t>(cursor) > edited.size()) {
        edited += text;
    } else {
        edited.insert(static_cast<size_t>(cursor), text);
        currentLine_->setCursor(cursor + static_cast<int32_t>(text.size()));
    }
    currentLine_->setLine(edited);
    onConsoleLineChanged.emit(currentLine_);
}

// A handled command replaces the line's result; an unknown name leaves it alone, so the answer
// already there stands.
void OrvoEngine::handleCommand(ConsoleCommand& command, TypedConsoleCommand& line) {
    const std::wstring& name = command.getLowerName();
    MyLogger_buff& logger = MyLogger_buff::getInstance();
    if (name == L"e_exit") {
        if (line.getArgBool(0)) {
            line.setResult(std::wstring());
            // This sets the exit code and the loop state; the running pass still finishes before
            // the main loop ends.
            quit(0);
        } else {
            line.setResult(L" still running!");
        }
        return;
    }
    if (name == L"e_maxconsolehistory") {
        maxConsoleHistory_ = line.getArgInt(0);
        // Applies the new limit at once. The line being run is the newest, so trimming from the
        // front cannot destroy it.
        trimConsoleHistory();
    } else if (name == L"e_debug") {
        // The same flag that the DEBUG switch sets at start.
        debug_ = line.getArgBool(0);
    } else if (name == L"e_showoutputwindow") {
        const bool show = line.getArgBool(0);
        logger.showConsole(show);
        if (show) deviceSteps_->showMainWindow(window_.get());
    } else if (name == L"e_seterroroutputpriority") {
        // This and the next two branches change the thresholds that LOG_ERROR, LOG_WARNING and
        // LOG_MISC set on the command line.
        logger.setOutputPriority(line.getArgInt(0), LOG_MASK_ERROR);
    } else if (name == L"e_setwarningoutputpriority") {
        logger.setOutputPriority(line.getArgInt(0), LOG_MASK_WARNING);
    } else if (name == L"e_setinfooutputpriority") {
        logger.setOutputPriority(line.getArgInt(0), LOG_MASK_INFO);
    } else {
        return;
    }
    line.setResult(std::wstring());
}

}  // namespace Orvo
