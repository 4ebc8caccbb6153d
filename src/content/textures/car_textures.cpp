/*
 * Paints the cars' colours, wheel faces and body decals in code and hands them out as shared
 * textures. The catalogue functions build their lists once, filled with placeholders that already
 * have a name and size; a placeholder's pixels come from its painter when it is first drawn. The
 * police livery is instead painted whole on the first call. Table positions and switch cases are
 * the catalogue numbers, so reordering them changes what a stored number looks like. Painters work
 * from back to front, each shape covering what was drawn before.
 */
#include "content/textures/car_textures.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/textures/paint.h"
#include "platform/core/math.h"

namespace mivrel {

using namespace paint;

namespace {

// The catalogue's colours, in its order.
const Rgba kPaint[kCarColorCount] = {
    rgb(238, 238, 234),  // white
    rgb(24, 24, 28),     // black
    rgb(196, 24, 28),    // red
    rgb(246, 198, 22),   // yellow
    rgb(34, 146, 62),    // green
    rgb(28, 72, 188),    // blue
    rgb(108, 40, 150),   // purple
    rgb(240, 118, 22),   // orange
    rgb(128, 131, 136),  // grey
};
// Runs parallel to kPaint and is used only to build texture names.
const char* const kPaintNames[kCarColorCount] = {"white", "black",  "red",    "yellow", "green",
                                                 "blue",  "purple", "orange", "grey"};

// How each car's paint is finished: a brightness, a saturation and a grain
// (metallic flake).
struct Finish {
    // Saturation is applied first, then brightness. 1 leaves either unchanged, and flake is the
    // largest brightness offset the grain adds, with 0 for none.
    float brightness, saturation, flake;
};
// Indexed by car number. The size of 10 is repeated in the loop and the clamp of carColorTextures,
// so a new car needs all of them changed.
const Finish kFinish[10] = {
    {1.00f, 1.00f, 0.00f},  // 0 hatchback: plain gloss
    {0.95f, 0.90f, 0.02f},  // 1 saloon: quiet metallic
    {1.05f, 1.10f, 0.03f},  // 2 coupe: bright metallic
    {0.92f, 1.15f, 0.00f},  // 3 muscle car: deep solid colour
    {1.00f, 1.05f, 0.01f},  // 4 rally hatch
    {1.08f, 1.20f, 0.04f},  // 5 supercar: candy metallic
    {0.90f, 0.85f, 0.00f},  // 6 pickup
    {0.94f, 0.88f, 0.02f},  // 7 four-by-four
    {1.04f, 1.15f, 0.03f},  // 8 GT racer
    {0.90f, 0.80f, 0.00f},  // 9 buggy
};

// Moves each channel away from the colour's mean, or towards it when saturation is below 1, then
// scales by brightness. Red (196, 24, 28) has a mean of 82.7, so car 3 at 1.15 and 0.92 gets about
// 196 for red and 14 for green. Strong finishes can leave the valid range, as yellow does on car
// 5, whose blue falls below zero; the clamp on writing a pixel catches that.
Rgba finishColor(Rgba c, const Finish& f) {
    const float grey = (c.r + c.g + c.b) / 3;
    Rgba o{grey + (c.r - grey) * f.saturation, grey + (c.g - grey) * f.saturation, grey + (c.b - grey) * f.saturation,
           1};
    return shade(o, f.brightness);
}

// Serves both the placeholder and the painted image, giving for example car3_red.
std::string paintName(int car, int colour) { return "car" + std::to_string(car) + "_" + kPaintNames[colour]; }

// Indexes its tables unchecked: car must be 0 to 9 and colour 0 to 8.
Texture makePaint(int car, int colour) {
    Texture t = make(64, 64, paintName(car, colour));
    const Finish& f = kFinish[car];
    const Rgba base = finishColor(kPaint[colour], f);
    // A faint sheen: a little lighter towards the top of each panel.
    fillWith(*t, [&](float, float v) { return shade(base, 1.04f - 0.08f * v); });
    // The seed gives every car and colour its own flake pattern: colours stay below 31, so no two
    // pairs share a seed. Car 2 with colour 3 gets 17 + 62 + 3 = 82.
    if (f.flake > 0) grain(*t, f.flake, 17u + car * 31u + colour);
    return t;
}

// ---------------------------------------------------------------- tyres

enum class RimKind { Spokes, Dish, Mesh, Wire, WhiteWall, Turbine };

// What `spokes` counts depends on the kind: arms, wires, holes in a dish, pairs of crossing mesh
// lines, or half the blades of a turbine. A white wall ignores it.
struct TyreDesign {
    Rgba rim;
    int spokes;
    RimKind kind;
    Rgba lip;
};

// The row number is the index into tyreTextures.
const TyreDesign kTyres[kTyreCount] = {
    {rgb(200, 202, 206), 5, RimKind::Spokes, rgb(225, 226, 230)},     // 0 silver five-spoke
    {rgb(30, 30, 34), 5, RimKind::Spokes, rgb(60, 60, 66)},           // 1 black five-spoke
    {rgb(212, 170, 60), 6, RimKind::Spokes, rgb(232, 196, 90)},       // 2 gold six-spoke
    {rgb(190, 192, 198), 10, RimKind::Spokes, rgb(215, 216, 220)},    // 3 silver ten-spoke
    {rgb(236, 236, 236), 4, RimKind::Spokes, rgb(250, 250, 250)},     // 4 white rally
    {rgb(190, 30, 36), 5, RimKind::Spokes, rgb(220, 60, 60)},         // 5 red
    {rgb(40, 80, 190), 8, RimKind::Spokes, rgb(80, 120, 220)},        // 6 blue eight-spoke
    {rgb(210, 212, 216), 8, RimKind::Dish, rgb(235, 236, 240)},       // 7 chrome dish
    {rgb(26, 26, 28), 6, RimKind::Spokes, rgb(200, 30, 30)},          // 8 black with a red lip
    {rgb(160, 110, 60), 12, RimKind::Mesh, rgb(190, 140, 80)},        // 9 bronze mesh
    {rgb(195, 197, 202), 5, RimKind::Turbine, rgb(220, 222, 226)},    // 10 silver split star
    {rgb(40, 150, 70), 6, RimKind::Spokes, rgb(80, 190, 110)},        // 11 green
    {rgb(240, 130, 30), 3, RimKind::Turbine, rgb(250, 170, 70)},      // 12 orange three-blade
    {rgb(215, 216, 220), 1, RimKind::WhiteWall, rgb(245, 245, 240)},  // 13 white wall classic
    {rgb(80, 84, 90), 7, RimKind::Spokes, rgb(110, 114, 120)},        // 14 gunmetal
    {rgb(120, 50, 170), 5, RimKind::Spokes, rgb(160, 90, 210)},       // 15 purple
    {rgb(245, 205, 30), 10, RimKind::Spokes, rgb(250, 225, 90)},      // 16 yellow
    {rgb(24, 24, 26), 14, RimKind::Mesh, rgb(215, 175, 60)},          // 17 carbon with a gold lip
    {rgb(220, 222, 226), 24, RimKind::Wire, rgb(240, 240, 244)},      // 18 chrome wire
};

// Shared by the placeholder and the painter, which must agree because only the pixels are handed
// over.
constexpr int kTyreSize = 128;
// Names count from 1 while indexes count from 0, so index 0 is tire1.
std::string tyreName(int index) { return "tire" + std::to_string(index + 1); }

// Lays down rubber, side wall and dark barrel, then the pattern of the rim's kind, and last the
// lip, hub and nuts that all kinds share. The radii are fixed pixel values chosen for a 128-pixel
// square, so changing kTyreSize means rescaling them.
Texture makeTyre(int index) {
    const TyreDesign& d = kTyres[index];
    const int S = kTyreSize;
    Texture t = make(S, S, tyreName(index));
    Image& img = *t;
    const Rgba rubber = rgb(34, 34, 37), tread = rgb(22, 22, 24);
    fill(img, rubber);
    // Tread grooves in the corners (the running surface samples them).
    for (int k = 0; k < S; k += 6) rect(img, 0, static_cast<float>(k), static_cast<float>(S), k + 2.f, tread);
    const float c = S / 2.f;
    // The disc must leave the corners alone. kTreadUvMax reaches 11.5 pixels in, a point about 74
    // pixels from the centre and so well outside this radius of 63.5.
    circle(img, c, c, 63.5f, rgb(38, 38, 42));  // side wall
    ring(img, c, c, 58, 62, rgb(48, 48, 52));   // its rounded shoulder
    const float rimR = 44;
    // Covers radii 47 to 55, between the rim at 44 and the shoulder at 58.
    if (d.kind == RimKind::WhiteWall) ring(img, c, c, rimR + 3, rimR + 11, rgb(236, 234, 226));
    // Drawn before the pattern, so it shows as depth wherever the pattern leaves gaps.
    circle(img, c, c, rimR, shade(d.rim, 0.35f));  // the barrel, deep inside
    switch (d.kind) {
        case RimKind::Spokes:
            for (int i = 0; i < d.spokes; ++i) {
                const float a = i * 2 * kPi / d.spokes;
                // Arms get thinner as their number grows: 4 spokes are 9.5 pixels wide, 10 are
                // 5.6.
                const float w = std::max(3.f, 26.f / d.spokes + 3);
                line(img, c, c, c + std::cos(a) * (rimR - 2), c + std::sin(a) * (rimR - 2), w, d.rim);
            }
            break;
        case RimKind::Turbine:
            // Draws two triangles per counted spoke, every second one darker. With 5 spokes that
            // makes ten blades 36 degrees apart, each about 20 degrees wide at the rim, so the
            // barrel shows between them.
            for (int i = 0; i < d.spokes * 2; ++i) {
                const float a = i * kPi / d.spokes;
                const float a2 = a + 0.35f;
                const float pts[] = {c + std::cos(a) * 10,          c + std::sin(a) * 10,
                                     c + std::cos(a) * (rimR - 2),  c + std::sin(a) * (rimR - 2),
                                     c + std::cos(a2) * (rimR - 2), c + std::sin(a2) * (rimR - 2)};
                polygon(img, pts, 3, i % 2 ? shade(d.rim, 0.85f) : d.rim);
            }
            break;
        case RimKind::Dish:
            circle(img, c, c, rimR - 1, d.rim);
            for (int i = 0; i < d.spokes; ++i) {
                const float a = i * 2 * kPi / d.spokes;
                // The holes span radii 21 to 33, clear of the nuts inside and the lip outside.
                circle(img, c + std::cos(a) * 27, c + std::sin(a) * 27, 6, shade(d.rim, 0.3f));
            }
            break;
        case RimKind::Mesh:
            for (int i = 0; i < d.spokes; ++i) {
                const float a = i * 2 * kPi / d.spokes;
                // Each step sends two lines from near the hub, bent 0.6 radians to either side, so
                // that lines of neighbouring steps cross and form the mesh.
                line(img, c + std::cos(a) * 8, c + std::sin(a) * 8, c + std::cos(a + 0.6f) * (rimR - 2),
                     c + std::sin(a + 0.6f) * (rimR - 2), 2.5f, d.rim);
                line(img, c + std::cos(a) * 8, c + std::sin(a) * 8, c + std::cos(a - 0.6f) * (rimR - 2),
                     c + std::sin(a - 0.6f) * (rimR - 2), 2.5f, d.rim);
            }
            break;
        case RimKind::Wire:
            for (int i = 0; i < d.spokes; ++i) {
                const float a = i * 2 * kPi / d.spokes;
                // The inner end is turned 0.5 radians from the outer one, so the wires slant past
                // the centre instead of pointing at it.
                line(img, c + std::cos(a + 0.5f) * 9, c + std::sin(a + 0.5f) * 9, c + std::cos(a) * (rimR - 2),
                     c + std::sin(a) * (rimR - 2), 1.2f, d.rim);
            }
            break;
        case RimKind::WhiteWall:
            // Stops at radius 38, leaving a thin dark ring of barrel before the lip begins at 40.
            circle(img, c, c, rimR - 6, d.rim);
            ring(img, c, c, 14, 16, shade(d.rim, 0.7f));
            break;
    }
    // Has to follow the switch: the patterns end at radius 42 or 43, and the lip from 40 to 44
    // covers those ends, as the hub covers the inner ones.
    ring(img, c, c, rimR - 4, rimR, d.lip);     // the rim's lip
    circle(img, c, c, 10, shade(d.rim, 0.8f));  // hub
    circle(img, c, c, 6, d.lip);                // centre cap
    for (int i = 0; i < 5; ++i) {               // wheel nuts
        const float a = i * 2 * kPi / 5;
        circle(img, c + std::cos(a) * 13, c + std::sin(a) * 13, 1.6f, rgb(70, 70, 74));
    }
    return t;
}

// --------------------------------------------------------------- styles
// A style texture is laid over the body's sides and bonnet: u runs along
// the car, v from the sill (bottom, v = 1 in image rows) up to the waist.

void flames(Image& img, Rgba outer, Rgba inner) {
    // Draws nine tongues rooted on the bottom edge, all the outer ones first and then the inner
    // ones at 0.55 of the size. Finishing one pass before the next keeps an outer tongue from
    // covering its neighbour's core.
    const float W = static_cast<float>(img.width), H = static_cast<float>(img.height);
    for (int pass = 0; pass < 2; ++pass) {
        const Rgba c = pass ? inner : outer;
        const float shrink = pass ? 0.55f : 1.0f;
        for (int i = 0; i < 9; ++i) {
            const float x = (i + 0.5f) * W / 9;
            // The sine varies the height from 0.45 to 0.8 of the image without random numbers, so
            // the result is repeatable.
            const float hgt = H * (0.45f + 0.35f * std::fabs(std::sin(i * 2.3f))) * shrink;
            // This is half the width of the base: 22.8 pixels at a spacing of 28.4, so outer
            // tongues overlap at the foot.
            const float w = W / 9 * 0.8f * shrink;
            const float lean = (i % 2 ? 1 : -1) * w * 0.4f;
            const float pts[] = {
                x - w, H, x - w * 0.4f, H - hgt * 0.55f, x + lean, H - hgt, x + w * 0.35f, H - hgt * 0.5f, x + w, H};
            polygon(img, pts, 5, c);
        }
    }
}

// Ten corners, 36 degrees apart, alternate between the full radius and 0.42 of it. The first
// points straight up, since y grows downwards.
void star(Image& img, float cx, float cy, float r, Rgba c) {
    float pts[20];
    for (int i = 0; i < 10; ++i) {
        const float a = -kPi / 2 + i * kPi / 5;
        const float rr = i % 2 ? r * 0.42f : r;
        pts[i * 2] = cx + std::cos(a) * rr;
        pts[i * 2 + 1] = cy + std::sin(a) * rr;
    }
    polygon(img, pts, 10, c);
}

constexpr int kStyleW = 256, kStyleH = 128;
// The names must keep the order of the cases in makeStyle; index 3 gives style3_number7.
std::string styleName(int index) {
    static const char* const kNames[kStyleCount] = {"none",   "stripes", "flames",    "number7",  "sideband", "checker",
                                                    "zigzag", "stars",   "lightning", "number23", "spots"};
    return std::string("style") + std::to_string(index) + "_" + kNames[index];
}

Texture makeStyle(int index) {
    const int W = kStyleW, H = kStyleH;
    Texture t = make(W, H, styleName(index));
    Image& img = *t;
    // Alpha 0 lets the car's paint through. Blending onto it keeps a shape's own colour even at
    // soft edges, where only the alpha drops.
    fill(img, {1, 1, 1, 0});
    const Rgba white = rgb(250, 250, 250), black = rgb(18, 18, 20);
    switch (index) {
        case 0: break;  // plain paint
        case 1:         // twin racing stripes
            rect(img, 0, H * 0.30f, W, H * 0.42f, white);
            rect(img, 0, H * 0.50f, W, H * 0.62f, white);
            break;
        case 2: flames(img, rgb(235, 70, 20), rgb(255, 210, 40)); break;
        case 3:  // a roundel with a 7
            circle(img, W * 0.5f, H * 0.5f, H * 0.42f, white);
            ring(img, W * 0.5f, H * 0.5f, H * 0.37f, H * 0.42f, black);
            // `digits` takes the top left corner, so x is set back by about half the glyph's width
            // of 0.308 H.
            digits(img, "7", W * 0.5f - H * 0.17f, H * 0.22f, H * 0.56f, black);
            break;
        case 4:  // a broad band along the side with a pinstripe
            rect(img, 0, H * 0.45f, W, H * 0.70f, black);
            rect(img, 0, H * 0.36f, W, H * 0.40f, rgb(220, 30, 30));
            break;
        case 5:  // a chequered band
            // Sixteen columns of 16 pixels fill the width. The count is even, so the colours also
            // alternate from the last column back to the first.
            for (int x = 0; x < W; x += 16)
                for (int y = 0; y < 2; ++y)
                    if (((x / 16) + y) % 2 == 0)
                        rect(img, static_cast<float>(x), H * 0.55f + y * 16.f, x + 16.f, H * 0.55f + (y + 1) * 16.f,
                             black);
                    else
                        rect(img, static_cast<float>(x), H * 0.55f + y * 16.f, x + 16.f, H * 0.55f + (y + 1) * 16.f,
                             white);
            break;
        case 6: {  // zigzag
            // Each segment starts at the height where the one before ended, and the round ends of
            // `line` close the corners.
            for (int band = 0; band < 2; ++band) {
                const float y0 = H * (0.35f + band * 0.25f);
                for (int i = 0; i < 16; ++i) {
                    const float x0 = i * W / 16.f, x1 = (i + 1) * W / 16.f;
                    line(img, x0, i % 2 ? y0 : y0 + 18, x1, i % 2 ? y0 + 18 : y0, 7, band ? rgb(30, 200, 230) : white);
                }
            }
            break;
        }
        case 7:  // stars
            for (int i = 0; i < 5; ++i)
                star(img, W * (0.12f + i * 0.19f), H * (0.45f + 0.15f * (i % 2)), H * 0.16f, white);
            break;
        case 8: {  // a lightning bolt
            const float pts[] = {W * 0.05f, H * 0.55f, W * 0.45f, H * 0.30f, W * 0.42f, H * 0.48f,
                                 W * 0.95f, H * 0.38f, W * 0.55f, H * 0.72f, W * 0.58f, H * 0.56f};
            polygon(img, pts, 6, rgb(255, 220, 30));
            break;
        }
        case 9:  // a number plate with 23
            rect(img, W * 0.30f, H * 0.18f, W * 0.70f, H * 0.82f, white);
            rect(img, W * 0.30f, H * 0.18f, W * 0.70f, H * 0.24f, rgb(220, 30, 30));
            // The two glyphs run from about x = 92 to 165, roughly centred on the plate from 77 to
            // 179.
            digits(img, "23", W * 0.36f, H * 0.30f, H * 0.45f, black);
            break;
        case 10:  // spots
            // The remainders scatter the spots in a fixed pattern. Spot 3 lands at x = 291 - 256 =
            // 35 and y = 32 + 5.4, with radius 6; radii cycle through 6, 9 and 12.
            for (int i = 0; i < 26; ++i) {
                const float x = std::fmod(i * 97.f, static_cast<float>(W));
                const float y = H * 0.25f + std::fmod(i * 53.f, H * 0.6f);
                circle(img, x, y, 6 + (i % 3) * 3, black);
            }
            break;
    }
    return t;
}

// A texture of the given size and name whose pixels `paint` makes when it
// is first drawn.
Texture paintedLater(int w, int h, std::string name, std::function<Texture()> paint) {
    // Only the pixels move across, so the painter must produce exactly w by h. It must also return
    // a fresh image, because that image is left without its pixels.
    return Image::later(w, h, std::move(name),
                        [paint = std::move(paint)](Image& img) { img.rgba = std::move(paint()->rgba); });
}

}  // namespace

Texture policeLiveryTexture() {
    static const Texture t = [] {
        Texture tex = make(256, 128, "police");
        Image& img = *tex;
        fill(img, {1, 1, 1, 0});
        // The band starts at row 79 and the stripe ends near 77, so a thin line of the layer below
        // stays visible between them.
        rect(img, 0, 128 * 0.62f, 256, 128, rgb(20, 24, 40));           // dark doors below the stripe
        rect(img, 0, 128 * 0.50f, 256, 128 * 0.60f, rgb(30, 80, 200));  // the blue stripe
        digits(img, "911", 256 * 0.34f, 128 * 0.12f, 128 * 0.32f, rgb(30, 80, 200));
        return tex;
    }();
    return t;
}

const std::vector<Texture>& carColorTextures(int carIndex) {
    // Painted when first drawn: a screen shows a car or two of the 90 looks.
    static std::vector<std::vector<Texture>> all = [] {
        // The first index is the car, the second the colour.
        std::vector<std::vector<Texture>> v(10);
        for (int car = 0; car < 10; ++car)
            for (int c = 0; c < kCarColorCount; ++c)
                v[car].push_back(paintedLater(64, 64, paintName(car, c), [car, c] { return makePaint(car, c); }));
        return v;
    }();
    // A number out of range gets the nearest car: -1 gives car 0 and 12 gives car 9. The returned
    // reference stays valid because the list is static.
    return all.at(static_cast<size_t>(std::clamp(carIndex, 0, 9)));
}

const std::vector<Texture>& tyreTextures() {
    // The painters run long after this loop has ended, so each captures its index by value.
    static std::vector<Texture> v = [] {
        std::vector<Texture> r;
        for (int i = 0; i < kTyreCount; ++i)
            r.push_back(paintedLater(kTyreSize, kTyreSize, tyreName(i), [i] { return makeTyre(i); }));
        return r;
    }();
    return v;
}

const std::vector<Texture>& styleTextures() {
    // Style 0 gets a texture too, fully transparent, so every style number has an entry.
    static std::vector<Texture> v = [] {
        std::vector<Texture> r;
        for (int i = 0; i < kStyleCount; ++i)
            r.push_back(paintedLater(kStyleW, kStyleH, styleName(i), [i] { return makeStyle(i); }));
        return r;
    }();
    return v;
}

}  // namespace mivrel
