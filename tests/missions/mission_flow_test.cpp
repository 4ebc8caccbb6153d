// The way in and out of the mission scenes: opened from the city through
// the loading screen, left with the leave button through the loading
// screen again, and the car is back in the city at the return point the
// mission zone stored.
#include <gtest/gtest.h>

#include "content/scenes/freeride1.h"
#include "mission_test_support.h"
#include "progress/saveandload.h"

namespace mivrel::testing {
namespace {

struct MissionFlowTest : MissionTest, ::testing::WithParamInterface<const char*> {};

TEST_P(MissionFlowTest, FromTheCityAndBackToTheReturnPoint) {
    const std::string mission = GetParam();
    open("freeride1");
    // What a mission zone does when the player takes it: the return point,
    // then the mission through the loading screen.
    const Vec3 back = freeride1Plan().laneAlongZ(3, 2, 15);
    settings().setFloat("posx", back.x);
    settings().setFloat("posy", back.y);
    settings().setFloat("posz", back.z);
    settings().setString("loadingscene", mission);
    engine->scenes().loadScene("loading");
    EXPECT_TRUE(waitForScene("loading", 1));
    ASSERT_TRUE(waitForScene(mission));
    frame();
    ASSERT_NE(player(), nullptr);

    click("leave");
    EXPECT_EQ(settings().getString("loadingscene", ""), "freeride1");
    ASSERT_TRUE(waitForScene("freeride1"));
    frame();
    const Vec3 p = player()->transform().position();
    EXPECT_NEAR(p.x, back.x, 0.1f);
    EXPECT_NEAR(p.z, back.z, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Missions, MissionFlowTest, ::testing::Values("parkingtest", "stunttest", "truckstest"));

}  // namespace
}  // namespace mivrel::testing
