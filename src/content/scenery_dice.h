// The dice that lay out a place's scenery (where a tree stands, how tall a
// block is): a small counter-based generator of its own, so the same seed
// lays out the same place whatever else the game has drawn from its random
// numbers. `salt` keeps two places with the same seed apart.
#pragma once

#include <cstdint>

namespace mivrel {

class SceneryDice {
public:
    SceneryDice(uint64_t seed, uint64_t salt) : s_(seed * 0x9E3779B97F4A7C15ull + salt) {}
    uint64_t next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float range(float lo, float hi) { return lo + (hi - lo) * float(next() >> 40) / float(1ull << 24); }
    int below(int n) { return int(next() % uint64_t(n)); }

private:
    uint64_t s_;
};

}  // namespace mivrel
