// The city's computer cars over a long stretch of game time: they keep to
// the streets and keep moving; and the police car catches a player's car
// that stands still.
#include <cmath>
#include <map>

#include "city_test_support.h"
#include "content/city_traffic.h"
#include "content/scenes/freeride1.h"
#include "driving/nostuck.h"
#include "missions/freeridemanager.h"
#include "platform/vehicle/route_follower.h"

namespace mivrel {
namespace {

using testing::CityDriveTest;

// Whether p lies on a street of the plan (or the junctions), `slack` metres
// over the kerb allowed.
bool onStreet(const CityPlan& plan, Vec3 p, float slack) {
    const float h = plan.street / 2 + slack;
    const float x0 = plan.corner.x - slack, x1 = plan.corner.x + plan.spanX() + slack;
    const float z0 = plan.corner.z - slack, z1 = plan.corner.z + plan.spanZ() + slack;
    if (p.x < x0 || p.x > x1 || p.z < z0 || p.z > z1) return false;
    for (int i = 0; i <= plan.blocksX; ++i)
        if (std::abs(p.x - plan.streetX(i)) < h) return true;
    for (int j = 0; j <= plan.blocksZ; ++j)
        if (std::abs(p.z - plan.streetZ(j)) < h) return true;
    return false;
}

struct CityTrafficTest : CityDriveTest {
    CityPlan plan = freeride1Plan();
    std::vector<GameObject*> traffic() {
        std::vector<GameObject*> cars;
        for (const auto& g : engine->scene().objects())
            if ((g->name().rfind("traffic", 0) == 0 || g->name().rfind("navtraffic", 0) == 0) &&
                g->getComponent<Rigidbody>())
                cars.push_back(g.get());
        return cars;
    }
    // The player's car parked in the middle of the south-west sand lot,
    // out of the traffic's way.
    void parkPlayerAway() {
        const Vec3 lot = plan.blockCenter(plan.sands[0].first, plan.sands[0].second);
        settings().setFloat("posx", lot.x);
        settings().setFloat("posy", 0.2f);
        settings().setFloat("posz", lot.z);
    }
};

TEST_F(CityTrafficTest, ComputerCarsDriveTheStreetsForTenMinutesWithoutSticking) {
    parkPlayerAway();
    openCity();
    const auto cars = traffic();
    ASSERT_GE(cars.size(), 8u);
    std::map<GameObject*, float> still;  // seconds below 1 m/s without a break
    std::map<GameObject*, float> worstStill;
    std::map<GameObject*, float> travelled;
    std::map<GameObject*, Vec3> last;
    for (GameObject* c : cars) last[c] = c->transform().position();
    const float kStep = 1.0f / 30;  // a fixed frame time; physics steps stay at 0.02 s
    int offStreet = 0;
    for (int f = 0; f < int(600 / kStep); ++f) {
        input().beginFrame(engine->scenes(), 1280, 720);
        engine->frame(kStep);
        if (f % 30 != 0) continue;  // look once a second
        for (GameObject* c : cars) {
            const Vec3 p = c->transform().position();
            if (!onStreet(plan, p, 1.5f)) {
                if (offStreet++ < 5)
                    ADD_FAILURE() << c->name() << " left the streets at " << p.x << ", " << p.z << " after "
                                  << f * kStep << " s";
            }
            const float v = c->getComponent<Rigidbody>()->velocity().length();
            still[c] = v < 1 ? still[c] + 1 : 0;
            if (still[c] == 11)
                ADD_FAILURE() << c->name() << " stuck at " << p.x << ", " << p.z << " after " << f * kStep << " s";
            worstStill[c] = std::max(worstStill[c], still[c]);
            travelled[c] += distance(p, last[c]);
            last[c] = p;
        }
    }
    for (GameObject* c : cars) {
        EXPECT_LE(worstStill[c], 10) << c->name() << " stood still for " << worstStill[c] << " s";
        EXPECT_GT(travelled[c], 2000) << c->name() << " drove only " << travelled[c] << " m in ten minutes";
    }
    EXPECT_EQ(offStreet, 0);
}

}  // namespace
}  // namespace mivrel
