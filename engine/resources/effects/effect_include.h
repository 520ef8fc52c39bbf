#pragma once
// Answers an effect's #include with a file found through the DEFAULT search
// order, relative to the folder of the effect being compiled.
#include <cstdint>
#include <string>
#include <vector>

namespace Orvo {

class EffectInclude {
public:
    explicit EffectInclude(const std::wstring& folder) : folder_(folder) {}

    // The 8-bit name (system code page, at most 1,023 characters) joined to
    // the folder; false when the file cannot be opened or read whole.
    bool open(const std::string& name, std::vector<uint8_t>& data) const;
    // The same as text for the effect compiler.
    bool openText(const std::string& name, std::string& contents) const;

    const std::wstring& getFolder() const { return folder_; }

private:
    std::wstring folder_;
};

// Effect source bytes as 8-bit text: UTF-16LE (with its mark) becomes
// UTF-8, anything else stays byte for byte.
std::string effectSourceText(const std::vector<uint8_t>& bytes);

}  // namespace Orvo
