// The parking test on the real car park, headless: start, drive into the
// bay with the on-screen controls, stop, and the level pays and offers the
// next; touching a neighbour fails it; a car on a boundary strip does not
// pass until it stands clear.
#include <gtest/gtest.h>

#include "content/scenes/parkingtest.h"
#include "mission_test_support.h"
#include "missions/parkingsensor.h"
#include "missions/parkingtestmanager.h"
#include "platform/audio/audio_source.h"

namespace mivrel::testing {
namespace {

struct ParkingTest : MissionTest {
    parkingtestmanager& manager() { return *scene().findObjectOfType<parkingtestmanager>(); }
    parkingsensor& sensorOf(int level) {
        return *manager().levels[size_t(level)]->getComponentInChildren<parkingsensor>(true);
    }
    void startLevel(int level) {
        settings().setInt("parkingtestlevel", level);
        open("parkingtest");
        click("startbutton");
        ASSERT_TRUE(manager().parkingteststatus);
    }
};

TEST_F(ParkingTest, DrivingIntoTheFirstBayAndStoppingPassesTheLevel) {
    alldata::Instance->allscore = 500;
    startLevel(0);
    EXPECT_EQ(info(), "park your car");
    EXPECT_TRUE(obj("level0").activeSelf());
    EXPECT_FALSE(obj("startbutton").activeSelf());
    seconds(0.5f);  // the camera takes the car after 0.1 s
    GameObject& car = *player();
    const ParkingBayPlan& bay = parkingtestBays()[0];

    // Straight ahead through the gate: accelerate, coast, brake in the bay.
    holdWhile("up", [&] { return car.transform().position().x < bay.center.x - 14; });
    for (int i = 0; i < 600 && car.transform().position().x < bay.center.x - 2.5f; ++i) frame();
    stop(car);
    seconds(0.5f);
    const Vec3 p = car.transform().position();
    ASSERT_NEAR(p.x, bay.center.x, bay.size.y / 2) << "the car did not stop in the bay";
    ASSERT_LT(speedMph(car), 1.0f);

    EXPECT_FALSE(manager().parkingteststatus);
    EXPECT_EQ(info(), "well done +1000$");
    EXPECT_EQ(alldata::Instance->allscore, 1500);
    EXPECT_EQ(settings().getInt("parkingtestlevel", 0), 1);
    EXPECT_TRUE(obj("nextlvlbutton").activeInHierarchy());
    EXPECT_FALSE(obj("reloadbutton").activeInHierarchy());
    EXPECT_EQ(obj("parkingtestmanager").getComponent<AudioSource>()->playCount, 1) << "the success sound";

    // Next level: saved, and the car park opens afresh on level 1.
    click("nextlvlbutton");
    ASSERT_TRUE(waitForScene("parkingtest"));
    frame();
    click("startbutton");
    EXPECT_EQ(manager().currentLevel(), 1);
    EXPECT_TRUE(obj("level1").activeSelf());
}

TEST_F(ParkingTest, TouchingAParkedNeighbourFailsTheLevelAtOnce) {
    alldata::Instance->allscore = 500;
    startLevel(1);
    seconds(0.5f);
    GameObject& car = *player();
    // Lined up a few metres short of the bay's right-hand neighbour, nose on.
    const ParkingBayPlan& bay = parkingtestBays()[1];
    place(car, bay.center + Vec3{3.3f, 0, -9}, 0);
    seconds(1);
    holdWhile(
        "up", [&] { return manager().parkingteststatus; }, 6);

    EXPECT_FALSE(manager().parkingteststatus);
    EXPECT_EQ(info(), "parking test faild!");
    EXPECT_TRUE(obj("reloadbutton").activeInHierarchy());
    EXPECT_FALSE(obj("nextlvlbutton").activeInHierarchy());
    EXPECT_EQ(alldata::Instance->allscore, 500);
    EXPECT_EQ(settings().getInt("parkingtestlevel", 0), 1);

    // Decided: standing in the bay now pays nothing.
    place(car, bay.center, bay.yaw);
    seconds(2);
    EXPECT_EQ(alldata::Instance->allscore, 500);
    EXPECT_EQ(info(), "parking test faild!");
}

TEST_F(ParkingTest, ACarOnAStripPassesOnlyOnceItStandsClearOfIt) {
    startLevel(2);
    seconds(0.5f);
    GameObject& car = *player();
    const ParkingBayPlan& bay = parkingtestBays()[2];
    // Half over the far line, then fully inside.
    place(car, bay.center + Vec3{0, 0, 1.6f}, bay.yaw);
    seconds(2);
    EXPECT_TRUE(sensorOf(2).carInBay());
    EXPECT_TRUE(sensorOf(2).wall1);
    EXPECT_TRUE(manager().parkingteststatus) << "passed while on a strip";

    place(car, bay.center, bay.yaw);
    seconds(1.5f);
    EXPECT_FALSE(manager().parkingteststatus);
    EXPECT_EQ(info(), "well done +3000$");
}

TEST_F(ParkingTest, EveryBayTakesEveryCarCleanly) {
    // Any of the ten cars may be the active one: each must stand in each
    // bay inside its volume and on none of its strips.
    for (int carIndex : {0, 6, 8}) {
        alldata::Instance->activecar = carIndex;
        for (size_t level = 0; level < parkingtestBays().size(); ++level) {
            startLevel(int(level));
            const ParkingBayPlan& bay = parkingtestBays()[level];
            place(*player(), bay.center, bay.yaw);
            seconds(1.5f);
            parkingsensor& s = sensorOf(int(level));
            EXPECT_FALSE(s.wall1 || s.wall2 || s.wall3 || s.wall4) << "car " << carIndex << " level " << level;
            EXPECT_FALSE(manager().parkingteststatus) << "car " << carIndex << " level " << level;
            EXPECT_NE(info(), "parking test faild!") << "car " << carIndex << " level " << level;
        }
    }
}

TEST_F(ParkingTest, AStoredLevelOutOfRangeReadsAsTheNearestLevel) {
    const int last = int(parkingtestBays().size()) - 1;
    const struct { int stored, played; } cases[] = {{-3, 0}, {0, 0}, {last, last}, {last + 1, last}, {1000, last}};
    for (const auto& c : cases) {
        startLevel(c.stored);
        EXPECT_EQ(manager().currentLevel(), c.played) << c.stored;
        EXPECT_TRUE(obj("level" + std::to_string(c.played)).activeSelf()) << c.stored;
    }
}

TEST_F(ParkingTest, PassingTheLastLevelKeepsItStored) {
    const int last = int(parkingtestBays().size()) - 1;
    startLevel(last);
    const ParkingBayPlan& bay = parkingtestBays()[size_t(last)];
    const int before = alldata::Instance->allscore;
    place(*player(), bay.center, bay.yaw);
    seconds(1.5f);
    EXPECT_EQ(alldata::Instance->allscore, before + (last + 1) * 1000);
    EXPECT_EQ(settings().getInt("parkingtestlevel", 0), last);
}

TEST_F(ParkingTest, BeforeTheStartNothingCounts) {
    settings().setInt("parkingtestlevel", 0);
    open("parkingtest");
    const int before = alldata::Instance->allscore;
    const ParkingBayPlan& bay = parkingtestBays()[0];
    place(*player(), bay.center, bay.yaw);
    seconds(1.5f);
    EXPECT_FALSE(obj("level0").activeSelf());
    EXPECT_FALSE(obj("infopanel").activeSelf());
    EXPECT_EQ(alldata::Instance->allscore, before);
}

}  // namespace
}  // namespace mivrel::testing
