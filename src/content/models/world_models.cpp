/*
 * Builds a scene's scenery: ground, roads, buildings, trees, props, particle effects, and the sky
 * with its sun. The solid pieces are shaped round a local origin, handed with their materials to
 * kit::part, then moved to their place in the world. Flat surfaces lie at staggered heights so
 * that overlapping ones do not flicker: roads and junctions at 0.02 m, crossings and parking bays
 * at 0.025 m, painted lines at 0.03 m. Coins, cones and street lamps share meshes between calls,
 * while trees, taller buildings and lamps carry coarser meshes for the distance. The builders do
 * not call one another, so a scene may use them in whatever order suits it.
 */
#include "content/models/world_models.h"

#include <algorithm>
#include <cmath>

#include "content/models/model_kit.h"
#include "content/textures/world_textures.h"

namespace mivrel {

using kit::rgb;

namespace {

Quat yaw(float degrees) { return Quat::euler(0, degrees, 0); }

// A flat rectangle lying on y = h in the object's frame, x across, z along,
// its texture repeating every `tile` metres (v along z).
void flatRect(MeshBuilder& b, float halfX, float halfZ, float h, float tileU, float tileV) {
    // Repeats of the texture across and along: a roof 20 m wide with a 4 m tile gets u = 5. The
    // tile sizes must not be zero.
    const float u = 2 * halfX / tileU, v = 2 * halfZ / tileV;
    // Seen from above: bottom-left at the back left, then forward.
    b.quad({-halfX, h, -halfZ}, {-halfX, h, halfZ}, {halfX, h, halfZ}, {halfX, h, -halfZ}, {0, 0}, {u, v});
}

}  // namespace

namespace {

// Smooth value noise of the plane (0..1), for the ground's colour patches.
float hash2(int x, int z) {
    // Unsigned arithmetic, so negative cells and overflow wrap in a defined way and the same cell
    // gives the same value on each run. Signed multiplication here would be undefined on overflow.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // The lowest 16 bits of the mixed value, scaled so that 0 gives 0 and 65535 gives exactly 1.
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.f;
}

float valueNoise(float x, float z) {
    // floor and not a bare cast, which rounds towards zero: x = -0.25 belongs to cell -1 with fx =
    // 0.75, whereas a cast would give cell 0 and a negative fraction.
    const int xi = static_cast<int>(std::floor(x)), zi = static_cast<int>(std::floor(z));
    float fx = x - xi, fz = z - zi;
    // Eases the fraction so that the slope is zero at cell borders and no creases show there: 0.5
    // stays 0.5, while 0.75 becomes 0.5625 * 1.5 = 0.84.
    fx = fx * fx * (3 - 2 * fx);
    fz = fz * fz * (3 - 2 * fz);
    const float a = hash2(xi, zi), b = hash2(xi + 1, zi), c = hash2(xi, zi + 1), d = hash2(xi + 1, zi + 1);
    // Blends along x on the near and the far edge of the cell, then between those two along z.
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fz;
}

// Depends on the world position alone, so vertices that two ground pieces share at a border get
// the same colour and no seam shows.
Color surfaceColor(Surface surface, Vec3 world) {
    // Broad patches of 23 m carry 0.6 of the weight and finer ones of 7 m carry 0.4. The weights
    // add up to 1, which keeps n within 0..1 and the colour between its two ends. The shift by 31
    // reads the finer layer from another part of the noise, so the two do not line up at the
    // origin.
    const float n = valueNoise(world.x / 23, world.z / 23) * 0.6f + valueNoise(world.x / 7 + 31, world.z / 7) * 0.4f;
    auto between = [&](Color a, Color b) {
        return Color{a.r + (b.r - a.r) * n, a.g + (b.g - a.g) * n, a.b + (b.b - a.b) * n, 1};
    };
    switch (surface) {
        case Surface::Grass: return between(rgb(74, 118, 46), rgb(112, 150, 62));
        case Surface::Sand: return between(rgb(196, 170, 120), rgb(224, 202, 150));
        case Surface::Asphalt: return between(rgb(70, 71, 74), rgb(88, 89, 92));
        case Surface::Concrete: return between(rgb(140, 140, 136), rgb(164, 164, 160));
    }
    // Plain white for a value outside the cases above.
    return {1, 1, 1, 1};
}

}  // namespace

GameObject& makeGround(Scene& s, Vec3 center, Vec2 size, Surface surface) {
    // Patches of colour on a grid instead of a texture: the widest
    // surface of a scene then costs no texture fetch per pixel, which on a
    // software rasteriser is the dearest part of a frame. The ground comes
    // in pieces of 100 m, so the pieces out of view are culled.
    GameObject& root = s.createObject("ground");
    root.transform().setPosition(center);
    // Cells of 50 m: thin slivers of far-off cells cost a software
    // rasteriser more than their pixels are worth.
    const float piece = 100, cell = 50;
    // Rounded up and then divided evenly, so pieces are at most 100 m and fill the size exactly:
    // 250 m gives 3 pieces of 83.3 m, each with 2 cells of 41.7 m. The floor of 1 keeps the
    // divisions below from dividing by zero.
    const int px = std::max(1, static_cast<int>(std::ceil(size.x / piece))),
              pz = std::max(1, static_cast<int>(std::ceil(size.y / piece)));
    const float wx = size.x / px, wz = size.y / pz;
    // White, because the vertex colours carry the ground's look.
    Material m = kit::matte({1, 1, 1, 1});
    // Paving lies on the soil; both draw after what stands on them.
    m.drawOrder = (surface == Surface::Grass || surface == Surface::Sand) ? 20 : 15;
    for (int i = 0; i < px; ++i)
        for (int k = 0; k < pz; ++k) {
            const Vec3 origin{-size.x / 2 + i * wx, 0, -size.y / 2 + k * wz};  // the piece's back-left corner
            const int nx = std::max(1, static_cast<int>(std::ceil(wx / cell))),
                      nz = std::max(1, static_cast<int>(std::ceil(wz / cell)));
            MeshBuilder b;
            for (int z = 0; z <= nz; ++z)
                for (int x = 0; x <= nx; ++x) {
                    const Vec3 p{x * wx / nx, 0, z * wz / nz};
                    // The position is put back into world space for the colour, while the vertex
                    // itself stays relative to the piece's corner.
                    b.setColor(surfaceColor(surface, center + origin + p));
                    b.vertex(p, {0, 1, 0}, {p.x / cell, p.z / cell});
                }
            // One more vertex than cells in a row, so a + row is the vertex straight ahead of a.
            const uint32_t row = nx + 1;
            for (int z = 0; z < nz; ++z)
                for (int x = 0; x < nx; ++x) {
                    const uint32_t a = z * row + x;
                    // Clockwise seen from above: back-left, front-left, front-right.
                    b.indices(a, a + row, a + row + 1);
                    b.indices(a, a + row + 1, a + 1);
                }
            GameObject& g = kit::part(s, "groundpiece", &root.transform(), b.build(), {m}, true);
            // Relative to the root, which already stands at `center`; adding the centre here again
            // would shift the piece twice.
            g.transform().setLocalPosition(origin);
        }
    return root;
}

GameObject& makeRoad(Scene& s, Vec3 from, Vec3 to, float width, RoadKind kind) {
    const Vec3 d = to - from;
    // Length and heading use x and z alone. With ends at different heights the strip stays level,
    // at their mean height.
    const float len = std::sqrt(d.x * d.x + d.z * d.z);
    MeshBuilder b;
    Texture tex = kind == RoadKind::TwoLane    ? roadTexture()
                  : kind == RoadKind::FourLane ? roadWideTexture()
                                               : asphaltTexture();
    // The texture spans the road's width once and repeats along it.
    const float halfZ = len / 2;
    b.quad({-width / 2, 0.02f, -halfZ}, {-width / 2, 0.02f, halfZ}, {width / 2, 0.02f, halfZ},
           {width / 2, 0.02f, -halfZ}, {0, 0}, {1, len / kRoadTileMetres});
    GameObject& g = kit::part(s, "road", nullptr, b.build(), {kit::matte({1, 1, 1, 1}, tex)}, true);
    // The strip is built along z about its middle, so it goes to the midpoint and turns by its
    // heading from +z: a road towards +x has d = (10, 0, 0) and atan2(10, 0), which is 90 degrees.
    g.transform().setPositionAndRotation((from + to) * 0.5f, Quat::euler(0, std::atan2(d.x, d.z) * kRad2Deg, 0));
    // Keeps the ends and width as they were passed in, since the mesh holds them only in its own
    // turned frame.
    auto& piece = g.addComponent<RoadPiece>();
    piece.from = from;
    piece.to = to;
    piece.width = width;
    return g;
}

GameObject& makeJunction(Scene& s, Vec3 center, float size) {
    MeshBuilder b(2);
    // The band is at most 3 m, and a quarter of the size on small junctions, so the crossings of
    // opposite sides cannot meet: a 10 m junction has bands of 2.5 m with 5 m between them.
    const float h = size / 2, band = std::min(3.0f, size * 0.25f);
    b.setSubmesh(0);
    b.quad({-h, 0.02f, -h}, {-h, 0.02f, h}, {h, 0.02f, h}, {h, 0.02f, -h}, {0, 0}, {size / 6, size / 6});
    // Crossing bands on the four sides, the stop line on the outer edge;
    // the corners stay plain asphalt.
    b.setSubmesh(1);
    for (int k = 0; k < 4; ++k) {
        // The same band is laid four times, turned by 90 degrees each time. The transform stays in
        // force until it is reset below.
        b.setTransform(Mat4::rotation(yaw(90.f * k)));
        // Each band stops short of the corners by its own width, so neighbouring bands touch at a
        // point and do not overlap.
        const float x = h - band;
        b.quad({-x, 0.025f, h - band}, {-x, 0.025f, h}, {x, 0.025f, h}, {x, 0.025f, h - band}, {0, 1}, {1, 0.6f});
    }
    b.resetTransform();
    GameObject& g =
        kit::part(s, "junction", nullptr, b.build(),
                  {kit::matte({1, 1, 1, 1}, asphaltTexture()), kit::matte({1, 1, 1, 1}, crossingTexture())}, true);
    g.transform().setPosition(center);
    return g;
}

GameObject& makePavement(Scene& s, Vec3 center, Vec2 size) {
    MeshBuilder b;
    // The slab's underside rests on the ground and cannot be seen, so that face is left out.
    b.box({0, 0.075f, 0}, {size.x, 0.15f, size.y}, BoxUv::tiled(2), MeshBuilder::kAll & ~MeshBuilder::kNegY);
    GameObject& g = kit::part(s, "pavement", nullptr, b.build(), {kit::matte({1, 1, 1, 1}, sidewalkTexture())}, true);
    g.transform().setPosition(center);
    return g;
}

GameObject& makeBuilding(Scene& s, Vec3 base, Vec3 size, int style, float yawDegrees) {
    // Walls in whole window bays and floors, so windows meet the corners.
    // The walls and the roof are the whole building from afar; near by, the
    // roof has its parapet and plant room.
    const float hx = size.x / 2, hz = size.z / 2, H = size.y;
    // Buildings under 14 m get a shop front as ground floor, 1.2 storeys high. For taller ones
    // groundFloor is 0, and the facade starts at the ground.
    const bool shop = H < 14;
    const float groundFloor = shop ? kFloorMetres * 1.2f : 0;
    // Adds walls and roof to whichever builder is passed, so the near and far meshes of a tall
    // building have the same outline and the switch between them does not jump.
    auto shell = [&](MeshBuilder& b) {
        auto wall = [&](Vec3 a, Vec3 d, float width) {
            // a, d: the wall's bottom corners, left and right as seen from outside.
            const float bays = std::max(1.f, std::round(width / kFloorMetres));
            // Whole storeys, at least one: the texture stretches a little to fit the wall instead
            // of cutting a row of windows.
            const float floors = std::max(1.f, std::round((H - groundFloor) / kFloorMetres));
            if (shop) {
                b.setSubmesh(2);
                b.quad(a, a + Vec3{0, groundFloor, 0}, d + Vec3{0, groundFloor, 0}, d, {0, 0}, {bays / 2, 1});
            }
            b.setSubmesh(0);
            const Vec3 up{0, groundFloor, 0}, top{0, H, 0};
            b.quad(a + up, a + top, d + top, d + up, {0, 0}, {bays, floors});
        };
        // The order of the two corners decides which way a wall faces. Swapping them would turn it
        // inwards and mirror its texture.
        wall({-hx, 0, -hz}, {hx, 0, -hz}, size.x);  // back (-z), seen from -z
        wall({hx, 0, hz}, {-hx, 0, hz}, size.x);    // front
        wall({hx, 0, -hz}, {hx, 0, hz}, size.z);    // right
        wall({-hx, 0, hz}, {-hx, 0, -hz}, size.z);  // left
        b.setSubmesh(1);
        flatRect(b, hx, hz, H, 4, 4);
    };
    MeshBuilder b(3);
    shell(b);
    if (!shop) {
        // A parapet round the roof's edge.
        const float p = 0.6f, t = 0.3f;
        // shell leaves submesh 1 selected, so the parapet and the plant room take the roof's
        // material.
        b.box({0, H + p / 2, hz - t / 2}, {size.x, p, t}, BoxUv::tiled(4));
        b.box({0, H + p / 2, -hz + t / 2}, {size.x, p, t}, BoxUv::tiled(4));
        // Shortened by the thickness of the front and back parapets, so the corners do not
        // overlap.
        b.box({hx - t / 2, H + p / 2, 0}, {t, p, size.z - 2 * t}, BoxUv::tiled(4));
        b.box({-hx + t / 2, H + p / 2, 0}, {t, p, size.z - 2 * t}, BoxUv::tiled(4));
        if (size.x > 10 && size.z > 10)
            b.box({hx * 0.3f, H + 1.2f, -hz * 0.3f}, {3, 2.4f, 3}, BoxUv::tiled(3));  // plant room
    }
    GameObject& g = kit::part(s, "building", nullptr, b.build(),
                              {kit::matte({1, 1, 1, 1}, facadeTexture(style)), kit::matte({1, 1, 1, 1}, roofTexture()),
                               kit::matte({1, 1, 1, 1}, shopFrontTexture())},
                              true);
    // A shop has no parapet, so its near mesh is already the plain shell and a second level would
    // save nothing.
    if (!shop) {
        MeshBuilder far(3);
        shell(far);
        g.getComponent<MeshRenderer>()->lods = {{far.build(), kBuildingPlainFrom}};
    }
    g.transform().setPositionAndRotation(base, yaw(yawDegrees));
    return g;
}

GameObject& makeTree(Scene& s, Vec3 base, float height, TreeKind kind) {
    // Three meshes, ever coarser with distance: from afar a crown shows as a
    // few pixels of green, and a round one needs no second lump.
    const float trunkH = kind == TreeKind::Pine ? height * 0.3f : height * 0.45f;
    const float trunkR = height * 0.035f + 0.08f;
    // lump = true gives the crown two overlapping shapes, false a single one of much the same
    // outline. Both keep the same total height, so the tree does not shrink when the mesh changes.
    auto mesh = [&](int trunkSides, int crownSides, int crownRings, bool lump) {
        MeshBuilder b(2);
        b.setSubmesh(0);
        b.cylinder({0, trunkH / 2, 0}, {0, 1, 0}, trunkR, trunkH, trunkSides, {0, 0}, {1, 2}, false);
        b.setSubmesh(1);
        if (kind == TreeKind::Pine) {
            b.cone({0, trunkH * 0.8f, 0}, height * 0.28f, height * 0.45f, crownSides);
            // For a 10 m pine the lower cone spans 2.4 to 6.9 m and the upper one 5.5 to 10 m. The
            // single cone below spans 2.4 to 10 m.
            if (lump) b.cone({0, trunkH + height * 0.25f, 0}, height * 0.21f, height * 0.45f, crownSides);
            else b.cone({0, trunkH * 0.8f, 0}, height * 0.26f, height * 0.76f, crownSides);  // the two as one
        } else {
            const float r = height * 0.3f;
            if (lump) {
                b.sphere({0, trunkH + r * 0.8f, 0}, r, crownSides, crownRings);
                b.sphere({r * 0.45f, trunkH + r * 0.5f, r * 0.2f}, r * 0.7f, crownSides - 1, crownRings - 1);
            } else {
                // Slightly larger and moved a little towards the second lump, to stand in for
                // both. For a 10 m tree the top is at about 10 m, as against 9.9 m with two
                // spheres.
                b.sphere({r * 0.15f, trunkH + r * 0.75f, r * 0.05f}, r * 1.08f, crownSides, crownRings);
            }
        }
        return b.build();
    };
    GameObject& g = kit::part(
        s, "tree", nullptr, mesh(6, 7, 4, true),
        {kit::matte({1, 1, 1, 1}, barkTexture()),
         kit::matte(kind == TreeKind::Pine ? Color{0.75f, 0.9f, 0.8f, 1} : Color{1, 1, 1, 1}, leavesTexture())},
        true);
    auto& r = *g.getComponent<MeshRenderer>();
    // Nearest level first. Each mesh keeps trunk and crown in submeshes 0 and 1, because the
    // levels share the renderer's one list of materials.
    r.lods = {{mesh(4, 5, 3, true), kTreeCoarseFrom}, {mesh(3, 5, 3, false), kTreeCoarsestFrom}};
    r.cullDistance = kTreeDrawnTo;
    g.transform().setPosition(base);
    return g;
}

GameObject& makeRamp(Scene& s, Vec3 base, float yawDegrees, Vec3 size) {
    MeshBuilder b(2);
    b.setSubmesh(0);
    b.wedge({0, size.y / 2, 0}, size);
    // Hazard stripes along both top edges of the slope.
    b.setSubmesh(1);
    const float hx = size.x / 2, hz = size.z / 2, edge = 0.35f;
    // Raises the stripes 1 cm above the slope so that the two surfaces do not share a depth.
    const float lift = 0.01f;
    for (float side : {-1.f, 1.f}) {
        const float x0 = side * hx, x1 = side * (hx - edge);
        // min and max order the edges from left to right on either side, which keeps the quad
        // clockwise from above. With a 4 m wide ramp the stripes cover x from -2 to -1.65 and from
        // 1.65 to 2. The slope rises towards +z.
        const Vec3 a{std::min(x0, x1), lift, -hz}, b2{std::min(x0, x1), size.y + lift, hz};
        const Vec3 c{std::max(x0, x1), size.y + lift, hz}, d{std::max(x0, x1), lift, -hz};
        b.quad(a, b2, c, d, {0, 0}, {1, size.z / 1.5f});
    }
    GameObject& g =
        kit::part(s, "ramp", nullptr, b.build(),
                  {kit::matte({1, 1, 1, 1}, concreteTexture()), kit::matte({1, 1, 1, 1}, hazardTexture())}, true);
    g.transform().setPositionAndRotation(base, yaw(yawDegrees));
    return g;
}

GameObject& makeBlock(Scene& s, Vec3 base, Vec3 size, float yawDegrees, int look) {
    MeshBuilder b;
    // Hazard blocks show the texture once on each face, others repeat it every 1.5 m. A `look`
    // other than 1 or 2 gives the tan block.
    b.box({0, size.y / 2, 0}, size, look == 1 ? BoxUv::perFace() : BoxUv::tiled(1.5f));
    Material m =
        look == 1 ? kit::matte({1, 1, 1, 1}, hazardTexture()) : kit::matte(rgb(190, 150, 100), concreteTexture());
    if (look == 2) m = kit::matte(rgb(70, 110, 180), concreteTexture());
    GameObject& g = kit::part(s, "block", nullptr, b.build(), {m}, true);
    g.transform().setPositionAndRotation(base, yaw(yawDegrees));
    return g;
}

GameObject& makeCoin(Scene& s, Vec3 center, float radius) {
    // One coin of radius 1, made on the first call and scaled per object. The thickness scales
    // too: a radius of 0.5 gives a coin 1 m across and 6 cm thick.
    static MeshPtr mesh = [] {
        MeshBuilder b;
        b.cylinder({0, 0, 0}, {0, 0, 1}, 1, 0.12f, 20, {0.05f, 0.05f}, {0.1f, 0.1f});
        return b.build();
    }();
    // Not marked static, unlike the buildings and roads, so a coin may be moved or spun.
    GameObject& g = kit::part(s, "coin", nullptr, mesh, {kit::glossy({1, 1, 1, 1}, 0.8f, coinTexture())});
    g.transform().setPosition(center);
    g.transform().setLocalScale({radius, radius, radius});
    return g;
}

GameObject& makeParkingBay(Scene& s, Vec3 center, float yawDegrees, Vec2 size) {
    MeshBuilder b;
    // The tile equals the bay's size, so the texture shows exactly once whatever the size.
    flatRect(b, size.x / 2, size.y / 2, 0.025f, size.x, size.y);
    GameObject& g =
        kit::part(s, "parkingbay", nullptr, b.build(), {kit::matte({1, 1, 1, 1}, parkingBayTexture())}, true);
    g.transform().setPositionAndRotation(center, yaw(yawDegrees));
    return g;
}

GameObject& makePaintedLine(Scene& s, Vec3 from, Vec3 to, float width) {
    const Vec3 d = to - from;
    const float len = std::sqrt(d.x * d.x + d.z * d.z);
    MeshBuilder b;
    // 3 cm up, which puts it above roads and parking bays where they overlap.
    b.quad({-width / 2, 0.03f, -len / 2}, {-width / 2, 0.03f, len / 2}, {width / 2, 0.03f, len / 2},
           {width / 2, 0.03f, -len / 2});
    GameObject& g = kit::part(s, "line", nullptr, b.build(), {kit::matte(rgb(214, 214, 204))}, true);
    g.transform().setPositionAndRotation((from + to) * 0.5f, Quat::euler(0, std::atan2(d.x, d.z) * kRad2Deg, 0));
    return g;
}

GameObject& makeBarrier(Scene& s, Vec3 from, Vec3 to, float height) {
    const Vec3 d = to - from;
    const float len = std::sqrt(d.x * d.x + d.z * d.z);
    MeshBuilder b;
    b.box({0, height / 2, 0}, {0.5f, height, len}, BoxUv::tiled(height * 2));
    GameObject& g = kit::part(s, "barrier", nullptr, b.build(), {kit::matte({1, 1, 1, 1}, barrierTexture())}, true);
    g.transform().setPositionAndRotation((from + to) * 0.5f, Quat::euler(0, std::atan2(d.x, d.z) * kRad2Deg, 0));
    return g;
}

GameObject& makeTrafficCone(Scene& s, Vec3 base) {
    static MeshPtr mesh = [] {
        MeshBuilder b(2);
        b.setSubmesh(0);
        // The cone starts at 0.04 m, the top of its base plate.
        b.cone({0, 0.04f, 0}, 0.2f, 0.7f, 10);
        b.setSubmesh(1);
        b.box({0, 0.02f, 0}, {0.5f, 0.04f, 0.5f});
        return b.build();
    }();
    GameObject& g = kit::part(s, "cone", nullptr, mesh, {kit::matte(rgb(245, 110, 20)), kit::matte(rgb(30, 30, 30))});
    g.transform().setPosition(base);
    return g;
}

GameObject& makeStreetLamp(Scene& s, Vec3 base, float yawDegrees) {
    // detail = false drops what cannot be made out from afar: the lamp head loses its underside
    // and the bright panel keeps nothing else. The pole has 4 sides in place of 8.
    auto mesh = [](int sides, bool detail) {
        MeshBuilder b(2);
        b.setSubmesh(0);
        b.cylinder({0, 3, 0}, {0, 1, 0}, 0.09f, 6, sides, {0, 0}, {1, 1}, detail);
        b.cylinder({0, 6, 0.7f}, {0, 0, 1}, 0.06f, 1.4f, detail ? 6 : 3, {0, 0}, {1, 1}, detail);
        b.box({0, 5.95f, 1.45f}, {0.35f, 0.15f, 0.6f}, {},
              detail ? MeshBuilder::kAll : MeshBuilder::kAll & ~MeshBuilder::kNegY);
        b.setSubmesh(1);
        // Reaches 3.5 cm below the head, so the bright panel is not hidden inside it. The arm and
        // head point along +z, so yawDegrees chooses the side that is lit.
        b.box({0, 5.86f, 1.45f}, {0.28f, 0.04f, 0.5f}, {}, detail ? MeshBuilder::kAll : MeshBuilder::kNegY);
        return b.build();
    };
    static const MeshPtr nearMesh = mesh(8, true), farMesh = mesh(4, false);
    GameObject& g = kit::part(s, "streetlamp", nullptr, nearMesh,
                              {kit::glossy(rgb(60, 64, 70), 0.3f), kit::glowing(rgb(255, 240, 200))}, true);
    auto& r = *g.getComponent<MeshRenderer>();
    // Past kLampPlainFrom the plain mesh takes over, and past kLampDrawnTo the lamp is not drawn.
    r.lods = {{farMesh, kLampPlainFrom}};
    r.cullDistance = kLampDrawnTo;
    g.transform().setPositionAndRotation(base, yaw(yawDegrees));
    return g;
}

GameObject& makeGate(Scene& s, Vec3 center, float yawDegrees, float width, const std::string& name) {
    MeshBuilder b(2);
    // `width` is measured between the middles of the posts, so the opening is 0.6 m narrower: a
    // gate of 8 leaves 7.4 m. The beam spans 4.3 to 5.5 m, leaving 4.3 m of headroom.
    const float h = 5.5f, hw = width / 2;
    b.setSubmesh(0);
    for (float x : {-hw, hw}) b.box({x, h / 2, 0}, {0.6f, h, 0.6f}, BoxUv::tiled(1));
    b.setSubmesh(1);
    b.box({0, h - 0.6f, 0}, {width + 0.6f, 1.2f, 0.3f}, BoxUv::tiled(1.2f));
    GameObject& g =
        kit::part(s, name, nullptr, b.build(),
                  {kit::matte({1, 1, 1, 1}, barrierTexture()), kit::matte({1, 1, 1, 1}, checkerTexture())}, true);
    g.transform().setPositionAndRotation(center, yaw(yawDegrees));
    return g;
}

GameObject& makeSandCloud(Scene& s, Transform* parent) {
    GameObject& g = s.createObject("sandcloud", parent);
    auto& p = g.addComponent<ParticleSystem>();
    p.color = {0.82f, 0.72f, 0.52f, 0.7f};
    p.startSpeed = 3;
    p.startSize = 0.9f;
    p.endSize = 3.5f;
    p.lifetime = 1.6f;
    // 40 a second living 1.6 s each makes about 64 particles in the air at a time.
    p.rate = 40;
    p.spreadDegrees = 35;
    p.gravity = -0.05f;  // the dust drifts up a little
    p.looping = true;
    p.duration = 2;
    return g;
}

GameObject& makeCrashSparks(Scene& s, Transform* parent) {
    GameObject& g = s.createObject("crashsparks", parent);
    auto& p = g.addComponent<ParticleSystem>();
    p.color = {1.0f, 0.75f, 0.3f, 1};
    p.startSpeed = 7;
    p.startSize = 0.25f;
    p.endSize = 0.4f;
    p.lifetime = 0.5f;
    // No steady stream: the 40 particles come in one burst, and with looping off it does not
    // repeat.
    p.rate = 0;
    p.burst = 40;
    p.spreadDegrees = 70;
    p.gravity = 1;
    p.looping = false;
    p.duration = 0.1f;
    return g;
}

GameObject& makeSkyAndSun(Scene& s, Environment** envOut) {
    GameObject& sky = s.createObject("sky");
    auto& env = sky.addComponent<Environment>();
    env.skyMaterial.mainTexture = skyTexture();
    // Points into the component itself, so the sky lasts as long as the component does.
    env.sky = &env.skyMaterial;
    env.ambient = {0.50f, 0.53f, 0.60f, 1};
    env.fogColor = {0.74f, 0.82f, 0.91f, 1};
    // Fog sets in at 180 m and is complete at 650 m, which hides the far edge of the scenery.
    env.fogStart = 180;
    env.fogEnd = 650;
    // The caller may pass null when it does not need the environment. The return value is the sun,
    // not the sky, so this is how the environment is handed out.
    if (envOut) *envOut = &env;
    GameObject& sun = s.createObject("sun");
    auto& light = sun.addComponent<Light>();
    light.intensity = 1.0f;
    sun.transform().setEulerAngles({50, 150, 0});
    return sun;
}

}  // namespace mivrel
