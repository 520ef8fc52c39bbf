#pragma once
// A small arithmetic expression from a description file, kept as a tree and
// evaluated again in every update of its owner (an animation's speed factor).
//
// The grammar has no precedence: a token list splits at its first operator
// outside parentheses, so every operator binds everything to its right
// ("2 * 3 + 4" is 14). Any text gives a tree; what does not fit evaluates to 0.
#include <string>
#include <vector>

namespace Orvo {

class PerfTimer;

struct Term {
    std::wstring token;
    Term* left = nullptr;   // owned; an operator's left operand, a function's (last) argument
    Term* right = nullptr;  // owned; an operator's right operand, a function's first argument
    double random = 0.0;    // drawn once when built from tokens, kept by copies

    Term() = default;
    // Deep copy with the same random numbers; nothing new is drawn.
    Term(const Term& other);
    Term& operator=(const Term&) = delete;
    ~Term();

    // Builds this node (and its sub-terms) from a token list; draws one
    // number from the global generator per node built, depth first.
    void parse(const std::vector<std::wstring>& tokens);

    // Reads the term clock (see setTermTimer) and changes nothing.
    double evaluate() const;
};

// Splits the text into tokens and builds a new tree; the caller owns it.
Term* parseTerm(const std::wstring& text);

// The tokens parseTerm builds from, exposed for tests and diagnostics.
std::vector<std::wstring> tokenizeTerm(const std::wstring& text);

// The timer the variables TIME, D_TIME, TIME_UP and D_TIME_UP read. The
// engine installs its own timer when it is created; tests set a timer they
// drive themselves. Without a timer the variables read 0.
void setTermTimer(const PerfTimer* timer);
const PerfTimer* getTermTimer();

}  // namespace Orvo
