#pragma once
// Octave value noise over an integer lattice: the lattice value of every
// integer is 0 or 1, blended with cosine weights and summed over octaves.
// The same arguments always give the same value.
#include <cstdint>

namespace Orvo {

// The value of lattice point n: 0.0 or 1.0.
double noiseLatticeValue(int32_t n);

// The noise at (x, y) in [0, 1]: octaves at frequency 2^i weighed by
// persistence^i, divided by the sum of the weights. Fewer than one octave,
// or a point beyond the lattice, gives 0.
double perlinNoise2D(double x, double y, double persistence, int32_t octaves, int32_t seed);

}  // namespace Orvo
