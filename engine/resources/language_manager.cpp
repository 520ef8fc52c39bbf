/*
 * Groups loaded texts by language, tracks which language is current and tells listeners when one
 * is chosen. loadTexts files each text under its language, rebuilds the character list and only
 * then picks a language; setLanguage, useLocaleLanguage and loadTexts all switch through
 * makeCurrent, the one place that emits. Lookups go to the current language alone, without trying
 * another when an id is missing.
 */
#include "engine/resources/language_manager.h"

#include <cstdint>
#include <tuple>

#include "engine/core/xml_node.h"
#include "platform/os/locale.h"

namespace Orvo {

Language::Language(const std::wstring& code) : NamedObject(code) {}

Language::~Language() {
    for (auto& [id, text] : texts) text->release();
}

Text* Language::find(const std::wstring& id) const {
    const auto it = texts.find(id);
    return it == texts.end() ? nullptr : it->second;
}

bool Language::add(Text* text) {
    const auto [it, inserted] = texts.emplace(text->getName(), text);
    // Only a stored text gains a reference, matched by the release in the destructor; a refused
    // one keeps its count.
    if (inserted) text->addRef();
    return inserted;
}

LanguageManager::LanguageManager()
    : languageChanged(*this), fallbackText(new Text(L"Default_Error", std::wstring(), {})) {}

LanguageManager::~LanguageManager() {
    // The pointer leads into the map, so it is cleared before the languages go.
    currentLanguage = nullptr;
    languages.clear();
    fallbackText->release();
}

void LanguageManager::loadTexts(XMLNode& root) {
    ++loadCount;
    for (const auto& child : root.children) {
        if (!child || child->name != L"TEXT") continue;
        auto* text = new Text(*child);
        auto it = languages.find(text->getLanguage());
        if (it == languages.end()) {
            // Language cannot be copied, so it is built inside the map from two tuples, its key
            // and its code. Map entries do not move, which keeps currentLanguage valid while
            // languages are added.
            it = languages
                     .emplace(std::piecewise_construct, std::forward_as_tuple(text->getLanguage()),
                              std::forward_as_tuple(text->getLanguage()))
                     .first;
        }
        it->second.add(text);
        // The language holds the reference that counts; a duplicate goes here.
        text->release();
    }

    // Before any announcement, so listeners already see the new characters.
    rebuildUsedCharacters();

    const XMLAttribute* defLanguage = localeChosen ? nullptr : root.findAttribute(L"DEF_LANGUAGE");
    if (defLanguage != nullptr) {
        const auto it = languages.find(defLanguage->getValue());
        if (it != languages.end()) makeCurrent(it->second);
    }
    // Reached without a current language when DEF_LANGUAGE is absent, ignored or names a language
    // that is not loaded.
    if (!currentLanguage && !languages.empty()) makeCurrent(languages.begin()->second);
}

Text* LanguageManager::getText(const std::wstring& id) {
    if (!currentLanguage) return fallbackText;
    return currentLanguage->find(id);
}

std::wstring LanguageManager::getTextString(const std::wstring& id) {
    const Text* text = getText(id);
    return text ? text->getString() : std::wstring();
}

bool LanguageManager::setLanguage(const std::wstring& code) {
    const auto it = languages.find(code);
    if (it == languages.end()) return false;
    makeCurrent(it->second);
    return true;
}

const std::wstring& LanguageManager::useLocaleLanguage(const std::wstring& fallback) {
    std::wstring code;
    // Holds for lower-case a to z: 'd' is 100, less 97 plus 65 gives 68, 'D'.
    for (const char c : platform::os::localeLanguage()) code += static_cast<wchar_t>(c - 'a' + 'A');
    if (code.empty() || !setLanguage(code)) setLanguage(fallback);
    // Set even when neither code was loaded, so a later DEF_LANGUAGE is ignored then too.
    localeChosen = true;
    return currentLanguageCode;
}

void LanguageManager::makeCurrent(Language& language) {
    // Both members change before the emit, so a listener that asks the manager gets the new
    // language. Choosing the current language again emits as well.
    currentLanguage = &language;
    currentLanguageCode = language.getName();
    // A copy: a listener could load texts while it runs.
    const std::wstring code = currentLanguageCode;
    emit(code);
}

void LanguageManager::rebuildUsedCharacters() {
    usedCharacters.clear();
    // Marks instead of searching the list: the same order, without a search
    // per character of every text.
    std::vector<bool> seen(0x10000, false);
    for (const auto& [code, language] : languages) {
        for (const auto& [id, text] : language.getTexts()) {
            for (const wchar_t c : text->getString()) {
                const auto unit = static_cast<uint16_t>(c);
                if (!seen[unit]) {
                    seen[unit] = true;
                    usedCharacters.push_back(c);
                }
            }
        }
    }
}

}  // namespace Orvo
