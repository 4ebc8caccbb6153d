// The vehicle drive model on real physics: cars assembled by makeCar on a
// flat slab, driven through their CarUserControl.
#include <gtest/gtest.h>

#include "driving_test_support.h"

namespace mivrel::testing {
namespace {

constexpr float kMph = CarController::kMetresPerSecondToMph;

// The parameter is a car index, passed both to playerCar and to carTuning, so a test can compare
// the built car with its own figures. Every test starts after one second of settling, otherwise
// the drop onto the springs would disturb its first readings.
struct DriveModelTest : ::testing::TestWithParam<int> {
    DrivingFixture f;
    Car car;
    void SetUp() override {
        f.flatGround();
        car = f.playerCar(GetParam());
        f.seconds(1);  // settle on the springs
    }
    // Full throttle until the speed stops growing; returns the seconds taken.
    float driveToTopSpeed() {
        // The pedal stays down on return, so callers go on from full throttle. The loop also
        // returns 60 when the speed was never reached, so a caller that cares has to check the
        // time.
        car.user->up();
        for (int s = 1; s <= 60; ++s) {
            f.seconds(1);
            if (car.controller->currentSpeed() >= 0.97f * car.controller->maxSpeed()) return float(s);
        }
        return 60;
    }
    // Within a third of a degree of the line it started on.
    bool keptStraight() const {
        Vec3 p = car.root->transform().position();
        // The allowance grows with distance: after 1000 m along z the car may be 6.5 m off to the
        // side. The fixed half metre keeps short runs from failing on tiny offsets.
        return std::fabs(p.x) < 0.006f * std::fabs(p.z - start.z) + 0.5f;
    }
    // Has to equal the default position in playerCar, because keptStraight measures the distance
    // driven from here.
    Vec3 start{0, 0, -2000};
};

TEST_P(DriveModelTest, RestsLevelOnItsWheels) {
    EXPECT_NEAR(car.root->transform().position().y, 0.0f, 0.03f);
    EXPECT_GT(f.upright(car), 0.999f);
    for (Wheel* w : car.wheels) {
        EXPECT_TRUE(w->isGrounded());
        EXPECT_NEAR(w->compression(), 0.4f, 0.05f);
    }
    EXPECT_LT(car.controller->currentSpeed(), 0.1f);
}

TEST_P(DriveModelTest, ReachesItsTopSpeedAndHoldsIt) {
    const float top = car.controller->maxSpeed();
    EXPECT_EQ(top, carTuning(GetParam()).topSpeed);
    float took = driveToTopSpeed();
    EXPECT_LT(took, 30.0f) << "slow to reach " << top << " mph";
    // Both start outside the expected range, so the first sample replaces them.
    float lo = 1e9f, hi = 0;
    // Ten seconds, sampled at each physics step so that a brief dip or overshoot counts too.
    for (int i = 0; i < 10 * 50; ++i) {
        f.steps(1);
        lo = std::min(lo, car.controller->currentSpeed());
        hi = std::max(hi, car.controller->currentSpeed());
    }
    EXPECT_GE(lo, 0.97f * top);
    EXPECT_LE(hi, top * 1.0001f);
    EXPECT_GT(f.upright(car), 0.99f);
    EXPECT_TRUE(keptStraight());
}

TEST_P(DriveModelTest, FullBrakeFromTopSpeedStopsItAndThenItReverses) {
    driveToTopSpeed();
    // Metres per second, unlike currentSpeed, which is in mph; the stopping distance below needs
    // this unit.
    const float v0 = DrivingFixture::forwardSpeed(car);
    const float z0 = car.root->transform().position().z;
    // The same pedal brakes while the car rolls forward and reverses it once it has stopped, so it
    // is pressed once for the whole test.
    car.user->down();
    int steps = 0;
    // Forward speed is signed, so the loop also ends if the car is already rolling backwards. The
    // step limit is 30 seconds.
    while (DrivingFixture::forwardSpeed(car) > 0.3f && steps < 30 * 50) {
        f.steps(1);
        ++steps;
    }
    ASSERT_LT(steps, 30 * 50) << "did not stop";
    const float stopping = car.root->transform().position().z - z0;
    // Close to what its brakes promise, and never longer than at half that.
    const float promised = v0 * v0 / (2 * brakingFigure(carTuning(GetParam())));
    EXPECT_LT(stopping, 2.0f * promised);
    EXPECT_GT(stopping, 0.5f * promised);
    EXPECT_TRUE(keptStraight());
    EXPECT_GT(f.upright(car), 0.99f);

    // Still holding the pedal down: now it backs up, to its reverse limit.
    f.seconds(8);
    EXPECT_LT(DrivingFixture::forwardSpeed(car), -2.0f);
    EXPECT_TRUE(car.controller->reversing());
    // currentSpeed has no sign, so backing up is compared with a positive limit.
    EXPECT_LE(car.controller->currentSpeed(), carTuning(GetParam()).reverseTopSpeed * 1.05f);
}

TEST_P(DriveModelTest, FullLockAtTopSpeedDoesNotRollItOver) {
    driveToTopSpeed();
    car.user->right();
    float lowest = 1;
    for (int i = 0; i < 10 * 50; ++i) {
        f.steps(1);
        lowest = std::min(lowest, f.upright(car));
    }
    // The lowest value of the whole run counts, so a car that tips and falls back still fails.
    // 0.95 is a lean of about 18 degrees.
    EXPECT_GT(lowest, 0.95f);
    int grounded = 0;
    for (Wheel* w : car.wheels) grounded += w->isGrounded();
    EXPECT_EQ(grounded, 4);
    // It did turn: more than a quarter turn in those ten seconds.
    const float yaw = car.root->transform().eulerAngles().y;
    EXPECT_GT(yaw, 90.0f);
}

INSTANTIATE_TEST_SUITE_P(Cars, DriveModelTest, ::testing::Values(0, 3, 6, 9));

TEST(DriveModel, MoveLimitsItsInputs) {
    DrivingFixture f;
    f.flatGround();
    Car car = f.playerCar(0);
    struct Case {
        float steering, accel, footbrake, handbrake;
        float wantSteer, wantAccel, wantBrake, wantHandbrake;
    };
    // The first row exceeds the upper limits and the second the lower ones, while the third is in
    // range and passes unchanged. The foot brake comes in negative and is read back positive: -3
    // is cut to -1 and reads 1, -0.5 reads 0.5.
    const Case cases[] = {
        {-5, 2, 0.7f, 20000, -1, 1, 0, 1},  // positive foot brake is no brake
        {0.25f, -1, -3, -2, 0.25f, 0, 1, 0},
        {1, 0.5f, -0.5f, 0.3f, 1, 0.5f, 0.5f, 0.3f},
    };
    for (const Case& c : cases) {
        // The inputs are read back with no step in between, so the car's own user control cannot
        // replace them.
        car.controller->move(c.steering, c.accel, c.footbrake, c.handbrake);
        EXPECT_FLOAT_EQ(car.controller->steerInput(), c.wantSteer);
        EXPECT_FLOAT_EQ(car.controller->accelInput(), c.wantAccel);
        EXPECT_FLOAT_EQ(car.controller->footBrakeInput(), c.wantBrake);
        EXPECT_FLOAT_EQ(car.controller->handbrakeInput(), c.wantHandbrake);
    }
    // The handbrake's fraction of the full handbrake torque goes to the rear wheels only.
    car.controller->move(0, 0, 0, 0.3f);
    EXPECT_FLOAT_EQ(car.wheels[2]->brakeTorque, 0.3f * car.controller->tuning.maxHandbrakeTorque);
    EXPECT_FLOAT_EQ(car.wheels[3]->brakeTorque, 0.3f * car.controller->tuning.maxHandbrakeTorque);
    // Wheels 0 and 1 are the front pair. They may carry a trace of brake torque, so the check is
    // for under one percent and not for zero.
    EXPECT_LT(car.wheels[0]->brakeTorque, 0.01f * car.controller->tuning.maxHandbrakeTorque);
}

TEST(DriveModel, SteeringNarrowsWithSpeed) {
    DrivingFixture f;
    f.flatGround();
    Car car = f.playerCar(4);
    const CarTuning& t = carTuning(4);
    f.seconds(1);
    car.user->right();
    f.steps(1);
    // The car has barely moved, so the angle is still close to the full one; the tolerance covers
    // the little speed it has.
    EXPECT_NEAR(car.controller->currentSteerAngle(), t.maxSteerAngle, 0.2f);
    EXPECT_NEAR(car.wheels[0]->steerAngle, t.maxSteerAngle, 0.2f);
    EXPECT_EQ(car.wheels[2]->steerAngle, 0);
    car.user->nothing1();
    car.user->up();
    while (car.controller->currentSpeed() < 0.97f * t.topSpeed) f.steps(10);
    car.user->left();
    f.steps(1);
    // Left lock is a negative angle, so it is negated to compare with the positive limits.
    const float atTop = -car.controller->currentSteerAngle();
    EXPECT_GT(atTop, t.highSpeedSteerAngle);
    // At 97 percent of top speed a little of the range is left: with limits of 30 and 10 degrees
    // the angle must lie between 10 and 12.
    EXPECT_LT(atTop, t.highSpeedSteerAngle + 0.1f * (t.maxSteerAngle - t.highSpeedSteerAngle));
}

TEST(DriveModel, HandbrakeLocksTheRearWheelsAndTheTailSlides) {
    // The same turn at the same speed, with and without the handbrake.
    float yawRate[2];
    // Each pass builds its own scene and car, so nothing from the first turn carries over into the
    // second.
    for (int hb = 0; hb < 2; ++hb) {
        DrivingFixture f;
        f.flatGround();
        Car car = f.playerCar(2);
        f.seconds(1);
        car.user->up();
        while (car.controller->currentSpeed() < 45) f.steps(1);
        // The throttle is released in both passes, leaving the handbrake as the only difference.
        car.user->nothing2();
        car.user->right();
        if (hb) car.user->breakin();
        f.steps(10);
        if (hb) {
            EXPECT_TRUE(car.wheels[2]->locked());
            EXPECT_TRUE(car.wheels[3]->locked());
            EXPECT_FALSE(car.wheels[0]->locked());
            WheelHit hit;
            ASSERT_TRUE(car.wheels[2]->getGroundHit(hit));
            EXPECT_GT(std::fabs(hit.forwardSlip), 5.0f);  // the tyre slides along the road
        }
        const float yaw0 = car.root->transform().eulerAngles().y;
        f.steps(25);
        // 25 steps are half a second. Wrapping handles a heading that passes north: from 350 to 10
        // is -340, which wraps to 20, or 40 degrees per second.
        yawRate[hb] = wrapDegrees180(car.root->transform().eulerAngles().y - yaw0) / 0.5f;
        EXPECT_GT(f.upright(car), 0.95f);
    }
    EXPECT_GT(yawRate[0], 10.0f);
    EXPECT_GT(yawRate[1], 1.5f * yawRate[0]);
}

TEST(DriveModel, CurrentSpeedIsTheBodySpeedInMph) {
    DrivingFixture f;
    f.flatGround();
    Car car = f.playerCar(1);
    f.seconds(1);
    car.user->up();
    f.seconds(3);
    EXPECT_FLOAT_EQ(car.controller->currentSpeed(), car.body->velocity().length() * kMph);
    EXPECT_GT(car.controller->currentSpeed(), 20.0f);
}

}  // namespace
}  // namespace mivrel::testing
