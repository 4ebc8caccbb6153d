// Taxi rides in the real city: one starter is on; driving into it offers
// the take-taxi button; the ride pays the starter's prize at the
// destination in time, and nothing when the clock runs out.
#include "city_test_support.h"
#include "content/city_missions.h"
#include "content/scenes/freeride1.h"
#include "missions/taximissions.h"
#include "missions/taxistarter.h"
#include "platform/ui/text.h"

namespace mivrel {
namespace {

struct TaxiTest : testing::CityDriveTest {
    CityPlan plan = freeride1Plan();
    taximissions* taxi() { return named("taximissions")->getComponent<taximissions>(); }
    std::string info() { return named("infotext")->getComponent<Text>()->text; }
    std::vector<GameObject*> activeStarters() {
        std::vector<GameObject*> on;
        for (GameObject* s : taxi()->taxistarters)
            if (s->activeSelf()) on.push_back(s);
        return on;
    }
    // Into the active starter from 25 m short of it, to a stop; the button.
    GameObject* takeTaxi() {
        auto on = activeStarters();
        EXPECT_EQ(on.size(), 1u);
        if (on.empty()) return nullptr;
        GameObject* starter = on[0];
        placeCar(starter->transform().position() - Vec3{0, 0, 25}, {0, 0, 1});
        seconds(0.3f);
        EXPECT_TRUE(holdUntil(
            "up", [&] { return showing("taketaxibutton"); }, 8))
            << "no take-taxi button";
        EXPECT_FALSE(showing("rideforcashbutton"));
        holdUntil(
            "down", [&] { return player()->getComponent<Rigidbody>()->velocity().length() < 0.5f; }, 4);
        tap("taketaxibutton");
        return starter;
    }
};

TEST_F(TaxiTest, ARideDeliveredInTimePaysTheStartersPrize) {
    alldata::Instance->allscore = 5;
    openCity();
    GameObject* starter = takeTaxi();
    ASSERT_NE(starter, nullptr);
    const int32_t prize = starter->getComponent<taxistarter>()->prize;
    ASSERT_TRUE(taxi()->rideOn());
    EXPECT_EQ(info(), "a passenger gets in: follow the green marker");
    EXPECT_TRUE(showing("taxidestination"));
    EXPECT_TRUE(showing("taxiclock"));
    const Vec3 to = taxi()->rideDestination();
    EXPECT_GT(distance(to, starter->transform().position()), 250) << "not across the city";

    // Most of the way there, then the last stretch by the pedal.
    placeCar(to - Vec3{0, 0, 30}, {0, 0, 1});
    ASSERT_TRUE(holdUntil(
        "up", [&] { return !taxi()->rideOn(); }, 8))
        << "not delivered";
    EXPECT_EQ(alldata::Instance->allscore, 5 + prize);
    EXPECT_EQ(info(), "passenger delivered +" + std::to_string(prize) + "$");
    EXPECT_TRUE(starter->getComponent<taxistarter>()->taken());
    EXPECT_FALSE(starter->activeSelf());
    EXPECT_FALSE(showing("taxidestination"));
    EXPECT_FALSE(showing("taxiclock"));
    // Another starter is on.
    const auto on = activeStarters();
    ASSERT_EQ(on.size(), 1u);
    EXPECT_NE(on[0], starter);
}

TEST_F(TaxiTest, WhenTheClockRunsOutTheRideEndsWithoutPay) {
    alldata::Instance->allscore = 5;
    openCity();
    GameObject* starter = takeTaxi();
    ASSERT_NE(starter, nullptr);
    const float clock = taxi()->timeLeft();
    ASSERT_GT(clock, taximissions::kSpareSeconds);
    seconds(clock - 1);
    EXPECT_TRUE(taxi()->rideOn());
    seconds(2);
    EXPECT_FALSE(taxi()->rideOn());
    EXPECT_EQ(info(), "too late: the passenger got out");
    EXPECT_EQ(alldata::Instance->allscore, 5);
    EXPECT_FALSE(starter->getComponent<taxistarter>()->taken());
    EXPECT_TRUE(starter->activeSelf()) << "the starter may be tried again";
}

TEST_F(TaxiTest, NoTaxiIsOfferedDuringARideForCash) {
    openCity();
    seconds(0.3f);
    tap("rideforcashbutton");
    GameObject* starter = activeStarters().at(0);
    placeCar(starter->transform().position() - Vec3{0, 0, 25}, {0, 0, 1});
    holdUntil(
        "up", [&] { return player()->transform().position().z > starter->transform().position().z; }, 8);
    EXPECT_FALSE(showing("taketaxibutton"));
}

}  // namespace
}  // namespace mivrel
