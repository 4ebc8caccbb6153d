// The police chase in the real city: a touch of a traffic car calls the
// police; an escape, an arrest and a cancel each settle the chase once with
// their own money and message; the chase carries on across areas.
#include <cmath>

#include "city_test_support.h"
#include "content/city_traffic.h"
#include "content/scenes/freeride1.h"
#include "flow/clicksound.h"
#include "missions/freeridemanager.h"
#include "missions/policecar.h"
#include "missions/policechasewaypoint.h"
#include "platform/audio/audio_source.h"
#include "platform/ui/text.h"
#include "platform/vehicle/nav_agent.h"
#include "platform/vehicle/route_follower.h"

namespace mivrel {
namespace {

struct PoliceTest : testing::CityDriveTest {
    CityPlan plan = freeride1Plan();
    freeridemanager* rides() { return freeridemanager::find(); }
    GameObject* police() { return engine->scene().findWithTag("police1"); }
    GameObject* target() { return engine->scene().findWithTag("policewaypoint"); }
    bool patrolling() { return police()->getComponent<RouteFollower>()->enabled(); }
    bool sirenOn() { return soundObjectSource(4) && soundObjectSource(4)->isPlaying(); }
    std::string info() { return named("infotext")->getComponent<Text>()->text; }
    int32_t score() { return alldata::Instance->allscore; }
    void standPlayerAt(Vec3 p) { placeCar(p, {0, 0, 1}); }
    float policeDistance() { return distance(police()->transform().position(), player()->transform().position()); }
    // Runs `s` seconds at a fixed frame time of 1/30 s (physics steps stay 0.02 s).
    void run(float s, const std::function<void()>& eachFrame = {}) {
        for (int i = 0; i < int(s * 30 + 0.5f); ++i) {
            if (eachFrame) eachFrame();
            in.beginFrame(engine->scenes(), 1280, 720);
            engine->frame(1.0f / 30);
        }
    }
};

TEST_F(PoliceTest, TouchingATrafficCarStartsAChase) {
    openCity();
    seconds(1);
    ASSERT_TRUE(patrolling());
    EXPECT_FALSE(named("policemarker")->activeSelf());
    GameObject* car = engine->scene().find("traffic0");
    ASSERT_NE(car, nullptr);
    // A moment when no other car is near it, so the touch is its alone.
    const auto alone = [&] {
        for (const auto& g : engine->scene().objects())
            if (g.get() != car && g.get() != player() && g->activeInHierarchy() && g->getComponent<Rigidbody>() &&
                distance(g->transform().position(), car->transform().position()) < 40)
                return false;
        return true;
    };
    ASSERT_TRUE(until(alone, 60)) << "traffic0 never drove alone";
    const Vec3 f = car->transform().forward();
    placeCar(car->transform().position() - f * 14, f);
    // Up behind it and into its back, then off again: the touch is the
    // player's car leaving the volume round the traffic car.
    ASSERT_TRUE(holdUntil(
        "up", [&] { return distance(car->transform().position(), player()->transform().position()) < 5; }, 10));
    EXPECT_FALSE(rides()->chaseOn());
    ASSERT_TRUE(holdUntil(
        "down", [&] { return rides()->chaseOn(); }, 6))
        << "the touch did not call the police";
    EXPECT_TRUE(showing("policealarmpanel"));
    EXPECT_EQ(info(), "police chase alert");
    holdUntil(
        "down", [&] { return player()->getComponent<Rigidbody>()->velocity().length() < 0.3f; }, 5);
    EXPECT_FALSE(patrolling());
    EXPECT_TRUE(target()->getComponent<policechasewaypoint>()->enabled());
    EXPECT_TRUE(sirenOn());
    EXPECT_TRUE(named("policemarker")->activeInHierarchy());
    // The chase target rides 1 m over the player's car (between physics
    // steps it moves on with the police car it hangs from, the farther the
    // faster the police car turns).
    const Vec3 t = target()->transform().position(), p = player()->transform().position();
    const Rigidbody& police = *this->police()->getComponent<Rigidbody>();
    const float swing =
        (police.velocity().length() + police.angularVelocity().length() * policeDistance()) * Time::kFixedDeltaTime * 2;
    EXPECT_LT(distance(Vec3{t.x, 0, t.z}, Vec3{p.x, 0, p.z}), 4 + swing);
    EXPECT_NEAR(t.y, p.y + 1, 0.5f);
}

TEST_F(PoliceTest, ThePoliceCatchAStandingCarAndTheArrestCostsFiveHundredOnce) {
    alldata::Instance->allscore = 300;
    openCity();
    // On a downtown street that no traffic route takes, away from the
    // police's place on its round.
    standPlayerAt(plan.laneAlongZ(plan.blocksX / 2 + 1, plan.blocksZ / 2 - 1, 30));
    seconds(1);
    rides()->callpolice();
    ASSERT_TRUE(until([&] { return !rides()->chaseOn(); }, 120))
        << "no arrest; the police car is " << policeDistance() << " m away";
    EXPECT_LT(policeDistance(), policecar::kArrestDistance + 2);
    EXPECT_EQ(score(), 300 - 500) << "the fine has no floor at zero";
    EXPECT_EQ(info(), "you had got arrested - $500");
    EXPECT_TRUE(patrolling());
    EXPECT_FALSE(showing("policealarmpanel"));
    seconds(0.2f);
    EXPECT_FALSE(sirenOn());
    // Standing on, nothing more is taken.
    seconds(20);
    EXPECT_EQ(score(), -200);
}

TEST_F(PoliceTest, KeepingFarAwayForAMinuteIsAnEscapeThatPaysFiveHundredOnce) {
    alldata::Instance->allscore = 1000;
    openCity();
    seconds(1);
    rides()->callpolice();
    // Two sand lots at far corners of the city, off the traffic's lanes;
    // the car jumps to whichever is farther from the police whenever the
    // police come within 200 m.
    const auto lotAt = [&](size_t k) {
        return plan.blockCenter(plan.sands[k].first, plan.sands[k].second) + Vec3{0, 0.2f, 0};
    };
    const Vec3 a = lotAt(0), b = lotAt(4);
    standPlayerAt(distance(police()->transform().position(), a) > distance(police()->transform().position(), b) ? a
                                                                                                                : b);
    float nearest = 1e9f;
    auto keepAway = [&] {
        if (!rides()->chaseOn()) return;
        const Vec3 pp = police()->transform().position();
        if (policeDistance() < 200) standPlayerAt(distance(pp, a) > distance(pp, b) ? a : b);
        nearest = std::min(nearest, policeDistance());
    };
    run(59, keepAway);
    EXPECT_TRUE(rides()->chaseOn()) << "over before a minute was up";
    run(3, keepAway);
    ASSERT_FALSE(rides()->chaseOn()) << "no escape after more than a minute";
    EXPECT_GT(nearest, policecar::kEscapeDistance);
    EXPECT_EQ(score(), 1500);
    EXPECT_EQ(info(), "scape the police prize + $500");
    EXPECT_TRUE(patrolling());
    run(70);
    EXPECT_FALSE(rides()->chaseOn());
    EXPECT_EQ(score(), 1500) << "paid twice";
}

TEST_F(PoliceTest, TheCancelButtonEndsTheChaseForTwoHundred) {
    alldata::Instance->allscore = 50;
    openCity();
    seconds(1);
    rides()->callpolice();
    seconds(2);
    tap("cancelpolice");
    EXPECT_FALSE(rides()->chaseOn());
    EXPECT_EQ(score(), -150);
    EXPECT_EQ(info(), "police chase canceled - $200");
    EXPECT_TRUE(patrolling());
    EXPECT_FALSE(target()->getComponent<policechasewaypoint>()->enabled());
    seconds(0.2f);
    EXPECT_FALSE(sirenOn());
    EXPECT_FALSE(named("policemarker")->activeInHierarchy());
    EXPECT_FALSE(police()->getComponent<NavAgent>()->enabled()) << "the police car left its route to the agent";
}

TEST_F(PoliceTest, TheChaseGoesOnWhenTheCarDrivesIntoAnotherArea) {
    openCity();
    // Downtown, heading west towards the outskirts.
    const Vec3 edge{plan.streetX(std::max(0, plan.downtownLo)), 0, plan.streetZ(plan.blocksZ / 2) - 3.5f};
    placeCar(edge + Vec3{20, 0, 0}, {-1, 0, 0});
    seconds(1);
    ASSERT_TRUE(named("minimap downtown")->activeSelf());
    rides()->callpolice();
    ASSERT_TRUE(holdUntil(
        "up", [&] { return named("minimap outskirts")->activeSelf(); }, 6));
    EXPECT_FALSE(named("minimap downtown")->activeSelf());
    EXPECT_TRUE(rides()->chaseOn());
    EXPECT_FALSE(patrolling());
    EXPECT_TRUE(target()->getComponent<policechasewaypoint>()->enabled());
    // Without a chase the same crossing leaves the patrol alone.
    tap("cancelpolice");
    placeCar(edge - Vec3{20, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(holdUntil(
        "up", [&] { return named("minimap downtown")->activeSelf(); }, 6));
    EXPECT_TRUE(patrolling());
}

}  // namespace
}  // namespace mivrel
