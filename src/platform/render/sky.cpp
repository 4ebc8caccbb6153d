#include "platform/render/sky.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/mesh_builder.h"

namespace mivrel {

namespace {
constexpr float kBelowHorizon = -0.25f;  // radians: the dome reaches under the horizon
}

float skyRotationDegrees(const Material& sky) { return sky.getFloat("_Rotation", 0); }

Quat skyRotation(const Material& sky) { return Quat::euler(0, skyRotationDegrees(sky), 0); }

Vec2 skyTexcoord(Vec3 dir, float rotationDegrees) {
    // Into the dome's own frame, then heading and elevation.
    const Vec3 d = (Quat::euler(0, rotationDegrees, 0).inverse() * dir).normalized();
    float heading = std::atan2(d.x, d.z) / (2 * kPi);
    if (heading < 0) heading += 1;
    const float el = std::asin(clampf(d.y, -1, 1));
    return {heading, clampf((el - kBelowHorizon) / (kPi / 2 - kBelowHorizon), 0, 1)};
}

MeshPtr makeSkyDome(int segments, int rings) {
    // Rows of vertices from straight down to the top, u running with the
    // heading (atan2(x, z)) and v with the height, as skyTexcoord reads them.
    // Under kBelowHorizon the texture's bottom row repeats: a whole sphere,
    // so the sky covers every pixel nothing else does. Rows also at the
    // heights where the sky fades into the fog (kSkyVertex), which the
    // vertices work out.
    std::vector<float> rows;  // elevations, radians
    const int below = 2;
    for (int j = -below; j < 0; ++j) rows.push_back(kBelowHorizon + (-kPi / 2 - kBelowHorizon) * (-j) / below);
    for (int j = 0; j <= rings; ++j)
        rows.push_back(kBelowHorizon + static_cast<float>(j) / rings * (kPi / 2 - kBelowHorizon));
    for (float y : {-0.02f, 0.03f, 0.08f, 0.13f, 0.18f}) rows.push_back(std::asin(y));
    std::sort(rows.begin(), rows.end());
    MeshBuilder b;
    for (float el : rows) {
        const float v = std::max(0.f, (el - kBelowHorizon) / (kPi / 2 - kBelowHorizon));
        for (int i = 0; i <= segments; ++i) {
            const float u = static_cast<float>(i) / segments;
            const float h = u * 2 * kPi;
            const Vec3 d{std::cos(el) * std::sin(h), std::sin(el), std::cos(el) * std::cos(h)};
            b.vertex(d, -d, {u, v});
        }
    }
    const uint32_t row = segments + 1;
    for (size_t j = 0; j + 1 < rows.size(); ++j)
        for (int i = 0; i < segments; ++i) {
            const uint32_t a = static_cast<uint32_t>(j) * row + i, c = a + row;
            // Seen from inside.
            b.indices(a, c, c + 1);
            b.indices(a, c + 1, a + 1);
        }
    return b.build();
}

Image defaultSkyImage() {
    Image img(8, 64, "sky");
    for (int y = 0; y < 64; ++y) {
        const float t = 1.0f - static_cast<float>(y) / 63.0f;  // 0 at the bottom row, 1 at the top
        const float r = 0.72f + (0.30f - 0.72f) * t, g = 0.82f + (0.52f - 0.82f) * t, bl = 0.95f + (0.86f - 0.95f) * t;
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = img.pixel(x, y);
            p[0] = static_cast<uint8_t>(r * 255);
            p[1] = static_cast<uint8_t>(g * 255);
            p[2] = static_cast<uint8_t>(bl * 255);
            p[3] = 255;
        }
    }
    return img;
}

}  // namespace mivrel
