// Uniform random numbers and two-dimensional Perlin noise.
#pragma once

#include <cstdint>

namespace mivrel {

// One game-wide generator; seeded at start-up, reseedable for tests.
class Random {
public:
    static void seed(uint64_t s);
    // Uniform float in [lo, hi].
    static float range(float lo, float hi);
    // Uniform integer in [lo, hi) (hi excluded, as the game's scripts expect).
    static int range(int lo, int hi);
    static float value();  // [0, 1]
};

// Perlin noise of the plane, values in 0..1 (0.5 at integer lattice points).
float perlinNoise(float x, float y);

}  // namespace mivrel
