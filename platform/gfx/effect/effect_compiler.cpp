// The effect compiler: parameters laid out in a std140 uniform block, one GL
// program per distinct pair of shader blocks, GLSL assembled from the
// generated prologue, the file's top-level directives, the shared blocks and
// the stage's block, with #line directives so that errors name the file and
// line they come from.

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <map>
#include <regex>
#include <set>

#include "platform/gfx/gl/device_impl.h"
#include "platform/gfx/effect/effect_internal.h"

namespace platform::gfx {

// The pointer is weak, so a holder can ask expired() whether the context is gone without keeping
// it alive; Effect::create does this before its first GL call.
std::weak_ptr<detail::GlContextState> Device::glContextState() const { return impl_->context; }

// GL may hand out a deleted program's name again, so a name left in either record could be
// mistaken for a newer program. Zero stands for no program, and a name that matches neither record
// changes nothing.
void Device::forgetProgram(uint32_t glProgram) {
    if (program_ == glProgram) program_ = 0;
    if (impl_->commonProgram == glProgram) impl_->commonProgram = 0;
}

namespace {

using namespace effectsrc;

// Source-string number of the generated prologue in #line directives.
constexpr uint32_t kGeneratedSource = 999;

// orvoPixelsToClip maps the viewport's top left corner to (-1, 1) and multiplies by 1 / p.w, which
// the later perspective divide takes out again. With a viewport of (0, 0, 800, 600), the point
// (400, 300, 0.5, 0.5) gives ndc (0, 0) and w 2, so the result is (0, 0, 1, 2). A p.w of zero
// counts as w = 1. A clip distance left unwritten is undefined while its plane is enabled, which
// is why there is a function for the unclipped case too.
const char* kVertexPrologue = R"(#define ORVO_POSITION 0
#define ORVO_BLENDWEIGHT 1
#define ORVO_BLENDINDICES 2
#define ORVO_NORMAL 3
#define ORVO_COLOR0 4
#define ORVO_COLOR1 5
#define ORVO_TEXCOORD0 6
#define ORVO_TEXCOORD1 7
#define ORVO_TEXCOORD2 8
#define ORVO_TEXCOORD3 9
#define ORVO_TEXCOORD4 10
#define ORVO_TEXCOORD5 11
#define ORVO_TEXCOORD6 12
#define ORVO_TEXCOORD7 13
#define ORVO_TANGENT 14
#define ORVO_BINORMAL 15
uniform vec4 orvo_ViewportRect;
uniform vec4 orvo_ClipPlanes[6];
out float gl_ClipDistance[6];
vec4 orvoPixelsToClip(vec4 p) {
    float w = p.w == 0.0 ? 1.0 : 1.0 / p.w;
    vec2 ndc = vec2((p.x - orvo_ViewportRect.x) / orvo_ViewportRect.z * 2.0 - 1.0,
                    1.0 - (p.y - orvo_ViewportRect.y) / orvo_ViewportRect.w * 2.0);
    return vec4(ndc, p.z, 1.0) * w;
}
void orvoClip(vec4 position) {
    for (int i = 0; i < 6; ++i) gl_ClipDistance[i] = dot(orvo_ClipPlanes[i], position);
}
void orvoNoClip() {
    for (int i = 0; i < 6; ++i) gl_ClipDistance[i] = 1.0;
}
)";

// The colour output the alpha test reads: the fragment stage's `vec4` output
// at location 0 (or its only one without a location); empty when there is none.
std::string colorOutputOf(const std::vector<SourceLine>& lines) {
    // The lines are joined first, so a declaration spread over several lines still matches.
    std::string text;
    for (const SourceLine& l : lines) text += l.text + '\n';
    static const std::regex output(
        R"((?:layout\s*\(\s*location\s*=\s*(\d+)\s*\)\s*)?\bout\s+(?:(?:highp|mediump|lowp)\s+)?vec4\s+(\w+)\s*;)");
    // An output at location 0 wins at once, wherever it stands. Otherwise the number of vec4
    // outputs decides: a single `out vec4 color;` gives "color", two without a location give an
    // empty string, and so does a single one at location 1, because unplaced is then never set.
    std::string unplaced;
    int outputs = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), output), end; it != end; ++it) {
        ++outputs;
        if ((*it)[1].matched && (*it)[1].str() == "0") return (*it)[2].str();
        if (!(*it)[1].matched) unplaced = (*it)[2].str();
    }
    return outputs == 1 ? unplaced : std::string();
}

std::string lineDirective(const SourceLine& l) {
    return "#line " + std::to_string(l.line) + " " + std::to_string(l.file) + "\n";
}

void appendLines(std::string& out, const std::vector<SourceLine>& lines) {
    const SourceLine* previous = nullptr;
    for (const SourceLine& l : lines) {
        if (!previous || previous->file != l.file || previous->line + 1 != l.line) out += lineDirective(l);
        out += l.text;
        out += '\n';
        previous = &l;
    }
}

// A plain scan for words, with no knowledge of GLSL: keywords, type names and local variables land
// in the set as well. That does no harm, since buildTechniques just looks parameter names up in
// it.
std::set<std::string> identifiersOf(const std::vector<SourceLine>& lines) {
    std::set<std::string> names;
    for (const SourceLine& l : lines) {
        const std::string& s = l.text;
        for (size_t i = 0; i < s.size();) {
            if (std::isalpha(static_cast<unsigned char>(s[i])) || s[i] == '_') {
                size_t b = i;
                while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
                names.insert(s.substr(b, i - b));
            } else {
                ++i;
            }
        }
    }
    return names;
}

// Mesa writes "S:L(C): error: ..."; S becomes the file's name.
std::string translateLog(const std::string& log, const std::vector<std::string>& files) {
    std::string out;
    size_t start = 0;
    // With files[0] as "water.fx", "0:12(5): error: x" has its colon at 1, the parenthesis at 4
    // and the close at 6, and becomes "water.fx(12,5): error: x". A line of another shape passes
    // through unchanged. The last line gains a newline if it had none.
    while (start < log.size()) {
        size_t nl = log.find('\n', start);
        std::string line = log.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        start = nl == std::string::npos ? log.size() : nl + 1;
        size_t colon = line.find(':');
        size_t paren = line.find('(');
        size_t close = line.find("):");
        bool digits = colon != std::string::npos && colon > 0 && paren != std::string::npos && paren > colon &&
                      close != std::string::npos && close > paren;
        // Apart from that colon and parenthesis, everything before the close must be a digit. This
        // keeps messages that merely contain such punctuation from being rewritten, and stoul from
        // being given text that is no number.
        for (size_t i = 0; digits && i < close; ++i)
            if (i != colon && i != paren && !std::isdigit(static_cast<unsigned char>(line[i]))) digits = false;
        if (digits) {
            uint32_t source = uint32_t(std::stoul(line.substr(0, colon)));
            std::string name = source == kGeneratedSource ? std::string("<generated>")
                               : source < files.size()    ? files[source]
                                                          : "source " + std::to_string(source);
            line = name + "(" + line.substr(colon + 1, paren - colon - 1) + "," +
                   line.substr(paren + 1, close - paren - 1) + ")" + line.substr(close + 1);
        }
        out += line;
        out += '\n';
    }
    return out;
}

// The pool receives this as the type of a shared parameter. A parameter that is no array has zero
// elements, so "vec4[0]" and the one-element array "vec4[1]" count as different.
std::string signatureOf(const ParamDecl& p) { return p.glslType + "[" + std::to_string(p.desc.elements) + "]"; }

// std140 alignment and size of one parameter.
void layoutStd140(Effect::Parameter& p, uint32_t& offset) {
    // The offset runs on from one parameter to the next, so the calls must follow the order in
    // which the block declares its members. A 4 x 3 matrix, a float, a float3 and a float land at
    // 0, 64, 80 and 92: the float3 is aligned to 16 but takes 12 bytes, so the last float fits
    // right behind it.
    const uint32_t rows = p.desc.rows, columns = p.desc.columns, elements = p.desc.elements;
    uint32_t align, size;
    if (p.desc.parameterClass == ParameterClass::MatrixRows) {
        // A GL matRxC is R column vectors of C components, each 16 bytes apart.
        p.matrixStride = 16;
        p.arrayStride = rows * 16;
        align = 16;
        size = rows * 16 * std::max(1u, elements);
    } else if (elements > 0) {
        // In std140 an array element takes a full 16 bytes even when it is a single float, so
        // float[3] needs 48 bytes here against 12 in the packed value.
        p.arrayStride = 16;
        align = 16;
        size = elements * 16;
    } else {
        align = columns == 1 ? 4 : columns == 2 ? 8 : 16;
        size = columns * 4;
    }
    // Rounds up to the next multiple of the alignment: 68 with an alignment of 16 gives 83 / 16 *
    // 16 = 80, while 64 stays 64.
    offset = (offset + align - 1) / align * align;
    p.offset = offset;
    offset += size;
}

// Values are written packed, four bytes apart, without the std140 padding. The parameter's storage
// must already be set up and hold at least as many scalars as values does. Bools are stored as the
// integers 0 and 1, and other non-float values lose their fraction: 2.7 becomes 2.
void storeScalars(Effect::Parameter& p, const std::vector<double>& values) {
    uint8_t* bytes = p.bytes();
    for (size_t i = 0; i < values.size(); ++i) {
        if (p.desc.type == ParameterType::Float) {
            float f = float(values[i]);
            std::memcpy(bytes + i * 4, &f, 4);
        } else {
            int32_t v = p.desc.type == ParameterType::Bool ? int32_t(values[i] != 0.0) : int32_t(values[i]);
            std::memcpy(bytes + i * 4, &v, 4);
        }
    }
}

// Counts compile attempts, failed ones included. A stage reused from the builder's map or a
// program loaded from the store adds nothing.
uint64_t effectStagesCompiled = 0;

// The key of a linked program: a 64-bit FNV-1a hash of the driver's names
// and both stages' text, with their lengths, in hex.
std::string programKey(const std::string& vertex, const std::string& fragment) {
    uint64_t hash = 0xCBF29CE484222325ull;
    // The length in front keeps the boundary between two texts in the hash: "ab", "c" feeds
    // "2:ab1:c", whereas "a", "bc" feeds "1:a2:bc". Without it both pairs would give the same key.
    auto add = [&hash](std::string_view bytes) {
        const std::string length = std::to_string(bytes.size()) + ":";
        for (const char c : length) hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001B3ull;
        for (const char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001B3ull;
    };
    // The driver's names are part of the key because a program binary is specific to the driver
    // that produced it; after a driver change the lookup misses and the stages are compiled again.
    for (GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION}) {
        const char* text = reinterpret_cast<const char*>(glGetString(name));
        add(text != nullptr ? text : "");
    }
    add(vertex);
    add(fragment);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

bool driverKeepsPrograms() {
    // The zero stays in place if the driver does not know the query, so such a driver counts as
    // one that keeps no programs.
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
}

GLuint compileStage(GLenum kind, const std::string& source, const std::vector<std::string>& files, std::string& errors,
                    const std::string& what) {
    ++effectStagesCompiled;
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0, length = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The log is added to errors even when the stage compiled, so warnings reach the caller and a
    // non-empty errors does not by itself mean failure. The reported length includes the
    // terminating null, hence the test against 1. The return value is what tells success, and the
    // caller then owns the shader.
    if (length > 1) {
        std::string log(size_t(length), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        log.resize(std::strlen(log.c_str()));
        if (!log.empty()) errors += what + ":\n" + translateLog(log, files);
    }
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The kept program of that key, linked; 0 when there is none or the
// driver refuses it (another driver version, a damaged entry).
GLuint programFromStore(EffectProgramStore& store, const std::string& binaryKey) {
    auto it = store.programs.find(binaryKey);
    if (it == store.programs.end() || it->second.bytes.empty()) return 0;
    GLuint program = glCreateProgram();
    glProgramBinary(program, GLenum(it->second.format), it->second.bytes.data(), GLsizei(it->second.bytes.size()));
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    glDeleteProgram(program);
    // Dropping the refused entry lets linkProgram compile the stages and keepProgram store a fresh
    // binary under the same key.
    store.programs.erase(it);
    return 0;
}

// Whether the driver handed the program out and the store took it.
bool keepProgram(EffectProgramStore& store, const std::string& binaryKey, GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return false;
    EffectProgramBinary binary;
    binary.bytes.resize(size_t(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, binary.bytes.data());
    if (written <= 0) return false;
    // The driver may write fewer bytes than it announced, so the buffer is cut to what was written
    // before it is stored.
    binary.bytes.resize(size_t(written));
    binary.format = uint32_t(format);
    store.programs[binaryKey] = std::move(binary);
    store.added = true;
    return true;
}

// Counts programs that were linked here as well as those loaded from the store; failures are not
// counted.
uint64_t effectProgramsMade = 0;

}  // namespace

// Takes a waiting program to Linked or Failed, and a second call simply returns the earlier
// outcome. With a shaders map the compiled stages stay in it for other programs and belong to the
// map's owner; with null they are deleted before the function returns.
bool Effect::linkProgram(Program& made, std::map<std::string, uint32_t>* shaders, std::string& errors) {
    if (made.state != Program::State::Waiting) return made.state == Program::State::Linked;
    // Set before any work, so that each early return below leaves the program failed and a later
    // call does not compile it or report its errors again.
    made.state = Program::State::Failed;
    const bool keep = store_ != nullptr && driverKeepsPrograms();
    const std::string binaryKey = keep ? programKey(made.vertexSource, made.fragmentSource) : std::string();
    GLuint program = keep ? programFromStore(*store_, binaryKey) : 0;
    bool kept = false;
    if (program == 0) {
        // A stage compiled for this program alone goes with it.
        auto stage = [&](GLenum kind, const std::string& name, const std::string& source) -> GLuint {
            const bool vertex = kind == GL_VERTEX_SHADER;
            const std::string key = (vertex ? "v:" : "f:") + name;
            if (shaders) {
                auto it = shaders->find(key);
                if (it != shaders->end()) return it->second;
            }
            const GLuint shader = compileStage(kind, source, sourceFiles_, errors,
                                               (vertex ? "vertex shader " : "fragment shader ") + name);
            // A failed stage is remembered as 0, so its errors are written once even when several
            // programs use it.
            if (shaders) (*shaders)[key] = shader;
            return shader;
        };
        const GLuint v = stage(GL_VERTEX_SHADER, made.vertexName, made.vertexSource);
        // Both stages are compiled before either result is tested, so one attempt reports the
        // errors of both.
        const GLuint f = stage(GL_FRAGMENT_SHADER, made.fragmentName, made.fragmentSource);
        auto dropStages = [&] {
            if (shaders) return;
            if (v) glDeleteShader(v);
            if (f) glDeleteShader(f);
        };
        if (!v || !f) {
            dropStages();
            return false;
        }
        program = glCreateProgram();
        // The hint takes effect at the next link, so it has to come before glLinkProgram for the
        // binary to be retrievable afterwards.
        if (keep) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
        glAttachShader(program, v);
        glAttachShader(program, f);
        glLinkProgram(program);
        // A deleted shader lives on while it is attached to a program, so detaching comes before
        // dropStages.
        glDetachShader(program, v);
        glDetachShader(program, f);
        dropStages();
        GLint ok = 0, length = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        if (!ok) {
            std::string log(size_t(std::max(length, 1)), '\0');
            glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
            log.resize(std::strlen(log.c_str()));
            errors += made.what + ": link failed:\n" + translateLog(log, sourceFiles_);
            glDeleteProgram(program);
            return false;
        }
        if (keep) kept = keepProgram(*store_, binaryKey, program);
    }
    ++effectProgramsMade;
    programs_.push_back(program);
    // This setup runs for loaded programs too, because glProgramBinary resets uniforms to their
    // initial state. The index is invalid when the effect has no parameters outside its textures,
    // since no block is declared then.
    GLuint block = glGetUniformBlockIndex(program, "orvo_Params");
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(program, block, 0);
    // glUniform1i writes to the program in use, so this one is made current for a moment and the
    // previous one put back. A texture the program does not use has location -1 and is skipped.
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program);
    for (const auto& p : parameters_) {
        if (!p->isTexture()) continue;
        GLint location = glGetUniformLocation(program, p->desc.name.c_str());
        if (location >= 0) glUniform1i(location, GLint(p->unit));
    }
    glUseProgram(GLuint(previous));
    made.glProgram = program;
    made.state = Program::State::Linked;
    // The stages' text is not needed any more.
    made.vertexSource = std::string();
    made.fragmentSource = std::string();
    // Called last, when the program is already marked as linked, and only if a new binary went
    // into the store; a program loaded from it does not trigger the call.
    if (kept && programKept_) programKept_();
    return true;
}

// Fills one Effect from one source and is meant for a single build. It keeps references to the
// effect, the options and the error text, so these must outlive it. The stages in shaders_ serve
// several programs during the build and are deleted with the builder; linked programs no longer
// need them.
class EffectBuilder {
public:
    EffectBuilder(Effect& effect, const EffectCompileOptions& options, std::string& errors)
        : e_(effect), options_(options), errors_(errors) {}
    ~EffectBuilder() {
        for (auto& [key, shader] : shaders_)
            if (shader) glDeleteShader(shader);
    }

    Result build(const std::string& source) {
        // The order matters. The parser reads what preprocess put in src_, and sourceFiles_ must
        // be set before a program is linked because translated logs use it. The parameters come
        // before the techniques, since the stage sources contain their declarations and the passes
        // their texture units. A failing step stops those after it.
        if (!preprocess(source, options_, src_, errors_) || !parseEffect(src_, tree_, errors_)) return RESULT_FAIL;
        e_.sourceFiles_ = src_.files;
        if (!buildParameters() || !buildTechniques() || !buildUniformBuffer()) return RESULT_FAIL;
        return RESULT_OK;
    }

private:
    // The result is false in every case, so callers can report and fail in one statement. A file
    // number outside the list falls back to the name given in the options.
    bool fail(const SourceLine& where, const std::string& message) {
        std::string file = where.file < src_.files.size() ? src_.files[where.file] : options_.sourceName;
        errors_ += file + "(" + std::to_string(where.line) + "): " + message + "\n";
        return false;
    }

    bool buildParameters() {
        // Textures take units 0, 1, 2 and so on in declaration order and no room in the uniform
        // block; the other parameters advance the offset and take no unit.
        uint32_t offset = 0, unit = 0;
        for (const ParamDecl& decl : tree_.params) {
            auto p = std::make_unique<Effect::Parameter>();
            p->desc = decl.desc;
            p->glslType = decl.glslType;
            p->samplerStates = decl.samplerStates;
            if (p->isTexture()) {
                if (unit >= SAMPLER_COUNT)
                    return fail(decl.where, "more than " + std::to_string(SAMPLER_COUNT) + " texture parameters");
                p->unit = unit++;
            } else {
                layoutStd140(*p, offset);
            }
            // Stays true for a parameter with storage of its own, so its initial values are always
            // stored. The storage must exist before storeScalars writes to it.
            bool created = true;
            if (decl.desc.shared && e_.pool_) {
                std::string why;
                p->slot = e_.pool_->declare(decl.desc.name, signatureOf(decl), decl.desc.bytes, created, why);
                if (!p->slot) return fail(decl.where, why);
            } else {
                p->ownBytes.assign(decl.desc.bytes, 0);
            }
            // A shared value keeps what the first effect of the pool gave it.
            if (created && !decl.init.empty()) storeScalars(*p, decl.init);
            if (p->slot && created) e_.pool_->touch();
            // The index is read before the parameter is appended. Should a name occur twice,
            // emplace keeps the first index.
            e_.parameterNames_.emplace(p->desc.name, uint32_t(e_.parameters_.size()));
            e_.parameters_.push_back(std::move(p));
        }
        // The block's size is rounded up to 16 bytes: an offset of 92 gives 96. Zero stays zero,
        // which means neither a block nor a buffer is made.
        e_.uniformBytes_ = (offset + 15) / 16 * 16;
        e_.staging_.assign(e_.uniformBytes_, 0);

        declarations_.clear();
        if (e_.uniformBytes_ > 0) {
            declarations_ += "layout(std140) uniform orvo_Params {\n";
            // Same order as the loop that assigned the offsets; declaring the members in another
            // order would make the offsets wrong.
            for (const auto& p : e_.parameters_) {
                if (p->isTexture()) continue;
                declarations_ += "    " + p->glslType + " " + p->desc.name;
                if (p->desc.elements) declarations_ += "[" + std::to_string(p->desc.elements) + "]";
                declarations_ += ";\n";
            }
            declarations_ += "};\n";
        }
        // Samplers are opaque types, which GLSL does not allow inside a uniform block, so they are
        // declared on their own.
        for (const auto& p : e_.parameters_)
            if (p->isTexture()) declarations_ += "uniform " + p->glslType + " " + p->desc.name + ";\n";
        return true;
    }

    // Returns the first block of that kind and name, or null. The pointer leads into tree_.blocks,
    // and buildTechniques uses the same addresses as keys, so the list must not change after
    // parsing.
    const ShaderBlock* findBlock(BlockKind kind, const std::string& name) const {
        for (const ShaderBlock& b : tree_.blocks)
            if (b.kind == kind && b.name == name) return &b;
        return nullptr;
    }

    std::string stageSource(const ShaderBlock& block) const {
        bool vertex = block.kind == BlockKind::Vertex;
        // GLSL wants #version before anything else, and #extension lines before any code. The
        // macros and the file's directives therefore precede the prologue and the declarations.
        std::string s = "#version 330 core\n";
        if (options_.debug) s += "#pragma optimize(off)\n#pragma debug(on)\n";
        s += vertex ? "#define ORVO_VERTEX 1\n" : "#define ORVO_FRAGMENT 1\n";
        s += "#line 1 " + std::to_string(kGeneratedSource) + "\n";
        for (const EffectMacro& m : options_.macros) s += "#define " + m.name + " " + m.definition + "\n";
        appendLines(s, tree_.directives);
        s += "#line 1000 " + std::to_string(kGeneratedSource) + "\n";
        s += vertex ? kVertexPrologue : Device::alphaTestGlsl();
        s += declarations_;
        // Every fragment stage runs the pass's alpha test and sRGB write on
        // its colour output after its own main, so no effect can forget them.
        if (!vertex) s += "#define main orvo_stageMain\n";
        // Shared blocks go in ahead of the stage's own block, in file order, because GLSL needs a
        // function or variable declared before it is used.
        for (const ShaderBlock& b : tree_.blocks)
            if (b.kind == BlockKind::Shared) appendLines(s, b.lines);
        appendLines(s, block.lines);
        if (!vertex) {
            // Not empty here, since programFor turns away a fragment block without a colour output
            // first. For an output named color the wrapper calls orvoAlphaTest(color.a) and then
            // assigns orvoSrgbWrite(color) to it. An early return in the effect's main ends just
            // orvo_stageMain, so both steps still run.
            const std::string output = colorOutputOf(block.lines);
            s += "#line 2000 " + std::to_string(kGeneratedSource) + "\n#undef main\n";
            s += "void main() {\n    orvo_stageMain();\n    orvoAlphaTest(" + output + ".a);\n    " + output +
                 " = orvoSrgbWrite(" + output + ");\n}\n";
        }
        return s;
    }

    // The program of a pair of blocks, made once per pair; -1 (with the
    // reason) when it cannot be. Linked now unless the effect links on
    // first use.
    int32_t programFor(const ShaderBlock& vs, const ShaderBlock& fs, const std::string& what) {
        auto key = std::make_pair(vs.name, fs.name);
        auto it = programs_.find(key);
        if (it != programs_.end()) return it->second;
        if (colorOutputOf(fs.lines).empty()) {
            fail(fs.where, "fragment shader " + fs.name +
                               " needs its colour output for the alpha test: declare `out vec4 name;` (or one "
                               "at location 0)");
            // The -1 is remembered for the pair, so further passes using it fail without repeating
            // the message.
            return programs_[key] = -1;
        }
        auto program = std::make_unique<Effect::Program>();
        program->what = what;
        program->vertexName = vs.name;
        program->fragmentName = fs.name;
        program->vertexSource = stageSource(vs);
        program->fragmentSource = stageSource(fs);
        // The reference points at the Program on the heap, so it stays valid when ownership moves
        // into passPrograms_ and when that list grows.
        Effect::Program& made = *program;
        const auto index = int32_t(e_.passPrograms_.size());
        e_.passPrograms_.push_back(std::move(program));
        // When the effect links on first use, compile and link errors are not known at this point
        // and the index is returned for a program still waiting.
        if (!options_.linkOnFirstUse && !e_.linkProgram(made, &shaders_, errors_)) return programs_[key] = -1;
        return programs_[key] = index;
    }

    bool buildTechniques() {
        std::map<const ShaderBlock*, std::set<std::string>> names;
        std::set<std::string> sharedNames;
        for (const ShaderBlock& b : tree_.blocks) {
            if (b.kind == BlockKind::Shared) {
                auto n = identifiersOf(b.lines);
                sharedNames.insert(n.begin(), n.end());
            } else {
                names[&b] = identifiersOf(b.lines);
            }
        }
        // Errors are collected rather than returned at once, so one build can report several
        // faulty passes. A skipped pass shifts the ones after it, which does not matter because
        // the build then fails as a whole.
        bool ok = true;
        for (const TechniqueDecl& decl : tree_.techniques) {
            auto tech = std::make_unique<Effect::Technique>();
            tech->desc = decl.desc;
            std::set<std::string> used;
            for (const PassDecl& passDecl : decl.passes) {
                Effect::Pass pass;
                pass.desc = passDecl.desc;
                pass.renderStates = passDecl.renderStates;
                std::string what = "pass " + (pass.desc.name.empty() ? std::string("(unnamed)") : pass.desc.name) +
                                   " of technique " + decl.desc.name;
                if (!mergeSamplers(passDecl, pass, what)) {
                    ok = false;
                    continue;
                }
                // Two empty names are valid and select the built-in program; such a pass adds no
                // names to the set of used ones.
                bool hasVs = !pass.desc.vertexShader.empty(), hasFs = !pass.desc.fragmentShader.empty();
                if (hasVs != hasFs) {
                    ok = fail(passDecl.where, what + " needs both a VertexShader and a PixelShader");
                    continue;
                }
                if (hasVs) {
                    const ShaderBlock* vs = findBlock(BlockKind::Vertex, pass.desc.vertexShader);
                    const ShaderBlock* fs = findBlock(BlockKind::Fragment, pass.desc.fragmentShader);
                    if (!vs) ok = fail(passDecl.where, what + ": no vertex shader named " + pass.desc.vertexShader);
                    if (!fs) ok = fail(passDecl.where, what + ": no fragment shader named " + pass.desc.fragmentShader);
                    if (!vs || !fs) continue;
                    pass.program = programFor(*vs, *fs, what);
                    if (pass.program < 0) ok = false;
                    used.insert(names[vs].begin(), names[vs].end());
                    used.insert(names[fs].begin(), names[fs].end());
                    used.insert(sharedNames.begin(), sharedNames.end());
                }
                tech->passes.push_back(std::move(pass));
            }
            // Adds one entry per technique, so usedBy has the same order as techniques_. The test
            // goes by name alone: a local variable called like a parameter counts as a use of it.
            for (const auto& p : e_.parameters_) p->usedBy.push_back(used.count(p->desc.name) != 0);
            e_.techniques_.push_back(std::move(tech));
        }
        return ok;
    }

    bool mergeSamplers(const PassDecl& decl, Effect::Pass& pass, const std::string& what) {
        // The names are checked before anything is merged, so a wrong one leaves the pass's
        // sampler states untouched.
        for (const auto& [name, states] : decl.samplers) {
            auto it = e_.parameterNames_.find(name);
            if (it == e_.parameterNames_.end() || !e_.parameters_[it->second]->isTexture())
                return fail(decl.where, what + ": sampler states for " + name + ", which is no texture parameter");
        }
        for (const auto& p : e_.parameters_) {
            if (!p->isTexture()) continue;
            // Works on a copy, so the parameter's defaults remain as they are for other passes. If
            // the parameter sets A = 1, B = 2 and the pass sets A = 3, C = 4, the result is A = 3,
            // B = 2, C = 4. A texture the pass does not mention still contributes its defaults.
            std::vector<SamplerStateValue> merged = p->samplerStates;
            for (const auto& [name, states] : decl.samplers) {
                if (name != p->desc.name) continue;
                for (const SamplerStateValue& s : states) {
                    bool replaced = false;
                    for (SamplerStateValue& m : merged)
                        if (m.state == s.state) m.value = s.value, replaced = true;
                    if (!replaced) merged.push_back(s);
                }
            }
            for (const SamplerStateValue& s : merged) pass.samplerStates.push_back({p->unit, s});
        }
        return true;
    }

    bool buildUniformBuffer() {
        if (e_.uniformBytes_ == 0) return true;
        GLint limit = 0;
        glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &limit);
        // A limit of zero means the query gave no answer, and the size is then not checked.
        if (limit > 0 && e_.uniformBytes_ > uint32_t(limit)) {
            errors_ += options_.sourceName + ": the parameters need " + std::to_string(e_.uniformBytes_) +
                       " bytes of uniform buffer, more than the " + std::to_string(limit) + " this device offers\n";
            return false;
        }
        glGenBuffers(1, &e_.uniformBuffer_);
        GLint previous = 0;
        glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &previous);
        glBindBuffer(GL_UNIFORM_BUFFER, e_.uniformBuffer_);
        // Allocates the storage without filling it; valuesDirty_ below records that the parameter
        // values have yet to be uploaded. The earlier binding is put back so that the caller's GL
        // state is unchanged.
        glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(e_.uniformBytes_), nullptr, GL_DYNAMIC_DRAW);
        glBindBuffer(GL_UNIFORM_BUFFER, GLuint(previous));
        e_.valuesDirty_ = true;
        return true;
    }

    Effect& e_;
    const EffectCompileOptions& options_;
    std::string& errors_;
    PreprocessedSource src_;
    EffectTree tree_;
    std::string declarations_;
    std::map<std::string, uint32_t> shaders_;  // "v:name" or "f:name"
    // The value is an index into the effect's passPrograms_, or -1 for a pair that failed.
    std::map<std::pair<std::string, std::string>, int32_t> programs_;
};

uint64_t Effect::stagesCompiled() { return effectStagesCompiled; }

uint64_t Effect::programsMade() { return effectProgramsMade; }

// On failure out is null and errors holds the reason; on success errors may still contain compiler
// warnings. The effect keeps a plain pointer to the device.
Result Effect::create(Device& device, const std::string& source, const EffectCompileOptions& options,
                      std::unique_ptr<Effect>& out, std::string& errors) {
    out.reset();
    errors.clear();
    std::unique_ptr<Effect> effect(new Effect());
    effect->device_ = &device;
    effect->context_ = device.glContextState();
    effect->pool_ = options.pool;
    effect->store_ = options.programs;
    if (options.linkOnFirstUse) {
        effect->linkErrors_ = options.linkErrors;
        effect->programKept_ = options.programKept;
    }
    if (effect->context_.expired()) {
        errors = "no graphics device";
        return RESULT_INVALID_CALL;
    }
    // The builder is declared after the effect and so is destroyed first, while the object it
    // refers to still exists. Moving effect into out does not change the object's address.
    EffectBuilder builder(*effect, options, errors);
    Result r = builder.build(source);
    // Built now: the store is the caller's only for the call.
    if (!options.linkOnFirstUse) effect->store_ = nullptr;
    if (failed(r)) return r;
    // Handles are index + 1, so 1 selects the first technique. An effect without techniques keeps
    // its initial current_.
    if (!effect->techniques_.empty()) effect->current_ = TechniqueHandle{1};
    out = std::move(effect);
    return RESULT_OK;
}

}  // namespace platform::gfx
