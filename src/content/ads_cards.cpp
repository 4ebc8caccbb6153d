/*
 * Paints the advert pictures in memory and pairs each with a line of text in English and Arabic.
 * The picture function turns one row of the shape table into pixel positions and paints from back
 * to front: sky, skyline, road, shadow, cabin, body, lamps, wheels. Each shape ends in
 * Painter::fill, which finds how much of a pixel is covered and blends the colour over what is
 * there, so the order of the calls decides what hides what. The cards hold callbacks that paint
 * and translate later, and the install function hands them to the engine in one service.
 */
#include "content/ads_cards.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "content/game_text.h"
#include "platform/core/math.h"
#include "platform/scene/engine.h"

namespace mivrel {

namespace {

// Channels run from 0 to 1. Shading may push one above 1, and blend clamps it when the pixel is
// written.
struct Rgb {
    float r, g, b;
};

// A t of 0 gives a and 1 gives b. It is not clamped, so callers keep it in range themselves.
Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scale(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }

// A small painter: shapes with soft edges (four samples a pixel), blended
// over what is there.
class Painter {
public:
    explicit Painter(Image& img) : img_(img) {}

    using Inside = std::function<bool(float x, float y)>;
    using Shade = std::function<Rgb(float x, float y)>;

    // The box only limits which pixels are tried and is clipped to the image, so shapes may run
    // off the edges. The inside test decides coverage: with two of four samples inside and an
    // alpha of 0.85, the pixel is blended at 0.425. The shade is asked once, at the pixel's
    // centre.
    void fill(float x0, float y0, float x1, float y1, const Inside& inside, const Shade& shade, float alpha = 1) {
        int ix0 = std::max(0, static_cast<int>(std::floor(x0)));
        int iy0 = std::max(0, static_cast<int>(std::floor(y0)));
        int ix1 = std::min(img_.width - 1, static_cast<int>(std::ceil(x1)));
        int iy1 = std::min(img_.height - 1, static_cast<int>(std::ceil(y1)));
        static constexpr float kSub[4][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
        for (int y = iy0; y <= iy1; ++y)
            for (int x = ix0; x <= ix1; ++x) {
                int n = 0;
                for (auto& s : kSub) n += inside(x + s[0], y + s[1]);
                if (!n) continue;
                blend(x, y, shade(x + 0.5f, y + 0.5f), alpha * n / 4.0f);
            }
    }

    void polygon(const std::vector<Vec2>& pts, const Shade& shade, float alpha = 1) {
        // The box starts inside out, so the first point sets all four sides. With no points it
        // stays that way and fill's loops do not run.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (auto& p : pts) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        fill(
            x0, y0, x1, y1, [&](float x, float y) { return insidePolygon(pts, x, y); }, shade, alpha);
    }
    void polygon(const std::vector<Vec2>& pts, Rgb c, float alpha = 1) {
        polygon(
            pts, [c](float, float) { return c; }, alpha);
    }

    void ellipse(float cx, float cy, float rx, float ry, Rgb c, float alpha = 1) {
        fill(
            cx - rx, cy - ry, cx + rx, cy + ry,
            [=](float x, float y) {
                // Distances are divided by the radii, which turns the ellipse into a unit circle;
                // both radii must be above zero.
                float dx = (x - cx) / rx, dy = (y - cy) / ry;
                return dx * dx + dy * dy <= 1;
            },
            [c](float, float) { return c; }, alpha);
    }
    void circle(float cx, float cy, float r, Rgb c, float alpha = 1) { ellipse(cx, cy, r, r, c, alpha); }

    // The left and top edges belong to the rectangle and the right and bottom ones do not, so two
    // rectangles sharing an edge never both claim a sample.
    void rect(float x0, float y0, float x1, float y1, const Shade& shade, float alpha = 1) {
        fill(
            x0, y0, x1, y1, [=](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, shade, alpha);
    }
    void rect(float x0, float y0, float x1, float y1, Rgb c, float alpha = 1) {
        rect(
            x0, y0, x1, y1, [c](float, float) { return c; }, alpha);
    }

private:
    // Even-odd rule: each edge crossed to the right of the point flips the answer. For the edge
    // (0,0) to (4,4) at y = 1 the crossing is at x = 1, so a point at x = 0.5 flips and one at x =
    // 2 does not. j trails i and starts at the last point, which closes the outline.
    static bool insidePolygon(const std::vector<Vec2>& p, float x, float y) {
        bool in = false;
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
            // The first test passes only when the ends lie on different sides of y, so a level
            // edge is skipped before its zero height could be divided by.
            if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
                in = !in;
        }
        return in;
    }
    void blend(int x, int y, Rgb c, float a) {
        uint8_t* px = img_.pixel(x, y);
        auto ch = [a](uint8_t dst, float src) {
            // Moves the stored byte towards the new colour by the share a: from 100 towards 255 at
            // 0.5 gives 177.5, stored as 178.
            float v = dst + (std::clamp(src, 0.0f, 1.0f) * 255.0f - dst) * a;
            return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
        };
        px[0] = ch(px[0], c.r);
        px[1] = ch(px[1], c.g);
        px[2] = ch(px[2], c.b);
        // A painted pixel ends up opaque; a only weighs the colour.
        px[3] = 255;
    }
    Image& img_;
};

// The silhouette of each car of the garage, in units of the picture's
// height: a hatch, a saloon, a coupe, a muscle car, an estate, a roadster,
// a pick-up, a supercar, a rally car and a van.
struct Shape {
    float length;              // body length
    float bodyHeight;          // from the sills to the waist
    float cabinFrom, cabinTo;  // where the glasshouse meets the waist (0 rear .. 1 front)
    float roofFrom, roofTo;    // where the roof runs
    float cabinHeight;
    float wheel;  // tyre radius
    float ride;   // sills above the road
    bool spoiler;
    Rgb paint;
};

// The row number is the car number, so the order must match the lines in makeHouseAdCards. At a
// height of 256, the first row's length of 1.30 makes a body 332.8 pixels long.
const std::array<Shape, 10> kShapes = {{
    {1.30f, 0.20f, 0.06f, 0.66f, 0.10f, 0.52f, 0.20f, 0.105f, 0.07f, false, {0.93f, 0.93f, 0.95f}},
    {1.55f, 0.19f, 0.24f, 0.72f, 0.32f, 0.60f, 0.18f, 0.105f, 0.07f, false, {0.12f, 0.12f, 0.14f}},
    {1.55f, 0.17f, 0.22f, 0.70f, 0.36f, 0.58f, 0.14f, 0.110f, 0.05f, false, {0.85f, 0.10f, 0.12f}},
    {1.60f, 0.21f, 0.26f, 0.66f, 0.36f, 0.56f, 0.15f, 0.120f, 0.06f, true, {0.98f, 0.80f, 0.10f}},
    {1.55f, 0.22f, 0.04f, 0.70f, 0.06f, 0.58f, 0.19f, 0.115f, 0.09f, false, {0.16f, 0.62f, 0.26f}},
    {1.40f, 0.17f, 0.36f, 0.66f, 0.44f, 0.56f, 0.09f, 0.105f, 0.05f, false, {0.16f, 0.36f, 0.86f}},
    {1.65f, 0.24f, 0.40f, 0.74f, 0.44f, 0.66f, 0.19f, 0.125f, 0.11f, false, {0.55f, 0.24f, 0.70f}},
    {1.60f, 0.15f, 0.28f, 0.72f, 0.40f, 0.58f, 0.12f, 0.110f, 0.04f, true, {0.98f, 0.50f, 0.08f}},
    {1.40f, 0.20f, 0.10f, 0.68f, 0.16f, 0.56f, 0.19f, 0.115f, 0.09f, true, {0.55f, 0.57f, 0.60f}},
    {1.55f, 0.30f, 0.02f, 0.80f, 0.03f, 0.72f, 0.20f, 0.105f, 0.08f, false, {0.95f, 0.95f, 0.92f}},
}};

}  // namespace

// A car number outside 0 to 9 is clamped to the nearest row. The car is sized by the height alone,
// so a wider picture only adds road on both sides.
Texture drawAdCarPicture(int car, int width, int height) {
    const Shape& s = kShapes[static_cast<size_t>(std::clamp(car, 0, 9))];
    auto img = std::make_shared<Image>(width, height, "advert car " + std::to_string(car));
    Painter p(*img);
    const float H = static_cast<float>(height), W = static_cast<float>(width);
    const float horizon = H * 0.58f;

    // Dusk sky, a far skyline, the road with its markings.
    p.rect(0, 0, W, horizon, [&](float, float y) {
        return mix({0.13f, 0.17f, 0.36f}, {0.98f, 0.62f, 0.38f}, y / horizon);
    });
    for (int i = 0; i < 14; ++i) {
        float bx = W * (i / 14.0f), bw = W / 16.0f;
        // The height comes from a sine of the index, not a random number, so the skyline is the
        // same in each picture. Buildings are W/16 wide and W/14 apart, which leaves gaps of sky.
        float bh = H * (0.08f + 0.12f * std::fabs(std::sin(i * 2.3f + 1.1f)));
        p.rect(bx, horizon - bh, bx + bw, horizon, {0.20f, 0.18f, 0.28f}, 0.85f);
    }
    p.rect(0, horizon, W, H, [&](float, float y) {
        return mix({0.32f, 0.32f, 0.35f}, {0.20f, 0.20f, 0.22f}, (y - horizon) / (H - horizon));
    });
    p.rect(0, horizon, W, horizon + H * 0.02f, {0.75f, 0.75f, 0.72f});
    for (float x = 10; x < W; x += W / 6) p.rect(x, H * 0.90f, x + W / 12, H * 0.925f, {0.95f, 0.93f, 0.85f});

    // The car, facing right.
    const float ground = H * 0.86f;
    const float L = s.length * H, cx = W * 0.5f;
    const float xr = cx - L / 2, xf = cx + L / 2;
    const float r = s.wheel * H;
    const float yb = ground - s.ride * H;
    const float yt = yb - s.bodyHeight * H;
    const float roof = yt - s.cabinHeight * H;
    // Turns a place along the car, 0 at the tail and 1 at the nose, into a pixel column.
    auto at = [&](float t) { return xr + L * t; };

    p.ellipse(cx, ground + 2, L * 0.55f, H * 0.035f, {0, 0, 0}, 0.45f);  // shadow

    Rgb paint = s.paint;
    // Cabin and body share this shade, measured from roof to sills, so the paint darkens evenly
    // from 1.18 to 0.73 of its colour with no step at the waist.
    auto bodyShade = [&](float, float y) {
        float t = std::clamp((y - roof) / (yb - roof), 0.0f, 1.0f);
        return scale(paint, 1.18f - 0.45f * t);
    };
    // Glasshouse first, so the waist line of the body sits over it.
    p.polygon({{at(s.cabinFrom), yt + 2}, {at(s.roofFrom), roof}, {at(s.roofTo), roof}, {at(s.cabinTo), yt + 2}},
              bodyShade);
    // The glass is drawn this much inside the cabin outline, about 4.6 pixels at a height of 256,
    // so a painted frame stays visible around it.
    const float inset = H * 0.018f;
    Rgb glass{0.55f, 0.72f, 0.85f};
    auto glassShade = [&](float, float y) {
        return mix({0.80f, 0.90f, 0.98f}, {0.25f, 0.35f, 0.48f}, (y - roof) / (yt - roof));
    };
    // Only car 5, with a cabin height of 0.09, takes the other branch.
    if (s.cabinHeight > 0.1f) {
        p.polygon({{at(s.cabinFrom) + inset * 1.6f, yt},
                   {at(s.roofFrom) + inset, roof + inset},
                   {at(s.roofTo) - inset, roof + inset},
                   {at(s.cabinTo) - inset * 1.8f, yt}},
                  glassShade);
        // The pillar stands midway along the roof and is painted over the glass, splitting it into
        // two windows.
        float pillar = at((s.roofFrom + s.roofTo) / 2);
        p.rect(pillar - H * 0.012f, roof, pillar + H * 0.012f, yt, bodyShade);
    } else {
        // A roadster: a low screen and the driver's headrest.
        p.polygon(
            {{at(s.cabinTo) - inset * 3, yt}, {at(s.roofTo), roof}, {at(s.roofTo) + inset, roof}, {at(s.cabinTo), yt}},
            glass, 0.8f);
        p.ellipse(at(s.roofFrom), yt - H * 0.03f, H * 0.03f, H * 0.04f, {0.1f, 0.1f, 0.1f});
    }

    // The outline runs from the rear sill up the tail, along the waist and down the nose. It must
    // stay in this order, or the edges would cross and the even-odd test would leave holes.
    std::vector<Vec2> body = {{xr, yb},
                              {xr - H * 0.01f, yt + H * 0.05f},
                              {xr + H * 0.02f, yt},
                              {xf - L * 0.22f, yt + H * 0.01f},
                              {xf - H * 0.02f, yt + H * 0.05f},
                              {xf + H * 0.01f, yb - H * 0.05f},
                              {xf - H * 0.01f, yb}};
    p.polygon(body, bodyShade);
    p.rect(xr + L * 0.05f, yt + (yb - yt) * 0.45f, xf - L * 0.05f, yt + (yb - yt) * 0.52f,
           [&](float, float) { return scale(paint, 0.7f); });  // the door line
    if (s.spoiler) {
        // The wing floats above the waist, and the dark post drawn next fills the gap below it.
        p.rect(xr - H * 0.01f, yt - H * 0.05f, xr + L * 0.10f, yt - H * 0.03f,
               [&](float, float) { return scale(paint, 0.8f); });
        p.rect(xr + L * 0.03f, yt - H * 0.03f, xr + L * 0.05f, yt, {0.1f, 0.1f, 0.1f});
    }
    // Lights: head lamp at the front, tail lamp at the back.
    p.ellipse(xf - H * 0.025f, yt + H * 0.035f, H * 0.028f, H * 0.018f, {1.0f, 0.95f, 0.7f});
    p.rect(xr - H * 0.008f, yt + H * 0.02f, xr + H * 0.02f, yt + H * 0.05f, {0.9f, 0.1f, 0.1f});
    // A beam of light on the road ahead.
    p.polygon({{xf, yt + H * 0.035f}, {W, ground - H * 0.05f}, {W, ground + H * 0.06f}}, {1.0f, 0.95f, 0.75f}, 0.18f);

    // Wheels in their arches.
    for (float t : {0.19f, 0.81f}) {
        float wx = at(t), wy = ground - r;
        p.circle(wx, wy, r * 1.16f, {0.05f, 0.05f, 0.06f});
        p.circle(wx, wy, r, {0.12f, 0.12f, 0.13f});
        p.circle(wx, wy, r * 0.58f, {0.78f, 0.79f, 0.82f});
        for (int k = 0; k < 5; ++k) {
            // Five bolts, 72 degrees apart.
            float a = k * 2 * kPi / 5;
            p.circle(wx + std::cos(a) * r * 0.36f, wy + std::sin(a) * r * 0.36f, r * 0.09f, {0.35f, 0.36f, 0.4f});
        }
        p.circle(wx, wy, r * 0.14f, {0.45f, 0.46f, 0.5f});
    }
    img->version++;
    return img;
}

std::vector<HouseAdCard> makeHouseAdCards() {
    // The table is static because the lineNow callbacks read it after this function has returned.
    // English comes first in each pair, as gameText is given it.
    static const char* kLines[10][2] = {
        {"Ten cars wait in the garage. Which one is yours?", "عشر سيارات تنتظرك في المرآب. أيّها سيارتك؟"},
        {"New colours, new tyres, new styles: make it yours.",
         "ألوان جديدة وإطارات جديدة وأشكال جديدة: اجعلها سيارتك."},
        {"Four tracks, six challenges each. Beat them all.", "أربع حلبات، في كل منها ستة تحديات. اهزمها كلها."},
        {"Ride for cash: three clean minutes pay $1000.", "قُد من أجل المال: ثلاث دقائق دون اصطدام تدفع 1000$."},
        {"The police are on patrol. Can you get away?", "الشرطة في دورية. هل تستطيع الهرب؟"},
        {"Park it right: the parking test is open.", "اركن بإتقان: اختبار الركن مفتوح."},
        {"Deliver the load: the trucks test is waiting.", "أوصل الحمولة: اختبار الشاحنات بانتظارك."},
        {"Jump, grab the coins, land it: the stunt course.", "اقفز واجمع العملات واهبط بسلام: مضمار الحركات."},
        {"Taxi! Passengers are waiting all over the city.", "تاكسي! الركاب ينتظرون في كل أنحاء المدينة."},
        {"Hold your speed: the speed test has a prize.", "حافظ على سرعتك: لاختبار السرعة جائزة."},
    };
    std::vector<HouseAdCard> cards;
    // Each picture is painted when its card is first shown; each line is
    // put in the player's language then.
    for (int car = 0; car < 10; ++car) {
        HouseAdCard c{nullptr, kLines[car][0], [car] { return drawAdCarPicture(car); }, {}};
        // The number is captured by value, since the loop variable is gone by the time the
        // callback runs.
        c.lineNow = [car] { return gameText(kLines[car][0], kLines[car][1]); };
        cards.push_back(std::move(c));
    }
    return cards;
}

HouseAdWords houseAdWords() {
    HouseAdWords w;
    w.advert = gameText("Advert", "إعلان");
    w.rewardEarned = gameText("Reward earned", "حصلت على المكافأة");
    // The countdown text is built at each call, so it carries the current number of seconds.
    w.rewardIn = [](int s) {
        return gameText("Reward in " + std::to_string(s) + " s", "المكافأة بعد " + std::to_string(s) + " ث");
    };
    return w;
}

void installHouseAdvertising() {
    auto service = std::make_shared<HouseAdService>(makeHouseAdCards());
    // The function itself is handed over, not its result, so the words are not fixed at install
    // time.
    service->words = houseAdWords;
    Engine::get().installAds(service);
}

}  // namespace mivrel
