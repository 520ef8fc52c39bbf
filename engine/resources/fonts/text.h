#pragma once
// One language text: an id (the object's name), the language it belongs to
// and its lines, joined into the string that is shown or used as a format.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/named_object.h"

namespace Orvo {

class XMLNode;

class Text : public NamedObject {
public:
    // Name from NAME (else the id), language from LANG (else empty), the
    // node's free values as lines and, joined without separator, as string.
    explicit Text(XMLNode& node);
    Text(const std::wstring& name, const std::wstring& language, std::vector<std::wstring> lines);

    const std::wstring& getString() const { return string; }
    // The lines, cut again from the string.
    std::vector<std::wstring> getLines() const;
    const std::wstring& getLanguage() const { return language; }

    // Formats printf-style with the string as format. argCount is what the
    // caller believes it passes; the typed arguments themselves decide, so a
    // text whose conversions do not fit them prints those conversions as
    // they stand. The output is cut by the string's length: fewer than 64
    // characters give at most 255 characters, up to 255 at most 511, up to
    // 511 at most 1023, longer ones at most 2047.
    template <class... Args>
    std::wstring format(int argCount, const Args&... args) const {
        const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
        return formatArgs(argCount, list);
    }
    std::wstring formatArgs(int argCount, std::span<const FormatArg> args) const;

    // The output limit (buffer size minus the terminator) for a format of
    // this length.
    static std::size_t outputLimit(std::size_t formatLength);

private:
    // The joined lines only, with where each line but the last ends: a
    // text of one line (nearly every text) holds its characters once.
    void setLines(std::vector<std::wstring> lines);

    std::wstring string;
    std::vector<uint32_t> lineEnds;
    uint32_t lineCount = 0;
    std::wstring language;
};

}  // namespace Orvo
