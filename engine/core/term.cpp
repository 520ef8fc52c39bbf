#include "engine/core/term.h"

#include <array>
#include <cmath>
#include <span>
#include <string_view>

#include "engine/core/logger.h"
#include "engine/core/math_helpers.h"
#include "engine/core/perf_timer.h"
#include "platform/os/numbers.h"

namespace Orvo {

namespace {

using Tokens = std::span<const std::wstring>;

const PerfTimer* termTimer = nullptr;

// Real terms are a dozen tokens; the cap keeps a runaway text from
// exhausting the stack in the recursive build, copy, evaluation and delete.
constexpr int kMaxDepth = 500;

constexpr std::array<std::wstring_view, 7> kOperators = {L"+", L"-", L"*", L"/", L"MIN", L"MAX", L"MOD"};
constexpr std::array<std::wstring_view, 5> kFunctions = {L"sin[", L"cos[", L"asin[", L"acos[", L"rand["};

bool isOperator(std::wstring_view token) {
    for (std::wstring_view op : kOperators)
        if (token == op) return true;
    return false;
}

bool isFunction(std::wstring_view token) {
    for (std::wstring_view fn : kFunctions)
        if (token == fn) return true;
    return false;
}

// True when the first "(" is closed only by the last token: a counter that
// falls back to 0 before the end means "(a) + (b)", which must stay whole.
bool enclosedInParentheses(Tokens tokens) {
    if (tokens.empty() || tokens.front() != L"(" || tokens.back() != L")") return false;
    int depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] == L"(") {
            ++depth;
        } else if (tokens[i] == L")") {
            --depth;
            if (depth == 0 && i + 1 != tokens.size()) return false;
        }
    }
    return true;
}

void build(Term& node, Tokens tokens, int depth);

Term* buildChild(Tokens tokens, int depth) {
    auto* child = new Term;
    build(*child, tokens, depth + 1);
    return child;
}

// A call at index `at`: commas at the call's own level separate arguments,
// "]" closes it, nested calls raise the level. Only the last two arguments
// are kept (the first of them on the right), and tokens after the closing
// bracket are not part of the node.
void buildCall(Term& node, Tokens tokens, size_t at, int depth) {
    size_t argumentStart = at;
    size_t stop = tokens.size();
    int nesting = 1;
    for (size_t i = at + 1; i < tokens.size(); ++i) {
        const std::wstring& token = tokens[i];
        if (token == L"," && nesting == 1) {
            delete node.right;
            node.right = buildChild(tokens.subspan(argumentStart + 1, i - argumentStart - 1), depth);
            argumentStart = i;
        } else if (token == L"]") {
            if (--nesting == 0) {
                stop = i;
                break;
            }
        } else if (isFunction(token)) {
            ++nesting;
        }
    }
    node.left = buildChild(tokens.subspan(argumentStart + 1, stop - argumentStart - 1), depth);
    node.token = tokens[at];
}

void build(Term& node, Tokens tokens, int depth) {
    node.random = randomDouble(0.0, 1.0);

    while (enclosedInParentheses(tokens)) tokens = tokens.subspan(1, tokens.size() - 2);

    if (tokens.empty()) {
        node.token = L"0";
        return;
    }
    if (tokens.size() == 1) {
        node.token = tokens.front();
        return;
    }
    if (depth >= kMaxDepth) {
        logMessage(200, LOG_KIND_WARNING, L"Term nested too deeply; the rest reads as 0\n");
        node.token = L"0";
        return;
    }

    int parentheses = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::wstring& token = tokens[i];
        if (token == L")") {
            --parentheses;
        } else if (token == L"(") {
            ++parentheses;
        } else if (parentheses == 0) {
            if (isOperator(token)) {
                node.token = token;
                node.left = buildChild(tokens.first(i), depth);
                node.right = buildChild(tokens.subspan(i + 1), depth);
                return;
            }
            if (isFunction(token)) {
                buildCall(node, tokens, i, depth);
                return;
            }
        }
    }
    // No split: tokens side by side ("1 2") make an empty node worth 0.
}

double valueOf(const Term* term) { return term ? term->evaluate() : 0.0; }

double timerValue(const double& (PerfTimer::*reading)() const) { return termTimer ? (termTimer->*reading)() : 0.0; }

}  // namespace

Term::Term(const Term& other)
    : token(other.token),
      left(other.left ? new Term(*other.left) : nullptr),
      right(other.right ? new Term(*other.right) : nullptr),
      random(other.random) {}

Term::~Term() {
    delete left;
    left = nullptr;
    delete right;
    right = nullptr;
    token.clear();
}

void Term::parse(const std::vector<std::wstring>& tokens) {
    delete left;
    left = nullptr;
    delete right;
    right = nullptr;
    token.clear();
    build(*this, tokens, 0);
}

double Term::evaluate() const {
    if (token == L"TIME") return timerValue(&PerfTimer::getTime);
    if (token == L"D_TIME") return timerValue(&PerfTimer::getDeltaTime);
    if (token == L"TIME_UP") return timerValue(&PerfTimer::getUpTime);
    if (token == L"D_TIME_UP") return timerValue(&PerfTimer::getDeltaUpTime);

    // An operator or function standing alone ("+", "sin[") has no operands
    // and is worth 0 instead of reading a missing sub-term.
    const bool function = isFunction(token);
    if (function || isOperator(token)) {
        if (!left || (!function && !right)) return 0.0;
    }

    if (token == L"sin[") return std::sin(left->evaluate());
    if (token == L"cos[") return std::cos(left->evaluate());
    if (token == L"asin[") return std::asin(left->evaluate());
    if (token == L"acos[") return std::acos(left->evaluate());
    if (token == L"rand[") {
        const double a = left->evaluate();
        const double b = valueOf(right);
        return b + (a - b) * random;
    }

    if (isOperator(token)) {
        const double l = left->evaluate();
        const double r = right->evaluate();
        if (token == L"+") return l + r;
        if (token == L"-") return l - r;
        if (token == L"*") return l * r;
        if (token == L"/") return l / r;
        // A NaN on either side gives the left value.
        if (token == L"MIN") return r < l ? r : l;
        if (token == L"MAX") return l < r ? r : l;
        return std::fmod(l, r);
    }

    return platform::os::parseDouble(token);
}

std::vector<std::wstring> tokenizeTerm(const std::wstring& text) {
    std::wstring spaced;
    spaced.reserve(text.size() * 3);
    for (wchar_t c : text) {
        switch (c) {
        case L'(':
        case L')':
        case L'+':
        case L'-':
        case L'*':
        case L'/':
        case L']':
        case L',':
            spaced += L' ';
            spaced += c;
            spaced += L' ';
            break;
        case L'[': spaced += L"[ "; break;
        default: spaced += c;
        }
    }

    // Only the blank separates; a tab is part of a token.
    std::vector<std::wstring> tokens;
    size_t start = 0;
    while (start <= spaced.size()) {
        size_t end = spaced.find(L' ', start);
        if (end == std::wstring::npos) end = spaced.size();
        if (end > start) tokens.emplace_back(spaced, start, end - start);
        start = end + 1;
    }
    return tokens;
}

Term* parseTerm(const std::wstring& text) {
    auto* root = new Term;
    root->parse(tokenizeTerm(text));
    return root;
}

void setTermTimer(const PerfTimer* timer) { termTimer = timer; }

const PerfTimer* getTermTimer() { return termTimer; }

}  // namespace Orvo
