/*
 * Builds the articulated truck and the record of sizes that physics reads. Both come from the same
 * constants, given in the model's frame with the ground at y = 0 and +z ahead, so the collider and
 * wheel positions match what is drawn. The trailer, chassis, tail lamps, physics wheels and shadow
 * hang under the root. The cab, its front wheels and its headlights hang under "head", whose
 * origin is the coupling, so turning that one object swings them together.
 */
#include "content/models/vehicle_models.h"

#include "content/models/model_kit.h"
#include "content/textures/car_textures.h"
#include "content/textures/world_textures.h"

namespace mivrel {

using kit::rgb;

namespace {

// Metres, as are the constants below. The trailer ends at z = 2.6 and the cab starts at 3.0; the
// 0.4 m between them leaves room for the exhaust stacks and for the head to swivel.
constexpr float kWheelR = 0.52f, kWheelW = 0.36f, kWidth = 2.5f;
constexpr float kTrailerBack = -5.2f, kTrailerFront = 2.6f, kTrailerFloor = 1.25f, kTrailerTop = 4.0f;
constexpr float kCabBack = 3.0f, kCabFront = 5.3f, kCabTop = 3.3f;
const Vec3 kPivot{0, 1.2f, 2.1f};

// Built on the first call and shared from then on by the driven wheels and the head's front
// wheels, on each truck made. Changing the returned mesh would change them all.
MeshPtr wheelMesh() {
    static MeshPtr m = [] {
        MeshBuilder b;
        b.cylinder({0, 0, 0}, {1, 0, 0}, kWheelR, kWheelW, 20, {kTreadUvMin, kTreadUvMin}, {kTreadUvMax, kTreadUvMax});
        return b.build();
    }();
    return m;
}

Material tyreMaterial() { return kit::glossy({1, 1, 1, 1}, 0.15f, tyreTextures()[14]); }

}  // namespace

const TruckModelInfo& truckModelInfo() {
    static const TruckModelInfo info = [] {
        TruckModelInfo t{};
        // The extra 0.3 m covers the bumper, which reaches 0.225 m past the cab's front. That
        // makes 5.3 + 0.3 + 5.2 = 10.8 m.
        t.length = kCabFront + 0.3f - kTrailerBack;
        t.width = kWidth;
        t.height = kTrailerTop;
        t.wheelRadius = kWheelR;
        t.wheelWidth = kWheelW;
        // Puts the tyre's outer side 5 cm inside the body's: 1.25 - 0.18 - 0.05 = 1.02 for the
        // centre, so the tyre ends at 1.20. makeTruckModel repeats this formula for the mudguards,
        // the fixed axle and the head's wheels; change them together.
        const float x = kWidth / 2 - kWheelW / 2 - 0.05f;
        // The front physics wheels stand under the coupling, not under the cab, whose own front
        // wheels are visual parts of the head.
        t.wheelFL = {-x, kWheelR, kPivot.z};
        t.wheelFR = {x, kWheelR, kPivot.z};
        t.wheelRL = {-x, kWheelR, kTrailerBack + 1.4f};
        t.wheelRR = {x, kWheelR, kTrailerBack + 1.4f};
        // The box starts 0.6 m above the ground, which leaves the wheels room beneath it. It runs
        // from y = 0.6 to 4.0, hence a centre at 2.3 and a height of 3.4.
        t.bodyCenter = {0, (0.6f + kTrailerTop) / 2, (kTrailerBack + kCabFront) / 2};
        t.bodySize = {kWidth, kTrailerTop - 0.6f, kCabFront - kTrailerBack};
        t.headPivot = kPivot;
        return t;
    }();
    return info;
}

GameObject& makeTruckModel(Scene& s, Transform* parent) {
    GameObject& root = s.createObject("truck", parent);
    Transform* rt = &root.transform();
    const TruckModelInfo& info = truckModelInfo();

    // The trailer: a box with a dark base rail.
    {
        MeshBuilder b(2);
        b.setSubmesh(0);
        const float len = kTrailerFront - kTrailerBack;
        b.box({0, (kTrailerFloor + kTrailerTop) / 2, (kTrailerBack + kTrailerFront) / 2},
              {kWidth, kTrailerTop - kTrailerFloor, len}, BoxUv::tiled(2.4f));
        b.setSubmesh(1);
        // The rail is 4 cm wider and longer than the trailer and its top rises 1 cm above the
        // trailer's floor, so no side faces coincide and no gap shows between them.
        b.box({0, kTrailerFloor - 0.1f, (kTrailerBack + kTrailerFront) / 2}, {kWidth + 0.04f, 0.22f, len + 0.04f});
        kit::part(s, "trailer", rt, b.build(),
                  {kit::matte(rgb(225, 228, 232), concreteTexture()), kit::matte(rgb(40, 40, 44))});
    }
    // Chassis, mudguards and the static second trailer axle.
    {
        MeshBuilder b(3);
        b.setSubmesh(0);
        for (float x : {-0.5f, 0.5f})
            b.box({x, 0.95f, (kTrailerBack + kCabFront) / 2}, {0.22f, 0.3f, kCabFront - kTrailerBack - 0.4f});
        const float x = kWidth / 2 - kWheelW / 2 - 0.05f;
        // One pair of guards for each trailer axle and one for the wheels under the coupling. They
        // start 7 cm above the tyres, whose tops are at 1.04 m.
        for (float z : {kTrailerBack + 1.4f, kTrailerBack + 2.6f, kPivot.z})
            for (float sx : {-1.f, 1.f})
                b.box({sx * (x + 0.02f), kWheelR * 2 + 0.1f, z}, {kWheelW + 0.12f, 0.06f, kWheelR * 2.4f});
        b.setSubmesh(1);
        b.box({0, kPivot.y - 0.02f, kPivot.z}, {1.2f, 0.12f, 1.2f});  // the coupling plate
        b.setSubmesh(2);
        // This axle is baked into the chassis mesh, so its wheels neither turn nor follow the
        // suspension. At 1.2 m from the driven rear axle, tyres 1.04 m across stay 16 cm apart.
        for (float sx : {-1.f, 1.f})
            b.cylinder({sx * x, kWheelR, kTrailerBack + 2.6f}, {1, 0, 0}, kWheelR, kWheelW, 16);
        kit::part(s, "chassis", rt, b.build(),
                  {kit::matte(rgb(36, 36, 40)), kit::glossy(rgb(180, 180, 184), 0.6f), kit::matte(rgb(30, 30, 32))});
    }
    // The head: cab, grille, glass, its own front wheels and headlights.
    GameObject& head = s.createObject("head", rt);
    head.transform().setLocalPosition(kPivot);
    {
        // Everything of the head is built around the pivot.
        const Vec3 o = -kPivot;
        MeshBuilder paint, trim(4), glass;
        paint.box(o + Vec3{0, (1.0f + kCabTop) / 2, (kCabBack + kCabFront) / 2},
                  {kWidth - 0.1f, kCabTop - 1.0f, kCabFront - kCabBack});
        paint.box(o + Vec3{0, kCabTop + 0.25f, kCabBack + 0.5f}, {kWidth - 0.4f, 0.5f, 1.0f});  // roof fairing
        // Windscreen and side windows.
        const float zf = kCabFront + 0.005f, y0 = 2.1f, y1 = kCabTop - 0.15f, xw = kWidth / 2 - 0.2f;
        glass.quad(o + Vec3{xw, y0, zf}, o + Vec3{xw, y1, zf}, o + Vec3{-xw, y1, zf}, o + Vec3{-xw, y0, zf});
        const float xs = kWidth / 2 - 0.045f;
        // Corners run clockwise as seen from outside, so the left window starts from its front
        // edge and the right one from its rear edge.
        glass.quad(o + Vec3{xs, y0, kCabFront - 1.1f}, o + Vec3{xs, y1, kCabFront - 1.1f},
                   o + Vec3{xs, y1, kCabFront - 0.15f}, o + Vec3{xs, y0, kCabFront - 0.15f});
        glass.quad(o + Vec3{-xs, y0, kCabFront - 0.15f}, o + Vec3{-xs, y1, kCabFront - 0.15f},
                   o + Vec3{-xs, y1, kCabFront - 1.1f}, o + Vec3{-xs, y0, kCabFront - 1.1f});
        trim.setSubmesh(0);
        trim.box(o + Vec3{0, 0.75f, kCabFront + 0.1f}, {kWidth, 0.4f, 0.25f});  // bumper
        trim.box(o + Vec3{0, 1.45f, kCabFront + 0.01f}, {1.3f, 0.8f, 0.04f});   // grille
        trim.setSubmesh(1);
        // Bars at y = 1.15, 1.31 and on up to 1.79, inside the grille's span of 1.05 to 1.85.
        // Their faces stand 1.5 cm ahead of the grille.
        for (float y = 1.15f; y < 1.8f; y += 0.16f) trim.box(o + Vec3{0, y, kCabFront + 0.035f}, {1.2f, 0.05f, 0.02f});
        for (float sx : {-1.f, 1.f})
            trim.cylinder(o + Vec3{sx * 1.05f, 2.4f, kCabBack - 0.1f}, {0, 1, 0}, 0.08f, 2.2f, 8);  // exhaust stacks
        trim.setSubmesh(2);
        const float hx = kWidth / 2 - 0.35f;
        for (float sx : {-1.f, 1.f}) trim.box(o + Vec3{sx * hx, 1.05f, kCabFront + 0.02f}, {0.4f, 0.2f, 0.04f});
        trim.setSubmesh(3);
        trim.cylinder(o + Vec3{0, kWheelR, kCabFront - 0.9f}, {1, 0, 0}, 0.08f, kWidth - 0.5f, 8);  // front axle
        kit::part(s, "cab", &head.transform(), paint.build(), {kit::glossy(rgb(200, 40, 36), 0.5f)});
        kit::part(s, "cabglass", &head.transform(), glass.build(), {kit::glass(rgb(40, 60, 80), 0.6f)});
        kit::part(s, "cabtrim", &head.transform(), trim.build(),
                  {kit::matte(rgb(36, 36, 40)), kit::glossy(rgb(205, 206, 210), 0.9f), kit::glowing(rgb(255, 248, 220)),
                   kit::matte(rgb(30, 30, 32))});
        const float wx = kWidth / 2 - kWheelW / 2 - 0.05f;
        for (float sx : {-1.f, 1.f}) {
            GameObject& w =
                kit::part(s, sx < 0 ? "frontwheelL" : "frontwheelR", &head.transform(), wheelMesh(), {tyreMaterial()});
            w.transform().setLocalPosition(o + Vec3{sx * wx, kWheelR, kCabFront - 0.9f});
        }
        for (int k = 0; k < 2; ++k) {
            GameObject& light = s.createObject(k == 0 ? "light1" : "light2", &head.transform());
            light.transform().setLocalPosition(o + Vec3{(k == 0 ? -1.f : 1.f) * hx, 1.05f, kCabFront + 0.05f});
            MeshBuilder glow, pool;
            glow.quad({-0.45f, -0.35f, 0.02f}, {-0.45f, 0.35f, 0.02f}, {0.45f, 0.35f, 0.02f}, {0.45f, -0.35f, 0.02f});
            kit::part(s, "glow", &light.transform(), glow.build(),
                      {kit::beam(rgb(255, 245, 210), glowTexture(), 0.9f)});
            // The light is 1.05 m up, so y = -1.0 lays the pool 5 cm above the ground. Being under
            // the head, the pool swings with the steering.
            pool.quad({2, -1.0f, 1.5f}, {-2, -1.0f, 1.5f}, {-2, -1.0f, 12}, {2, -1.0f, 12});
            kit::part(s, "pool", &light.transform(), pool.build(),
                      {kit::beam(rgb(255, 240, 200), glowTexture(), 0.3f)});
            light.setActive(false);
        }
    }
    // Tail lamps on the trailer's back, with the lamps the drive model lights.
    {
        // The same two points place the unlit lamp boxes and both sets of lit lamps, so moving a
        // lamp here moves them together.
        const Vec3 tail[2] = {{-(kWidth / 2 - 0.3f), 1.0f, kTrailerBack - 0.01f},
                              {kWidth / 2 - 0.3f, 1.0f, kTrailerBack - 0.01f}};
        MeshBuilder b;
        for (const Vec3& p : tail) b.box(p, {0.4f, 0.16f, 0.04f});
        kit::part(s, "taillamps", rt, b.build(), {kit::matte(rgb(150, 20, 18))});
        kit::rearLamps(s, rt, "brakelights", tail, rgb(255, 40, 30), {0.7f, 0.35f}, false);
        kit::rearLamps(s, rt, "reverselights", tail, rgb(255, 255, 240), {0.3f, 0.2f}, true);
    }
    // The order of pos and names must match, since k indexes both.
    const Vec3 pos[4] = {info.wheelFL, info.wheelFR, info.wheelRL, info.wheelRR};
    const char* names[4] = {"wheelFL", "wheelFR", "wheelRL", "wheelRR"};
    for (int k = 0; k < 4; ++k) {
        GameObject& w = kit::part(s, names[k], rt, wheelMesh(), {tyreMaterial()});
        w.transform().setLocalPosition(pos[k]);
    }
    MeshBuilder sh;
    // The shadow reaches past the body so that its soft edge shows: half its length is 5.94 m
    // against the body's 5.25, and half its width 1.625 m against 1.25.
    const float hl = info.length * 0.55f, hw = kWidth * 0.65f, zc = (kTrailerBack + kCabFront) / 2;
    sh.quad({hw, 0.03f, zc - hl}, {-hw, 0.03f, zc - hl}, {-hw, 0.03f, zc + hl}, {hw, 0.03f, zc + hl});
    Material m = kit::beam({0, 0, 0, 1}, glowTexture(), 0.55f);
    // The shadow is seen from above only, so beam's second side is turned off; the corners
    // therefore have to stay clockwise from above.
    m.doubleSided = false;
    kit::part(s, "shadow", rt, sh.build(), {m});
    return root;
}

}  // namespace mivrel
