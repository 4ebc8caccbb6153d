// The way in and out of the mission scenes: the car drives into the city's
// mission zone, the zone opens its scene through the loading screen, the
// scene's leave button goes back through the loading screen, and the car
// stands in the city at the return point the zone stored.
#include <gtest/gtest.h>

#include "content/city_missions.h"
#include "content/scenes/freeride1.h"
#include "mission_test_support.h"
#include "missions/stunttest.h"

namespace mivrel::testing {
namespace {

struct MissionZone {
    const char* scene;
    Vec3 CityMissionPlaces::*zone;
    Vec3 heading;        // the street's direction through the zone
    const char* button;  // nullptr: the zone starts on entering
    Vec3 returnOffset;   // of the return point from the zone
};

const MissionZone kZones[] = {
    {"parkingtest", &CityMissionPlaces::parkingZone, {1, 0, 0}, "parkingtestbutton", {}},
    {"truckstest", &CityMissionPlaces::trucksZone, {0, 0, 1}, "truckstestbutton", {}},
    {"stunttest", &CityMissionPlaces::stuntZone, {0, 0, 1}, nullptr, stunttest::kReturnOffset},
};

struct MissionFlowTest : MissionTest, ::testing::WithParamInterface<MissionZone> {};

TEST_P(MissionFlowTest, FromTheCitysZoneAndBackToItsReturnPoint) {
    const MissionZone& c = GetParam();
    settings().setFloat("posx", 0);
    openCity();
    const Vec3 zone = cityMissionPlaces(freeride1Plan()).*c.zone;
    const Vec3 right{c.heading.z, 0, -c.heading.x};
    placeCar(zone - c.heading * 30 + right * 2.5f, c.heading);
    seconds(0.5f);
    if (c.button) {
        ASSERT_TRUE(holdUntil(
            "up", [&] { return showing(c.button); }, 8))
            << "the zone's button never showed";
        holdUntil(
            "down", [&] { return player()->getComponent<Rigidbody>()->velocity().length() < 0.5f; }, 4);
        tap(c.button);
    } else {
        ASSERT_TRUE(holdUntil(
            "up", [&] { return sceneName() != "freeride1"; }, 8))
            << "the zone did not start";
    }
    ASSERT_TRUE(waitForScene(c.scene));
    EXPECT_EQ(settings().getString("loadingscene", ""), c.scene) << "not opened through the loading screen";
    frame();
    ASSERT_NE(player(), nullptr);

    click("leave");
    EXPECT_EQ(settings().getString("loadingscene", ""), "freeride1");
    ASSERT_TRUE(waitForScene("freeride1"));
    frame();
    const Vec3 back = zone + c.returnOffset;
    const Vec3 p = player()->transform().position();
    EXPECT_NEAR(p.x, back.x, 0.1f);
    EXPECT_NEAR(p.z, back.z, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Missions, MissionFlowTest, ::testing::ValuesIn(kZones),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace mivrel::testing
