// The speed test in the real city: the zone offers its button, a stage held
// long enough pays and moves the stored stage on, dropping below the speed
// fails it; the speedometer shows whole km/h, green while counting.
#include "city_test_support.h"
#include "content/city_missions.h"
#include "content/scenes/freeride1.h"
#include "missions/speedtest.h"
#include "platform/render/renderer_components.h"
#include "platform/ui/text.h"

namespace mivrel {
namespace {

struct SpeedTestTest : testing::CityDriveTest {
    CityPlan plan = freeride1Plan();
    speedtest* test() { return named("speedtestzone")->getComponent<speedtest>(); }
    std::string info() { return named("infotext")->getComponent<Text>()->text; }
    Text* speedometer() { return named("speed")->getComponent<Text>(); }

    // Into the zone from 30 m short of it, heading west along the street, in the lane the traffic leaves free,
    // to a stop inside; then the button.
    void startStage() {
        const Vec3 zone = cityMissionPlaces(plan).speedZone;
        placeCar(zone + Vec3{30, 0, 3.5f}, {-1, 0, 0});
        seconds(0.5f);
        ASSERT_TRUE(holdUntil(
            "up", [&] { return showing("speedtestbutton"); }, 8))
            << "no button";
        EXPECT_FALSE(showing("rideforcashbutton"));
        holdUntil(
            "down", [&] { return player()->getComponent<Rigidbody>()->velocity().length() < 0.5f; }, 4);
        tap("speedtestbutton");
        ASSERT_TRUE(test()->running());
    }
};

TEST_F(SpeedTestTest, AStageHeldLongEnoughPaysAndTheNextIsOffered) {
    alldata::Instance->allscore = 0;
    settings().setInt("speedtest", 0);
    openCity();
    startStage();
    EXPECT_EQ(info(), "keep speed at 60 for 5 second");
    EXPECT_FALSE(showing("speedtestbutton"));
    EXPECT_FALSE(named("speedtestzone")->getComponent<MeshRenderer>()->enabled) << "the marker still shows";

    bool wasGreen = false;
    ASSERT_TRUE(holdUntil(
        "up",
        [&] {
            wasGreen =
                wasGreen || (test()->counting() && speedometer()->color.g > 0.8f && speedometer()->color.r < 0.5f);
            return !test()->running();
        },
        30));
    EXPECT_TRUE(wasGreen) << "the speedometer was never green while counting";
    EXPECT_EQ(info(), "you got +100 from speed test");
    EXPECT_EQ(alldata::Instance->allscore, 100);
    EXPECT_EQ(settings().getInt("speedtest", -1), 1);
    EXPECT_TRUE(showing("rideforcashbutton"));
    EXPECT_TRUE(named("speedtestzone")->getComponent<MeshRenderer>()->enabled);
    seconds(0.1f);
    EXPECT_EQ(speedometer()->color.r, 1.0f) << "still green after the stage";
    // Whole km/h, rounded down.
    const std::string t = speedometer()->text;
    EXPECT_EQ(t.substr(t.size() - 5), " km/h");
    EXPECT_EQ(t.find('.'), std::string::npos);
}

TEST_F(SpeedTestTest, DroppingBelowTheSpeedFailsTheStage) {
    alldata::Instance->allscore = 0;
    settings().setInt("speedtest", 2);
    openCity();
    startStage();
    EXPECT_EQ(info(), "keep speed at 100 for 6 second");
    ASSERT_TRUE(holdUntil(
        "up", [&] { return test()->counting(); }, 20))
        << "never reached 100 km/h";
    holdUntil(
        "down", [&] { return !test()->running(); }, 3);
    EXPECT_FALSE(test()->running());
    EXPECT_EQ(info(), "speed test faild");
    EXPECT_EQ(alldata::Instance->allscore, 0);
    EXPECT_EQ(settings().getInt("speedtest", -1), 2);
}

// A stored stage outside the table (a damaged or older settings file) is
// read as the nearest stage of the table.
TEST_F(SpeedTestTest, AStoredStageOutsideTheTableIsTheNearestStage) {
    openCity();
    const int last = int(citySpeedTestStages().size()) - 1;
    for (auto [stored, offered] : {std::pair{-3, 0}, {0, 0}, {last, last}, {last + 1, last}, {1000, last}}) {
        settings().setInt("speedtest", stored);
        EXPECT_EQ(test()->stageOffered(), offered) << stored;
    }
}

TEST_F(SpeedTestTest, NoButtonDuringARideForCash) {
    openCity();
    seconds(0.5f);
    tap("rideforcashbutton");
    const Vec3 zone = cityMissionPlaces(plan).speedZone;
    placeCar(zone + Vec3{30, 0, 3.5f}, {-1, 0, 0});
    holdUntil(
        "up", [&] { return player()->transform().position().x < zone.x; }, 8);
    EXPECT_FALSE(showing("speedtestbutton"));
}

}  // namespace
}  // namespace mivrel
