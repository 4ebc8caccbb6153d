// The city's navigation mesh: baked when the game is built and loaded whole
// with the city, so the police find their way across it in the first
// second; without the baked file the city makes the mesh itself, all of it
// within that second too.
#include <cmath>

#include "city_test_support.h"
#include "content/scenes/freeride1.h"
#include "content/scenes/scenes.h"
#include "missions/freeridemanager.h"
#include "platform/vehicle/nav_agent.h"
#include "platform/vehicle/nav_mesh.h"

namespace mivrel {
namespace {

struct CityNavTest : testing::CityDriveTest {
    CityPlan plan = freeride1Plan();
    NavMesh& mesh() { return engine->scene().module<NavMesh>(); }
    GameObject* police() { return engine->scene().findWithTag("police1"); }
    // The corner of the city farthest from where the police car stands.
    Vec3 farCorner() {
        const Vec3 p = police()->transform().position();
        Vec3 best{};
        for (int i : {0, plan.blocksX})
            for (int j : {0, plan.blocksZ}) {
                const Vec3 c = plan.junction(i, j);
                if (distance(c, p) > distance(best, p)) best = c;
            }
        return best;
    }
    static float length(const std::vector<Vec3>& path) {
        float l = 0;
        for (size_t i = 1; i < path.size(); ++i) l += distance(path[i - 1], path[i]);
        return l;
    }
    static float across(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
};

TEST_F(CityNavTest, TheCityLoadsItsBakedMeshWholeThroughTheLoadingScreenAndAtOnce) {
    // As from a zone or the menu: through the loading screen, the city
    // built in the background.
    settings().setString("loadingscene", "freeride1");
    engine->scenes().openNow("loading");
    ASSERT_TRUE(until([&] { return sceneName() == "freeride1"; }, 10));
    EXPECT_TRUE(mesh().fromBakedFile()) << "the baked file was missing or not made from this city";
    EXPECT_TRUE(mesh().complete());
    const int polygons = mesh().polygonCount();
    EXPECT_GT(polygons, 1000);
    // Opened at once, the same.
    openCity();
    EXPECT_TRUE(mesh().fromBakedFile());
    EXPECT_EQ(mesh().polygonCount(), polygons);
}

// A chase called as the city starts, the player's car standing at the far
// corner: within a second of game time the police car's agent has its way
// there, round the blocks.
TEST_F(CityNavTest, ThePoliceHaveAPathAcrossTheCityWithinASecond) {
    openCity();
    const Vec3 corner = farCorner();
    placeCar(corner + Vec3{0, 0, 20}, {0, 0, 1});
    freeridemanager::find()->callpolice();
    seconds(1);
    const Vec3 car = player()->transform().position(), from = police()->transform().position();
    ASSERT_GT(across(car, from), 500);
    auto* agent = police()->getComponent<NavAgent>();
    ASSERT_TRUE(agent->enabled());
    ASSERT_TRUE(agent->hasPath()) << "the police have no path";
    EXPECT_LT(across(agent->pathCorners().back(), car), 4) << "the path ends short of the player's car";
    std::vector<Vec3> path;
    ASSERT_TRUE(mesh().findPath(from, car, path));
    EXPECT_LT(across(path.back(), car), 4);
    EXPECT_GT(length(path), across(from, car)) << "straight through the blocks";
}

// With its baked file missing, the city makes its mesh while it runs, the
// whole of it within its first second, the same mesh as the baked one.
TEST_F(CityNavTest, WithoutItsBakedFileTheCityMakesTheWholeMeshWithinASecond) {
    openCity();
    ASSERT_TRUE(mesh().complete());
    const int tiles = mesh().tileCount(), polygons = mesh().polygonCount();
    const uint64_t fingerprint = mesh().fingerprint();
    engine->scenes().registerScene("freeride1", [](Scene& s) {
        buildFreeride1(s);
        s.module<NavMesh>().settings.bakedFile = "/nonexistent/freeride1.navmesh";
    });
    openCity();
    EXPECT_FALSE(mesh().fromBakedFile());
    EXPECT_FALSE(mesh().complete()) << "made whole while loading";
    seconds(1);
    ASSERT_TRUE(mesh().complete());
    EXPECT_EQ(mesh().fingerprint(), fingerprint);
    EXPECT_EQ(mesh().tileCount(), tiles);
    EXPECT_EQ(mesh().polygonCount(), polygons);
}

}  // namespace
}  // namespace mivrel
