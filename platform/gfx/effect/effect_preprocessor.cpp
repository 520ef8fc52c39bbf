// The effect preprocessor: comments, includes and conditional sections.

#include "platform/gfx/effect/effect_preprocessor.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace platform::gfx::effectsrc {
namespace {

// Turns effect source into the lines that survive its conditionals, each with file and line
// number, and a macro table. Text passes stripComments, then processFile splits it, joins
// continued lines and obeys directives, calling itself for an include. ConditionParser first
// expands a #if expression into tokens and then evaluates them as 64-bit integers. Macros in
// ordinary lines stay unexpanded; #define lines are both recorded and kept. Files share one macro
// table, so a #define in an include still holds after it. The first error ends the run.
constexpr int kMaxIncludeDepth = 32;
// Bounds on what a broken or hostile file can make one compile do: files
// included (each is read from the handler once), text kept, tokens a #if
// expands to, macro and parenthesis nesting in a #if.
constexpr size_t kMaxIncludes = 256;
// Summed over the non-blank lines of active sections in the whole compile, so a file included
// twice counts twice.
constexpr size_t kMaxOutputBytes = size_t(16) << 20;
constexpr size_t kMaxConditionTokens = 65536;
// Bounds the chain of macros being expanded. The evaluator allows four times as much, 256, because
// one parenthesis costs two levels there.
constexpr int kMaxConditionDepth = 64;

// The cast is needed because the ctype functions are undefined for negative values, which a char
// beyond ASCII can have.
bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\f\v");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\f\v");
    return s.substr(b, e - b + 1);
}

// Tokens of a #if expression.
class ConditionParser {
public:
    ConditionParser(const std::map<std::string, Macro>& defines, std::string& error)
        : defines_(defines), error_(error) {}

    bool run(const std::string& text, int64_t& value) {
        std::vector<std::string> expanding;
        if (!tokenize(text, expanding)) return false;
        pos_ = 0;
        if (tokens_.empty()) return fail("empty #if expression");
        // value is written even when the expression proves bad, so it counts only when run returns
        // true. The evaluating methods return numbers, which is why errors are read from error_.
        value = conditional();
        if (!error_.empty()) return false;
        // Tokens left over mean two operands side by side, as in 1 2, or a stray closing
        // parenthesis.
        if (pos_ != tokens_.size()) return fail("unexpected '" + tokens_[pos_] + "' in #if expression");
        return true;
    }

private:
    bool fail(const std::string& message) {
        if (error_.empty()) error_ = message;
        return false;
    }

    // Splits into tokens, replacing macros by their bodies and `defined X`
    // by 0 or 1. As in a C preprocessor a macro is not expanded again inside
    // its own expansion (expanding lists the macros being expanded).
    bool tokenize(const std::string& text, std::vector<std::string>& expanding) {
        // The size of expanding is the recursion depth. A macro cannot be in it twice, so this
        // stops long chains, not cycles.
        if (int(expanding.size()) > kMaxConditionDepth) return fail("macro expansion too deep in #if expression");
        if (tokens_.size() > kMaxConditionTokens) return fail("#if expression too long after macro expansion");
        size_t i = 0;
        while (i < text.size()) {
            char c = text[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
            } else if (isIdentStart(c)) {
                size_t b = i;
                while (i < text.size() && isIdentChar(text[i])) ++i;
                std::string word = text.substr(b, i - b);
                // Handled before macros are replaced, because the operand is wanted as a name and
                // not as its value.
                if (word == "defined") {
                    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
                    bool paren = i < text.size() && text[i] == '(';
                    if (paren) ++i;
                    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
                    size_t nb = i;
                    while (i < text.size() && isIdentChar(text[i])) ++i;
                    if (nb == i) return fail("'defined' without a macro name");
                    std::string name = text.substr(nb, i - nb);
                    if (paren) {
                        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
                        if (i >= text.size() || text[i] != ')') return fail("missing ')' after defined(" + name);
                        ++i;
                    }
                    tokens_.push_back(defines_.count(name) ? "1" : "0");
                } else if (auto it = defines_.find(word);
                           it != defines_.end() &&
                           std::find(expanding.begin(), expanding.end(), word) == expanding.end()) {
                    if (it->second.functionLike) return fail("function-like macro '" + word + "' in #if");
                    std::string body = trim(it->second.body);
                    expanding.push_back(word);
                    // Tokens are spliced in without parentheses, as in C: with N defined as 1+2,
                    // N*3 is 1+2*3 = 7. An empty body counts as 0, so after #define FLAG the test
                    // #if FLAG is false while #if defined(FLAG) is true.
                    const bool ok = tokenize(body.empty() ? std::string("0") : body, expanding);
                    // Taken off again so that the macro can expand a second time beside itself, as
                    // in N+N.
                    expanding.pop_back();
                    if (!ok) return false;
                } else {
                    tokens_.push_back("0");  // unknown names count as 0, as in C
                }
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                size_t b = i;
                while (i < text.size() && (isIdentChar(text[i]) || text[i] == '.')) ++i;
                // Letters and points are taken along unchecked, which keeps 0x1F and 10UL whole;
                // unary() judges the text.
                tokens_.push_back(text.substr(b, i - b));
            } else {
                static const char* twoChar[] = {"&&", "||", "==", "!=", "<=", ">=", "<<", ">>"};
                bool matched = false;
                // Tried before single characters, or << would become two < tokens.
                for (const char* op : twoChar) {
                    if (text.compare(i, 2, op) == 0) {
                        tokens_.push_back(op);
                        i += 2;
                        matched = true;
                        break;
                    }
                }
                if (matched) continue;
                if (std::string("+-*/%<>!~&|^()?:").find(c) == std::string::npos)
                    return fail(std::string("unexpected character '") + c + "' in #if expression");
                tokens_.push_back(std::string(1, c));
                ++i;
            }
        }
        return true;
    }

    bool accept(const char* op) {
        if (pos_ < tokens_.size() && tokens_[pos_] == op) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Counts nesting of parentheses and unary operators, which recurse.
    struct Nesting {
        // The destructor takes the level back on each way out, so early returns keep the count
        // right.
        explicit Nesting(int& depth) : depth_(depth) { ++depth_; }
        ~Nesting() { --depth_; }
        int& depth_;
    };

    int64_t conditional() {
        Nesting nesting(depth_);
        if (depth_ > kMaxConditionDepth * 4) {
            fail("#if expression nested too deeply");
            // These methods cannot return failure, so the input is cut short instead: with pos_ at
            // the end, callers find no more operators and return.
            pos_ = tokens_.size();
            return 0;
        }
        int64_t c = binary(0);
        if (accept("?")) {
            // Both arms must be read to get past their tokens; the condition then picks a value.
            // The recursion groups from the right, so 1 ? 2 : 0 ? 3 : 4 is 2.
            int64_t a = conditional();
            if (!accept(":")) fail("missing ':' in #if expression");
            int64_t b = conditional();
            return c ? a : b;
        }
        return c;
    }

    // Precedence climbing over the C binary operators.
    int64_t binary(int level) {
        // Loosest operators first. The index is the level, and the level after the last one goes
        // to unary().
        static const std::vector<std::vector<std::string>> levels = {
            {"||"},       {"&&"},     {"|"},          {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="},
            {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
        if (level == int(levels.size())) return unary();
        int64_t left = binary(level + 1);
        for (;;) {
            if (pos_ >= tokens_.size()) return left;
            // A reference is enough, since tokens_ does not change once evaluation has begun.
            const std::string& op = tokens_[pos_];
            bool found = false;
            for (const auto& candidate : levels[size_t(level)]) found = found || candidate == op;
            if (!found) return left;
            ++pos_;
            // Reading the right side one level tighter groups equal operators from the left: 10 -
            // 4 - 3 is 6, then 3. Parsing and evaluating are one step, so the right side is
            // evaluated for || and && too.
            int64_t right = binary(level + 1);
            // Sums, differences and products are made in uint64_t, where overflow wraps, because
            // signed overflow is undefined. A divisor of -1 has its own case, since the lowest
            // int64_t divided by -1 does not fit.
            if (op == "||")
                left = left || right;
            else if (op == "&&")
                left = left && right;
            else if (op == "|")
                left |= right;
            else if (op == "^")
                left ^= right;
            else if (op == "&")
                left &= right;
            else if (op == "==")
                left = left == right;
            else if (op == "!=")
                left = left != right;
            else if (op == "<")
                left = left < right;
            else if (op == ">")
                left = left > right;
            else if (op == "<=")
                left = left <= right;
            else if (op == ">=")
                left = left >= right;
            else if (op == "<<")
                left = (right >= 0 && right < 63) ? int64_t(uint64_t(left) << right) : 0;
            else if (op == ">>")
                left = (right >= 0 && right < 63) ? left >> right : 0;
            else if (op == "+")
                left = int64_t(uint64_t(left) + uint64_t(right));
            else if (op == "-")
                left = int64_t(uint64_t(left) - uint64_t(right));
            else if (op == "*")
                left = int64_t(uint64_t(left) * uint64_t(right));
            else if (right == 0) {
                // Only / and % are left at this point, so one test serves both.
                fail("division by zero in #if expression");
                return 0;
            } else if (op == "/")
                left = (right == -1) ? int64_t(0 - uint64_t(left)) : left / right;
            else
                left = (right == -1) ? 0 : left % right;
        }
    }

    int64_t unary() {
        Nesting nesting(depth_);
        if (depth_ > kMaxConditionDepth * 4) {
            fail("#if expression nested too deeply");
            pos_ = tokens_.size();
            return 0;
        }
        if (accept("!")) return !unary();
        if (accept("~")) return ~unary();
        // Negated as uint64_t, where the lowest int64_t wraps to itself instead of overflowing.
        if (accept("-")) return int64_t(0 - uint64_t(unary()));
        if (accept("+")) return unary();
        if (accept("(")) {
            // A parenthesis starts again at the loosest level, so ?: may stand inside it.
            int64_t v = conditional();
            if (!accept(")")) fail("missing ')' in #if expression");
            return v;
        }
        if (pos_ >= tokens_.size()) {
            fail("#if expression ends early");
            return 0;
        }
        const std::string& t = tokens_[pos_++];
        // Names were replaced by numbers in tokenize, so what is no digit here is an operator or
        // parenthesis where an operand belongs, as in 1 + * 2.
        if (!std::isdigit(static_cast<unsigned char>(t[0]))) {
            fail("unexpected '" + t + "' in #if expression");
            return 0;
        }
        // C suffixes are cut first: 10UL becomes 10, which stoull can use up completely.
        std::string digits = t;
        while (!digits.empty() &&
               (digits.back() == 'u' || digits.back() == 'U' || digits.back() == 'l' || digits.back() == 'L'))
            digits.pop_back();
        try {
            size_t used = 0;
            // Base 0 lets the prefix choose: 0x10 is 16 and 010 is 8. Values beyond int64_t wrap,
            // so 0xFFFFFFFFFFFFFFFF becomes -1.
            int64_t v = int64_t(std::stoull(digits, &used, 0));
            // stoull stops quietly at the first character it cannot use: of 1.5 it takes one
            // character out of three, which is an error here.
            if (used != digits.size()) fail("bad number '" + t + "' in #if expression");
            return v;
        } catch (...) {
            // stoull throws when the value does not fit in 64 bits.
            fail("bad number '" + t + "' in #if expression");
            return 0;
        }
    }

    const std::map<std::string, Macro>& defines_;
    std::string& error_;
    std::vector<std::string> tokens_;
    size_t pos_ = 0;
    // Shared by conditional() and unary(), so a parenthesis adds two levels and a sign or ! adds
    // one.
    int depth_ = 0;
};

// State of one open #if. For #if 0, #elif 1, #else: active and taken start false, both turn true
// at the #elif, and #else then clears active because taken is set.
struct Condition {
    bool active;  // lines of this section are kept
    bool taken;   // a branch of this #if was taken already
    // Whether the lines around the #if are kept; while false, no branch can become active.
    bool parentActive;
    // Set by #else, after which a further #elif or #else is an error.
    bool sawElse;
};

class Preprocessor {
public:
    Preprocessor(const EffectCompileOptions& options, PreprocessedSource& out, std::string& error)
        : options_(options), out_(out), error_(error) {}

    bool run(const std::string& source) {
        // Macros from the options are defined before the first line is read; a #define of the same
        // name in the source replaces them.
        for (const EffectMacro& m : options_.macros) out_.defines[m.name] = Macro{m.definition, false};
        return processFile(source, options_.sourceName, 0);
    }

private:
    bool fail(uint32_t file, uint32_t line, const std::string& message) {
        error_ = out_.files[file] + "(" + std::to_string(line) + "): " + message;
        return false;
    }

    bool processFile(const std::string& text, const std::string& name, int depth) {
        // The index stands for this visit, so a file included twice has two entries. The name is
        // added before anything can fail, because fail looks it up.
        uint32_t file = uint32_t(out_.files.size());
        out_.files.push_back(name);
        // Comments go first, so a directive inside one is not obeyed. Their newlines stay, which
        // keeps line numbers in step with the file.
        std::string clean = stripComments(text);
        std::vector<std::string> lines;
        size_t start = 0;
        for (;;) {
            size_t nl = clean.find('\n', start);
            std::string line = clean.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            // Drops the carriage return of Windows line ends, which would hide a backslash at the
            // end of the line from the test for continued lines.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        // Local to the call, so an #if has to end in the file that opened it.
        std::vector<Condition> conditions;
        for (size_t i = 0; i < lines.size(); ++i) {
            // Taken before lines are joined, so a continued line is reported at its first line.
            uint32_t lineNo = uint32_t(i + 1);
            std::string line = lines[i];
            // Continued lines join; the lines they swallow stay empty.
            while (!line.empty() && line.back() == '\\' && i + 1 < lines.size()) {
                line.pop_back();
                // Moving i here also moves the outer loop, so a joined line is not read a second
                // time.
                line += lines[++i];
            }
            // The innermost entry is enough, since its active flag already includes that of its
            // parent.
            bool active = conditions.empty() || conditions.back().active;
            std::string t = trim(line);
            if (active && !t.empty()) {
                outputBytes_ += line.size();
                if (outputBytes_ > kMaxOutputBytes) return fail(file, lineNo, "effect source larger than 16 MB");
            }
            if (t.empty() || t[0] != '#') {
                // Blank lines are dropped, so a place in out_.lines says nothing about the source
                // line; file and lineNo carry that. The text keeps its indentation.
                if (active && !t.empty()) out_.lines.push_back({line, file, lineNo});
                continue;
            }
            size_t p = 1;
            while (p < t.size() && (t[p] == ' ' || t[p] == '\t')) ++p;
            size_t wb = p;
            while (p < t.size() && isIdentChar(t[p])) ++p;
            std::string directive = t.substr(wb, p - wb);
            std::string rest = trim(t.substr(p));

            if (directive == "if" || directive == "ifdef" || directive == "ifndef") {
                bool value = false;
                // In a skipped section the expression is not evaluated and may be malformed. The
                // entry is pushed all the same, to pair with its #endif.
                if (active) {
                    if (directive == "if") {
                        int64_t v = 0;
                        std::string message;
                        if (!evaluateCondition(rest, out_.defines, v, message)) return fail(file, lineNo, message);
                        value = v != 0;
                    } else {
                        std::string macro = firstWord(rest);
                        if (macro.empty()) return fail(file, lineNo, "#" + directive + " without a macro name");
                        value = out_.defines.count(macro) != 0;
                        if (directive == "ifndef") value = !value;
                    }
                }
                conditions.push_back({active && value, value, active, false});
            } else if (directive == "elif") {
                if (conditions.empty() || conditions.back().sawElse) return fail(file, lineNo, "#elif without #if");
                Condition& c = conditions.back();
                bool value = false;
                // Once a branch was taken, later #elif expressions are not evaluated, so errors in
                // them go unreported.
                if (c.parentActive && !c.taken) {
                    int64_t v = 0;
                    std::string message;
                    if (!evaluateCondition(rest, out_.defines, v, message)) return fail(file, lineNo, message);
                    value = v != 0;
                }
                c.active = c.parentActive && !c.taken && value;
                c.taken = c.taken || value;
            } else if (directive == "else") {
                if (conditions.empty() || conditions.back().sawElse) return fail(file, lineNo, "#else without #if");
                Condition& c = conditions.back();
                c.active = c.parentActive && !c.taken;
                c.taken = true;
                c.sawElse = true;
            } else if (directive == "endif") {
                if (conditions.empty()) return fail(file, lineNo, "#endif without #if");
                conditions.pop_back();
            } else if (!active) {
                // Conditionals are handled above even in skipped text, to keep nesting right. The
                // other directives there, #error and unknown ones included, have no effect.
                continue;
            } else if (directive == "define") {
                size_t n = 0;
                while (n < rest.size() && isIdentChar(rest[n])) ++n;
                if (n == 0 || !isIdentStart(rest[0])) return fail(file, lineNo, "#define without a macro name");
                std::string name = rest.substr(0, n);
                // As in C, the parenthesis must touch the name: #define F(x) is function-like,
                // while #define F (x) has the body (x).
                bool functionLike = n < rest.size() && rest[n] == '(';
                out_.defines[name] = Macro{functionLike ? std::string() : trim(rest.substr(n)), functionLike};
                // Kept as well as recorded, because the GLSL compiler needs the definition too.
                out_.lines.push_back({line, file, lineNo});
            } else if (directive == "undef") {
                std::string macro = firstWord(rest);
                if (macro.empty()) return fail(file, lineNo, "#undef without a macro name");
                out_.defines.erase(macro);
                out_.lines.push_back({line, file, lineNo});
            } else if (directive == "include") {
                // The size test keeps a lone quote from counting as both the opening and the
                // closing one.
                if (rest.size() < 2 ||
                    !((rest.front() == '"' && rest.back() == '"') || (rest.front() == '<' && rest.back() == '>')))
                    return fail(file, lineNo, "#include needs a name in quotes");
                std::string includeName = rest.substr(1, rest.size() - 2);
                // Comes before the depth and count limits, so a skipped file uses up neither.
                if (onceFiles_.count(includeName)) continue;
                // The main file has depth 0, so includes can nest 31 deep.
                if (depth + 1 >= kMaxIncludeDepth) return fail(file, lineNo, "#include nested too deeply");
                if (++includes_ > kMaxIncludes)
                    return fail(file, lineNo, "more than " + std::to_string(kMaxIncludes) + " files included");
                // Each file is read from the handler once per compile.
                auto cached = includeCache_.find(includeName);
                if (cached == includeCache_.end()) {
                    std::string contents;
                    if (!options_.include || !options_.include(includeName, contents))
                        return fail(file, lineNo, "cannot open include file \"" + includeName + "\"");
                    cached = includeCache_.emplace(includeName, std::move(contents)).first;
                }
                // Only the text is cached, not the result: a repeated include is processed anew
                // and can give other lines when the macros have changed. Its lines land in
                // out_.lines at the place of the #include.
                if (!processFile(cached->second, includeName, depth + 1)) return false;
            } else if (directive == "pragma" && firstWord(rest) == "once") {
                if (depth > 0) onceFiles_.insert(out_.files[file]);
            } else if (directive == "error") {
                return fail(file, lineNo, "#error " + rest);
            } else if (directive == "version") {
                return fail(file, lineNo, "#version is written by the effect compiler; leave it out");
            } else if (directive == "pragma" || directive == "extension" || directive == "line") {
                out_.lines.push_back({line, file, lineNo});
            } else {
                return fail(file, lineNo, "unknown directive #" + directive);
            }
        }
        if (!conditions.empty()) return fail(file, uint32_t(lines.size()), "#if without #endif");
        return true;
    }

    // Takes the leading identifier characters and ignores the rest, so #ifdef A B tests A. Empty
    // when the text starts with something else.
    static std::string firstWord(const std::string& s) {
        size_t n = 0;
        while (n < s.size() && isIdentChar(s[n])) ++n;
        return s.substr(0, n);
    }

    const EffectCompileOptions& options_;
    PreprocessedSource& out_;
    std::string& error_;
    std::set<std::string> onceFiles_;
    // Keyed by the name as written in the #include, so two spellings of one file are read
    // separately.
    std::map<std::string, std::string> includeCache_;
    size_t includes_ = 0;
    size_t outputBytes_ = 0;
};

}  // namespace

std::string stripComments(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    bool inString = false;
    while (i < text.size()) {
        char c = text[i];
        if (inString) {
            out += c;
            // A newline also ends the string, so an unclosed quote affects just its own line.
            // Inside quotes // is ordinary text.
            if (c == '"' || c == '\n') inString = false;
            ++i;
        } else if (c == '"') {
            inString = true;
            out += c;
            ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i += 2;
            out += ' ';
            while (i < text.size() && !(text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/')) {
                if (text[i] == '\n') out += '\n';
                ++i;
            }
            // Steps over the closing mark. When a comment is not closed, i is already at the end,
            // and min keeps it there.
            i = std::min(text.size(), i + 2);
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

bool evaluateCondition(const std::string& expression, const std::map<std::string, Macro>& defines, int64_t& value,
                       std::string& error) {
    // ConditionParser takes a non-empty error as a failure, so an old message would spoil a good
    // expression.
    error.clear();
    ConditionParser parser(defines, error);
    return parser.run(expression, value);
}

bool preprocess(const std::string& source, const EffectCompileOptions& options, PreprocessedSource& out,
                std::string& error) {
    // Starts from an empty result. After a failure out holds the lines and macros gathered up to
    // the error.
    out = PreprocessedSource{};
    error.clear();
    Preprocessor p(options, out, error);
    return p.run(source);
}

}  // namespace platform::gfx::effectsrc
