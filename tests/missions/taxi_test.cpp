// Taxi rides in the real city: one starter is on; driving into it offers
// the take-taxi button; the ride pays the starter's prize at the
// destination in time (with a bonus when the car had no hard crash on the
// way), and nothing when the clock runs out.
#include "city_test_support.h"
#include "content/city_missions.h"
#include "content/scenes/freeride1.h"
#include "driving/hiteffect.h"
#include "missions/taximissions.h"
#include "missions/taxistarter.h"
#include "platform/physics/collider.h"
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

// The ride pays the starter's prize, and the bonus on top only when the
// car had no hard crash on the way (a knock does not count).
TEST_F(TaxiTest, ARideDeliveredInTimePaysTheStartersPrizeAndTheNoCrashBonus) {
    struct Case {
        const char* name;
        float crashSpeed;  // m/s into a wall on the way, 0 for none
        bool hard;
    };
    const Case cases[] = {{"no crash", 0, false}, {"a knock at 20 mph", 9, false}, {"a crash at 65 mph", 29, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alldata::Instance->allscore = 5;
        openCity();  // afresh for each case
        GameObject* starter = takeTaxi();
        ASSERT_NE(starter, nullptr);
        const int32_t prize = starter->getComponent<taxistarter>()->prize;
        ASSERT_TRUE(taxi()->rideOn());
        EXPECT_EQ(info(), "a passenger gets in: follow the green marker");
        EXPECT_TRUE(showing("taxidestination"));
        EXPECT_TRUE(showing("taxiclock"));
        const Vec3 to = taxi()->rideDestination();
        EXPECT_GT(distance(to, starter->transform().position()), 250) << "not across the city";
        // Off the minimap, a flag at its edge points the way.
        seconds(0.1f);
        ASSERT_TRUE(showing("taxipointer"));
        const Vec3 car = player()->transform().position(), flag = named("taxipointer")->transform().position();
        const Vec3 toFlag{flag.x - car.x, 0, flag.z - car.z}, toDest{to.x - car.x, 0, to.z - car.z};
        EXPECT_NEAR(toFlag.length(), taximissions::kPointerReach, 1);
        EXPECT_GT(dot(toFlag, toDest), 0.99f * toFlag.length() * toDest.length()) << "points elsewhere";

        const hiteffect& hits = *player()->getComponent<hiteffect>();
        const int hitsBefore = hits.hardHits();
        if (c.crashSpeed > 0) {
            // A wall across the lane ahead, and the car thrown at it.
            const Vec3 p = player()->transform().position();
            GameObject& wall = engine->scene().createObject("wall");
            wall.transform().setPosition(p + Vec3{0, 1.5f, 20});
            wall.addComponent<BoxCollider>().size = {12, 3, 1};
            player()->getComponent<Rigidbody>()->setVelocity({0, 0, c.crashSpeed});
            seconds(1.5f);
        }
        EXPECT_EQ(hits.hardHits(), hitsBefore + (c.hard ? 1 : 0));

        // Most of the way there, then the last stretch by the pedal. Away
        // from the starter the taxi stays taken: no ride for cash meanwhile.
        placeCar(to - Vec3{0, 0, 30}, {0, 0, 1});
        seconds(0.2f);
        EXPECT_FALSE(showing("rideforcashbutton")) << "a ride for cash offered with a passenger aboard";
        EXPECT_FALSE(showing("taketaxibutton"));
        EXPECT_FALSE(showing("taxipointer")) << "the destination itself is on the minimap";
        ASSERT_TRUE(holdUntil(
            "up", [&] { return !taxi()->rideOn(); }, 8))
            << "not delivered";
        const std::string paid = "passenger delivered +" + std::to_string(prize) + "$";
        if (c.hard) {
            EXPECT_EQ(alldata::Instance->allscore, 5 + prize);
            EXPECT_EQ(info(), paid);
        } else {
            EXPECT_EQ(alldata::Instance->allscore, 5 + prize + taximissions::kNoCrashBonus);
            EXPECT_EQ(info(), paid + " and +200$ for no crash");
        }
        EXPECT_TRUE(starter->getComponent<taxistarter>()->taken());
        EXPECT_FALSE(starter->activeSelf());
        EXPECT_FALSE(showing("taxidestination"));
        EXPECT_FALSE(showing("taxiclock"));
        EXPECT_TRUE(showing("rideforcashbutton"));
        // Another starter is on.
        const auto on = activeStarters();
        ASSERT_EQ(on.size(), 1u);
        EXPECT_NE(on[0], starter);
    }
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
    EXPECT_TRUE(showing("rideforcashbutton"));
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
