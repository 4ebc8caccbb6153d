#include "platform/render/mipmaps.h"

#include <algorithm>

namespace mivrel {

namespace {

// The average of the source pixels [x0, x1) x [y0, y1), rounded.
void boxAverage(const uint8_t* src, int w, int x0, int x1, int y0, int y1, uint8_t* out) {
    unsigned sum[4] = {0, 0, 0, 0};
    for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* p = src + (size_t(sy) * w + x0) * 4;
        for (int sx = x0; sx < x1; ++sx, p += 4)
            for (int c = 0; c < 4; ++c) sum[c] += p[c];
    }
    const unsigned n = unsigned((y1 - y0) * (x1 - x0));
    for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
}

}  // namespace

MipLevel halveRgba(const uint8_t* src, int w, int h) {
    MipLevel out;
    out.width = std::max(1, w / 2);
    out.height = std::max(1, h / 2);
    out.rgba.resize(size_t(out.width) * out.height * 4);
    // Columns and rows that take exactly two of the source's; the last one
    // takes three where the size is odd, and a size of 1 stays 1.
    const int evenCols = w >= 2 ? w / 2 - (w % 2) : 0;
    for (int y = 0; y < out.height; ++y) {
        const int y0 = y * 2, y1 = std::min(h, (y == out.height - 1) ? h : y0 + 2);
        uint8_t* d = &out.rgba[size_t(y) * out.width * 4];
        int x = 0;
        if (y1 - y0 == 2) {
            const uint8_t* a = src + size_t(y0) * w * 4;
            const uint8_t* b = a + size_t(w) * 4;
            for (; x < evenCols; ++x, a += 8, b += 8, d += 4)
                for (int c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>((a[c] + a[c + 4] + b[c] + b[c + 4] + 2) >> 2);
        }
        for (; x < out.width; ++x, d += 4) {
            const int x0 = x * 2, x1 = std::min(w, (x == out.width - 1) ? w : x0 + 2);
            boxAverage(src, w, x0, x1, y0, y1, d);
        }
    }
    return out;
}

std::vector<MipLevel> mipChain(const uint8_t* rgba, int w, int h) {
    std::vector<MipLevel> levels;
    while (w > 1 || h > 1) {
        levels.push_back(halveRgba(levels.empty() ? rgba : levels.back().rgba.data(), w, h));
        w = levels.back().width;
        h = levels.back().height;
    }
    return levels;
}

}  // namespace mivrel
