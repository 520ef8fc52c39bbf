// Our effect format without a GL context: the preprocessor (conditions,
// macros, includes) and the parser of declarations, blocks and techniques.
// Include names beginning with "self" read the input itself, so includes
// can nest and repeat; other names read a small fixed header.
#include <string>

#include "platform/gfx/effect/effect_parser.h"
#include "platform/gfx/effect/effect_preprocessor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string source(reinterpret_cast<const char*>(data), size);
    platform::gfx::EffectCompileOptions options;
    options.sourceName = "fuzz.fx";
    options.macros = {{"ORVO_FUZZ", "1"}, {"SCALE", "2.0"}};
    options.include = [&source](const std::string& name, std::string& contents) {
        if (name.rfind("self", 0) == 0)
            contents = source;
        else if (name == "missing.fxh")
            return false;
        else
            contents =
                "#pragma once\n#define HEADER_" + std::to_string(name.size()) + " 1\nparam float headerValue = 1;\n";
        return true;
    };
    platform::gfx::effectsrc::PreprocessedSource preprocessed;
    std::string error;
    if (!platform::gfx::effectsrc::preprocess(source, options, preprocessed, error)) return 0;
    platform::gfx::effectsrc::EffectTree tree;
    platform::gfx::effectsrc::parseEffect(preprocessed, tree, error);
    return 0;
}
