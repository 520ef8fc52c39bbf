#pragma once
// Console lines run in tests as the console's Enter and Tab do.
#include <string>
#include <vector>

#include "engine/core/console_command.h"

namespace consoletest {

// Runs a line through the registry and returns its answer.
inline std::wstring run(const std::wstring& text) {
    Orvo::TypedConsoleCommand line(text);
    Orvo::getConsoleCommandRegistry().run(line);
    return line.getResult();
}

// The registry's completions of a line.
inline std::vector<std::wstring> complete(const std::wstring& text) {
    Orvo::TypedConsoleCommand line(text);
    std::vector<std::wstring> candidates;
    Orvo::getConsoleCommandRegistry().complete(line, candidates);
    return candidates;
}

}  // namespace consoletest
