// The effect preprocessor and parser without a GL context: conditional
// sections, includes, declarations, states, and the error texts of broken
// sources.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <map>

#include "platform/gfx/effect/effect_parser.h"
#include "platform/gfx/effect/effect_preprocessor.h"

namespace platform::gfx::effectsrc {
namespace {

// Flattens the lines into one string with a '|' after each, so one comparison covers both the text
// and the line breaks: the lines "a " and "b" give "a |b|", and no lines give "". The file and
// line numbers of a SourceLine are dropped here and need checks of their own.
std::string joined(const PreprocessedSource& s) {
    std::string out;
    for (const SourceLine& l : s.lines) out += l.text + "|";
    return out;
}

// Options whose includes are served from a map instead of the disk. The root source is named
// main.fx, which is why the expected error texts below begin with "main.fx(".
EffectCompileOptions optionsWith(std::vector<EffectMacro> macros, std::map<std::string, std::string> files = {}) {
    EffectCompileOptions o;
    o.macros = std::move(macros);
    o.sourceName = "main.fx";
    // The map is captured by value because the callback lives on in the returned options, after
    // the parameter is gone; a reference would dangle.
    o.include = [files](const std::string& name, std::string& contents) {
        auto it = files.find(name);
        // Returning false is how an unknown file is reported. The missing.fxh case below relies on
        // it to get its "cannot open include file" error.
        if (it == files.end()) return false;
        contents = it->second;
        return true;
    };
    return o;
}

TEST(EffectPreprocessor, ConditionalSectionsFollowMacrosAndOwnDefines) {
    struct Case {
        const char* source;
        std::vector<EffectMacro> macros;
        const char* expected;
    };
    // The arithmetic case holds in all four parts: 1 + 6 is 7, 8 >> 1 is 4, -1 is below 0 and 7 %
    // 4 is 3. An unknown name counts as 0, so "#if UNKNOWN" takes the #else branch. Conditional
    // lines vanish from the output, while #define and #undef lines stay in it. A block comment
    // across a line break and a backslash at a line end both join their two lines into one output
    // line.
    const Case cases[] = {
        {"#ifdef A\na\n#else\nb\n#endif\n", {{"A", ""}}, "a|"},
        {"#ifdef A\na\n#else\nb\n#endif\n", {}, "b|"},
        {"#ifndef A\na\n#endif\n", {}, "a|"},
        {"#if Q == 2\ntwo\n#elif Q == 3\nthree\n#else\nother\n#endif\n", {{"Q", "3"}}, "three|"},
        {"#if defined(A) && !defined B\nyes\n#endif\n", {{"A", "1"}}, "yes|"},
        {"#if (1 + 2 * 3) == 7 && (8 >> 1) == 4 && -1 < 0 && 7 % 4 == 3\nmath\n#endif\n", {}, "math|"},
        {"#define N 4\n#if N > 3\nbig\n#endif\n", {}, "#define N 4|big|"},
        {"#define X\n#undef X\n#ifdef X\nno\n#endif\n", {}, "#define X|#undef X|"},
        {"#if UNKNOWN\nno\n#else\nzero\n#endif\n", {}, "zero|"},
        {"#if 0\n#if 1\nhidden\n#endif\n#else\nshown\n#endif\n", {}, "shown|"},
        {"a // comment\n/* block\ncomment */b\n", {}, "a |b|"},
        {"x \\\ny\n", {}, "x y|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        PreprocessedSource out;
        std::string error;
        // A failed ASSERT leaves the whole test, so the cases after it do not run; a wrong text
        // below is only an EXPECT and lets them go on.
        ASSERT_TRUE(preprocess(c.source, optionsWith(c.macros), out, error)) << error;
        EXPECT_EQ(joined(out), c.expected);
    }
}

TEST(EffectPreprocessor, IncludesKeepTheirFileAndLine) {
    auto options = optionsWith(
        {}, {{"common.fxh", "#pragma once\nshared1\nshared2\n"}, {"outer.fxh", "#include \"common.fxh\"\nouter\n"}});
    PreprocessedSource out;
    std::string error;
    ASSERT_TRUE(preprocess("first\n#include \"outer.fxh\"\n#include \"common.fxh\"\nlast\n", options, out, error))
        << error;
    EXPECT_EQ(joined(out), "first|shared1|shared2|outer|last|");
    ASSERT_EQ(out.lines.size(), 5u);
    // A line holds an index into out.files rather than a name, so the name has to be looked up
    // there.
    EXPECT_EQ(out.files[out.lines[1].file], "common.fxh");
    EXPECT_EQ(out.lines[1].line, 2u);
    EXPECT_EQ(out.files[out.lines[3].file], "outer.fxh");
    // "last" is the fourth line of main.fx although it is the fifth line put out. Included text
    // must not shift the numbers of the including file, or errors after an include would point to
    // the wrong place.
    EXPECT_EQ(out.lines[4].line, 4u);
    EXPECT_EQ(out.files[out.lines[4].file], "main.fx");
}

TEST(EffectPreprocessor, BrokenSourcesSayWhereAndWhy) {
    struct Case {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {"a\n#include \"missing.fxh\"\n", "main.fx(2): cannot open include file \"missing.fxh\""},
        {"#if 1\na\n", "main.fx(3): #if without #endif"},
        {"#endif\n", "main.fx(1): #endif without #if"},
        {"#if 1\n#else\n#else\n#endif\n", "main.fx(3): #else without #if"},
        {"#if (1\n#endif\n", "main.fx(1): missing ')' in #if expression"},
        {"#if 1 / 0\n#endif\n", "main.fx(1): division by zero in #if expression"},
        {"#error stop here\n", "main.fx(1): #error stop here"},
        {"#version 330\n", "main.fx(1): #version is written by the effect compiler; leave it out"},
        {"#frobnicate\n", "main.fx(1): unknown directive #frobnicate"},
        {"#include \"self.fxh\"\n", "self.fxh(1): #include nested too deeply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        PreprocessedSource out;
        std::string error;
        EXPECT_FALSE(preprocess(c.source, optionsWith({}, {{"self.fxh", "#include \"self.fxh\"\n"}}), out, error));
        // The whole text is compared, so changing the wording, the file name or the line number of
        // a message means changing this table too.
        EXPECT_EQ(error, c.error);
    }
}

// Runs both stages, preprocessor and then parser, and leaves the message of the stage that failed
// in error. If the preprocessor fails, the tree is not touched. The preprocessed source dies on
// return while callers go on reading the tree, so the tree has to own its texts.
bool parseText(const std::string& text, EffectTree& tree, std::string& error, std::vector<EffectMacro> macros = {}) {
    PreprocessedSource src;
    if (!preprocess(text, optionsWith(std::move(macros)), src, error)) return false;
    return parseEffect(src, tree, error);
}

TEST(EffectParser, DeclarationsCarryTypesSemanticsAnnotationsAndValues) {
    const char* text = R"(
param mat4 g_View : VIEW;
param float4x3 g_Bones[20];
shared param vec4 g_Lights[75] < string ConvertPixelsToTexels = "g_Size"; int Count = 75; float Scale = 0.5; >;
param vec3 g_Tint = {1, 0.5, -2};
param bool g_On = true;
param int g_Mode = 0x10;
param sampler2D g_Textur0 { MinFilter = Linear; AddressU = Clamp; BorderColor = 0xFF102030; MaxAnisotropy = 4; };
)";
    EffectTree tree;
    std::string error;
    ASSERT_TRUE(parseText(text, tree, error)) << error;
    ASSERT_EQ(tree.params.size(), 7u);
    struct Expect {
        const char* name;
        ParameterClass cls;
        ParameterType type;
        uint32_t rows, columns, elements, bytes;
        const char* glsl;
    };
    // The byte size is rows * columns * 4, times the element count for an array: g_Bones is 4 * 3
    // * 4 * 20 = 960 and g_Lights 4 * 4 * 75 = 1200. A vec3 takes 12 bytes without padding, a bool
    // takes 4 like an int, and a sampler takes none. An element count of 0 means that the
    // parameter is not an array. Both spellings of a matrix type, mat4 and float4x3, come out in
    // the long GLSL form.
    const Expect expected[] = {
        {"g_View", ParameterClass::MatrixRows, ParameterType::Float, 4, 4, 0, 64, "mat4x4"},
        {"g_Bones", ParameterClass::MatrixRows, ParameterType::Float, 4, 3, 20, 960, "mat4x3"},
        {"g_Lights", ParameterClass::Vector, ParameterType::Float, 1, 4, 75, 1200, "vec4"},
        {"g_Tint", ParameterClass::Vector, ParameterType::Float, 1, 3, 0, 12, "vec3"},
        {"g_On", ParameterClass::Scalar, ParameterType::Bool, 1, 1, 0, 4, "bool"},
        {"g_Mode", ParameterClass::Scalar, ParameterType::Int, 1, 1, 0, 4, "int"},
        {"g_Textur0", ParameterClass::Object, ParameterType::Texture2D, 1, 1, 0, 0, "sampler2D"},
    };
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(expected[i].name);
        // The index follows the order of declaration; the size check above keeps it in range.
        const ParamDecl& p = tree.params[i];
        EXPECT_EQ(p.desc.name, expected[i].name);
        EXPECT_EQ(p.desc.parameterClass, expected[i].cls);
        EXPECT_EQ(p.desc.type, expected[i].type);
        EXPECT_EQ(p.desc.rows, expected[i].rows);
        EXPECT_EQ(p.desc.columns, expected[i].columns);
        EXPECT_EQ(p.desc.elements, expected[i].elements);
        EXPECT_EQ(p.desc.bytes, expected[i].bytes);
        EXPECT_EQ(p.glslType, expected[i].glsl);
    }
    EXPECT_EQ(tree.params[0].desc.semantic, "VIEW");
    EXPECT_TRUE(tree.params[2].desc.shared);
    std::string s;
    int32_t count = 0;
    EXPECT_TRUE(tree.params[2].desc.annotations.getString("ConvertPixelsToTexels", s));
    EXPECT_EQ(s, "g_Size");
    EXPECT_TRUE(tree.params[2].desc.annotations.getInt("Count", count));
    EXPECT_EQ(count, 75);
    // The fallback of 1 differs from the stored 0.5, so a lookup that missed the annotation would
    // be noticed. The next line shows the fallback itself for a name that is not there.
    EXPECT_FLOAT_EQ(tree.params[2].desc.annotations.floatOr("Scale", 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(tree.params[2].desc.annotations.floatOr("Missing", 1.0f), 1.0f);
    // Start values are held as doubles whatever the type of the parameter: true becomes 1 and the
    // hexadecimal 0x10 becomes 16.
    EXPECT_EQ(tree.params[3].init, (std::vector<double>{1, 0.5, -2}));
    EXPECT_EQ(tree.params[4].init, (std::vector<double>{1}));
    EXPECT_EQ(tree.params[5].init, (std::vector<double>{16}));
    // Sampler states keep their source order, which the fixed indexes below depend on.
    const auto& states = tree.params[6].samplerStates;
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[0].state, SAMP_MINFILTER);
    EXPECT_EQ(states[0].value, uint32_t(TEXF_LINEAR));
    EXPECT_EQ(states[1].value, uint32_t(TADDRESS_CLAMP));
    // This value is above INT32_MAX, so it must not pass through a signed 32-bit conversion on its
    // way here.
    EXPECT_EQ(states[2].value, 0xFF102030u);
    EXPECT_EQ(states[3].value, 4u);
}

TEST(EffectParser, TechniquesPassesStatesAndBlocks) {
    const char* text = R"(
#define COUNT 8
glsl { float helper() { return 1.0; } }
vertex VS { void main() { gl_Position = vec4(0.0); } }
fragment FS {
out vec4 color;
void main() { color = vec4(helper()); }
}
technique Render2D < int TEX_COUNT = COUNT; > {
    pass P0 < float fScaleX = 0.5; > {
        VertexShader = VS; PixelShader = FS;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; BlendOp = RevSubtract;
        ZFunc = LessEqual; CullMode = CW; FillMode = Wireframe; ColorWriteEnable = Red | Alpha;
        StencilEnable = true; StencilPass = Replace; StencilRef = 3; SRGBWriteEnable = false;
        ClipPlaneEnable = 5; DepthBias = -0.5; RenderTargets = 3;
        sampler g_Textur0 { MagFilter = Point; }
    }
    pass { }
}
technique Second { pass One { } }
)";
    EffectTree tree;
    std::string error;
    ASSERT_TRUE(parseText(text, tree, error)) << error;
    // The glsl block has no name and counts as Shared. The bodies contain braces of their own, so
    // a block ends at the brace that matches its first one, not at the first '}' found.
    ASSERT_EQ(tree.blocks.size(), 3u);
    EXPECT_EQ(tree.blocks[0].kind, BlockKind::Shared);
    EXPECT_EQ(tree.blocks[1].name, "VS");
    EXPECT_EQ(tree.blocks[2].kind, BlockKind::Fragment);
    // There are four entries for two lines of code: the rest of the line after the opening brace
    // comes first and the start of the closing line comes last.
    ASSERT_EQ(tree.blocks[2].lines.size(), 4u);
    EXPECT_EQ(tree.blocks[2].lines[1].text, "out vec4 color;");
    EXPECT_EQ(tree.blocks[2].lines[1].line, 6u);
    // The #define has two uses: its line is kept here as text, and its value replaces COUNT in the
    // annotation checked below.
    ASSERT_EQ(tree.directives.size(), 1u);
    EXPECT_EQ(tree.directives[0].text, "#define COUNT 8");

    ASSERT_EQ(tree.techniques.size(), 2u);
    const TechniqueDecl& t = tree.techniques[0];
    EXPECT_EQ(t.desc.name, "Render2D");
    EXPECT_EQ(t.desc.passes, 2u);
    int32_t texCount = 0;
    EXPECT_TRUE(t.desc.annotations.getInt("TEX_COUNT", texCount));
    EXPECT_EQ(texCount, 8);
    const PassDecl& p = t.passes[0];
    EXPECT_EQ(p.desc.name, "P0");
    EXPECT_FLOAT_EQ(p.desc.annotations.floatOr("fScaleX", 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(p.desc.annotations.floatOr("fScaleY", 1.0f), 1.0f);
    // The shader assignments and RenderTargets are read from the pass description; the other
    // assignments of the pass are looked up in renderStates below.
    EXPECT_EQ(p.desc.vertexShader, "VS");
    EXPECT_EQ(p.desc.fragmentShader, "FS");
    EXPECT_EQ(p.desc.renderTargets, 3u);
    // Gathered by state so that the checks do not depend on the order in the source. A state set
    // twice would show its later value.
    std::map<uint32_t, uint32_t> states;
    for (const auto& s : p.renderStates) states[s.state] = s.value;
    EXPECT_EQ(states[RS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(states[RS_SRCBLEND], uint32_t(BLEND_SRCALPHA));
    EXPECT_EQ(states[RS_DESTBLEND], uint32_t(BLEND_INVSRCALPHA));
    EXPECT_EQ(states[RS_BLENDOP], uint32_t(BLENDOP_REVSUBTRACT));
    EXPECT_EQ(states[RS_ZFUNC], uint32_t(CMP_LESSEQUAL));
    EXPECT_EQ(states[RS_CULLMODE], uint32_t(CULL_CW));
    EXPECT_EQ(states[RS_FILLMODE], uint32_t(FILL_WIREFRAME));
    // Names joined with '|' are combined bit by bit into a single value.
    EXPECT_EQ(states[RS_COLORWRITEENABLE], uint32_t(COLORWRITE_RED | COLORWRITE_ALPHA));
    EXPECT_EQ(states[RS_STENCILPASS], uint32_t(STENCILOP_REPLACE));
    EXPECT_EQ(states[RS_STENCILREF], 3u);
    EXPECT_EQ(states[RS_SRGBWRITEENABLE], 0u);
    EXPECT_EQ(states[RS_CLIPPLANEENABLE], 5u);
    // All states share one unsigned 32-bit slot, so a float state is stored as its bit pattern and
    // not as a rounded number: -0.5f is 0xBF000000.
    EXPECT_EQ(states[RS_DEPTHBIAS], std::bit_cast<uint32_t>(-0.5f));
    // A sampler block inside a pass is stored with the name of the parameter it applies to.
    ASSERT_EQ(p.samplers.size(), 1u);
    EXPECT_EQ(p.samplers[0].first, "g_Textur0");
    // A pass may go without a name, which then reads as an empty string.
    EXPECT_EQ(t.passes[1].desc.name, "");
    EXPECT_EQ(tree.techniques[1].passes[0].desc.name, "One");
}

TEST(EffectParser, BrokenDeclarationsSayWhereAndWhy) {
    struct Case {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {"param vec4 a\nparam vec4 b;", "main.fx(2): expected ';' after the parameter, found 'param'"},
        {"param double d;", "main.fx(1): unknown parameter type 'double'"},
        {"param vec4 a;\nparam vec4 a;", "main.fx(2): parameter a declared twice"},
        {"param vec2 a = {1, 2, 3};", "main.fx(1): a is given 3 values but holds 2"},
        {"param float a[0];", "main.fx(1): array size of a must be 1 to 4096"},
        {"param sampler2D t = 1;", "main.fx(1): texture parameter t cannot have a value"},
        {"param sampler2D t { Filter = Linear; };", "main.fx(1): unknown sampler state 'Filter'"},
        {"param vec4 orvo_x;", "main.fx(1): parameter names may not start with orvo_ or gl_"},
        {"technique T {\n pass { Blending = true; }\n}", "main.fx(2): unknown render state 'Blending'"},
        {"technique T { pass { SrcBlend = Purple; } }", "main.fx(1): unknown value 'Purple' for SrcBlend"},
        {"technique T { pass { ZEnable = true } }", "main.fx(1): expected ';' after a pass state, found '}'"},
        {"technique T { }", "main.fx(1): technique T has no pass"},
        {"technique T { pass { RenderTargets = 5; } }", "main.fx(1): RenderTargets must be 1 to 4"},
        {"technique T < int N = ; > { pass { } }", "main.fx(1): expected a number for N"},
        {"technique T < double N = 1; > { pass { } }",
         "main.fx(1): unknown annotation type 'double' (int, float, bool or string)"},
        {"vertex VS {\nvoid main() {\n", "main.fx(1): vertex block without its closing '}'"},
        {"vertex VS { }\nvertex VS { }", "main.fx(2): vertex shader VS declared twice"},
        {"float x;", "main.fx(1): unexpected 'float': expected param, technique, glsl, vertex or fragment"},
        {"technique T < string S = \"open; > { pass { } }", "main.fx(1): string without its closing quote"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // A new tree for each source keeps declarations apart; several cases declare a parameter
        // named a or a technique named T.
        EffectTree tree;
        std::string error;
        EXPECT_FALSE(parseText(c.source, tree, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(EffectParser, MacrosReachDeclarationsAndConditionalTechniques) {
    const char* text = R"(
#define STATES { MinFilter = Linear; MagFilter = Point; }
param sampler2D g_Tex STATES;
technique Main < int N = SLOTS; > { pass { } }
#if QUALITY > 1
technique High { pass { } }
#endif
)";
    // SLOTS and QUALITY come from the compile options, STATES from the source itself. With QUALITY
    // 1 the condition 1 > 1 fails and Main stands alone; with 2 the technique High joins it.
    for (int quality : {1, 2}) {
        EffectTree tree;
        std::string error;
        ASSERT_TRUE(parseText(text, tree, error, {{"SLOTS", "6"}, {"QUALITY", std::to_string(quality)}})) << error;
        ASSERT_EQ(tree.techniques.size(), quality == 2 ? 2u : 1u);
        int32_t n = 0;
        EXPECT_TRUE(tree.techniques[0].desc.annotations.getInt("N", n));
        EXPECT_EQ(n, 6);
        ASSERT_EQ(tree.params.size(), 1u);
        // STATES stands for a whole block with its braces and semicolons, so expansion has to
        // happen before the parser decides whether a state block follows the name.
        ASSERT_EQ(tree.params[0].samplerStates.size(), 2u);
        EXPECT_EQ(tree.params[0].samplerStates[1].value, uint32_t(TEXF_POINT));
    }
}

// Joins count copies of a piece, to build sources too long to write out; a count of 0 gives an
// empty string.
std::string repeated(const std::string& piece, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += piece;
    return out;
}

// Macros expand as in a C preprocessor: a macro is not expanded again inside
// its own expansion. Re-expanding it made a 33-byte file never finish.
TEST(EffectParser, AMacroIsNotExpandedInsideItself) {
    struct Case {
        std::string text;
        bool parses;
        const char* name;  // of the one parameter, when it parses
    };
    // S becomes five S that stay as they are, so the declaration has names left over where ';'
    // should be, and as a condition it is no valid expression. A turns into B and back into A,
    // where it stops, so the parameter is named A. M goes through N to g_Value. In a condition, a
    // name left unexpanded counts as 0: T becomes (0 + 1) and is true, while L comes back to L and
    // is false, which selects the #else branch.
    const Case cases[] = {
        {"#define S S S S S\nparam float S;\n", false, ""},
        {"#define A B\n#define B A\nparam float A;\n", true, "A"},
        {"#define N g_Value\n#define M N\nparam float M;\n", true, "g_Value"},
        {"#define S S S S S\n#if S\n#endif\nparam float x;\n", false, ""},
        {"#define T (T + 1)\n#if T\nparam float yes;\n#endif\n", true, "yes"},
        {"#define L R\n#define R L\n#if L\n#else\nparam float zero;\n#endif\n", true, "zero"},
        // A long run of empty macros once recursed once per macro.
        {"#define E\n" + repeated("E ", 200000) + "param float g_After;\n", true, "g_After"},
    };
    for (const Case& c : cases) {
        // The trace is cut short because the last case is over 400000 characters long.
        SCOPED_TRACE(c.text.substr(0, 60));
        EffectTree tree;
        std::string error;
        EXPECT_EQ(parseText(c.text, tree, error), c.parses) << error;
        if (c.parses) {
            ASSERT_EQ(tree.params.size(), 1u);
            EXPECT_EQ(tree.params[0].desc.name, c.name);
        } else {
            // For a refused source the wording is left open, but there must be some message.
            EXPECT_FALSE(error.empty());
        }
    }
}

// Deep nesting recursed without bound (a stack overflow at 40 to 200 KB);
// now it is refused with a message.
TEST(EffectParser, DeepNestingIsRefused) {
    struct Case {
        std::string text;
        const char* message;
    };
    // The four long sources nest 100000 levels or more, and "- ~" puts in two operators per copy.
    // The braces are never closed, so the depth must be refused before the missing '}' is noticed.
    // In the macro chain A199 names A198 and so on down to A0, which is 1: that nests 200
    // expansions although no macro ever meets itself, so the rule tested above does not stop it.
    const Case cases[] = {
        {"#if " + repeated("(", 100000) + "1" + repeated(")", 100000) + "\n#endif\n", "nested too deeply"},
        {"#if " + repeated("!", 100000) + "1\n#endif\n", "nested too deeply"},
        {"#if " + repeated("- ~", 100000) + "1\n#endif\n", "nested too deeply"},
        {"param float4 v = " + repeated("{", 100000) + "1;\n", "nested too deeply"},
        {"#define A0 1\n" +
             [] {
                 // The chain is built by a lambda called on the spot. It starts at 1 because A0 is
                 // defined in front of it.
                 std::string chain;
                 for (int i = 1; i < 200; ++i)
                     chain += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + "\n";
                 return chain;
             }() +
             "#if A199\n#endif\n",
         "too deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EffectTree tree;
        std::string error;
        EXPECT_FALSE(parseText(c.text, tree, error));
        // Only part of the message is searched for, so its place and the rest of its wording are
        // free. "too deep" would also match "nested too deeply".
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// Includes that include a file twice fanned out to 2^N reads: each file is
// now read once per compile and the number of inclusions is bounded.
TEST(EffectPreprocessor, IncludesAreReadOnceAndBounded) {
    std::map<std::string, int> reads;
    EffectCompileOptions options;
    options.sourceName = "main.fx";
    // The counter is captured by reference so that the test can read it after the calls. The
    // callback knows any name: one other than leaf.fxh and twice.fxh gets a file that includes
    // itself twice.
    options.include = [&reads](const std::string& name, std::string& contents) {
        ++reads[name];
        if (name == "leaf.fxh")
            contents = "leaf\n";
        else if (name == "twice.fxh")
            contents = "#include \"leaf.fxh\"\n#include \"leaf.fxh\"\n";
        else
            contents = "#include \"" + name + "\"\n#include \"" + name + "\"\n";  // itself, twice
        return true;
    };
    PreprocessedSource out;
    std::string error;
    ASSERT_TRUE(preprocess("#include \"twice.fxh\"\n#include \"twice.fxh\"\n", options, out, error)) << error;
    EXPECT_EQ(joined(out), "leaf|leaf|leaf|leaf|");
    EXPECT_EQ(reads["twice.fxh"], 1);
    EXPECT_EQ(reads["leaf.fxh"], 1);

    // With two includes of itself per level, self.fxh would be included 2^n times at depth n. The
    // depth error has to end the whole run, not just the branch it occurs in.
    EXPECT_FALSE(preprocess("#include \"self.fxh\"\n", options, out, error));
    EXPECT_NE(error.find("#include nested too deeply"), std::string::npos) << error;
    EXPECT_EQ(reads["self.fxh"], 1);
}

// Numbers past the int range in annotations and states saturate instead of
// converting undefined.
TEST(EffectParser, HugeNumbersInAnnotationsAndStatesSaturate) {
    EffectTree tree;
    std::string error;
    ASSERT_TRUE(
        parseText("technique T < int Big = 1e30; int Small = -1e30; > { pass { AlphaRef = 1e30; "
                  "StencilRef = -1e30; BlendFactor = 5e9; } }\n",
                  tree, error))
        << error;
    int32_t value = 0;
    // 1e30 fits no 32-bit integer, and converting such a double is undefined in C++, so the value
    // is clamped before the cast.
    EXPECT_TRUE(tree.techniques[0].desc.annotations.getInt("Big", value));
    EXPECT_EQ(value, INT32_MAX);
    EXPECT_TRUE(tree.techniques[0].desc.annotations.getInt("Small", value));
    EXPECT_EQ(value, INT32_MIN);
    const auto& states = tree.techniques[0].passes[0].renderStates;
    ASSERT_EQ(states.size(), 3u);
    // States are clamped to a wider range than annotations, from INT32_MIN up to UINT32_MAX. So
    // 1e30 and 5e9 both end at 4294967295, and -1e30 keeps the bits of INT32_MIN, 0x80000000.
    EXPECT_EQ(states[0].value, UINT32_MAX);
    EXPECT_EQ(states[1].value, uint32_t(INT32_MIN));
    EXPECT_EQ(states[2].value, UINT32_MAX);
    // A NaN is neither below 1 nor above 4, so a range check written with those two comparisons
    // would let it through. The call parses into the same tree again, so the states reference
    // above must not be used after it.
    EXPECT_FALSE(parseText("technique T { pass { RenderTargets = nan; } }\n", tree, error));
}

}  // namespace
}  // namespace platform::gfx::effectsrc
