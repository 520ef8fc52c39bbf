#pragma once
// One line typed into the console, split into a command name and arguments.
#include <cstdint>
#include <string>
#include <vector>

namespace Orvo {

class TypedConsoleCommand {
public:
    explicit TypedConsoleCommand(const std::wstring& line = std::wstring());

    // Words are separated by blanks (U+0020 only; a tab belongs to a word);
    // there is no quoting. A line without words keeps itself as its name.
    // Result, edit text and cursor stay as they are.
    void setLine(const std::wstring& line);

    // Compares with A-Z folded to a-z, nothing else.
    bool isCommand(const std::wstring& name) const;

    const std::wstring& getLine() const { return line_; }
    const std::wstring& getLowerLine() const { return lowerLine_; }
    const std::wstring& getName() const { return name_; }
    const std::wstring& getLowerName() const { return lowerName_; }
    const std::vector<std::wstring>& getArgs() const { return args_; }
    const std::vector<std::wstring>& getLowerArgs() const { return lowerArgs_; }
    int32_t getArgCount() const { return static_cast<int32_t>(args_.size()); }

    // A missing argument (index negative or past the end) reads as an empty
    // text or as 0. Numbers are read with the C library's rules: leading
    // blanks, optional sign, digits up to the first other character.
    std::wstring getArg(int32_t index) const;
    std::wstring getArgLower(int32_t index) const;
    bool getArgBool(int32_t index) const;  // integer not 0; "yes" is false
    int32_t getArgInt(int32_t index) const;
    float getArgFloat(int32_t index) const;
    double getArgDouble(int32_t index) const;
    uint32_t getArgHex(int32_t index) const;  // base 16, optional "0x"

    // The command's answer, shown by the console.
    const std::wstring& getResult() const { return result_; }
    void setResult(const std::wstring& result) { result_ = result; }

    // State of the console's line editor.
    const std::wstring& getEditText() const { return editText_; }
    void setEditText(const std::wstring& text) { editText_ = text; }
    int32_t getCursor() const { return cursor_; }
    void setCursor(int32_t cursor) { cursor_ = cursor; }

private:
    const std::wstring* lowerArg(int32_t index) const;

    std::wstring line_;
    std::wstring lowerLine_;
    std::wstring name_;
    std::wstring lowerName_;
    std::vector<std::wstring> args_;
    std::vector<std::wstring> lowerArgs_;
    std::wstring result_;
    std::wstring editText_;
    int32_t cursor_ = -1;
};

}  // namespace Orvo
