// Driving into the city's mission zones: the zone's button shows while the
// car is inside and takes the place of the ride-for-cash button; its press
// (or, for the stunt zone, the car's arrival) stores the return point and
// opens the zone's scene through the loading screen.
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "city_test_support.h"
#include "content/city_missions.h"
#include "content/scenes/freeride1.h"
#include "missions/stunttest.h"
#include "platform/physics/collider.h"

namespace mivrel {
namespace {

using testing::CityDriveTest;

struct ZoneCase {
    const char* name;
    Vec3 CityMissionPlaces::*zone;
    Vec3 heading;        // the street's direction the car drives in
    const char* button;  // nullptr: the zone starts on entering
    const char* scene;
    Vec3 returnOffset;  // from the zone's position
};

const ZoneCase kZones[] = {
    {"race", &CityMissionPlaces::raceZone, {0, 0, 1}, "racetracksbutton", "cellectscene", {}},
    {"parking", &CityMissionPlaces::parkingZone, {1, 0, 0}, "parkingtestbutton", "parkingtest", {}},
    {"trucks", &CityMissionPlaces::trucksZone, {0, 0, 1}, "truckstestbutton", "truckstest", {}},
    {"stunt", &CityMissionPlaces::stuntZone, {0, 0, 1}, nullptr, "stunttest", stunttest::kReturnOffset},
};

void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.name; }

class CityZoneTest : public CityDriveTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(CityZoneTest, DrivingInOpensTheZonesSceneWithItsReturnPoint) {
    const ZoneCase& c = GetParam();
    settings().setFloat("posx", 0);
    openCity();
    const Vec3 zone = cityMissionPlaces(freeride1Plan()).*c.zone;
    // In the right-hand lane, 30 m short of the zone.
    const Vec3 right{c.heading.z, 0, -c.heading.x};
    placeCar(zone - c.heading * 30 + right * 2.5f, c.heading);
    seconds(0.5f);
    ASSERT_TRUE(showing("rideforcashbutton"));
    // Shared with the engine's callback, which may outlive this test's body.
    auto openedLog = std::make_shared<std::vector<std::string>>();
    const std::vector<std::string>& opened = *openedLog;
    engine->scenes().onSceneActivated = [openedLog](const std::string& name) { openedLog->push_back(name); };

    if (c.button) {
        ASSERT_FALSE(showing(c.button));
        ASSERT_TRUE(holdUntil(
            "up", [&] { return showing(c.button); }, 8))
            << "the button never showed";
        EXPECT_FALSE(showing("rideforcashbutton"));
        EXPECT_TRUE(opened.empty()) << "a zone with a button left before its press";
        // Brake to a stop inside the zone, then press.
        holdUntil(
            "down", [&] { return player()->getComponent<Rigidbody>()->velocity().length() < 0.5f; }, 4);
        ASSERT_TRUE(showing(c.button)) << "the car rolled out of the zone";
        tap(c.button);
    } else {
        ASSERT_TRUE(holdUntil(
            "up", [&] { return sceneName() != "freeride1"; }, 8))
            << "the zone did not start";
    }

    // The next scene to open is the loading screen, which goes on to the
    // zone's scene (or to the menu while no builder knows that name).
    seconds(1);
    engine->scenes().onSceneActivated = nullptr;
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.front(), "loading");
    EXPECT_EQ(settings().getString("loadingscene", ""), c.scene);
    const Vec3 back = zone + c.returnOffset;
    EXPECT_FLOAT_EQ(settings().getFloat("posx", -1), back.x);
    EXPECT_FLOAT_EQ(settings().getFloat("posy", -1), back.y);
    EXPECT_FLOAT_EQ(settings().getFloat("posz", -1), back.z);
}

INSTANTIATE_TEST_SUITE_P(Zones, CityZoneTest, ::testing::ValuesIn(kZones),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CityDriveTest, DrivingThroughAZoneShowsItsButtonOnlyWhileInside) {
    openCity();
    const Vec3 zone = cityMissionPlaces(freeride1Plan()).raceZone;
    placeCar(zone - Vec3{0, 0, 30} + Vec3{2.5f, 0, 0}, {0, 0, 1});
    seconds(0.5f);
    ASSERT_TRUE(holdUntil(
        "up", [&] { return showing("racetracksbutton"); }, 8));
    // On through the zone and out of its far end.
    ASSERT_TRUE(holdUntil(
        "up", [&] { return !showing("racetracksbutton"); }, 6));
    EXPECT_GT(player()->transform().position().z, zone.z + cityZoneSize(freeride1Plan()).z / 2 - 1);
    EXPECT_TRUE(showing("rideforcashbutton"));
    EXPECT_EQ(sceneName(), "freeride1");
}

TEST_F(CityDriveTest, BackFromTheStuntTestTheCarStandsOutsideTheStuntZone) {
    const Vec3 zone = cityMissionPlaces(freeride1Plan()).stuntZone;
    const Vec3 back = zone + stunttest::kReturnOffset;
    settings().setFloat("posx", back.x);
    settings().setFloat("posy", back.y);
    settings().setFloat("posz", back.z);
    openCity();
    seconds(3);
    EXPECT_EQ(sceneName(), "freeride1") << "the returning car started the stunt test again";
    const Vec3 p = player()->transform().position();
    EXPECT_NEAR(p.x, back.x, 0.3f);
    EXPECT_NEAR(p.z, back.z, 0.3f);
    const Vec3 half = cityZoneSize(freeride1Plan()) * 0.5f;
    EXPECT_TRUE(std::abs(p.x - zone.x) > half.x + 1 || std::abs(p.z - zone.z) > half.z + 1);
}

// By the big truck parked on the harbour quay the chase camera's box
// collider is off (it passes through the trailer), every time the car comes
// by; away from it the collider is on, as in the rest of the city.
TEST_F(CityDriveTest, ByTheHarbourTruckTheChaseCameraPassesThroughIt) {
    openCity();
    seconds(0.3f);
    GameObject* cam = engine->scene().findWithTag("MainCamera");
    ASSERT_NE(cam, nullptr);
    const BoxCollider* box = cam->getComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    GameObject* truck = named("parkedtruck");
    ASSERT_NE(truck, nullptr);
    const Vec3 at = cityMissionPlaces(freeride1Plan()).harbourTruck;
    EXPECT_LT(distance(truck->transform().position(), at), 0.01f);
    EXPECT_TRUE(box->enabled) << "off in the city before the car came near a truck";
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        // Beside the trailer, on the quay.
        placeCar(at + Vec3{-5, 0, 0}, {0, 0, 1});
        seconds(0.3f);
        EXPECT_FALSE(box->enabled);
        EXPECT_NE(named("bigtruckandcamera"), nullptr);
        // Back on the street, out of the truck's ground.
        placeCar(freeride1StartPoint(), {0, 0, 1});
        seconds(0.3f);
        EXPECT_TRUE(box->enabled);
        EXPECT_EQ(named("bigtruckandcamera"), nullptr);
    }
}

}  // namespace
}  // namespace mivrel
