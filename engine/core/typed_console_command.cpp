/*
 * Splits a typed console line at blanks into a name and arguments and reads the arguments back as
 * text or numbers. setLine rebuilds the words and their lower-case copies together, so the getters
 * only look up and convert. The numeric getters go through lowerArg, which turns a bad index into
 * null.
 */
#include "engine/core/typed_console_command.h"

#include "platform/os/numbers.h"
#include "platform/os/text.h"

namespace Orvo {

using platform::os::asciiToLower;

TypedConsoleCommand::TypedConsoleCommand(const std::wstring& line) { setLine(line); }

void TypedConsoleCommand::setLine(const std::wstring& line) {
    line_ = line;
    // Stands unless the loop finds a word to replace it.
    name_ = line;
    args_.clear();
    lowerArgs_.clear();

    bool haveName = false;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t start = line.find_first_not_of(L' ', pos);
        if (start == std::wstring::npos) break;
        // With "give  sword 10" the words start at 0, 6 and 12; the last finds no blank, so its
        // end becomes the line's size, 14.
        std::size_t end = line.find(L' ', start);
        if (end == std::wstring::npos) end = line.size();
        std::wstring word = line.substr(start, end - start);
        if (!haveName) {
            name_ = std::move(word);
            haveName = true;
        } else {
            args_.push_back(std::move(word));
        }
        pos = end;
    }

    // Folding waits until name and arguments are final; lowerArgs_ must match args_ index for
    // index, since lowerArg checks its index against args_.
    lowerLine_ = asciiToLower(line_);
    lowerName_ = asciiToLower(name_);
    lowerArgs_.reserve(args_.size());
    for (const std::wstring& arg : args_) lowerArgs_.push_back(asciiToLower(arg));
}

bool TypedConsoleCommand::isCommand(const std::wstring& name) const { return asciiToLower(name) == lowerName_; }

const std::wstring* TypedConsoleCommand::lowerArg(int32_t index) const {
    if (index < 0 || index >= getArgCount()) return nullptr;
    return &lowerArgs_[static_cast<std::size_t>(index)];
}

std::wstring TypedConsoleCommand::getArg(int32_t index) const {
    if (index < 0 || index >= getArgCount()) return std::wstring();
    return args_[static_cast<std::size_t>(index)];
}

std::wstring TypedConsoleCommand::getArgLower(int32_t index) const {
    const std::wstring* arg = lowerArg(index);
    return arg != nullptr ? *arg : std::wstring();
}

// Goes through the base 10 integer, so "0.5" reads as 0 and is false.
bool TypedConsoleCommand::getArgBool(int32_t index) const { return getArgInt(index) != 0; }

int32_t TypedConsoleCommand::getArgInt(int32_t index) const {
    const std::wstring* arg = lowerArg(index);
    return arg != nullptr ? platform::os::parseInt32(*arg, 10) : 0;
}

float TypedConsoleCommand::getArgFloat(int32_t index) const { return static_cast<float>(getArgDouble(index)); }

double TypedConsoleCommand::getArgDouble(int32_t index) const {
    const std::wstring* arg = lowerArg(index);
    return arg != nullptr ? platform::os::parseDouble(*arg) : 0.0;
}

// "10" gives 16 here but 10 from getArgInt.
uint32_t TypedConsoleCommand::getArgHex(int32_t index) const {
    const std::wstring* arg = lowerArg(index);
    return arg != nullptr ? platform::os::parseUInt32(*arg, 16) : 0u;
}

}  // namespace Orvo
