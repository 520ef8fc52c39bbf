#pragma once
// The texts of every loaded language, the current language and the list of
// characters that any loaded text uses (for generated bitmap fonts).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/named_object.h"
#include "engine/core/sigslot.h"
#include "engine/resources/fonts/text.h"

namespace Orvo {

class XMLNode;

// The texts of one language, named after its code. Holds one reference to
// each Text and releases them when destroyed.
class Language : public NamedObject {
public:
    explicit Language(const std::wstring& code);
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;
    ~Language() override;

    // Null when the id is unknown (ids compare exactly).
    Text* find(const std::wstring& id) const;
    // Takes a reference to the text unless its id is already taken; false then
    // (the text loaded first for an id stays).
    bool add(Text* text);
    // Ordered by id, so every walk over the texts is deterministic.
    const std::map<std::wstring, Text*>& getTexts() const { return texts; }

private:
    std::map<std::wstring, Text*> texts;
};

// Also the languageChanged signal itself: listeners connect to the manager
// (or to languageChanged, the same object) and get the new language code.
class LanguageManager : public sigslot::signal1<const std::wstring&> {
public:
    LanguageManager();
    LanguageManager(const LanguageManager&) = delete;
    LanguageManager& operator=(const LanguageManager&) = delete;
    ~LanguageManager() override;

    // Adds the TEXT children of a description file's root; a root attribute
    // DEF_LANGUAGE naming a loaded language makes it current (unless the
    // locale chose the language: useLocaleLanguage), otherwise the first
    // language (by code) becomes current when none is yet.
    void loadTexts(XMLNode& root);

    // The text with this id in the current language; null when that language
    // lacks it; the empty fallback "Default_Error" while no language is
    // current. The manager keeps ownership.
    Text* getText(const std::wstring& id);
    // A copy of getText's string; empty where getText gives null.
    std::wstring getTextString(const std::wstring& id);

    // Every character of every loaded text, once, in order of first
    // occurrence (languages and ids walked in order).
    std::vector<wchar_t> getUsedCharacters() const { return usedCharacters; }

    // Makes a loaded language current and emits languageChanged, as a
    // DEF_LANGUAGE would (for a choice by the player or the locale); false,
    // changing nothing, when no loaded language has this code.
    bool setLanguage(const std::wstring& code);

    // Makes the language of the session's locale current (its language
    // part in upper case: "DE" for "de_DE.UTF-8"), as the keyboard layout
    // follows the session's keyboard; when no loaded language has that code,
    // or the locale names none, the fallback; when that is not loaded
    // either, the current language stays. The choice holds against the
    // DEF_LANGUAGE of files loaded later (texts merged in by the
    // catalogue). Returns the code current afterwards.
    const std::wstring& useLocaleLanguage(const std::wstring& fallback);

    // Empty until a language is current.
    const std::wstring& getCurrentLanguageCode() const { return currentLanguageCode; }
    const Language* getCurrentLanguage() const { return currentLanguage; }
    const std::map<std::wstring, Language>& getLanguages() const { return languages; }
    // How often texts were loaded: whoever keeps texts it formatted looks
    // them up again once this changed.
    uint64_t getLoadCount() const { return loadCount; }

    sigslot::signal1<const std::wstring&>& languageChanged;

private:
    void makeCurrent(Language& language);
    void rebuildUsedCharacters();

    std::map<std::wstring, Language> languages;
    std::vector<wchar_t> usedCharacters;
    Language* currentLanguage = nullptr;
    Text* fallbackText;
    std::wstring currentLanguageCode;
    bool localeChosen = false;
    uint64_t loadCount = 0;
};

}  // namespace Orvo
