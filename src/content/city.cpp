#include "content/city.h"

#include <algorithm>
#include <cmath>

#include "content/models/world_models.h"
#include "platform/physics/collider.h"
#include "platform/scene/scene.h"

namespace mivrel {

namespace {

constexpr float kKerbHeight = 0.15f;  // the pavements' top (makePavement)
constexpr float kPavementWidth = 5;   // from the kerb to the building line
constexpr float kWallHeight = 3;      // the world's edge: taller than it looks, so no car hops it

// The city's own dice: the same seed lays out the same city whatever else
// the game has drawn from its random numbers.
class Dice {
public:
    explicit Dice(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float range(float lo, float hi) { return lo + (hi - lo) * float(next() >> 40) / float(1ull << 24); }
    int below(int n) { return int(next() % uint64_t(n)); }

private:
    uint64_t s_;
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

        // The edge of the world.
        const Vec3 c = plan.center();
        const float hx = size.x / 2 - 1, hz = size.y / 2 - 1;
        const Vec3 corners[4] = {{c.x - hx, c.y, c.z - hz}, {c.x + hx, c.y, c.z - hz}, {c.x + hx, c.y, c.z + hz},
                                 {c.x - hx, c.y, c.z + hz}};
        for (int k = 0; k < 4; ++k) {
            const Vec3 a = corners[k], b = corners[(k + 1) % 4];
            GameObject& wall = makeBarrier(s, a, b, 1.0f);
            solidBox(wall, {0.5f, kWallHeight, distance(a, b)});
            ++out.colliders;
        }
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

    // Buildings round the block in a ring of 3 x 3 lots, each facing its
    // street; the middle lot is a yard.
    void buildingBlock(Vec3 c) {
        const float inner = plan.block - 2 * kPavementWidth;
        const float lot = inner / 3;
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                if (a == 1 && b == 1) continue;
                const Vec3 lotCenter = c + Vec3{(a - 1) * lot, kKerbHeight, (b - 1) * lot};
                // Shops and flats mostly, a tower now and then.
                const float height = dice.below(5) == 0 ? dice.range(34, 52) : dice.range(9, 26);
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
                pavement(c);
                kerbside(c, kind == BlockKind::Buildings);
                if (kind == BlockKind::Buildings)
                    buildingBlock(c);
                else
                    park(c);
            }
    }
};

}  // namespace

BlockKind cityBlockKind(const CityPlan& plan, int i, int j) {
    const bool park = std::find(plan.parks.begin(), plan.parks.end(), std::make_pair(i, j)) != plan.parks.end();
    return park ? BlockKind::Park : BlockKind::Buildings;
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
