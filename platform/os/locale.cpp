/*
 * Reduces the session's locale setting to a bare lower-case language code, reading the variables
 * through getEnvironment so that an injected table decides the result too.
 */
#include "platform/os/locale.h"

#include <optional>

#include "platform/os/folders.h"

namespace platform::os {

std::string localeLanguage() {
    std::string locale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::optional<std::string> value = getEnvironment(variable);
        if (value && !value->empty()) {
            locale = *value;
            break;
        }
    }
    // The language ends where the territory, the code set or the modifier
    // begins.
    std::string language = locale.substr(0, locale.find_first_of("_.@"));
    for (char& c : language) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // Tested after the cut and the lowering, so "C.UTF-8" arrives here as "c" and gives an empty
    // result.
    if (language == "c" || language == "posix") return {};
    for (const char c : language) {
        if (c < 'a' || c > 'z') return {};
    }
    return language;
}

}  // namespace platform::os
