// Expression terms: tokenizing, building, copying and evaluating.
#include <memory>

#include "engine/core/term.h"
#include "fuzz_support.h"

// Parses the text into a term and evaluates both it and a copy, while the original is still alive.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::unique_ptr<Orvo::Term> term(Orvo::parseTerm(fuzz::textOf(data, size)));
    if (!term) return 0;
    const Orvo::Term copy(*term);
    // The volatile target keeps the evaluations from being dropped as unused.
    volatile double sink = term->evaluate() + copy.evaluate();
    (void)sink;
    return 0;
}
