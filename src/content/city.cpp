#include "content/city.h"

#include <algorithm>
#include <cmath>

#include "content/models/model_kit.h"
#include "content/models/world_models.h"
#include "content/scenery_dice.h"
#include "platform/physics/collider.h"
#include "platform/scene/scene.h"

namespace mivrel {

namespace {

constexpr float kKerbHeight = 0.15f;  // the pavements' top (makePavement)
constexpr float kPavementWidth = 5;   // from the kerb to the building line
constexpr float kWallHeight = 3;      // the world's edge: taller than it looks, so no car hops it

struct Dice : SceneryDice {
    explicit Dice(uint64_t seed) : SceneryDice(seed, 1) {}
};

// A solid box in the object's own frame, `bottom` the height of its base.
BoxCollider& solidBox(GameObject& g, Vec3 size, float bottom = 0) {
    auto& c = g.addComponent<BoxCollider>();
    c.size = size;
    c.center = {0, bottom + size.y / 2, 0};
    return c;
}

struct Builder {
    Scene& s;
    const CityPlan& plan;
    CityBuilt& out;
    Dice dice;

    void ground() {
        const Vec2 size{plan.spanX() + 2 * plan.margin, plan.spanZ() + 2 * plan.margin};
        GameObject& g = makeGround(s, plan.center(), size, Surface::Grass);
        // A thick slab, so nothing falls through its top at speed.
        solidBox(g, {size.x, 2, size.y}, -2);
        ++out.colliders;

        if (plan.harbour) water(size);

        // The edge of the world.
        const Vec3 c = plan.center();
        const float hx = size.x / 2 - 1, hz = size.y / 2 - 1;
        const Vec3 corners[4] = {
            {c.x - hx, c.y, c.z - hz}, {c.x + hx, c.y, c.z - hz}, {c.x + hx, c.y, c.z + hz}, {c.x - hx, c.y, c.z + hz}};
        for (int k = 0; k < 4; ++k) {
            const Vec3 a = corners[k], b = corners[(k + 1) % 4];
            GameObject& wall = makeBarrier(s, a, b, 1.0f);
            solidBox(wall, {0.5f, kWallHeight, distance(a, b)});
            ++out.colliders;
        }
    }

    // The harbour basin beyond the quay: water from the outer street of the
    // harbour strip to the wall, a little below the quay's edge.
    void water(Vec2 groundSize) {
        const float x0 = plan.corner.x + plan.spanX() + 1;
        const float x1 = plan.center().x + groundSize.x / 2;
        const float z0 = plan.center().z - groundSize.y / 2, z1 = plan.center().z + groundSize.y / 2;
        MeshBuilder b(2);
        b.setSubmesh(0);
        b.box({(x0 + x1) / 2, 0.02f, (z0 + z1) / 2}, {x1 - x0, 0.02f, z1 - z0});
        b.setSubmesh(1);
        b.box({x0 + 0.4f, 0.25f, (z0 + z1) / 2}, {0.8f, 0.5f, z1 - z0});  // the quay's edge
        GameObject& g =
            kit::part(s, "harbour water", nullptr, b.build(),
                      {kit::glossy(kit::rgb(38, 86, 120), 0.7f), kit::matte(kit::rgb(120, 118, 110))}, true);
        solidBox(g, {0.8f, 1.2f, z1 - z0}).center = {x0 + 0.4f, 0.6f, (z0 + z1) / 2};
        ++out.colliders;
    }

    void streets() {
        const float half = plan.street / 2;
        for (int i = 0; i <= plan.blocksX; ++i)
            for (int j = 0; j <= plan.blocksZ; ++j) {
                makeJunction(s, plan.junction(i, j), plan.street);
                // The avenues through the middle of the grid have four lanes.
                if (j < plan.blocksZ) {
                    const RoadKind kind = (i == plan.blocksX / 2) ? RoadKind::FourLane : RoadKind::TwoLane;
                    makeRoad(s, plan.junction(i, j) + Vec3{0, 0, half}, plan.junction(i, j + 1) - Vec3{0, 0, half},
                             plan.street, kind);
                }
                if (i < plan.blocksX) {
                    const RoadKind kind = (j == plan.blocksZ / 2) ? RoadKind::FourLane : RoadKind::TwoLane;
                    makeRoad(s, plan.junction(i, j) + Vec3{half, 0, 0}, plan.junction(i + 1, j) - Vec3{half, 0, 0},
                             plan.street, kind);
                }
            }
    }

    // The pavement of a block: a raised slab the cars can mount at the kerb.
    void pavement(Vec3 c) {
        GameObject& p = makePavement(s, c, {plan.block, plan.block});
        solidBox(p, {plan.block, kKerbHeight, plan.block});
        ++out.colliders;
    }

    void tree(Vec3 base, float height, TreeKind kind) {
        GameObject& t = makeTree(s, base, height, kind);
        // The trunk only: the crown is above the cars.
        solidBox(t, {0.6f, 3, 0.6f});
        ++out.colliders;
    }

    void lamp(Vec3 base, float yaw) {
        GameObject& l = makeStreetLamp(s, base, yaw);
        solidBox(l, {0.3f, 6, 0.3f});
        ++out.colliders;
    }

    void building(Vec3 base, Vec3 size, float yaw) {
        GameObject& b = makeBuilding(s, base, size, dice.below(6), yaw);
        solidBox(b, size);
        ++out.colliders;
        out.buildings.push_back(&b);
    }

    // Corner lamps facing the junctions, trees along the kerb between them.
    void kerbside(Vec3 c, bool trees) {
        const float h = plan.block / 2 - 1.2f;
        lamp(c + Vec3{-h, kKerbHeight, -h}, 225);
        lamp(c + Vec3{h, kKerbHeight, -h}, 135);
        lamp(c + Vec3{h, kKerbHeight, h}, 45);
        lamp(c + Vec3{-h, kKerbHeight, h}, 315);
        if (!trees) return;
        for (float t : {-0.5f, 0.0f, 0.5f}) {
            const float along = t * (plan.block - 8);
            const float height = dice.range(5.5f, 8);
            tree(c + Vec3{along, kKerbHeight, -h}, height, TreeKind::Round);
            tree(c + Vec3{along, kKerbHeight, h}, height, TreeKind::Round);
            tree(c + Vec3{-h, kKerbHeight, along}, height, TreeKind::Round);
            tree(c + Vec3{h, kKerbHeight, along}, height, TreeKind::Round);
        }
    }

    // Downtown: buildings round the block in a ring of 3 x 3 lots, each
    // facing its street; the middle lot is a yard.
    void buildingBlock(Vec3 c) {
        const float inner = plan.block - 2 * kPavementWidth;
        const float lot = inner / 3;
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                if (a == 1 && b == 1) continue;
                const Vec3 lotCenter = c + Vec3{(a - 1) * lot, kKerbHeight, (b - 1) * lot};
                // Offices and flats, a tower now and then, taller towards
                // the corners of the lots.
                const float height = dice.below(4) == 0 ? dice.range(40, 64) : dice.range(14, 34);
                const float w = lot - dice.range(1.0f, 2.5f), d = lot - dice.range(1.0f, 2.5f);
                // Face the nearer street: the facade with the shop front
                // looks out of the block.
                float yaw = 0;
                if (b == 0) yaw = 180;
                else if (b == 2) yaw = 0;
                else yaw = a == 0 ? 270 : 90;
                building(lotCenter, {w, height, d}, yaw);
            }
        tree(c + Vec3{0, kKerbHeight, 0}, 6, TreeKind::Round);
    }

    // The outskirts: four houses at the corners of the block, each facing a
    // street, a garden of trees between them.
    void housesBlock(Vec3 c) {
        const float inner = plan.block - 2 * kPavementWidth;
        const float q = inner / 4;
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) {
                const Vec3 lot = c + Vec3{(a ? 1 : -1) * q, kKerbHeight, (b ? 1 : -1) * q};
                const float w = dice.range(q * 0.9f, q * 1.5f), d = dice.range(q * 0.9f, q * 1.4f);
                building(lot + Vec3{(a ? 1 : -1) * (q - w / 2) * 0.5f, 0, (b ? 1 : -1) * (q - d / 2) * 0.5f},
                         {w, dice.range(8.5f, 14), d}, b ? 0 : 180);
            }
        for (int k = 0; k < 3; ++k)
            tree(c + Vec3{dice.range(-6, 6), kKerbHeight, dice.range(-6, 6)}, dice.range(6, 9),
                 k == 0 ? TreeKind::Pine : TreeKind::Round);
    }

    // The harbour strip: two warehouses on the landward half, stacks of
    // containers on the quay side and a crane over them.
    void harbourBlock(Vec3 c) {
        const float inner = plan.block - 2 * kPavementWidth;
        const float top = kKerbHeight;
        for (float dz : {-inner / 4, inner / 4}) {
            const Vec3 size{inner * 0.42f, dice.range(10, 15), inner * 0.42f};
            building(c + Vec3{-inner / 4, top, dz}, size, 270);
        }
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 2; ++col) {
                const Vec3 base = c + Vec3{inner * 0.12f + col * 7.0f, top, -inner / 2 + 8 + row * 14.0f};
                const int high = 1 + dice.below(3);
                for (int h = 0; h < high; ++h) container(base + Vec3{0, h * 2.6f, 0}, h % 3);
                GameObject& stack = s.createObject("container stack");
                stack.transform().setPosition(base);
                solidBox(stack, {2.5f, 2.6f * high, 12});
                ++out.colliders;
            }
        crane(c + Vec3{inner * 0.36f, top, inner * 0.2f});
    }

    // A shipping container (6 m x 2.6 m x 12 m) in one of three colours;
    // its stack carries the collider.
    void container(Vec3 base, int look) {
        static const Color colours[3] = {kit::rgb(178, 62, 44), kit::rgb(44, 98, 160), kit::rgb(210, 160, 40)};
        MeshBuilder b;
        b.box({0, 1.3f, 0}, {2.5f, 2.5f, 12});
        kit::part(s, "container", nullptr, b.build(), {kit::matte(colours[look % 3])}, true)
            .transform()
            .setPosition(base);
    }

    // A gantry crane: two legs, a tower and a jib reaching out over the water.
    void crane(Vec3 base) {
        MeshBuilder b;
        for (float z : {-5.0f, 5.0f}) b.box({0, 14, z}, {1.2f, 28, 1.2f});
        b.box({0, 28.5f, 0}, {1.6f, 1.6f, 12});
        b.box({10, 29.5f, 0}, {40, 1.4f, 1.4f});
        b.box({-6, 31, 0}, {4, 4, 4});
        GameObject& g = kit::part(s, "crane", nullptr, b.build(), {kit::matte(kit::rgb(232, 176, 40))}, true);
        g.transform().setPosition(base);
        for (float z : {-5.0f, 5.0f}) {
            GameObject& leg = s.createObject("crane leg", &g.transform());
            leg.transform().setLocalPosition({0, 0, z});
            solidBox(leg, {1.2f, 28, 1.2f});
            ++out.colliders;
        }
    }

    // An open sand lot behind a low kerb that cars drive over; a few rocks
    // and a pine or two.
    void sandLot(Vec3 c) {
        GameObject& g = makeGround(s, c + Vec3{0, kKerbHeight + 0.01f, 0}, {plan.block, plan.block}, Surface::Sand);
        solidBox(g, {plan.block, kKerbHeight, plan.block}, -kKerbHeight - 0.01f);
        ++out.colliders;
        out.sandLots.push_back(&g);
        for (int k = 0; k < 4; ++k) {
            const Vec3 at = c + Vec3{dice.range(-35, 35), kKerbHeight, dice.range(-35, 35)};
            const Vec3 size{dice.range(1.5f, 3.5f), dice.range(0.8f, 1.8f), dice.range(1.5f, 3.5f)};
            GameObject& rock = makeBlock(s, at, size, dice.range(0, 90), 0);
            solidBox(rock, size);
            ++out.colliders;
        }
        for (int k = 0; k < 2; ++k)
            tree(c + Vec3{dice.range(-40, 40), kKerbHeight, (k ? 1 : -1) * 44.0f}, dice.range(7, 10), TreeKind::Pine);
    }

    // Grass with trees in loose rows, inside a ring of pavement.
    void park(Vec3 c) {
        const float inner = plan.block - 2 * kPavementWidth;
        makeGround(s, c + Vec3{0, kKerbHeight + 0.01f, 0}, {inner, inner}, Surface::Grass);
        const int rows = 4;
        for (int a = 0; a < rows; ++a)
            for (int b = 0; b < rows; ++b) {
                if (dice.below(4) == 0) continue;  // clearings
                const float step = inner / rows;
                const Vec3 p = c + Vec3{(a + 0.5f) * step - inner / 2 + dice.range(-1.5f, 1.5f), kKerbHeight,
                                        (b + 0.5f) * step - inner / 2 + dice.range(-1.5f, 1.5f)};
                tree(p, dice.range(6, 11), dice.below(3) == 0 ? TreeKind::Pine : TreeKind::Round);
            }
    }

    void blocks() {
        for (int i = 0; i < plan.blocksX; ++i)
            for (int j = 0; j < plan.blocksZ; ++j) {
                const BlockKind kind = cityBlockKind(plan, i, j);
                out.blocks.push_back(kind);
                const Vec3 c = plan.blockCenter(i, j);
                if (kind == BlockKind::Sand) {
                    sandLot(c);
                    continue;
                }
                pavement(c);
                kerbside(c, kind == BlockKind::Buildings);
                switch (kind) {
                    case BlockKind::Buildings: buildingBlock(c); break;
                    case BlockKind::Houses: housesBlock(c); break;
                    case BlockKind::Harbour: harbourBlock(c); break;
                    default: park(c); break;
                }
            }
    }
};

}  // namespace

CityArea cityBlockArea(const CityPlan& plan, int i, int j) {
    if (plan.harbour && i == plan.blocksX - 1) return CityArea::Harbour;
    if (plan.downtownLo < 0) return CityArea::Downtown;
    const bool inside = i >= plan.downtownLo && i <= plan.downtownHi && j >= plan.downtownLo && j <= plan.downtownHi;
    return inside ? CityArea::Downtown : CityArea::Outskirts;
}

BlockKind cityBlockKind(const CityPlan& plan, int i, int j) {
    const auto has = [&](const std::vector<std::pair<int, int>>& v) {
        return std::find(v.begin(), v.end(), std::make_pair(i, j)) != v.end();
    };
    if (has(plan.parks)) return BlockKind::Park;
    if (has(plan.sands)) return BlockKind::Sand;
    switch (cityBlockArea(plan, i, j)) {
        case CityArea::Harbour: return BlockKind::Harbour;
        case CityArea::Outskirts: return BlockKind::Houses;
        default: return BlockKind::Buildings;
    }
}

CityBuilt buildCity(Scene& s, const CityPlan& plan) {
    CityBuilt out;
    Builder b{s, plan, out, Dice(plan.seed)};
    b.ground();
    b.streets();
    b.blocks();
    return out;
}

}  // namespace mivrel
