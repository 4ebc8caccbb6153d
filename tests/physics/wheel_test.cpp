// Raycast wheels on a bare body (no drive model).
#include <gtest/gtest.h>

#include "physics_test_support.h"
#include "platform/physics/wheel.h"

namespace mivrel::testing {
namespace {

// A 1000 kg box on four wheels, standing on a slope of `slope` degrees
// (downhill is -z).
struct Cart : PhysicsFixture {
    GameObject& cart = scene().createObject("cart");
    Rigidbody* rb = nullptr;
    Wheel* wheels[4] = {};

    explicit Cart(float slope) {
        GameObject& ramp = box("ramp", {}, {60, 1, 200});
        ramp.transform().setRotation(Quat::euler(-slope, 0, 0));
        // The rotation has to be set first, as transformDirection turns this offset by it. Moving
        // the ramp by half its thickness along its own down axis puts its top surface through the
        // world origin at whatever slope.
        ramp.transform().setPosition(ramp.transform().transformDirection({0, -0.5f, 0}));
        // The cart starts 0.05 above the surface, measured along the ramp's normal. A wheel
        // mounted at 0.5 can drop 0.25 and reaches its radius of 0.33 further, so to 0.08 below
        // the cart's origin: the tyres meet the ramp from the start.
        cart.transform().setPositionAndRotation(ramp.transform().transformPoint({0, 0.5f + 0.05f, 0}),
                                                ramp.transform().rotation());
        box("hull", cart.transform().transformPoint({0, 0.7f, 0}), {1.6f, 0.5f, 3.6f}, &cart.transform());
        for (int i = 0; i < 4; ++i) {
            GameObject& w = scene().createObject("wheel", &cart.transform());
            // Wheels 0 and 1 are the front pair and the odd ones are on the right. The steering
            // test counts on this order.
            w.transform().setLocalPosition({i % 2 ? 0.8f : -0.8f, 0.5f, i < 2 ? 1.3f : -1.3f});
            Wheel& wheel = w.addComponent<Wheel>();
            wheel.radius = 0.33f;
            wheel.suspensionDistance = 0.25f;
            wheel.spring = 30000;
            wheel.damper = 3000;
            wheels[i] = &wheel;
        }
        rb = &body(cart, 1000);
        // Midway between the wheels in x and z, so that on level ground the four springs carry
        // equal shares.
        rb->centerOfMass = {0, 0.5f, 0};
    }
    float travelled() { return rb->transform().position().length(); }
};

TEST(Wheel, CarriesItsBodyOnItsSprings) {
    Cart c(0);
    c.seconds(2);
    for (Wheel* w : c.wheels) {
        EXPECT_TRUE(w->isGrounded());
        WheelHit hit;
        ASSERT_TRUE(w->getGroundHit(hit));
        // A quarter of the weight on each spring.
        EXPECT_NEAR(hit.force, 1000 * 9.81f / 4, 100);
        EXPECT_EQ(&hit.collider->gameObject(), c.scene().find("ramp"));
        Vec3 p;
        Quat q;
        w->getWorldPose(p, q);
        EXPECT_NEAR(p.y, w->radius, 0.01f);  // the tyre on the ground
    }
    // The compression is a fraction of the travel, not a length: 2453 N on a spring of 30000 N/m
    // is 0.082 m, and that over 0.25 m is about 0.33.
    EXPECT_NEAR(c.wheels[0]->compression(), 2453.0f / 30000 / 0.25f, 0.03f);
    EXPECT_LT(c.rb->velocity().length(), 0.01f);
}

TEST(Wheel, BrakesHoldOnASlopeThatItRollsDownWithout) {
    for (float brake : {0.0f, 1500.0f}) {
        Cart c(8);
        for (Wheel* w : c.wheels) w->brakeTorque = brake;
        c.seconds(4);
        if (brake > 0) {
            EXPECT_LT(c.rb->velocity().length(), 0.02f);
            for (Wheel* w : c.wheels) EXPECT_FALSE(w->locked());
        } else {
            // Free rolling on 8 degrees gains about 9.81 * sin(8) = 1.37 m/s each second, some 5
            // m/s after four seconds, so 2 leaves room for losses.
            EXPECT_GT(c.rb->velocity().length(), 2.0f);
            EXPECT_LT(dot(c.rb->velocity(), Vec3::forward()), 0);  // downhill
            // Rolling downhill is backwards, so the rpm must be negative: at 2 m/s it is about
            // -58.
            EXPECT_LT(std::fabs(c.wheels[0]->rpm() - c.rb->velocity().length() / 0.33f * 60 / (2 * kPi) * -1), 5.0f);
        }
    }
}

TEST(Wheel, MotorDrivesForwardAndSteeringTurnsIt) {
    Cart c(0);
    c.seconds(1);
    for (Wheel* w : c.wheels) w->motorTorque = 300;
    c.wheels[0]->steerAngle = c.wheels[1]->steerAngle = 20;
    c.seconds(3);
    EXPECT_GT(c.rb->velocity().length(), 3.0f);
    EXPECT_GT(c.wheels[0]->rpm(), 0);
    // Turned right: heading between 0 and 180.
    float yaw = c.cart.transform().eulerAngles().y;
    EXPECT_GT(yaw, 20.0f);
    // Yaw is read in 0 to 360, so a turn to the left would show up as a value above 180.
    EXPECT_LT(yaw, 180.0f);
    Vec3 p;
    Quat q;
    c.wheels[0]->getWorldPose(p, q);
    // The pose's axle (its x axis) is turned by the steering; the spin turns about it.
    const Vec3 axle = q * Vec3::right();
    const Vec3 want = c.cart.transform().rotation() * (Quat::angleAxis(20, Vec3::up()) * Vec3::right());
    EXPECT_GT(dot(axle, want), 0.9999f);
}

TEST(Wheel, HangsAtFullTravelInTheAir) {
    PhysicsFixture f;
    GameObject& cart = f.scene().createObject("cart");
    cart.transform().setPosition({0, 20, 0});
    f.box("hull", {0, 20.5f, 0}, {1, 0.5f, 2}, &cart.transform());
    GameObject& w = f.scene().createObject("wheel", &cart.transform());
    Wheel& wheel = w.addComponent<Wheel>();
    wheel.motorTorque = 50;
    Rigidbody& rb = f.body(cart, 200);
    // Without gravity the cart stays at height 20, which the pose check below takes as the wheel's
    // mount height.
    rb.useGravity = false;
    f.seconds(1);
    EXPECT_FALSE(wheel.isGrounded());
    WheelHit hit;
    EXPECT_FALSE(wheel.getGroundHit(hit));
    Vec3 p;
    Quat q;
    wheel.getWorldPose(p, q);
    EXPECT_NEAR(p.y, 20 - wheel.suspensionDistance, 1e-3f);
    EXPECT_GT(wheel.rpm(), 10);  // the motor spins it up
    wheel.motorTorque = 0;
    wheel.brakeTorque = 1000;
    f.steps(5);
    // Exactly zero: the brake must stop the spin without driving it past zero the other way.
    EXPECT_EQ(wheel.rpm(), 0);
}

}  // namespace
}  // namespace mivrel::testing
