// The configuration format read from UTF-8 where it lies (names and values
// decoded as they are taken, sixteen bytes a step) against the reading of
// the same text decoded first: both must give the same tree.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "fuzz_support.h"
#include "platform/os/text.h"

namespace {

std::string written(const Orvo::XMLNode& node) {
    std::ostringstream out;
    Orvo::writeConfigUTF16(node, out, 0);
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::silenceLogger(), true);
    (void)quiet;
    const std::string_view utf8(reinterpret_cast<const char*>(data), size);
    Orvo::XMLNode fromUtf8, fromDecoded;
    const bool readUtf8 = Orvo::loadConfigUtf8Text(fromUtf8, utf8);
    const bool readDecoded = Orvo::loadConfigText(fromDecoded, platform::os::utf8ToWide(utf8));
    if (readUtf8 != readDecoded || (readUtf8 && written(fromUtf8) != written(fromDecoded))) {
        std::fprintf(stderr, "the UTF-8 reading differs from the reading of the decoded text\n");
        std::abort();
    }
    return 0;
}
