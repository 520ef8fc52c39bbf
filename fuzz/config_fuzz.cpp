// The configuration format: parsing, the save check and writing back.
#include <sstream>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::silenceLogger(), true);
    (void)quiet;
    Orvo::XMLNode root;
    if (!fuzz::parseTree(data, size, root)) return 0;
    if (Orvo::findConfigSaveProblem(root).empty()) {
        std::ostringstream out;
        Orvo::writeConfigUTF16(root, out, 0);
    }
    return 0;
}
