// The smaller levels of a texture, made on the CPU: each level halves the
// one above (a 2x2 box, rounded; an odd last column or row folds into its
// neighbour) down to 1x1. Asking the driver to make them instead costs a
// shader compile in a software rasteriser the first time, about a tenth of
// a second at start-up, and a draw per level ever after.
#pragma once

#include <cstdint>
#include <vector>

namespace mivrel {

struct MipLevel {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// The level below `w` x `h` RGBA pixels (rows in any order, kept as they are).
MipLevel halveRgba(const uint8_t* rgba, int w, int h);

// Every level below the full picture, largest first; empty for a 1x1 one.
std::vector<MipLevel> mipChain(const uint8_t* rgba, int w, int h);

}  // namespace mivrel
