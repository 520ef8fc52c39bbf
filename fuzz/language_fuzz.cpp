// Language texts: loading, switching languages and reading every text.
#include "engine/resources/language_manager.h"
#include "fuzz_support.h"

// Loads the texts into a manager of this input's own, then looks up the texts of each language
// while that language is set.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::silenceLogger(), true);
    (void)quiet;
    Orvo::XMLNode root;
    if (!fuzz::parseTree(data, size, root)) return 0;
    Orvo::LanguageManager manager;
    manager.loadTexts(root);
    // The second load meets what the first left behind, so repeated entries occur even when the
    // input has none.
    manager.loadTexts(root);
    manager.getUsedCharacters();
    for (const auto& [code, language] : manager.getLanguages()) {
        manager.setLanguage(code);
        for (const auto& entry : language.getTexts()) manager.getTextString(entry.first);
    }
    return 0;
}
