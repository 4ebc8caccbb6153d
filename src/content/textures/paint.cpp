/*
 * Draws soft-edged shapes, noise and simple digits into 8-bit RGBA images on the CPU. Each shape
 * works out how much of a pixel it covers, from 0 to 1, and passes that to the blend step, which
 * lays the colour over what is there. Fills and grain overwrite pixels instead. Coordinates are in
 * pixels with y downwards and pixel centres at +0.5. Both ways of writing skip points outside the
 * image, so shapes may run over its edge.
 */
#include "content/textures/paint.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mivrel::paint {

namespace {

// Rounds to the nearest byte (the value is never negative here, so adding
// a half and truncating rounds as lround does, at a fraction of its cost).
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

// Hash of a lattice point, 0..1.
float lattice(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps without error, so negative coordinates work too. The same point
    // and seed give the same value.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffff) / 65535.f;
}

// Flat at both ends, so neighbouring noise cells join without a crease; 0.25 becomes about 0.156.
float smooth(float t) { return t * t * (3 - 2 * t); }

}  // namespace

// t is not clamped, so values outside 0 to 1 run past the end colours. Alpha is mixed as well.
Rgba mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Leaves alpha alone. Factors above 1 may push channels past 1, which toByte clamps on writing.
Rgba shade(Rgba c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

Texture make(int w, int h, const std::string& name) { return std::make_shared<Image>(w, h, name); }

// Unlike `set`, has no bounds check: the caller must stay inside the image.
Rgba get(const Image& img, int x, int y) {
    const uint8_t* p = img.pixel(x, y);
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

// Replaces all four channels, alpha included, without blending.
void set(Image& img, int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
    uint8_t* p = img.pixel(x, y);
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    p[3] = toByte(c.a);
}

// Composites over the pixel with colours not premultiplied by alpha. Half cover of an opaque
// colour on an opaque pixel averages the two; on a transparent one it keeps the colour and gives
// alpha 0.5.
void blend(Image& img, int x, int y, Rgba c, float cover) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
    const float a = std::clamp(c.a * cover, 0.f, 1.f);
    if (a <= 0) return;
    const Rgba d = get(img, x, y);
    const float outA = a + d.a * (1 - a);
    Rgba o;
    // Dividing by the new alpha undoes the weighting, and the guard keeps a nearly zero alpha from
    // blowing up the result.
    if (outA > 1e-6f) {
        o.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
        o.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
        o.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
    }
    o.a = outA;
    set(img, x, y, o);
}

void fill(Image& img, Rgba c) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) set(img, x, y, c);
}

void fillWith(Image& img, const std::function<Rgba(float, float)>& f) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) set(img, x, y, f((x + 0.5f) / img.width, (y + 0.5f) / img.height));
}

void rect(Image& img, float x0, float y0, float x1, float y1, Rgba c) {
    // Corners may come in either order.
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // The range can include a pixel the rectangle only touches; its coverage is 0 and blend drops
    // it. With x1 = 10.25, column 10 gets a quarter.
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0))),
              ix1 = std::min(img.width - 1, static_cast<int>(std::ceil(x1)));
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0))),
              iy1 = std::min(img.height - 1, static_cast<int>(std::ceil(y1)));
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) {
            // Coverage of the pixel square by the rectangle.
            const float cx = std::max(0.f, std::min(x + 1.f, x1) - std::max(static_cast<float>(x), x0));
            const float cy = std::max(0.f, std::min(y + 1.f, y1) - std::max(static_cast<float>(y), y0));
            blend(img, x, y, c, cx * cy);
        }
}

// A negative inner radius means no hole. Zero would not do, as the soft inner edge would thin the
// centre.
void circle(Image& img, float cx, float cy, float r, Rgba c) { ring(img, cx, cy, -1, r, c); }

void ring(Image& img, float cx, float cy, float r0, float r1, Rgba c) {
    const int x0 = std::max(0, static_cast<int>(cx - r1 - 1)),
              x1 = std::min(img.width - 1, static_cast<int>(cx + r1 + 1));
    const int y0 = std::max(0, static_cast<int>(cy - r1 - 1)),
              y1 = std::min(img.height - 1, static_cast<int>(cy + r1 + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // The edge is a ramp one pixel wide: for r1 = 10, cover is full at distance 9.5, half
            // at 10 and none at 10.5.
            const float outer = std::clamp(r1 - d + 0.5f, 0.f, 1.f);
            const float inner = r0 < 0 ? 1.f : std::clamp(d - r0 + 0.5f, 0.f, 1.f);
            blend(img, x, y, c, outer * inner);
        }
}

void line(Image& img, float x0, float y0, float x1, float y1, float width, Rgba c) {
    const float minX = std::min(x0, x1) - width, maxX = std::max(x0, x1) + width;
    const float minY = std::min(y0, y1) - width, maxY = std::max(y0, y1) + width;
    // The lower limit avoids dividing by zero, so a line of no length becomes a round dot.
    const float dx = x1 - x0, dy = y1 - y0, len2 = std::max(1e-6f, dx * dx + dy * dy);
    for (int y = std::max(0, static_cast<int>(minY)); y <= std::min(img.height - 1, static_cast<int>(maxY)); ++y)
        for (int x = std::max(0, static_cast<int>(minX)); x <= std::min(img.width - 1, static_cast<int>(maxX)); ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // Finds the nearest point of the segment. Clamping t to its ends is what makes the
            // caps round.
            const float t = std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.f, 1.f);
            const float d = std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
            blend(img, x, y, c, std::clamp(width * 0.5f - d + 0.5f, 0.f, 1.f));
        }
}

// Fills by scan lines with the even-odd rule, so concave outlines such as stars work. The last
// corner joins the first by itself, and fewer than three corners draw nothing.
void polygon(Image& img, const float* xy, int count, Rgba c) {
    if (count < 3) return;
    float minY = xy[1], maxY = xy[1];
    for (int i = 1; i < count; ++i) {
        minY = std::min(minY, xy[i * 2 + 1]);
        maxY = std::max(maxY, xy[i * 2 + 1]);
    }
    // Four samples down each pixel row for soft top and bottom edges.
    for (int y = std::max(0, static_cast<int>(minY)); y <= std::min(img.height - 1, static_cast<int>(maxY)); ++y) {
        // Cover is summed over the four samples and blended once per pixel; blending each sample
        // would give the wrong opacity.
        std::vector<float> cover(img.width, 0.f);
        for (int s = 0; s < 4; ++s) {
            const float sy = y + (s + 0.5f) / 4;
            std::vector<float> xs;
            for (int i = 0; i < count; ++i) {
                const float ax = xy[i * 2], ay = xy[i * 2 + 1];
                const float bx = xy[((i + 1) % count) * 2], by = xy[((i + 1) % count) * 2 + 1];
                // Counting only one end of each edge makes a shared corner count once and skips
                // level edges, so crossings come in pairs and the division is never by zero.
                if ((ay <= sy && by > sy) || (by <= sy && ay > sy))
                    xs.push_back(ax + (sy - ay) / (by - ay) * (bx - ax));
            }
            std::sort(xs.begin(), xs.end());
            for (size_t k = 0; k + 1 < xs.size(); k += 2)
                for (int x = std::max(0, static_cast<int>(xs[k]));
                     x <= std::min(img.width - 1, static_cast<int>(xs[k + 1])); ++x) {
                    const float l = std::max(static_cast<float>(x), xs[k]), r = std::min(x + 1.f, xs[k + 1]);
                    // A pixel half covered in two of the four samples ends up with 0.25.
                    if (r > l) cover[x] += (r - l) / 4;
                }
        }
        for (int x = 0; x < img.width; ++x)
            if (cover[x] > 0) blend(img, x, y, c, std::min(1.f, cover[x]));
    }
}

float tilingNoise(float u, float v, int cells, uint32_t seed) {
    const float x = u * cells, y = v * cells;
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    const float fx = smooth(x - xi), fy = smooth(y - yi);
    // Wraps lattice points so opposite edges match: with 8 cells, point 8 reads point 0 and -1
    // reads 7. `cells` must be above zero.
    auto at = [&](int a, int b) { return lattice(((a % cells) + cells) % cells, ((b % cells) + cells) % cells, seed); };
    const float a = at(xi, yi), b = at(xi + 1, yi), c = at(xi, yi + 1), d = at(xi + 1, yi + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

void grain(Image& img, float amount, uint32_t seed) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            Rgba c = get(img, x, y);
            // One offset for all three channels changes brightness without tinting. An amount of
            // 0.04 shifts a channel by at most about 10 of 255.
            const float n = (lattice(x, y, seed) - 0.5f) * 2 * amount;
            set(img, x, y, {c.r + n, c.g + n, c.b + n, c.a});
        }
}

void digits(Image& img, const std::string& text, float x, float y, float h, Rgba c) {
    // Seven segments: a top, b upper right, c lower right, d bottom, e lower
    // left, f upper left, g middle.
    static const uint8_t kSeg[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
    // All sizes follow from the height: at h = 100 a digit is 55 wide with bars 16 thick, and the
    // next starts 71.5 further on.
    const float w = h * 0.55f, t = h * 0.16f;
    for (char ch : text) {
        // Any other character just leaves a gap as wide as a digit's step.
        if (ch < '0' || ch > '9') {
            x += w * 1.3f;
            continue;
        }
        const uint8_t s = kSeg[ch - '0'];
        const float mid = y + h / 2;
        if (s & 0x01) rect(img, x, y, x + w, y + t, c);
        // Upright bars run half a thickness past the middle, so they meet the centre bar and each
        // other without a notch.
        if (s & 0x02) rect(img, x + w - t, y, x + w, mid + t / 2, c);
        if (s & 0x04) rect(img, x + w - t, mid - t / 2, x + w, y + h, c);
        if (s & 0x08) rect(img, x, y + h - t, x + w, y + h, c);
        if (s & 0x10) rect(img, x, mid - t / 2, x + t, y + h, c);
        if (s & 0x20) rect(img, x, y, x + t, mid + t / 2, c);
        if (s & 0x40) rect(img, x, mid - t / 2, x + w, mid + t / 2, c);
        x += w * 1.3f;
    }
}

}  // namespace mivrel::paint
