// The stunt course on the real desert, headless: the controls do nothing
// before the start; the end point pays once per run and again after a
// restart; a coin pays once and stays gone after a reload and after the
// game is started again; the sand smoke follows the car's speed and bursts
// on landings after a jump.
#include <gtest/gtest.h>

#include "content/landing_watch.h"
#include "content/scenes/stunttest.h"
#include "mission_test_support.h"
#include "missions/stuntcoins.h"
#include "missions/stunttestmanager.h"
#include "platform/audio/audio_source.h"
#include "platform/render/renderer_components.h"
#include "progress/saveandload.h"

namespace mivrel::testing {
namespace {

struct StuntTest : MissionTest {
    stunttestmanager& manager() { return *scene().findObjectOfType<stunttestmanager>(); }
    bool coinThere(const std::string& name) {
        for (auto& o : scene().objects())
            if (o->name() == name && !o->destroyed())
                return o->getComponent<stuntcoins>() && !o->getComponent<stuntcoins>()->paid();
        return false;
    }
    void openAndStart() {
        open("stunttest");
        click("startbutton");
        seconds(0.3f);  // the camera takes the car after 0.1 s
    }
    // Drives through the finish gate from just short of it.
    void driveThroughTheGate() {
        // Beside the line of coins that leads to the gate.
        place(*player(), stunttestEndPoint() + Vec3{5, 0, -10}, 0);
        seconds(0.5f);
        holdWhile(
            "up", [&] { return player()->transform().position().z < stunttestEndPoint().z + 4; }, 6);
        stop(*player());
    }
};

TEST_F(StuntTest, TheControlsWaitForTheStartButton) {
    open("stunttest");
    seconds(0.5f);
    const Vec3 before = player()->transform().position();
    holdWhile(
        "up", [] { return true; }, 1.5f);
    EXPECT_LT(distance(player()->transform().position(), before), 0.3f) << "the car drove before the start";
    EXPECT_FALSE(obj("reload").activeSelf());

    click("startbutton");
    EXPECT_EQ(info(), "find the end point");
    EXPECT_FALSE(obj("startbutton").activeSelf());
    EXPECT_TRUE(obj("reload").activeSelf());
    seconds(0.3f);
    holdWhile(
        "up", [] { return true; }, 1.5f);
    EXPECT_GT(distance(player()->transform().position(), before), 3) << "the car did not drive after the start";
}

TEST_F(StuntTest, TheEndPointPaysOncePerRun) {
    alldata::Instance->allscore = 0;
    openAndStart();
    driveThroughTheGate();
    EXPECT_TRUE(manager().finished());
    EXPECT_EQ(info(), "well done +" + std::to_string(stunttestPrize()) + "$");
    EXPECT_EQ(alldata::Instance->allscore, stunttestPrize());
    EXPECT_FALSE(obj("leave").activeSelf());
    EXPECT_TRUE(obj("donebutton").activeSelf());
    EXPECT_EQ(obj("endpoint").getComponent<AudioSource>()->playCount, 1);

    driveThroughTheGate();  // again in the same run
    EXPECT_EQ(alldata::Instance->allscore, stunttestPrize());
    EXPECT_EQ(obj("endpoint").getComponent<AudioSource>()->playCount, 1);

    // A restart saves and runs the course afresh: the end point pays again.
    click("reload");
    ASSERT_TRUE(waitForScene("stunttest"));
    frame();
    click("startbutton");
    seconds(0.3f);
    driveThroughTheGate();
    EXPECT_EQ(alldata::Instance->allscore, 2 * stunttestPrize());
}

TEST_F(StuntTest, ACoinPaysOnceAndIsGoneForGood) {
    alldata::Instance->allscore = 0;
    const std::string first = stunttestCoins().front().name;
    openAndStart();
    ASSERT_TRUE(coinThere(first));
    // The first coin lies on the way, straight ahead of the start.
    holdWhile(
        "up", [&] { return coinThere(first); }, 5);
    stop(*player());
    EXPECT_EQ(alldata::Instance->allscore, stunttestCoinPrize());
    EXPECT_EQ(info(), "good + " + std::to_string(stunttestCoinPrize()) + "$");
    EXPECT_EQ(settings().getInt(first, 0), 1);
    seconds(2);
    EXPECT_FALSE(coinThere(first));
    EXPECT_EQ(alldata::Instance->allscore, stunttestCoinPrize()) << "paid twice";

    // After a reload the coin is not there; the others are.
    click("reload");
    ASSERT_TRUE(waitForScene("stunttest"));
    frame();
    EXPECT_FALSE(coinThere(first));
    for (size_t i = 1; i < stunttestCoins().size(); ++i) EXPECT_TRUE(coinThere(stunttestCoins()[i].name)) << i;

    // Nor after the game is started again.
    engine.reset();
    engine = std::make_unique<Engine>(dataDir);
    SetUp();
    EXPECT_EQ(alldata::Instance->allscore, stunttestCoinPrize()) << "the reload saved the prize";
    open("stunttest");
    EXPECT_FALSE(coinThere(first));
    EXPECT_TRUE(coinThere(stunttestCoins()[1].name));
}

TEST_F(StuntTest, TheBridgeCarriesTheCarFromItsRampToItsFarEnd) {
    openAndStart();
    place(*player(), {0, 0, -78}, 0);
    seconds(0.5f);
    float heightMidway = 0;
    holdWhile(
        "up",
        [&] {
            const Vec3 p = player()->transform().position();
            if (p.z > -41 && p.z < -39) heightMidway = p.y;
            return p.z < -10;
        },
        15);
    EXPECT_GT(heightMidway, 2.8f) << "the car was not on the deck in the middle of the bridge";
    EXPECT_GT(player()->transform().position().z, -10) << "the car did not get across";
    EXPECT_GT(player()->transform().up().y, 0.9f) << "the car came down on its side or roof";
}

TEST_F(StuntTest, OnlyAKeyHoldingOneRemovesACoin) {
    const auto& coins = stunttestCoins();
    const struct {
        int stored;
        bool present;
    } cases[] = {{0, true}, {1, false}, {2, true}, {-1, true}};
    for (const auto& c : cases) {
        settings().setInt(coins[2].name, c.stored);
        open("stunttest");
        seconds(0.1f);
        EXPECT_EQ(coinThere(coins[2].name), c.present) << c.stored;
    }
}

TEST_F(StuntTest, EveryCoinHasAKeyOfItsOwn) {
    const auto& coins = stunttestCoins();
    ASSERT_GE(coins.size(), 12u);
    const char* gameKeys[] = {"racetype",         "posx",           "posy",          "posz",
                              "loadingscene",     "lastracetrack",  "chalangenum",   "lastracestatus",
                              "parkingtestlevel", "trucktestlevel", "speedtestlevel"};
    for (size_t i = 0; i < coins.size(); ++i) {
        for (size_t k = i + 1; k < coins.size(); ++k) EXPECT_NE(coins[i].name, coins[k].name);
        for (const char* key : gameKeys) EXPECT_NE(coins[i].name, key);
    }
}

TEST_F(StuntTest, TheSandSmokeFollowsTheSpeedAndBurstsOnLandings) {
    openAndStart();
    ParticleSystem& smoke = *manager().sandsmoe;
    EXPECT_EQ(manager().maincar, player());
    EXPECT_FALSE(smoke.isPlaying());
    // Over the first kicker: fast on the run-up, airborne, a landing.
    place(*player(), {0, 0, -135}, 0);
    seconds(0.5f);
    auto& watch = *scene().findObjectOfType<LandingWatch>();
    holdWhile(
        "up", [&] { return watch.landings() == 0 && player()->transform().position().z < -80; }, 12);
    EXPECT_TRUE(smoke.isPlaying());
    ASSERT_GE(watch.landings(), 1) << "no landing after the jump";
    EXPECT_FLOAT_EQ(smoke.startSpeed, 10);
    stop(*player());
    EXPECT_FALSE(smoke.isPlaying()) << "still smoking at a standstill";

    // On flat sand beside the course: a burst lasts one second.
    place(*player(), {13, 0, -150}, 0);
    seconds(0.5f);
    press("up");
    seconds(3);
    ASSERT_TRUE(smoke.isPlaying());
    const int landings = watch.landings();
    manager().sandsmoke();
    EXPECT_FLOAT_EQ(smoke.startSpeed, 10);
    seconds(0.9f);
    EXPECT_FLOAT_EQ(smoke.startSpeed, 10);
    seconds(0.2f);
    EXPECT_EQ(watch.landings(), landings);
    EXPECT_FLOAT_EQ(smoke.startSpeed, 3);
    lift("up");
    stop(*player());

    // A burst while slow stops again at the next step.
    manager().sandsmoke();
    EXPECT_TRUE(smoke.isPlaying());
    frame();
    frame();
    EXPECT_FALSE(smoke.isPlaying());
}

}  // namespace
}  // namespace mivrel::testing
