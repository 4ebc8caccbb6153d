#include <gtest/gtest.h>

#include "driving_test_support.h"

namespace mivrel::testing {
namespace {

struct PlayerCarTest : ::testing::Test {
    DrivingFixture f;
    Car car;
    void SetUp() override {
        f.flatGround();
        car = f.playerCar(0, {0, 0, 0});
        f.seconds(0.5f);
    }
    CarUserControl& user() { return *car.user; }
};

TEST_F(PlayerCarTest, ControlsStoreTheirValueUntilTheNextStep) {
    struct Press {
        void (CarUserControl::*op)();
        float h, v;
        bool handbrake;
    };
    // Each press changes only its own input; the last one wins.
    const Press presses[] = {
        {&CarUserControl::right, 1, 0, false},    {&CarUserControl::left, -1, 0, false},
        {&CarUserControl::up, -1, 1, false},      {&CarUserControl::down, -1, -1, false},
        {&CarUserControl::breakin, -1, -1, true}, {&CarUserControl::nothing1, 0, -1, true},
        {&CarUserControl::nothing2, 0, 0, true},  {&CarUserControl::breakout, 0, 0, false},
    };
    for (const Press& p : presses) {
        (user().*p.op)();
        EXPECT_EQ(user().steering(), p.h);
        EXPECT_EQ(user().pedal(), p.v);
        EXPECT_EQ(user().handbrakeHeld(), p.handbrake);
    }
    // Nothing reached the car yet; the next step hands it all over.
    user().right();
    user().up();
    EXPECT_EQ(car.controller->accelInput(), 0);
    f.steps(1);
    EXPECT_EQ(car.controller->steerInput(), 1);
    EXPECT_EQ(car.controller->accelInput(), 1);
    EXPECT_EQ(car.controller->footBrakeInput(), 0);
}

TEST_F(PlayerCarTest, ThePedalDownIsFootBrakeAndTheHandbrakeIsFull) {
    user().down();
    f.steps(1);
    EXPECT_EQ(car.controller->accelInput(), 0);
    EXPECT_EQ(car.controller->footBrakeInput(), 1);
    // Handbrake while accelerating: both on the same step; 20000 is full handbrake.
    user().up();
    user().breakin();
    f.steps(1);
    EXPECT_EQ(user().handbrakeSent(), 20000);
    EXPECT_EQ(car.controller->accelInput(), 1);
    EXPECT_EQ(car.controller->handbrakeInput(), 1);
    user().breakout();
    f.steps(1);
    EXPECT_EQ(user().handbrakeSent(), 0);
    EXPECT_EQ(car.controller->handbrakeInput(), 0);
}

TEST_F(PlayerCarTest, SwitchedOffItHandsNothingToTheCar) {
    user().setEnabled(false);
    user().up();
    f.seconds(1);
    EXPECT_EQ(car.controller->accelInput(), 0);
    EXPECT_LT(car.controller->currentSpeed(), 0.5f);
    // Switching it on does not lose the held control.
    user().setEnabled(true);
    f.steps(1);
    EXPECT_EQ(car.controller->accelInput(), 1);
}

TEST_F(PlayerCarTest, FrontlightsFollowTheRightLight) {
    GameObject& r = *user().rightfrontlight;
    GameObject& l = *user().leftfrontlight;
    r.setActive(true);
    l.setActive(false);
    user().frontlights();
    EXPECT_FALSE(r.activeSelf());
    EXPECT_FALSE(l.activeSelf());
    user().frontlights();
    EXPECT_TRUE(r.activeSelf());
    EXPECT_TRUE(l.activeSelf());
}

// A truck's head swivels with the steering and comes back when it is released.
struct TruckHeadTest : ::testing::Test {
    DrivingFixture f;
    GameObject& truck = f.scene().createObject("truck");
    GameObject& head = f.scene().createObject("head", &truck.transform());
    CarUserControl& user = truck.addComponent<CarUserControl>();
    TruckHeadTest() {
        truck.setTag("truck");
        user.truckhead = &head.transform();
    }
    float yaw() const { return head.transform().localEulerAngles().y; }
    void setYaw(float y) { head.transform().setLocalRotation(Quat::euler(0, y, 0)); }
};

TEST_F(TruckHeadTest, ReturnsToStraightAtTenDegreesASecondAndSnapsTheLastFive) {
    struct Case {
        float start, seconds, want;
    };
    const Case cases[] = {
        {4, 0.02f, 0},     // within 5 degrees: straight at once
        {5, 0.02f, 0},     //   5 itself included
        {180, 0.02f, 0},   // exactly half round: snaps too
        {30, 1.0f, 20},    // back at 10 degrees a second
        {30, 2.6f, 0},     //   and the last 5 snap
        {350, 0.5f, 355},  // the other side turns on towards 360
        {350, 1.1f, 0},    //   wraps past it and snaps
        {200, 1.0f, 210},
    };
    for (const Case& c : cases) {
        setYaw(c.start);
        f.seconds(c.seconds);
        EXPECT_NEAR(yaw(), c.want, 0.05f) << "from " << c.start << " after " << c.seconds << " s";
        const Vec3 e = head.transform().localEulerAngles();
        if (c.want == 0) {
            EXPECT_EQ(e, Vec3(0, 0, 0));
        }  // a snap zeroes the whole rotation
    }
}

TEST_F(TruckHeadTest, TurnsWithTheSteeringWithoutLimit) {
    user.right();
    f.seconds(1);
    EXPECT_NEAR(yaw(), 2, 0.01f);
    user.left();
    f.seconds(2);
    EXPECT_NEAR(yaw(), 360 - 2, 0.02f);
}

TEST_F(TruckHeadTest, OnlyTrucksAndThePlayersCarSwivelTheirHead) {
    for (const char* tag : {"0", "truck", "1", "police1", "Untagged"}) {
        truck.setTag(tag);
        setYaw(0);
        user.right();
        f.seconds(0.5f);
        const bool swivels = std::string(tag) == "0" || std::string(tag) == "truck";
        EXPECT_NEAR(yaw(), swivels ? 1.0f : 0.0f, 0.01f) << tag;
        user.nothing1();
        setYaw(30);
        f.seconds(0.5f);
        EXPECT_NEAR(yaw(), swivels ? 25.0f : 30.0f, 0.01f) << tag;
    }
}

TEST_F(TruckHeadTest, WithoutAHeadNothingHappens) {
    user.truckhead = nullptr;
    user.right();
    f.seconds(0.5f);
    EXPECT_EQ(yaw(), 0);
}

}  // namespace
}  // namespace mivrel::testing
