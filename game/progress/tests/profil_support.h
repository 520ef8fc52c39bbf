#pragma once
// Helpers of the profile tests: a node tree as one comparable text, a record
// of the profile manager's signals, the bytes of a text saved as UTF-16LE
// with byte-order mark, and a small catalogue of variants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "game/progress/highscore.h"
#include "game/progress/profil_manager.h"

namespace profiltest {

// Name, attributes, values and children, in order, one line per node.
inline void dumpTree(const Orvo::XMLNode& node, std::wstring& out, int depth = 0) {
    out.append(static_cast<std::size_t>(depth) * 2, L' ');
    out += node.name;
    for (const auto& attribute : node.attributes) out += L" " + attribute->name + L"=" + attribute->getValue();
    for (const auto& value : node.values) out += L" |" + value->getValue() + L"|";
    out += L"\n";
    for (const auto& child : node.children) dumpTree(*child, out, depth + 1);
}

inline std::wstring dumpTree(const Orvo::XMLNode& node) {
    std::wstring out;
    dumpTree(node, out);
    return out;
}

inline std::string utf16Bytes(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return bytes;
}

// "list" per list change, "active old>new" per active change (names, "-"
// for null).
struct ProfilSignalLog : sigslot::has_slots<> {
    explicit ProfilSignalLog(Solitaire::ProfilManager& manager) {
        manager.onProfilListChanged.connect(this, &ProfilSignalLog::listChanged);
        manager.onActiveProfilChanged.connect(this, &ProfilSignalLog::activeChanged);
    }
    void listChanged() { lines.push_back(L"list"); }
    void activeChanged(Solitaire::Profil* old, Solitaire::Profil* now) {
        lines.push_back(L"active " + name(old) + L">" + name(now));
    }
    static std::wstring name(Solitaire::Profil* profil) { return profil ? profil->getName() : L"-"; }
    std::vector<std::wstring> lines;
};

// Variants K/G/V1, K/G/V2 and K/H/V1 with their own lists, saved games and
// statistics, as the catalogue would offer them.
struct FakeCatalogue {
    struct Variant {
        Solitaire::HighscoreList highscores;
        Orvo::XMLNode savedGame;
        Orvo::Ref<Solitaire::Statistik> variantStatistik;
    };
    Variant variants[3];
    Solitaire::VariantProgressSlots slots() {
        const wchar_t* names[3][3] = {{L"K", L"G", L"V1"}, {L"K", L"G", L"V2"}, {L"K", L"H", L"V1"}};
        Solitaire::VariantProgressSlots result;
        for (int i = 0; i < 3; ++i) {
            result.push_back({names[i][0], names[i][1], names[i][2], &variants[i].highscores, &variants[i].savedGame,
                              &variants[i].variantStatistik});
        }
        return result;
    }
};

// "name=score" per entry, in list order.
inline std::vector<std::wstring> scoreLines(const Solitaire::HighscoreList& list) {
    std::vector<std::wstring> lines;
    for (const auto& entry : list)
        lines.push_back(entry->getName() + L"=" + Solitaire::formatStoredFloat(entry->getScore()));
    return lines;
}

}  // namespace profiltest
