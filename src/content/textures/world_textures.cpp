/*
 * Paints the ground, road, building, prop and sky textures pixel by pixel with the paint kit. Each
 * public function builds its result inside a function-local static, so the first call pays for the
 * painting and later calls return the same shared image; drawing on a returned texture would
 * change it for everyone who holds it. The order of steps matters, since later shapes cover
 * earlier ones and grain roughens just what is already there. The roads, the crossing and the
 * parking bay start from a common asphalt base, painted afresh for each so that their markings
 * stay separate.
 */
#include "content/textures/world_textures.h"

#include <cmath>
#include <string>
#include <vector>

#include "content/textures/paint.h"
#include "platform/core/math.h"

namespace mivrel {

using namespace paint;

namespace {

// Makes the texture on first use and keeps it.
#define MIVREL_ONCE(...)                              \
    static const Texture kTex = [] { __VA_ARGS__ }(); \
    return kTex

// Returns a new image on each call, so a caller may draw markings on it without touching another
// road. The grain goes on here, before those markings, which therefore stay free of it.
Texture asphaltImage(const std::string& name, uint32_t seed) {
    Texture t = make(128, 128, name);
    fillWith(*t, [&](float u, float v) {
        // The weights add up to 1, which keeps n in 0..1. On 128 pixels the 4-cell layer gives
        // blotches 32 pixels wide and the 16-cell layer breaks them up at 8 pixels.
        const float n = tilingNoise(u, v, 4, seed) * 0.6f + tilingNoise(u, v, 16, seed + 1) * 0.4f;
        // Brightness runs from 0.92 at n = 0 to 1.06 at n = 1, so the blotches stay faint and the
        // repeat is hard to spot.
        return shade(rgb(78, 79, 82), 0.92f + 0.14f * n);
    });
    grain(*t, 0.025f, seed + 7);
    return t;
}

}  // namespace

Texture asphaltTexture() { MIVREL_ONCE(return asphaltImage("asphalt", 11);); }

// The markings mirror about the middle column, x = 64. The dash fills the upper 64 of 128 rows, so
// repeats along v give dashes and gaps of equal length, 5 m each at kRoadTileMetres = 10.
Texture roadTexture() {
    MIVREL_ONCE({
        Texture t = asphaltImage("road", 12);
        Image& img = *t;
        const Rgba white = rgb(235, 235, 230), yellow = rgb(240, 200, 40);
        rect(img, 5, 0, 8, 128, white);  // edge lines
        rect(img, 120, 0, 123, 128, white);
        rect(img, 62.5f, 0, 65.5f, 64, yellow);  // centre dashes
        return t;
    });
}

// The double yellow line leaves a 2-pixel gap around x = 64. The white lane dashes cover 60 of 128
// rows, about 4.7 m of a 10 m tile, and then a slightly longer gap follows.
Texture roadWideTexture() {
    MIVREL_ONCE({
        Texture t = asphaltImage("roadwide", 13);
        Image& img = *t;
        const Rgba white = rgb(235, 235, 230), yellow = rgb(240, 200, 40);
        rect(img, 3, 0, 5, 128, white);
        rect(img, 123, 0, 125, 128, white);
        rect(img, 61, 0, 63, 128, yellow);
        rect(img, 65, 0, 67, 128, yellow);
        rect(img, 32, 0, 34, 60, white);
        rect(img, 94, 0, 96, 60, white);
        return t;
    });
}

// Eight stripes, 8 pixels wide and 15 apart, run from x = 6..14 to x = 111..119. The stop line
// lies on one side of them only, so flipping the texture along v moves it to the other side of the
// crossing.
Texture crossingTexture() {
    MIVREL_ONCE({
        Texture t = asphaltImage("crossing", 14);
        Image& img = *t;
        for (int i = 0; i < 8; ++i) rect(img, 6 + i * 15.f, 8, 14 + i * 15.f, 40, rgb(235, 235, 230));
        rect(img, 4, 46, 124, 49, rgb(235, 235, 230));  // stop line
        return t;
    });
}

Texture grassTexture() {
    MIVREL_ONCE({
        Texture t = make(128, 128, "grass");
        fillWith(*t, [](float u, float v) {
            // Both layers have a whole number of cells across the image, which is what lets the
            // grass repeat without a seam; keep that when changing the counts.
            const float n = tilingNoise(u, v, 6, 21) * 0.5f + tilingNoise(u, v, 24, 22) * 0.5f;
            return mix(rgb(70, 120, 45), rgb(110, 150, 60), n);
        });
        grain(*t, 0.05f, 23);
        return t;
    });
}

Texture sandTexture() {
    MIVREL_ONCE({
        Texture t = make(128, 128, "sand");
        fillWith(*t, [](float u, float v) {
            const float n = tilingNoise(u, v, 5, 31) * 0.6f + tilingNoise(u, v, 20, 32) * 0.4f;
            return mix(rgb(196, 170, 120), rgb(226, 204, 150), n);
        });
        grain(*t, 0.05f, 33);
        return t;
    });
}

Texture sidewalkTexture() {
    MIVREL_ONCE({
        Texture t = make(128, 128, "sidewalk");
        Image& img = *t;
        fillWith(img,
                 [](float u, float v) { return shade(rgb(178, 176, 170), 0.92f + 0.12f * tilingNoise(u, v, 8, 41)); });
        for (int k = 0; k <= 128; k += 64) {
            // The joints at k = 0 and k = 128 are centred on the tile's border, so one pixel of
            // each falls inside. Two neighbouring repeats together complete the same 2-pixel joint
            // as the one at 64.
            rect(img, static_cast<float>(k) - 1, 0, static_cast<float>(k) + 1, 128, rgb(130, 128, 124));
            rect(img, 0, static_cast<float>(k) - 1, 128, static_cast<float>(k) + 1, rgb(130, 128, 124));
        }
        grain(img, 0.04f, 42);
        return t;
    });
}

Texture concreteTexture() {
    MIVREL_ONCE({
        Texture t = make(128, 128, "concrete");
        fillWith(*t,
                 [](float u, float v) { return shade(rgb(150, 150, 146), 0.94f + 0.08f * tilingNoise(u, v, 6, 51)); });
        grain(*t, 0.025f, 52);
        return t;
    });
}

Texture checkerTexture() {
    MIVREL_ONCE({
        Texture t = make(64, 64, "checker");
        fillWith(*t, [](float u, float v) {
            // The parity of column plus row picks the colour: u = 0.3, v = 0.1 gives 2 + 0, light,
            // and u = 0.4 gives 3 + 0, dark. Eight squares a side is even, so the pattern carries
            // on across repeats.
            const bool a = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 == 0;
            return a ? rgb(240, 240, 240) : rgb(20, 20, 20);
        });
        return t;
    });
}

Texture parkingBayTexture() {
    MIVREL_ONCE({
        Texture t = asphaltImage("parkingbay", 15);
        Image& img = *t;
        const Rgba white = rgb(240, 240, 235);
        rect(img, 0, 0, 5, 128, white);
        rect(img, 123, 0, 128, 128, white);
        rect(img, 0, 0, 128, 5, white);
        return t;
    });
}

Texture hazardTexture() {
    MIVREL_ONCE({
        Texture t = make(64, 64, "hazard");
        fillWith(*t, [](float u, float v) {
            // Lines of equal u + v are diagonals, which slants the bands. One repeat adds 4 to the
            // product, an even number, so the colours still match at the border; an odd factor
            // would break the stripes there.
            const bool a = static_cast<int>(std::floor((u + v) * 4)) % 2 == 0;
            return a ? rgb(245, 200, 20) : rgb(25, 25, 25);
        });
        return t;
    });
}

Texture barrierTexture() {
    MIVREL_ONCE({
        Texture t = make(64, 64, "barrier");
        fillWith(*t, [](float u, float) {
            // v is ignored, so the blocks are upright stripes 16 pixels wide. With four of them
            // the tile begins red and ends white, and the next repeat continues the alternation.
            return static_cast<int>(u * 4) % 2 == 0 ? rgb(210, 30, 30) : rgb(240, 240, 240);
        });
        return t;
    });
}

Texture facadeTexture(int variant) {
    struct Look {
        Rgba wall, frame, glass;
        float winW, winH;  // window share of the tile
        bool brick;
    };
    // The row index is the variant number, so reordering rows changes the look of buildings
    // already placed. Keep the number of rows equal to kFacadeCount.
    static const Look kLooks[kFacadeCount] = {
        {rgb(170, 82, 62), rgb(230, 225, 215), rgb(70, 95, 120), 0.42f, 0.52f, true},    // red brick flats
        {rgb(214, 200, 172), rgb(120, 110, 95), rgb(60, 85, 110), 0.50f, 0.50f, false},  // sand-coloured render
        {rgb(90, 120, 150), rgb(150, 165, 180), rgb(40, 70, 110), 0.86f, 0.70f, false},  // glass offices
        {rgb(236, 234, 228), rgb(90, 90, 95), rgb(55, 75, 95), 0.36f, 0.56f, false},     // white plaster
        {rgb(128, 128, 132), rgb(60, 60, 64), rgb(75, 95, 115), 0.62f, 0.46f, false},    // grey concrete
        {rgb(190, 160, 110), rgb(245, 240, 230), rgb(65, 85, 105), 0.30f, 0.58f, true},  // yellow brick
    };
    // The first call paints all the variants, whichever one was asked for.
    static std::vector<Texture> all = [] {
        std::vector<Texture> v;
        for (int i = 0; i < kFacadeCount; ++i) {
            const Look& L = kLooks[i];
            Texture t = make(64, 64, "facade" + std::to_string(i));
            Image& img = *t;
            fillWith(img, [&](float u, float w) { return shade(L.wall, 0.94f + 0.1f * tilingNoise(u, w, 4, 60 + i)); });
            if (L.brick)
                for (int row = 0; row < 16; ++row) {
                    // Sixteen courses of 4 pixels fill the tile. Odd rows start their upright
                    // joints 4 pixels in, half a brick, so the joints are staggered.
                    rect(img, 0, row * 4.f, 64, row * 4.f + 0.7f, shade(L.wall, 0.75f));
                    for (int k = (row % 2) * 4; k < 64; k += 8)
                        rect(img, static_cast<float>(k), row * 4.f, k + 0.7f, row * 4.f + 4, shade(L.wall, 0.75f));
                }
            // The window is centred at x = 32 but at y = 26, above the middle, which leaves room
            // for the sill. The first look gives w = 26.88 and h = 33.28, so x0 = 18.56 and y0 =
            // 9.36.
            const float w = 64 * L.winW, h = 64 * L.winH;
            const float x0 = 32 - w / 2, y0 = 26 - h / 2;
            // The frame is a full rectangle 2 pixels larger on each side; the glass painted over
            // it leaves only the border showing. The mullion must therefore come after the glass.
            rect(img, x0 - 2, y0 - 2, x0 + w + 2, y0 + h + 2, L.frame);
            // Glass with a brighter reflection towards the top.
            for (int y = static_cast<int>(y0); y < static_cast<int>(y0 + h); ++y)
                rect(img, x0, static_cast<float>(y), x0 + w, y + 1.f, shade(L.glass, 1.25f - 0.5f * (y - y0) / h));
            rect(img, x0 + w / 2 - 0.6f, y0, x0 + w / 2 + 0.6f, y0 + h, L.frame);          // mullion
            rect(img, x0 - 3, y0 + h + 2, x0 + w + 3, y0 + h + 4, shade(L.frame, 0.85f));  // sill
            grain(img, 0.03f, 70 + i);
            v.push_back(t);
        }
        return v;
    }();
    // The remainder of a negative number is negative in C++, so kFacadeCount is added and the
    // remainder taken again: -1 becomes 5, and 7 becomes 1.
    return all.at(static_cast<size_t>(((variant % kFacadeCount) + kFacadeCount) % kFacadeCount));
}

Texture roofTexture() {
    MIVREL_ONCE({
        Texture t = make(64, 64, "roof");
        fillWith(*t, [](float u, float v) { return shade(rgb(88, 86, 84), 0.85f + 0.3f * tilingNoise(u, v, 8, 81)); });
        grain(*t, 0.08f, 82);
        return t;
    });
}

// The dark fill shows through as the frame wherever no rectangle covers it. The middle bar is
// painted last so that it also crosses the reflection.
Texture shopFrontTexture() {
    MIVREL_ONCE({
        Texture t = make(64, 64, "shopfront");
        Image& img = *t;
        fill(img, rgb(60, 60, 66));
        rect(img, 2, 14, 62, 60, rgb(120, 160, 190));  // the window
        rect(img, 0, 0, 64, 12, rgb(200, 50, 40));     // the sign band
        rect(img, 2, 20, 62, 26, rgb(170, 200, 220));  // a reflection
        rect(img, 30, 14, 34, 60, rgb(60, 60, 66));
        return t;
    });
}

// Multiplying u by 4 makes the noise change four times as fast across as along, which draws the
// blotches out into streaks along v.
Texture barkTexture() {
    MIVREL_ONCE({
        Texture t = make(32, 32, "bark");
        fillWith(*t,
                 [](float u, float v) { return shade(rgb(100, 72, 46), 0.8f + 0.35f * tilingNoise(u * 4, v, 4, 91)); });
        return t;
    });
}

Texture leavesTexture() {
    MIVREL_ONCE({
        Texture t = make(64, 64, "leaves");
        fillWith(*t, [](float u, float v) {
            const float n = tilingNoise(u, v, 8, 101) * 0.6f + tilingNoise(u, v, 16, 102) * 0.4f;
            return mix(rgb(40, 95, 35), rgb(85, 145, 55), n);
        });
        return t;
    });
}

Texture coinTexture() {
    MIVREL_ONCE({
        Texture t = make(64, 64, "coin");
        Image& img = *t;
        fill(img, rgb(200, 150, 30));
        circle(img, 32, 32, 31, rgb(240, 190, 40));
        ring(img, 32, 32, 24, 27, rgb(200, 150, 30));
        digits(img, "1", 27, 17, 30, rgb(190, 140, 25));
        return t;
    });
}

Texture glowTexture() {
    MIVREL_ONCE({
        Texture t = make(32, 32, "glow");
        fillWith(*t, [](float u, float v) {
            // Doubling the distance puts d = 1 at the middle of each side, and the clamp keeps the
            // corners, where d is about 1.41, fully transparent. Squaring a softens the rim:
            // halfway out, alpha is 0.25.
            const float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
            const float a = clampf(1 - d, 0, 1);
            return Rgba{1, 1, 0.92f, a * a};
        });
        return t;
    });
}

Texture skyTexture() {
    MIVREL_ONCE({
        // Rows from the top (zenith) down to just under the horizon.
        Texture t = make(512, 128, "sky");
        fillWith(*t, [](float u, float v) {
            // Up to 0.14 the horizon colour is held, then the blue comes in quickly: at up = 0.57
            // the ratio is 0.5 and the power 0.7 lifts it to about 0.62.
            const float up = 1 - v;  // 0 under the horizon, 1 at the top
            Rgba c = mix(rgb(196, 216, 236), rgb(70, 128, 210), std::pow(clampf((up - 0.14f) / 0.86f, 0, 1), 0.7f));
            // Clouds, thicker low over the horizon.
            const float n = tilingNoise(u, up * 0.5f, 8, 111) * 0.55f + tilingNoise(u, up * 0.5f, 24, 112) * 0.3f +
                            tilingNoise(u, up * 0.5f, 48, 113) * 0.15f;
            // Most clouds a little above the horizon, where a driver sees them.
            const float band = clampf(1 - std::fabs(up - 0.28f) / 0.26f, 0, 1);
            // Noise under 0.52 is clear sky and from 0.77 it is full cloud. The band is 1 at up =
            // 0.28 and fades to 0 at 0.02 and 0.54, so the zenith stays clear.
            const float cloud = clampf((n - 0.52f) * 4, 0, 1) * band;
            return mix(c, rgb(250, 250, 252), cloud * 0.85f);
        });
        return t;
    });
}

}  // namespace mivrel
