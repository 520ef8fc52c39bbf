// Card flight paths ("FlySplines.fsp").
#include "game/table/flight/fly_splines.h"
#include "game_support.h"

// Hands the tree parsed from the input to FlySpline::loadList by way of the shared readTree.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::readTree(data, size, [](Orvo::XMLNode& root) { Solitaire::FlySpline::loadList(root); });
}
