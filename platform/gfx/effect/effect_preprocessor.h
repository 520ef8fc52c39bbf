#pragma once
// The effect preprocessor (inside platform/gfx): strips comments, resolves
// #include through the handler, evaluates #if/#ifdef/#ifndef/#elif/#else/
// #endif with the macros and the file's own #define/#undef, and keeps every
// surviving line with the file and line it came from. #define and #undef
// lines stay in the output so that GLSL sees them too.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/effect/effect.h"

namespace platform::gfx::effectsrc {

struct SourceLine {
    std::string text;
    uint32_t file = 0;  // index into PreprocessedSource::files
    uint32_t line = 0;  // 1-based
};

struct Macro {
    std::string body;
    bool functionLike = false;
};

struct PreprocessedSource {
    std::vector<SourceLine> lines;
    std::vector<std::string> files;  // 0 is the main source
    // The definitions in force at the end (the macros and the file's own).
    std::map<std::string, Macro> defines;
};

// False with "name(line): message" in `error`.
bool preprocess(const std::string& source, const EffectCompileOptions& options, PreprocessedSource& out,
                std::string& error);

// Removes // and /* */ comments (outside double-quoted strings), keeping
// line breaks so that line numbers stay.
std::string stripComments(const std::string& text);

// Evaluates a #if expression; false with a message on a syntax error.
bool evaluateCondition(const std::string& expression, const std::map<std::string, Macro>& defines, int64_t& value,
                       std::string& error);

}  // namespace platform::gfx::effectsrc
