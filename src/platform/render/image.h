// A picture in memory: 8-bit RGBA rows, top row first. Textures, glyph
// atlases and screenshots are images; the renderer uploads them to the GPU
// when first drawn and again whenever `version` changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mivrel {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes
    uint64_t version = 0;       // bump after changing the pixels
    std::string name;           // for debugging and tests ("red", "tire3", ...)

    Image() = default;
    Image(int w, int h, std::string n = {}) : width(w), height(h), rgba(size_t(w) * h * 4, 255), name(std::move(n)) {}
    uint8_t* pixel(int x, int y) { return &rgba[(size_t(y) * width + x) * 4]; }
    const uint8_t* pixel(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

// Textures are shared, immutable-by-convention images.
using Texture = std::shared_ptr<Image>;

}  // namespace mivrel
