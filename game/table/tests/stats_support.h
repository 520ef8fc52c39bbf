#pragma once
// Helpers of the statistics and achievement tests: a stored node as an
// ordered list of key=value lines, and a record of medal announcements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "game/table/stats/achivement.h"

namespace statstest {

// "KEY=value" per attribute, in the node's order.
inline std::vector<std::wstring> attributeLines(const Orvo::XMLNode& node) {
    std::vector<std::wstring> lines;
    for (const auto& attribute : node.attributes) lines.push_back(attribute->name + L"=" + attribute->getValue());
    return lines;
}

// "NAME medal" per announcement, in order.
struct MedalLog : sigslot::has_slots<> {
    void watch(Solitaire::Achivement& achivement) { achivement.onMedalChanged.connect(this, &MedalLog::changed); }
    void changed(Solitaire::Achivement& achivement, const Solitaire::AchivementMedal& medal) {
        lines.push_back(achivement.getName() + L" " + std::to_wstring(int32_t(medal)));
    }
    std::vector<std::wstring> lines;
};

}  // namespace statstest
