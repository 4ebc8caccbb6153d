// A small painting kit for the game's procedural textures: colours, filled
// shapes with soft edges, noise, and a blocky digit font for race numbers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/render/image.h"

namespace mivrel::paint {

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};

constexpr Rgba rgb(int r, int g, int b, float a = 1) { return {r / 255.f, g / 255.f, b / 255.f, a}; }
Rgba mix(Rgba a, Rgba b, float t);
Rgba shade(Rgba c, float f);  // brightness times f, alpha kept

Texture make(int w, int h, const std::string& name);
Rgba get(const Image& img, int x, int y);
void set(Image& img, int x, int y, Rgba c);
// Paints `c` over pixel (x, y) with coverage `cover` (0..1).
void blend(Image& img, int x, int y, Rgba c, float cover);

void fill(Image& img, Rgba c);
// Every pixel from f(u, v), u and v in 0..1 (v = 0 at the top row).
void fillWith(Image& img, const std::function<Rgba(float u, float v)>& f);
void rect(Image& img, float x0, float y0, float x1, float y1, Rgba c);
void circle(Image& img, float cx, float cy, float r, Rgba c);
void ring(Image& img, float cx, float cy, float r0, float r1, Rgba c);
void line(Image& img, float x0, float y0, float x1, float y1, float width, Rgba c);
// A filled polygon (even-odd), points as x0, y0, x1, y1, ...
void polygon(Image& img, const float* xy, int count, Rgba c);
// Brightness grain of strength `amount` (asphalt, concrete).
void grain(Image& img, float amount, uint32_t seed);
// Smooth blotches from Perlin noise: value noise 0..1 at (u, v) with
// `cells` cells across the image, tiling seamlessly.
float tilingNoise(float u, float v, int cells, uint32_t seed);
// Race-number digits drawn as thick blocks: text of '0'..'9', each glyph
// `h` pixels high, left edge at x, top at y.
void digits(Image& img, const std::string& text, float x, float y, float h, Rgba c);

}  // namespace mivrel::paint
