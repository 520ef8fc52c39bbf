// The include handler of effects.
#include "engine/resources/effects/effect_include.h"

#include "engine/core/file.h"
#include "engine/core/file_path.h"
#include "engine/core/xml_node.h"
#include "platform/os/text.h"

namespace Orvo {

// Reads a file named by an effect's #include and turns its bytes into text for the compiler.
// openText gets the bytes from open and passes them to effectSourceText, which chooses the
// decoding by the mark at the start of the data.
bool EffectInclude::open(const std::string& name, std::vector<uint8_t>& data) const {
    std::wstring wide = toWide(name.substr(0, 1023));
    std::wstring path = folder_.empty() ? collapseBackslashes(wide) : combinePath(folder_, wide);
    File file(L"include");
    if (!file.open(path, nullptr)) return false;
    return file.readAll(data);
}

bool EffectInclude::openText(const std::string& name, std::string& contents) const {
    std::vector<uint8_t> data;
    if (!open(name, data)) return false;
    contents = effectSourceText(data);
    return true;
}

std::string effectSourceText(const std::vector<uint8_t>& bytes) {
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        std::wstring text = platform::os::utf16leToWide(bytes.data() + 2, bytes.size() - 2);
        return platform::os::wideToUtf8(text);
    }
    // A UTF-8 mark is left out of the text: EF BB BF 61 gives "a". Data shorter than three bytes
    // cannot hold the mark and is copied whole.
    size_t start = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    return std::string(bytes.begin() + std::ptrdiff_t(start), bytes.end());
}

}  // namespace Orvo
