// The city's layout: the streets are clear of everything solid, the plan's
// parks and sand lots are what it says, every building stands in its block
// as a solid box, and the three areas each hold blocks of their own kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content/city.h"
#include "content/scenes/freeride1.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/engine.h"
#include "test_support.h"

namespace mivrel {
namespace {

struct Box2 {
    float x0, x1, z0, z1, top;
};

// The ground-plan extent of a box collider, its object's turn included.
Box2 footprint(const BoxCollider& c) {
    const Transform& t = c.transform();
    Box2 b{1e9f, -1e9f, 1e9f, -1e9f, -1e9f};
    for (int k = 0; k < 8; ++k) {
        Vec3 local = c.center + Vec3{(k & 1 ? 0.5f : -0.5f) * c.size.x, (k & 2 ? 0.5f : -0.5f) * c.size.y,
                                     (k & 4 ? 0.5f : -0.5f) * c.size.z};
        Vec3 w = t.transformPoint(local);
        b.x0 = std::min(b.x0, w.x), b.x1 = std::max(b.x1, w.x);
        b.z0 = std::min(b.z0, w.z), b.z1 = std::max(b.z1, w.z);
        b.top = std::max(b.top, w.y);
    }
    return b;
}

bool overlaps(const Box2& a, const Box2& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.z0 < b.z1 && b.z0 < a.z1; }

struct CityLayoutTest : testing::EngineTest {
    CityPlan plan = freeride1Plan();
    CityBuilt built;
    CityLayoutTest() {
        engine->scenes().registerScene("city", [this](Scene& s) { built = buildCity(s, plan); });
        engine->scenes().openNow("city");
    }
};

TEST_F(CityLayoutTest, TheStreetsAreClearOfEverythingSolid) {
    std::vector<Box2> streets;
    const float h = plan.street / 2, x0 = plan.corner.x, x1 = x0 + plan.spanX(), z0 = plan.corner.z,
                z1 = z0 + plan.spanZ();
    for (int i = 0; i <= plan.blocksX; ++i) streets.push_back({plan.streetX(i) - h, plan.streetX(i) + h, z0, z1, 0});
    for (int j = 0; j <= plan.blocksZ; ++j) streets.push_back({x0, x1, plan.streetZ(j) - h, plan.streetZ(j) + h, 0});

    int solids = 0;
    for (BoxCollider* c : engine->scene().findObjectsOfType<BoxCollider>()) {
        const Box2 f = footprint(*c);
        if (f.top <= 0.01f) continue;  // the ground: its top is the road surface
        ++solids;
        for (const Box2& st : streets)
            EXPECT_FALSE(overlaps(f, st)) << c->gameObject().name() << " at " << (f.x0 + f.x1) / 2 << ", "
                                          << (f.z0 + f.z1) / 2 << " stands in a street";
    }
    EXPECT_EQ(solids + 1, built.colliders);  // everything but the ground was checked
}

TEST_F(CityLayoutTest, BlocksHoldWhatThePlanSays) {
    ASSERT_EQ(built.blocks.size(), size_t(plan.blocksX * plan.blocksZ));
    // Buildings per block of each kind: downtown's ring of eight, four
    // houses, two warehouses; none in parks and sand lots.
    const auto expected = [](BlockKind k) {
        switch (k) {
            case BlockKind::Buildings: return 8;
            case BlockKind::Houses: return 4;
            case BlockKind::Harbour: return 2;
            default: return 0;
        }
    };
    int parks = 0, sands = 0;
    int areas[3] = {};
    for (int i = 0; i < plan.blocksX; ++i)
        for (int j = 0; j < plan.blocksZ; ++j) {
            const BlockKind kind = built.blocks[size_t(i * plan.blocksZ + j)];
            EXPECT_EQ(kind, cityBlockKind(plan, i, j));
            ++areas[int(cityBlockArea(plan, i, j))];
            const Vec3 c = plan.blockCenter(i, j);
            const Box2 block{c.x - plan.block / 2, c.x + plan.block / 2, c.z - plan.block / 2, c.z + plan.block / 2, 0};
            int inside = 0;
            for (GameObject* b : built.buildings) {
                const Box2 f = footprint(*b->getComponent<BoxCollider>());
                if (overlaps(f, block)) {
                    ++inside;
                    EXPECT_GE(f.x0, block.x0) << "a building hangs over the kerb";
                    EXPECT_LE(f.x1, block.x1);
                    EXPECT_GE(f.z0, block.z0);
                    EXPECT_LE(f.z1, block.z1);
                    EXPECT_GT(f.top, 8) << "a building lower than two floors";
                }
            }
            parks += kind == BlockKind::Park;
            sands += kind == BlockKind::Sand;
            EXPECT_EQ(inside, expected(kind)) << "block " << i << "," << j;
        }
    EXPECT_EQ(parks, int(plan.parks.size()));
    EXPECT_EQ(sands, int(plan.sands.size()));
    EXPECT_EQ(built.sandLots.size(), plan.sands.size());
    for (int a = 0; a < 3; ++a) EXPECT_GT(areas[a], 0) << "area " << a << " has no blocks";
    EXPECT_GE(plan.spanX() + 2 * plan.margin, 1200) << "the city is smaller than 1.2 km across";
}

// Props the cameras leave undrawn from afar (lamp posts, trees) are left out of the
// picture only: each still stands in the physics world where it is drawn
// near by, so a car driving at one meets it.
TEST_F(CityLayoutTest, PropsLeftUndrawnFromAfarAreStillSolid) {
    PhysicsWorld& world = PhysicsWorld::of(engine->scene());
    world.syncWithScene();
    int props = 0;
    for (MeshRenderer* r : engine->scene().findObjectsOfType<MeshRenderer>()) {
        if (r->cullDistance <= 0) continue;
        ++props;
        const Vec3 base = r->transform().position();
        SCOPED_TRACE(r->gameObject().name() + " at " + std::to_string(base.x) + ", " + std::to_string(base.z));
        const auto* box = r->gameObject().getComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        // Straight down onto its top (trees of a park may stand close
        // enough for a ray from the side to meet the neighbour first).
        const float top = base.y + box->center.y + box->size.y / 2;
        RaycastHit hit;
        ASSERT_TRUE(world.raycast({base.x, top + 1, base.z}, {0, -1, 0}, 2, hit));
        EXPECT_EQ(&hit.collider->gameObject(), &r->gameObject()) << "met " << hit.collider->gameObject().name();
        EXPECT_NEAR(hit.point.y, top, 0.05f);
    }
    EXPECT_GT(props, 100) << "the corner lamps of the blocks, the trees";
}

TEST_F(CityLayoutTest, TheStartPointIsOnAStreetInsideTheWalls) {
    const Vec3 p = freeride1StartPoint();
    const float h = plan.street / 2;
    bool onStreet = false;
    for (int i = 0; i <= plan.blocksX; ++i) onStreet |= std::abs(p.x - plan.streetX(i)) < h;
    EXPECT_TRUE(onStreet);
    EXPECT_GT(p.z, plan.corner.z);
    EXPECT_LT(p.z, plan.corner.z + plan.spanZ());
}

}  // namespace
}  // namespace mivrel
