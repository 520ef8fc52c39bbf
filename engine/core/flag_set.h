#pragma once

// A word of 32 flags; bit n is flag n. Descriptions list flag numbers under
// "SET" and "UNSET" child nodes.

#include <cstdint>

namespace Orvo {

class XMLNode;

class FlagSet {
public:
    FlagSet() = default;
    explicit FlagSet(uint32_t word) : flags(word) {}

    // Flag numbers wrap at 32: flag 33 is flag 1.
    bool isSet(uint32_t n) const;
    void set(uint32_t n, bool on);
    // on: word |= mask; off: word &= mask (clears every flag outside the mask).
    void apply(uint32_t mask, bool on);
    // Sets the flags listed under the first "SET" child, then clears those
    // under the first "UNSET" child; others keep their value.
    void readConfig(const XMLNode& node);

    bool operator==(const FlagSet&) const = default;

    uint32_t flags = 0;
};

}  // namespace Orvo
