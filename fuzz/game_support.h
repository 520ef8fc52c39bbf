#pragma once
// What the harnesses of the game's own files share: the bytes parsed as the
// game parses a data file, the tree handed to a reader, and every singleton
// put back to its start afterwards, so no input prepares the next.
#include "fuzz_support.h"
#include "platform/os/test_reset.h"

namespace fuzz {

template <class Read>
int readTree(const uint8_t* data, std::size_t size, Read read) {
    static const bool quiet = (silenceLogger(), true);
    (void)quiet;
    {
        Orvo::XMLNode root;
        if (parseTree(data, size, root)) read(root);
    }
    platform::os::resetAllForTests();
    return 0;
}

}  // namespace fuzz
