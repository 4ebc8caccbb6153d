// The trucks test on the real yard, headless: the car drives up to a truck,
// the take-this-truck button hands the controls and the camera to it, the
// truck is driven into the delivery area and stays there, and the level pays
// and stores the next; a level whose clock runs out fails.
#include <gtest/gtest.h>

#include <cmath>

#include "content/scenes/truckstest.h"
#include "mission_test_support.h"
#include "missions/trucksensor.h"
#include "missions/trucktestmanager.h"
#include "platform/audio/audio_source.h"

namespace mivrel::testing {
namespace {

struct TrucksTest : MissionTest {
    trucktestmanager& manager() { return *scene().findObjectOfType<trucktestmanager>(); }
    std::vector<GameObject*> trucks() { return scene().findGameObjectsWithTag("truck"); }
    // Trucks are the roots tagged "truck" (their colliders carry the tag too).
    std::vector<GameObject*> truckRoots() {
        std::vector<GameObject*> out;
        for (GameObject* g : trucks())
            if (!g->transform().parent()) out.push_back(g);
        return out;
    }
    void startLevel(int stored) {
        settings().setInt("trucktestlevel", stored);
        open("truckstest");
        seconds(0.5f);  // the camera takes the car after 0.1 s
        click("startbutton");
        frame();
    }
    // Drives the player's car alongside the nearest truck, so that the truck
    // offers itself, and takes it with the button.
    GameObject& takeTruck() {
        GameObject& truck = *truckRoots().front();
        const Vec3 side = truck.transform().right() * 4.0f - truck.transform().forward() * 8.0f;
        place(*player(), truck.transform().position() + side, truck.transform().eulerAngles().y);
        seconds(0.2f);
        holdWhile(
            "up", [&] { return !obj("usethisbutton").activeInHierarchy(); }, 4);
        stop(*player());
        EXPECT_TRUE(obj("usethisbutton").activeInHierarchy()) << "the truck was not offered";
        EXPECT_EQ(manager().targettruck, &truck);
        click("usethisbutton");
        return truck;
    }
};

TEST_F(TrucksTest, AFreshLevelOneDeliveredInTimePaysAndStoresLevelTwo) {
    alldata::Instance->allscore = 0;
    startLevel(1);
    EXPECT_EQ(info(), "find & move the trucks in time");
    EXPECT_FALSE(obj("startbutton").activeSelf());
    ASSERT_EQ(truckRoots().size(), 1u);
    EXPECT_NEAR(manager().timeLeft(), 120 - 0.5f, 1);
    EXPECT_EQ(obj("truckscounttext").getComponent<Text>()->text, "1");
    EXPECT_EQ(manager().playerCar(), player());

    const Vec3 carBefore = scene().findWithTag("MainCamera")->transform().position();
    GameObject& truck = takeTruck();
    // The camera lifts and sweeps onto the truck; the controls drive it now.
    EXPECT_GT(scene().findWithTag("MainCamera")->transform().position().y, carBefore.y + 20);
    EXPECT_EQ(&driven(), &truck);
    EXPECT_FLOAT_EQ(chase().damping, 1);
    EXPECT_FALSE(obj("usethisbutton").activeInHierarchy());
    EXPECT_TRUE(obj("truckmarker").activeInHierarchy());
    seconds(1.2f);
    EXPECT_FLOAT_EQ(chase().damping, 5);

    // Brought up to the delivery area's mouth (a set-up step), then driven in.
    const Vec3 area = truckstestDeliveryPoint();
    const Vec2 size = truckstestDeliverySize();
    place(truck, area - Vec3{0, 0, size.y / 2 + 8}, 0);
    seconds(1);
    const int before = obj("deliveryarea").getComponent<AudioSource>()->playCount;
    // A truck counts as soon as it has been in the area for 2 s, moving or not.
    holdWhile(
        "up", [&] { return manager().trucksLeft() > 0; }, 20);
    frame();

    EXPECT_TRUE(truckRoots().empty()) << "the truck was not delivered";
    EXPECT_EQ(obj("deliveryarea").getComponent<AudioSource>()->playCount, before + 1);
    EXPECT_EQ(&driven(), player()) << "controls back on the car";
    EXPECT_EQ(manager().trucksLeft(), 0);
    EXPECT_FALSE(manager().running());
    EXPECT_EQ(info(), "well done + 3000$");
    EXPECT_EQ(alldata::Instance->allscore, 3000);
    EXPECT_EQ(settings().getInt("trucktestlevel", 1), 2);
    EXPECT_TRUE(obj("nextlvlbutton").activeInHierarchy());
    EXPECT_FALSE(obj("reloadbutton").activeInHierarchy());
    EXPECT_EQ(obj("truckscounttext").getComponent<Text>()->text, "0");

    // Next level: two trucks, 240 s.
    click("nextlvlbutton");
    ASSERT_TRUE(waitForScene("truckstest"));
    seconds(0.5f);
    click("startbutton");
    EXPECT_EQ(truckRoots().size(), 2u);
    EXPECT_EQ(manager().level(), 2);
    EXPECT_NEAR(manager().timeLeft(), 240, 1);
}

TEST_F(TrucksTest, RunningOutOfTimeFailsAndLaterDeliveriesAreIgnored) {
    alldata::Instance->allscore = 0;
    startLevel(1);
    GameObject& truck = takeTruck();
    seconds(121);
    EXPECT_FALSE(manager().running());
    EXPECT_EQ(info(), "you have failed! - timeout");
    EXPECT_TRUE(obj("reloadbutton").activeInHierarchy());
    EXPECT_FALSE(obj("nextlvlbutton").activeInHierarchy());
    EXPECT_EQ(obj("testtimetext").getComponent<Text>()->text, "-1");

    // The truck arriving now changes nothing.
    place(truck, truckstestDeliveryPoint(), 0);
    seconds(3);
    EXPECT_EQ(truckRoots().size(), 1u);
    EXPECT_EQ(manager().trucksLeft(), 1);
    EXPECT_EQ(alldata::Instance->allscore, 0);
    EXPECT_EQ(settings().getInt("trucktestlevel", 1), 1);
    EXPECT_EQ(info(), "you have failed! - timeout");
}

TEST_F(TrucksTest, LeavingTheAreaResetsTheWait) {
    startLevel(1);
    GameObject& truck = takeTruck();
    const Vec3 area = truckstestDeliveryPoint();
    place(truck, area, 0);
    seconds(1.5f);
    EXPECT_GT(manager().deliveryWait(), 1.0f);
    place(truck, area + Vec3{0, 0, -40}, 0);
    seconds(0.2f);
    EXPECT_FLOAT_EQ(manager().deliveryWait(), 0);
    place(truck, area, 0);
    seconds(1.5f);
    EXPECT_EQ(manager().trucksLeft(), 1) << "delivered with less than 2 s in the area";
    seconds(1);
    EXPECT_EQ(manager().trucksLeft(), 0);
}

TEST_F(TrucksTest, AStoredLevelOutOfRangeGivesAPlayableLevel) {
    const int places = int(truckstestPlaces().size());
    const struct {
        int stored, trucks;
    } cases[] = {{-4, 1}, {0, 1}, {1, 1}, {3, 3}, {places, places}, {places + 1, places}, {999, places}};
    for (const auto& c : cases) {
        startLevel(c.stored);
        EXPECT_EQ(int(truckRoots().size()), c.trucks) << c.stored;
        EXPECT_NEAR(manager().timeLeft(), c.trucks * 120.f, 1) << c.stored;
    }
}

TEST_F(TrucksTest, StartedBeforeTheCameraFoundTheCarTheControlsStillComeBack) {
    settings().setInt("trucktestlevel", 1);
    open("truckstest");
    click("startbutton");  // in the camera's first tenth of a second
    EXPECT_EQ(manager().playerCar(), player());
}

TEST_F(TrucksTest, BeforeTheStartTheClockShowsNothingLeft) {
    open("truckstest");
    seconds(1);
    EXPECT_EQ(obj("testtimetext").getComponent<Text>()->text, "0");
    EXPECT_EQ(obj("truckscounttext").getComponent<Text>()->text, "0");
    EXPECT_TRUE(truckRoots().empty());
    EXPECT_FALSE(obj("usethisbutton").activeSelf());
}

}  // namespace
}  // namespace mivrel::testing
