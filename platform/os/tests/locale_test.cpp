/*
 * Checks how the language code is taken from the locale variables, with a replaced environment
 * source in place of the real environment. Each case installs its own source, asks for the
 * language and compares; the source is reset at the end because later tests share it.
 */
#include "platform/os/locale.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "platform/os/folders.h"

namespace platform::os {
namespace {

struct LocaleCase {
    std::map<std::string, std::string> environment;
    std::string language;
};

// LC_ALL before LC_MESSAGES before LANG; an empty variable counts as unset;
// territory, code set and modifier are cut off; C and POSIX name no language.
TEST(LocaleLanguage, FollowsTheMessageLocaleVariablesInTheirPrecedence) {
    // "de_AT@euro" is cut at the underscore to "de", and "DE" is put in lower case. LC_ALL set to
    // C ends the search with no language, even though LANG names German. A path is not taken for a
    // language.
    const LocaleCase cases[] = {
        {{}, ""},
        {{{"LANG", "de_DE.UTF-8"}}, "de"},
        {{{"LANG", "en_US.UTF-8"}}, "en"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, "en"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "de_AT@euro"}}, "de"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", ""}}, "de"},
        {{{"LANG", "de_CH"}, {"LC_MESSAGES", ""}}, "de"},
        {{{"LANG", "DE"}}, "de"},
        {{{"LANG", "de"}}, "de"},
        {{{"LANG", "C.UTF-8"}}, ""},
        {{{"LANG", "POSIX"}}, ""},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "C"}}, ""},
        {{{"LANG", "/etc/../x"}}, ""},
    };
    for (const LocaleCase& c : cases) {
        setEnvironmentSource([&c](const std::string& name) -> std::optional<std::string> {
            const auto it = c.environment.find(name);
            if (it == c.environment.end()) return std::nullopt;
            return it->second;
        });
        // Lists the case's variables for the failure message, as the cases have no names.
        std::string described;
        for (const auto& [name, value] : c.environment) described += name + "=" + value + " ";
        EXPECT_EQ(localeLanguage(), c.language) << described;
    }
    setEnvironmentSource({});
}

}  // namespace
}  // namespace platform::os
