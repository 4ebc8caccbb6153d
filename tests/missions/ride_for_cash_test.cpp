// Ride for cash in the real city: three minutes of fast driving pay 1000;
// a touch once the countdown has started ends the ride without pay; no
// ride starts during a police chase.
#include <algorithm>

#include "city_test_support.h"
#include "content/scenes/freeride1.h"
#include "missions/freeridemanager.h"
#include "platform/ui/text.h"

namespace mivrel {
namespace {

struct RideTest : testing::CityDriveTest {
    CityPlan plan = freeride1Plan();
    freeridemanager* rides() { return freeridemanager::find(); }
    std::string info() { return named("infotext")->getComponent<Text>()->text; }
    std::string countdownText() { return named("countdowntext")->getComponent<Text>()->text; }
    float speed() { return player()->getComponent<Rigidbody>()->velocity().length(); }
};

TEST_F(RideTest, ThreeMinutesOfFastDrivingPayAThousandOnce) {
    alldata::Instance->allscore = 10;
    openCity();
    // The open grass west of the streets, clear of the traffic: the car
    // drives north and is put back at the south end when it gets near the
    // wall.
    const Vec3 south{plan.corner.x - plan.margin / 2, 0, plan.corner.z}, north = south + Vec3{0, 0, plan.spanZ()};
    placeCar(south, {0, 0, 1});
    seconds(0.5f);
    tap("rideforcashbutton");
    EXPECT_TRUE(rides()->rideOn());
    EXPECT_FALSE(showing("rideforcashbutton"));
    EXPECT_EQ(info(), "don't hit any car for 3 min");

    float fast = 0;  // seconds above 10 m/s
    const bool paid = holdUntil(
        "up",
        [&] {
            if (speed() > 10) fast += kDt;
            if (player()->transform().position().z > north.z) placeCar(south, {0, 0, 1});
            return alldata::Instance->allscore != 10;
        },
        400);
    ASSERT_TRUE(paid) << "no pay; " << rides()->countdown << " s left";
    EXPECT_EQ(alldata::Instance->allscore, 1010);
    EXPECT_GE(fast, 180 - 0.1f) << "paid before three minutes of fast driving";
    EXPECT_LE(fast, 181);
    EXPECT_EQ(info(), "you gained $1000");
    EXPECT_FALSE(rides()->rideOn());
    EXPECT_TRUE(showing("rideforcashbutton"));
    seconds(2);
    EXPECT_EQ(rides()->countdown, 180) << "the countdown did not reset";
    EXPECT_EQ(alldata::Instance->allscore, 1010);
}

TEST_F(RideTest, TheCountdownHoldsWhileTheCarIsSlow) {
    openCity();
    seconds(0.5f);
    tap("rideforcashbutton");
    seconds(5);  // standing
    EXPECT_EQ(rides()->countdown, 180);
    EXPECT_EQ(countdownText(), "180");
}

TEST_F(RideTest, ATouchAfterTheCountdownStartedEndsTheRideWithoutPay) {
    alldata::Instance->allscore = 10;
    openCity();
    seconds(0.5f);
    tap("rideforcashbutton");
    // Fast for a few seconds in the westbound lane of the south street,
    // which the traffic leaves free, so that the countdown runs.
    const Vec3 free{plan.streetX(plan.blocksX - 1), 0, plan.streetZ(0) + plan.street / 4};
    placeCar(free, {-1, 0, 0});
    float lowest = 180;
    auto watch = [&] { lowest = std::min(lowest, rides()->countdown); };
    holdUntil(
        "up",
        [&] {
            watch();
            return rides()->countdown < 178;
        },
        10);
    ASSERT_LT(lowest, 180) << "the countdown never started: the car was slow";
    // Then up behind a traffic car, into its back and off again.
    GameObject* car = engine->scene().find("traffic0");
    ASSERT_NE(car, nullptr);
    const Vec3 f = car->transform().forward();
    placeCar(car->transform().position() - f * 8, f);
    ASSERT_TRUE(holdUntil(
        "up",
        [&] {
            watch();
            return distance(car->transform().position(), player()->transform().position()) < 5;
        },
        8));
    ASSERT_TRUE(holdUntil(
        "down",
        [&] {
            watch();
            return rides()->chaseOn();
        },
        6))
        << "no touch";
    EXPECT_FALSE(rides()->rideOn()) << "the ride went on after the touch";
    EXPECT_TRUE(showing("rideforcashbutton"));
    EXPECT_EQ(alldata::Instance->allscore, 10);

    // During the chase the button starts no ride.
    tap("rideforcashbutton");
    EXPECT_EQ(info(), "scape police first");
    EXPECT_FALSE(rides()->rideOn());
    EXPECT_TRUE(showing("rideforcashbutton"));
}

}  // namespace
}  // namespace mivrel
