#pragma once
// Small helpers that tests of several folders share: configuration text
// parsed in place, and a record of destroyed named objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/named_object.h"
#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"

namespace orvotest {

// The node tree of a configuration text; a text that does not parse fails
// the calling test.
inline Orvo::XMLNode parse(const std::wstring& text) {
    Orvo::XMLNode node;
    EXPECT_TRUE(Orvo::loadConfigText(node, text));
    return node;
}

// Records the names of destroyed objects in order.
struct DeathLog : sigslot::has_slots<> {
    void watch(Orvo::NamedObject& object) { object.destroyed.connect(this, &DeathLog::died); }
    void died(Orvo::NamedObject* object) { names.push_back(object->getName()); }
    std::vector<std::wstring> names;
};

}  // namespace orvotest
