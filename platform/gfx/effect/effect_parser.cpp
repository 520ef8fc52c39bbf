// The effect parser: declarations around the GLSL blocks.

#include "platform/gfx/effect/effect_parser.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#include "platform/os/numbers.h"

namespace platform::gfx::effectsrc {
namespace {

// Reads preprocessed effect text and fills an EffectTree with parameters, shader blocks,
// techniques and passes, by recursive descent with a method per construct. Characters become
// tokens in scanText, scan walks the source lines, and next replaces object-like macros on the way
// to the grammar methods. Queued tokens come before the text at line_ and col_, so code that reads
// raw characters, as for shader bodies, needs an empty queue. Trouble goes through fail, which
// keeps the first message, and false travels up to run. Declarations join the tree when complete,
// so a failed parse can leave earlier ones in it.
enum class TokenKind { Ident, Number, String, Punct, End };

// Macros a token came out of: as in a C preprocessor, a macro is not
// expanded again inside its own expansion. Shared by the tokens of one
// expansion.
using HideSet = std::shared_ptr<const std::vector<std::string>>;

// A default token is End without text, which is how scanText says that its string holds nothing
// more.
struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    uint32_t line = 0;  // index into the source lines
    // Null for a token scanned from the source lines; expand sets it on the tokens of a macro
    // body.
    HideSet hidden;
};

// Bounds on what a broken or hostile file can make the parser do: tokens
// made by macro expansion in one effect, and nesting of value braces.
constexpr size_t kMaxExpandedTokens = 1 << 20;
// The outermost value has depth 0 in parseInitializer, so a number may stand inside 16 braces, and
// one inside 17 fails.
constexpr int kMaxInitializerDepth = 16;

// rows * columns is the scalar count of one element, so a vector is one row: float3 is 1 x 3. glsl
// is the spelling handed on, which makes float3 and vec3 the same GLSL type.
struct TypeInfo {
    const char* name;
    ParameterClass cls;
    ParameterType type;
    uint32_t rows, columns;
    const char* glsl;
};

// Names are unique, so the search in parseParam need not stop at a match. Matrices are absent
// because matrixType works out their size from the name. The 1 x 1 of the samplers takes no room,
// as parseParam sets bytes to 0 for class Object.
const TypeInfo kTypes[] = {
    {"bool", ParameterClass::Scalar, ParameterType::Bool, 1, 1, "bool"},
    {"int", ParameterClass::Scalar, ParameterType::Int, 1, 1, "int"},
    {"ivec2", ParameterClass::Vector, ParameterType::Int, 1, 2, "ivec2"},
    {"ivec3", ParameterClass::Vector, ParameterType::Int, 1, 3, "ivec3"},
    {"ivec4", ParameterClass::Vector, ParameterType::Int, 1, 4, "ivec4"},
    {"int2", ParameterClass::Vector, ParameterType::Int, 1, 2, "ivec2"},
    {"int3", ParameterClass::Vector, ParameterType::Int, 1, 3, "ivec3"},
    {"int4", ParameterClass::Vector, ParameterType::Int, 1, 4, "ivec4"},
    {"float", ParameterClass::Scalar, ParameterType::Float, 1, 1, "float"},
    {"vec2", ParameterClass::Vector, ParameterType::Float, 1, 2, "vec2"},
    {"vec3", ParameterClass::Vector, ParameterType::Float, 1, 3, "vec3"},
    {"vec4", ParameterClass::Vector, ParameterType::Float, 1, 4, "vec4"},
    {"float2", ParameterClass::Vector, ParameterType::Float, 1, 2, "vec2"},
    {"float3", ParameterClass::Vector, ParameterType::Float, 1, 3, "vec3"},
    {"float4", ParameterClass::Vector, ParameterType::Float, 1, 4, "vec4"},
    {"sampler2D", ParameterClass::Object, ParameterType::Texture2D, 1, 1, "sampler2D"},
    {"sampler3D", ParameterClass::Object, ParameterType::Texture3D, 1, 1, "sampler3D"},
    {"samplerCube", ParameterClass::Object, ParameterType::TextureCube, 1, 1, "samplerCube"},
};

// Matrices: matN, matRxC, floatRxC (R rows of C columns as the engine counts).
bool matrixType(const std::string& name, uint32_t& rows, uint32_t& columns) {
    auto digit = [](char c) { return c >= '2' && c <= '4'; };
    // The short form exists for mat alone: mat3 is 3 x 3, while float3 is a vector from kTypes.
    if (name.size() == 4 && name.compare(0, 3, "mat") == 0 && digit(name[3])) {
        rows = columns = uint32_t(name[3] - '0');
        return true;
    }
    // p is where the size starts. For float4x3 it is 5, the length must be 5 + 3 = 8, and name[5]
    // and name[7] give 4 rows and 3 columns. The length is tested before the characters are
    // indexed, so a short name such as float is turned down first.
    size_t p = name.compare(0, 3, "mat") == 0 ? 3 : name.compare(0, 5, "float") == 0 ? 5 : std::string::npos;
    if (p == std::string::npos || name.size() != p + 3 || !digit(name[p]) || name[p + 1] != 'x' || !digit(name[p + 2]))
        return false;
    rows = uint32_t(name[p] - '0');
    columns = uint32_t(name[p + 2] - '0');
    return true;
}

class Parser {
public:
    // The three references are kept, so their objects must outlive the parser. error has to come
    // in empty, since a message already there stops run at its first token.
    Parser(const PreprocessedSource& source, EffectTree& out, std::string& error)
        : src_(source), out_(out), error_(error) {}

    bool run() {
        for (;;) {
            Token t = next();
            // next cannot return a failure: too much macro expansion sets error_ and still yields
            // a token. The test stands before the one for End, so an error raised inside the last
            // declaration is caught as well.
            if (!error_.empty()) return false;
            if (t.kind == TokenKind::End) break;
            bool ok = false;
            if (t.kind == TokenKind::Ident && (t.text == "param" || t.text == "shared"))
                ok = parseParam(t);
            else if (t.kind == TokenKind::Ident && t.text == "technique")
                ok = parseTechnique(t);
            else if (t.kind == TokenKind::Ident && (t.text == "glsl" || t.text == "vertex" || t.text == "fragment"))
                ok = parseBlock(t);
            else
                ok = fail(t, "unexpected '" + t.text + "': expected param, technique, glsl, vertex or fragment");
            if (!ok) return false;
        }
        return true;
    }

private:
    // Positions and errors.
    SourceLine where(const Token& t) const {
        // The End token carries lines.size() as its line, one past the last, so an error at the
        // end of the file is placed on the last line.
        if (t.line < src_.lines.size()) return src_.lines[t.line];
        if (!src_.lines.empty()) return src_.lines.back();
        return SourceLine{};
    }
    bool fail(const Token& t, const std::string& message) {
        // The first message wins, because callers may fail again while unwinding and would replace
        // the exact cause.
        if (error_.empty()) {
            SourceLine w = where(t);
            std::string file = w.file < src_.files.size() ? src_.files[w.file] : std::string("effect");
            error_ = file + "(" + std::to_string(w.line) + "): " + message;
        }
        return false;
    }

    // Tokens, with object-like macros replaced by their tokens. Expansion
    // is iterative: a macro's tokens go to the front of the queue and are
    // read again, so empty macros and long chains cost no stack.
    Token next() {
        // Loops until a token is left that does not expand. With A defined as B and B as 7,
        // reading A queues B, reading B queues 7, and 7 is returned. An empty macro queues
        // nothing, and the loop goes on to the token behind it.
        for (;;) {
            Token t;
            if (!queue_.empty()) {
                t = std::move(queue_.front());
                queue_.pop_front();
            } else {
                t = scan();
            }
            if (t.kind != TokenKind::Ident || !expand(t)) return t;
        }
    }
    Token peek() {
        if (queue_.empty()) {
            // A macro's expansion queues its other tokens first.
            Token t = next();
            queue_.push_front(t);
        }
        return queue_.front();
    }

    // Queues the tokens of the macro t names; false when t is no macro or is
    // hidden (inside its own expansion), or when expansion ran past its bound.
    bool expand(const Token& t) {
        auto it = src_.defines.find(t.text);
        // The preprocessor stores no body for a function-like macro, so its name stays an ordinary
        // identifier here.
        if (it == src_.defines.end() || it->second.functionLike) return false;
        // With A defined as B and B as A, the A that comes back carries the set {A, B} and is
        // returned as a plain identifier, which ends the cycle.
        if (t.hidden && std::find(t.hidden->begin(), t.hidden->end(), t.text) != t.hidden->end()) return false;
        // Copied before the name is added, because the other tokens of the outer expansion share
        // the old set and may still expand this macro.
        auto hidden = std::make_shared<std::vector<std::string>>(t.hidden ? *t.hidden : std::vector<std::string>{});
        hidden->push_back(t.text);
        std::vector<Token> body;
        size_t i = 0;
        const std::string& text = it->second.body;
        for (;;) {
            // Body tokens get the line of the macro's use, so errors point there and not at the
            // #define.
            Token b = scanText(text, i, t.line);
            if (b.kind == TokenKind::End) break;
            b.hidden = hidden;
            body.push_back(std::move(b));
        }
        // The count runs over the whole effect and is not reset. That bounds chains that double:
        // twenty macros naming the next one twice would make 2 + 4 + ... + 2^20, about two million
        // tokens, against a limit of 1048576.
        expanded_ += body.size();
        if (expanded_ > kMaxExpandedTokens) {
            fail(t, "macro expansion makes more than " + std::to_string(kMaxExpandedTokens) + " tokens");
            // The name goes back unexpanded. expanded_ stays above the limit, so later expansions
            // stop here too, and the parse ends on error_.
            return false;
        }
        // Pushed from last to first, so the body's first token ends up in front, ahead of what was
        // queued before.
        for (size_t k = body.size(); k-- > 0;) queue_.push_front(std::move(body[k]));
        return true;
    }

    // Reads one token of s at i and leaves i just past it, knowing nothing of macros or line ends.
    // Source lines and macro bodies both go through here. What is no word, number or string
    // becomes a Punct of one character, so << arrives as two tokens.
    static Token scanText(const std::string& s, size_t& i, uint32_t line) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        Token t;
        t.line = line;
        if (i >= s.size()) return t;
        char c = s[i];
        size_t b = i;
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
            t.kind = TokenKind::Ident;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            while (i < s.size()) {
                char d = s[i];
                // A sign belongs to the number only after an exponent letter: 1e-3 is one token,
                // 1-3 is three. In hexadecimal e is a digit, so 0x1e+2 splits at the plus.
                bool exponentSign = (d == '+' || d == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E') &&
                                    !(s.compare(b, 2, "0x") == 0 || s.compare(b, 2, "0X") == 0);
                if (std::isalnum(static_cast<unsigned char>(d)) || d == '.' || exponentSign)
                    ++i;
                else
                    break;
            }
            // The text may still be no number, such as 1.2.3; number() decides that.
            t.kind = TokenKind::Number;
        } else if (c == '"') {
            ++i;
            while (i < s.size() && s[i] != '"') ++i;
            t.kind = TokenKind::String;
            // There are no escapes: a backslash is an ordinary character and the next quote ends
            // the string.
            t.text = s.substr(b + 1, i - b - 1);
            if (i < s.size()) ++i;
            return t;
        } else {
            ++i;
            t.kind = TokenKind::Punct;
        }
        t.text = s.substr(b, i - b);
        return t;
    }

    Token scan() {
        for (;;) {
            if (line_ >= src_.lines.size()) return Token{TokenKind::End, "", uint32_t(src_.lines.size()), {}};
            const std::string& text = src_.lines[line_].text;
            // A # opens a directive only as the first visible character of a line not yet started.
            // line_ moves on at once, so the line is collected a single time. Directives inside
            // shader blocks do not come here, because parseBlock walks those lines itself.
            if (col_ == 0) {
                size_t f = text.find_first_not_of(" \t");
                if (f != std::string::npos && text[f] == '#') {
                    out_.directives.push_back(src_.lines[line_]);
                    ++line_;
                    continue;
                }
            }
            // col_ is advanced by reference. End means that this line is used up, not the source,
            // so the loop goes on to the next one.
            Token t = scanText(text, col_, uint32_t(line_));
            if (t.kind != TokenKind::End) {
                if (t.kind == TokenKind::String && (col_ > text.size() || text[col_ - 1] != '"'))
                    fail(t, "string without its closing quote");
                return t;
            }
            ++line_;
            col_ = 0;
        }
    }

    bool expect(const char* punct, const char* context) {
        // The token is consumed even when it does not match, which works because callers give up
        // on false.
        Token t = next();
        if (t.kind == TokenKind::Punct && t.text == punct) return true;
        return fail(t, std::string("expected '") + punct + "' " + context + ", found '" +
                           (t.kind == TokenKind::End ? std::string("end of file") : t.text) + "'");
    }
    bool isPunct(const Token& t, const char* p) const { return t.kind == TokenKind::Punct && t.text == p; }
    bool identifier(std::string& out, const char* what) {
        Token t = next();
        if (t.kind != TokenKind::Ident) return fail(t, std::string("expected ") + what + ", found '" + t.text + "'");
        out = t.text;
        return true;
    }

    // A number with an optional sign.
    bool number(double& value, const char* what) {
        Token t = next();
        bool negative = false;
        if (isPunct(t, "-") || isPunct(t, "+")) {
            negative = t.text == "-";
            t = next();
        }
        // true and false count as 1 and 0, so bool parameters, annotations and states can share
        // this method.
        if (t.kind == TokenKind::Ident && (t.text == "true" || t.text == "false")) {
            value = t.text == "true" ? 1.0 : 0.0;
            return true;
        }
        if (t.kind != TokenKind::Number) return fail(t, std::string("expected a number for ") + what);
        std::string digits = t.text;
        // strtod would stop at the C suffix, so 0.5f is cut to 0.5. In hexadecimal f is a digit:
        // 0xff keeps both and gives 255.
        if (!digits.empty() && (digits.back() == 'f' || digits.back() == 'F') && digits.compare(0, 2, "0x") != 0 &&
            digits.compare(0, 2, "0X") != 0)
            digits.pop_back();
        char* end = nullptr;
        // A double holds whole numbers exactly up to 2^53, so a 32-bit mask such as 0xFFFFFFFF
        // passes through unchanged.
        if (digits.compare(0, 2, "0x") == 0 || digits.compare(0, 2, "0X") == 0)
            value = double(std::strtoull(digits.c_str(), &end, 16));
        else
            value = std::strtod(digits.c_str(), &end);
        // The whole text must be used up: 1.2.3 stops at the second point and fails.
        if (!end || *end != '\0' || digits.empty()) return fail(t, "bad number '" + t.text + "' for " + what);
        if (negative) value = -value;
        return true;
    }

    // < type name = value; ... >
    bool parseAnnotations(Annotations& out) {
        // Annotations are optional, and without the opening sign nothing is consumed.
        if (!isPunct(peek(), "<")) return true;
        next();
        for (;;) {
            Token t = next();
            if (isPunct(t, ">")) return true;
            if (t.kind != TokenKind::Ident) return fail(t, "expected an annotation type or '>'");
            Annotation a;
            if (t.text == "int")
                a.type = AnnotationType::Int;
            else if (t.text == "float")
                a.type = AnnotationType::Float;
            else if (t.text == "bool")
                a.type = AnnotationType::Bool;
            else if (t.text == "string")
                a.type = AnnotationType::String;
            else
                return fail(t, "unknown annotation type '" + t.text + "' (int, float, bool or string)");
            if (!identifier(a.name, "an annotation name") || !expect("=", "after the annotation name")) return false;
            if (a.type == AnnotationType::String) {
                Token s = next();
                if (s.kind != TokenKind::String) return fail(s, "expected a quoted string for " + a.name);
                a.stringValue = s.text;
            } else {
                double v = 0;
                if (!number(v, a.name.c_str())) return false;
                a.floatValue = float(v);
                a.intValue = platform::os::truncateToInt(v);
                // Tested on v and not on the integer, so 0.5 counts as true: intValue becomes 1
                // while floatValue keeps 0.5.
                if (a.type == AnnotationType::Bool) a.intValue = v != 0.0;
            }
            if (!expect(";", "after an annotation")) return false;
            out.items.push_back(a);
        }
    }

    // One state value of a kind: a name, a number, or for masks names joined by '|'.
    bool stateValue(StateValueKind kind, const std::string& state, uint32_t& value) {
        if (kind == StateValueKind::Float) {
            double v = 0;
            if (!number(v, state.c_str())) return false;
            // The float travels as its bits in the uint32_t that the other kinds fill with plain
            // values: 1.0 becomes 0x3F800000. Code that applies the state has to turn the bits
            // back.
            value = std::bit_cast<uint32_t>(float(v));
            return true;
        }
        value = 0;
        for (;;) {
            Token t = peek();
            uint32_t part = 0;
            if (t.kind == TokenKind::Ident &&
                !(kind == StateValueKind::Bool && t.text != "true" && t.text != "false")) {
                next();
                // The name is looked up in its own kind first and then among the Bool names. For
                // Bool itself, names other than true and false do not get here; they go to
                // number(), which rejects them.
                if (!findStateValue(kind, t.text, part) && !findStateValue(StateValueKind::Bool, t.text, part))
                    return fail(t, "unknown value '" + t.text + "' for " + state);
            } else {
                double v = 0;
                if (!number(v, state.c_str())) return false;
                // Casting a double of -1 to uint32_t is undefined in C++, so negative values pass
                // through a signed integer and keep its bit pattern.
                if (v < 0)
                    part = uint32_t(platform::os::truncateToInt(v));
                else
                    part = platform::os::truncateToUInt(v);
            }
            // Most kinds pass here once, where OR with 0 is a plain assignment. A ColorMask comes
            // round again after each | and gathers the bits.
            value |= part;
            if (kind == StateValueKind::ColorMask && isPunct(peek(), "|")) {
                next();
                continue;
            }
            return true;
        }
    }

    // { Name = Value; ... } of sampler states.
    bool parseSamplerStates(std::vector<SamplerStateValue>& out) {
        if (!expect("{", "to open the sampler states")) return false;
        for (;;) {
            Token t = next();
            if (isPunct(t, "}")) return true;
            if (t.kind != TokenKind::Ident) return fail(t, "expected a sampler state or '}'");
            SamplerState state;
            StateValueKind kind;
            if (!findSamplerState(t.text, state, kind)) return fail(t, "unknown sampler state '" + t.text + "'");
            uint32_t value = 0;
            if (!expect("=", "after a sampler state") || !stateValue(kind, t.text, value) ||
                !expect(";", "after a sampler state"))
                return false;
            // Entries stay in the order written, repeats included; nothing is merged here.
            out.push_back({state, value});
        }
    }

    // The parts come in a fixed order: type, name, [count], : semantic, annotations, then = value
    // or, for a texture, sampler states in braces, and the semicolon. Optional parts are found by
    // peeking at their first token.
    bool parseParam(const Token& first) {
        ParamDecl p;
        p.where = where(first);
        if (first.text == "shared") {
            p.desc.shared = true;
            Token t = next();
            if (t.kind != TokenKind::Ident || t.text != "param") return fail(t, "expected 'param' after 'shared'");
        }
        Token typeToken = next();
        if (typeToken.kind != TokenKind::Ident) return fail(typeToken, "expected a parameter type");
        bool known = false;
        for (const TypeInfo& info : kTypes) {
            if (typeToken.text == info.name) {
                p.desc.parameterClass = info.cls;
                p.desc.type = info.type;
                p.desc.rows = info.rows;
                p.desc.columns = info.columns;
                p.glslType = info.glsl;
                known = true;
            }
        }
        uint32_t rows = 0, columns = 0;
        if (!known && matrixType(typeToken.text, rows, columns)) {
            p.desc.parameterClass = ParameterClass::MatrixRows;
            p.desc.type = ParameterType::Float;
            p.desc.rows = rows;
            p.desc.columns = columns;
            // GLSL's matCxR counts columns first, so 4 rows of 3 columns become mat4x3, which GLSL
            // reads as 4 columns of 3: a row here is a column there. Squares take the long form
            // too, as mat4x4 is the same type as mat4.
            p.glslType = "mat" + std::to_string(rows) + "x" + std::to_string(columns);
            known = true;
        }
        if (!known) return fail(typeToken, "unknown parameter type '" + typeToken.text + "'");
        if (!identifier(p.desc.name, "a parameter name")) return false;
        if (p.desc.name.compare(0, 5, "orvo_") == 0 || p.desc.name.compare(0, 3, "gl_") == 0)
            return fail(typeToken, "parameter names may not start with orvo_ or gl_");
        bool texture = p.desc.parameterClass == ParameterClass::Object;
        if (isPunct(peek(), "[")) {
            next();
            double count = 0;
            if (!number(count, "the array size")) return false;
            // Compared as a double before the cast, so fractions, zero, negatives and huge counts
            // all fail. The top of 4096 keeps the sizes below small: a mat4 array takes at most 16
            // * 4096 * 4 = 262144 bytes.
            if (count < 1 || count > 4096 || count != std::floor(count))
                return fail(typeToken, "array size of " + p.desc.name + " must be 1 to 4096");
            if (texture) return fail(typeToken, "texture parameters cannot be arrays");
            p.desc.elements = uint32_t(count);
            if (!expect("]", "after the array size")) return false;
        }
        if (isPunct(peek(), ":")) {
            next();
            if (!identifier(p.desc.semantic, "a semantic")) return false;
        }
        if (!parseAnnotations(p.desc.annotations)) return false;
        // An elements of 0 counts as one. vec3 v[2] has 1 * 3 * 2 = 6 scalars and so 24 bytes,
        // packed without std140 padding.
        uint32_t scalars = p.desc.rows * p.desc.columns * std::max(1u, p.desc.elements);
        p.desc.bytes = texture ? 0 : scalars * 4;
        if (isPunct(peek(), "=")) {
            Token eq = next();
            if (texture) return fail(eq, "texture parameter " + p.desc.name + " cannot have a value");
            if (!parseInitializer(p.init)) return false;
            // Too many values are an error, too few are not: init is handed on as short as it was
            // written.
            if (p.init.size() > scalars)
                return fail(eq, p.desc.name + " is given " + std::to_string(p.init.size()) + " values but holds " +
                                    std::to_string(scalars));
        }
        if (texture && isPunct(peek(), "{") && !parseSamplerStates(p.samplerStates)) return false;
        if (!expect(";", "after the parameter")) return false;
        for (const ParamDecl& other : out_.params)
            if (other.desc.name == p.desc.name) return fail(typeToken, "parameter " + p.desc.name + " declared twice");
        out_.params.push_back(std::move(p));
        return true;
    }

    // A number or a brace list of numbers (nested braces flatten).
    bool parseInitializer(std::vector<double>& out, int depth = 0) {
        // Each brace costs one recursive call, so this bounds the stack.
        if (depth > kMaxInitializerDepth) return fail(peek(), "value braces nested too deeply");
        if (!isPunct(peek(), "{")) {
            double v = 0;
            if (!number(v, "the parameter's value")) return false;
            out.push_back(v);
            return true;
        }
        next();
        for (;;) {
            // Looking for the closing brace before a value allows an empty list and a comma after
            // the last value: {{1, 2}, {3, 4},} gives 1, 2, 3, 4.
            if (isPunct(peek(), "}")) {
                next();
                return true;
            }
            if (!parseInitializer(out, depth + 1)) return false;
            Token t = peek();
            if (isPunct(t, ",")) {
                next();
            } else if (!isPunct(t, "}")) {
                return fail(t, "expected ',' or '}' in the value list");
            }
        }
    }

    // Copies the GLSL between the braces line by line without tokenizing it, so macros in it are
    // left as they stand. Comments are gone since preprocessing, which is why their braces cannot
    // upset the count.
    bool parseBlock(const Token& first) {
        ShaderBlock block;
        block.where = where(first);
        block.kind = first.text == "glsl"     ? BlockKind::Shared
                     : first.text == "vertex" ? BlockKind::Vertex
                                              : BlockKind::Fragment;
        if (block.kind != BlockKind::Shared) {
            if (!identifier(block.name, "a shader name")) return false;
            // Names are unique per kind: a vertex and a fragment shader may share one. glsl blocks
            // have no name and may repeat.
            for (const ShaderBlock& other : out_.blocks)
                if (other.kind == block.kind && other.name == block.name)
                    return fail(first, first.text + " shader " + block.name + " declared twice");
        }
        // The raw text starts right after the brace, so no token may be queued.
        if (!queue_.empty()) return fail(first, "a macro cannot open a shader block");
        // scan and not next, so nothing enters the queue and col_ stops just behind the brace.
        Token open = scan();
        if (!isPunct(open, "{")) return fail(open, "expected '{' to open the " + first.text + " block");
        int depth = 1;
        std::string current;
        uint32_t currentLine = uint32_t(line_);
        while (line_ < src_.lines.size()) {
            const std::string& text = src_.lines[line_].text;
            size_t f = text.find_first_not_of(" \t");
            // A directive is copied whole and its braces are not counted, so #define OPEN { leaves
            // depth alone. col_ == 0 rules out the rest of the line that holds the opening brace.
            bool directive = col_ == 0 && f != std::string::npos && text[f] == '#';
            while (col_ < text.size() && !directive) {
                char c = text[col_++];
                if (c == '{') ++depth;
                // Inner braces go into the text; the one that brings depth from 1 to 0 does not.
                // col_ is already past it, so scanning resumes right behind the block, even on the
                // same line.
                if (c == '}' && --depth == 0) {
                    SourceLine l = src_.lines[currentLine];
                    l.text = current;
                    block.lines.push_back(l);
                    out_.blocks.push_back(std::move(block));
                    return true;
                }
                current += c;
            }
            if (directive) current = text;
            // Copying the source line keeps its file and line number with the text, so the stored
            // line can be traced back even though blank lines were dropped.
            SourceLine l = src_.lines[currentLine];
            l.text = current;
            block.lines.push_back(l);
            current.clear();
            ++line_;
            col_ = 0;
            currentLine = uint32_t(line_);
        }
        return fail(first, first.text + " block without its closing '}'");
    }

    bool parseTechnique(const Token& first) {
        TechniqueDecl tech;
        tech.where = where(first);
        if (!identifier(tech.desc.name, "a technique name") || !parseAnnotations(tech.desc.annotations) ||
            !expect("{", "to open the technique"))
            return false;
        for (;;) {
            Token t = next();
            if (isPunct(t, "}")) break;
            if (t.kind != TokenKind::Ident || t.text != "pass")
                return fail(t, "expected 'pass' or '}' in technique " + tech.desc.name);
            if (!parsePass(t, tech)) return false;
        }
        // Checked after the closing brace, so an empty technique is reported at the line where it
        // starts.
        if (tech.passes.empty()) return fail(first, "technique " + tech.desc.name + " has no pass");
        tech.desc.passes = uint32_t(tech.passes.size());
        out_.techniques.push_back(std::move(tech));
        return true;
    }

    bool parsePass(const Token& first, TechniqueDecl& tech) {
        PassDecl pass;
        pass.where = where(first);
        if (peek().kind == TokenKind::Ident) pass.desc.name = next().text;
        if (!parseAnnotations(pass.desc.annotations) || !expect("{", "to open the pass")) return false;
        for (;;) {
            Token t = next();
            if (isPunct(t, "}")) break;
            if (t.kind != TokenKind::Ident) return fail(t, "expected a state or '}' in a pass");
            // A sampler entry ends with its closing brace, so it skips both the = and the ; that
            // the other entries need.
            if (t.text == "sampler" || t.text == "Sampler") {
                std::string name;
                if (!identifier(name, "a texture parameter name")) return false;
                pass.samplers.push_back({name, {}});
                if (!parseSamplerStates(pass.samplers.back().second)) return false;
                continue;
            }
            if (!expect("=", ("after " + t.text).c_str())) return false;
            // Just the name is stored; whether such a block exists is not checked here.
            // PixelShader and FragmentShader set the same field, so the later one wins.
            if (t.text == "VertexShader" || t.text == "PixelShader" || t.text == "FragmentShader") {
                std::string name;
                if (!identifier(name, "a shader name")) return false;
                (t.text == "VertexShader" ? pass.desc.vertexShader : pass.desc.fragmentShader) = name;
            } else if (t.text == "RenderTargets") {
                double n = 0;
                if (!number(n, "RenderTargets")) return false;
                // The range is tested before the cast, and a fraction inside it is cut: 2.5 gives
                // 2.
                if (!(n >= 1 && n <= MAX_RENDER_TARGETS)) return fail(t, "RenderTargets must be 1 to 4");
                pass.desc.renderTargets = uint32_t(n);
            } else {
                RenderState state;
                StateValueKind kind;
                if (!findRenderState(t.text, state, kind)) return fail(t, "unknown render state '" + t.text + "'");
                uint32_t value = 0;
                if (!stateValue(kind, t.text, value)) return false;
                pass.renderStates.push_back({state, value});
            }
            if (!expect(";", "after a pass state")) return false;
        }
        tech.passes.push_back(std::move(pass));
        return true;
    }

    const PreprocessedSource& src_;
    EffectTree& out_;
    std::string& error_;
    // line_ and col_ mark the next unread character. A col_ of 0 means the line is not yet
    // started, which both tests for directives rely on.
    size_t line_ = 0;
    size_t col_ = 0;
    // Tokens to read before the text at line_ and col_: macro bodies, and the token that peek put
    // back.
    std::deque<Token> queue_;
    size_t expanded_ = 0;
};

}  // namespace

bool parseEffect(const PreprocessedSource& source, EffectTree& out, std::string& error) {
    // Old contents go first. After a failure out holds the declarations read before the error, so
    // it counts only when the result is true.
    out = EffectTree{};
    error.clear();
    Parser parser(source, out, error);
    return parser.run();
}

}  // namespace platform::gfx::effectsrc
