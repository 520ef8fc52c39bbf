/*
 * Tests and changes numbered flags in one 32-bit word, singly, by mask or from the lists of a
 * configuration node, where a number under both SET and UNSET ends up cleared because UNSET is
 * applied last.
 */
#include "engine/core/flag_set.h"

#include "engine/core/xml_node.h"

namespace Orvo {

namespace {

// The modulo keeps the shift below 32; shifting a 32-bit value by 32 or more is undefined.
uint32_t bit(uint32_t n) { return 1u << (n % 32u); }

}  // namespace

bool FlagSet::isSet(uint32_t n) const { return (flags & bit(n)) != 0; }

void FlagSet::set(uint32_t n, bool on) {
    if (on) {
        flags |= bit(n);
    } else {
        flags &= ~bit(n);
    }
}

void FlagSet::apply(uint32_t mask, bool on) {
    if (on) {
        flags |= mask;
    } else {
        // The mask names the bits to keep: 0111 with mask 0101 leaves 0101.
        flags &= mask;
    }
}

void FlagSet::readConfig(const XMLNode& node) {
    // A negative number wraps like its 32-bit unsigned form: -1 is flag 31.
    auto applyList = [this](const XMLNode* list, bool on) {
        if (!list) return;
        for (const auto& value : list->values) {
            set(static_cast<uint32_t>(value->getInt()), on);
        }
    };
    applyList(node.getChild(L"SET"), true);
    applyList(node.getChild(L"UNSET"), false);
}

}  // namespace Orvo
