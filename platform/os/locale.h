#pragma once
// The language the user's session asks for, from the locale variables.
#include <string>

namespace platform::os {

// The language part of the message locale, lower case: "de" of
// "de_DE.UTF-8" or "de_AT@euro". The variables are read as the C library
// reads them for messages: LC_ALL, then LC_MESSAGES, then LANG, the first
// one set and not empty decides. Empty when none is set or the locale
// names no language ("C", "POSIX", "C.UTF-8").
std::string localeLanguage();

}  // namespace platform::os
