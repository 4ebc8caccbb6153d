/*
 * Presses the buttons of SimpleCarController and checks what reaches the wheels, sounds, lights
 * and visible wheels. The fixture builds a complete car, wires the script's fields by hand and
 * runs one step, so the script has started before a test presses anything. Motor torque and
 * steering are read after a further step, while brake torque, sounds and lights are checked
 * straight after the call. The last test sets up its own scene, because the input axes must be set
 * before the script starts.
 */
#include <gtest/gtest.h>

#include "driving/SimpleCarController.h"
#include "driving_test_support.h"
#include "platform/audio/audio_source.h"
#include "platform/input/axes.h"

namespace mivrel::testing {
namespace {

// A car driven by its wheels straight from the script (nobody moves its
// drive model), with its five sound sources and a visible wheel under each
// physics wheel.
struct SimpleCarTest : ::testing::Test {
    DrivingFixture f;
    Car car;
    SimpleCarController* sc = nullptr;
    std::vector<AudioSource*> sounds;
    Transform* visuals[4] = {};
    GameObject* leftLight = nullptr;
    GameObject* rightLight = nullptr;

    void SetUp() override {
        f.flatGround();
        CarDescription desc;
        desc.name = "simplecar";
        car = makeCar(f.scene(), desc);
        auto clip = std::make_shared<AudioClip>();
        clip->samples.assign(44100, 100);
        // The order matters: the script's sounds are told apart by position. The tests expect
        // steering at 0, brake at 1, forward pedal at 2 and crash at 4.
        for (int i = 0; i < 5; ++i) {
            auto& s = car.root->addComponent<AudioSource>();
            s.clip = clip;
            // Looping keeps a started sound playing, so isPlaying turns false only when something
            // stops it.
            s.loop = true;
            sounds.push_back(&s);
        }
        for (int i = 0; i < 4; ++i)
            visuals[i] = &f.scene().createObject("visual", &car.wheels[i]->transform()).transform();
        leftLight = &f.scene().createObject("left");
        rightLight = &f.scene().createObject("right");
        sc = &car.root->addComponent<SimpleCarController>();
        // The two flags are motor, then steering: the front axle steers only and the rear axle
        // drives only.
        sc->axleInfos = {{car.wheels[0], car.wheels[1], false, true}, {car.wheels[2], car.wheels[3], true, false}};
        sc->maxMotorTorque = 800;
        sc->maxSteeringAngle = 25;
        sc->actualfrontleft = visuals[0];
        sc->actualfrontright = visuals[1];
        sc->actualbackleft = visuals[2];
        sc->actualbackright = visuals[3];
        sc->leftfrontlight = leftLight;
        sc->rightfrontlight = rightLight;
        // The script takes pedal and steering from the input axes when it starts, so that has to
        // be over before a test presses a button.
        f.steps(1);
    }
};

TEST_F(SimpleCarTest, PedalAndSteeringGoStraightToTheirAxles) {
    sc->upbutton();
    sc->rightbutton();
    f.steps(1);
    EXPECT_EQ(car.wheels[2]->motorTorque, 800);
    EXPECT_EQ(car.wheels[3]->motorTorque, 800);
    EXPECT_EQ(car.wheels[0]->motorTorque, 0);  // the front axle is not driven
    EXPECT_EQ(car.wheels[0]->steerAngle, 25);
    EXPECT_EQ(car.wheels[1]->steerAngle, 25);
    EXPECT_EQ(car.wheels[2]->steerAngle, 0);  // nor does the rear steer
    // Pressed without releasing the opposite button first: the new direction replaces the old one
    // and does not add to it, giving -800 and not 0.
    sc->downbutton();
    sc->leftbutton();
    f.steps(1);
    EXPECT_EQ(car.wheels[2]->motorTorque, -800);
    EXPECT_EQ(car.wheels[0]->steerAngle, -25);
    // nothing2 releases the pedal and nothing1 the steering; each leaves the other alone.
    sc->nothing2();
    sc->nothing1();
    f.steps(1);
    EXPECT_EQ(car.wheels[2]->motorTorque, 0);
    EXPECT_EQ(car.wheels[0]->steerAngle, 0);
}

TEST_F(SimpleCarTest, TheCarDrivesOnItsRearAxle) {
    sc->upbutton();
    f.seconds(3);
    EXPECT_GT(DrivingFixture::forwardSpeed(car), 3.0f);
    EXPECT_TRUE(sounds[2]->isPlaying());
}

TEST_F(SimpleCarTest, BrakingHoldsEveryWheelAndKeepsTheMotorTorque) {
    sc->upbutton();
    f.steps(1);
    sc->breakin();
    // No step has run since breakin, so the call itself must have set the torque on all four
    // wheels.
    for (Wheel* w : car.wheels) EXPECT_EQ(w->brakeTorque, 0.5f);
    EXPECT_TRUE(sounds[1]->isPlaying());
    // The step gives the script a chance to rewrite the motor torque, which must still be there
    // under braking.
    f.steps(1);
    EXPECT_EQ(car.wheels[2]->motorTorque, 800);
    sc->breakout();
    for (Wheel* w : car.wheels) EXPECT_EQ(w->brakeTorque, 0);
    EXPECT_FALSE(sounds[1]->isPlaying());
}

TEST_F(SimpleCarTest, EachSteeringPressRaisesTheSteeringSound) {
    sc->rightbutton();
    sc->leftbutton();
    sc->rightbutton();
    // Each press adds 0.01 whichever way it steers, so right, left, right makes 0.03.
    EXPECT_FLOAT_EQ(sc->steerSoundVolume(), 0.03f);
    EXPECT_FLOAT_EQ(sounds[0]->volume, 0.03f);
    EXPECT_TRUE(sounds[0]->isPlaying());
    EXPECT_EQ(sounds[0]->playCount, 1);  // started once, not restarted
    sc->nothing1();
    EXPECT_EQ(sc->steerSoundVolume(), 0);
    EXPECT_EQ(sounds[0]->volume, 0);
    EXPECT_FALSE(sounds[0]->isPlaying());
    // Sound 2 goes with the forward pedal only.
    sc->downbutton();
    EXPECT_FALSE(sounds[2]->isPlaying());
    sc->upbutton();
    EXPECT_TRUE(sounds[2]->isPlaying());
    sc->nothing2();
    EXPECT_FALSE(sounds[2]->isPlaying());
}

TEST_F(SimpleCarTest, FrontlightFollowsTheLeftLight) {
    // The lights start out different on purpose. Both take the opposite of the left one, so the
    // right light stays off here, where a toggle of its own would have switched it on.
    leftLight->setActive(true);
    rightLight->setActive(false);
    sc->frontlight();
    EXPECT_FALSE(leftLight->activeSelf());
    EXPECT_FALSE(rightLight->activeSelf());
    sc->frontlight();
    EXPECT_TRUE(leftLight->activeSelf());
    EXPECT_TRUE(rightLight->activeSelf());
}

TEST_F(SimpleCarTest, VisibleWheelsTakeThePhysicsWheelsPose) {
    sc->rightbutton();
    f.steps(2);
    // The first child of each physics wheel sits at the wheel's pose (as of
    // the physics step the script ran in, so within a step's travel)...
    for (int i = 0; i < 4; ++i) {
        Vec3 p;
        Quat q;
        car.wheels[i]->getWorldPose(p, q);
        Transform& child = car.wheels[i]->transform().child(0);
        EXPECT_LT(distance(child.position(), p), 0.02f);
        // Applying the pose again by hand removes the lag of up to a step, so the tolerance drops
        // from 2 cm to a tenth of a millimetre.
        sc->ApplyLocalPositionToVisuals(car.wheels[i]);
        EXPECT_LT(distance(child.position(), p), 1e-4f);
        if (i >= 2) {
            EXPECT_LT(angleBetween(child.rotation(), q), 0.01f);
        }
    }
    // ...and the front ones show full lock (the frame's turn replaces their
    // whole local rotation).
    EXPECT_NEAR(visuals[0]->localEulerAngles().y, 25, 1e-3f);
    EXPECT_NEAR(visuals[1]->localEulerAngles().y, 25, 1e-3f);
    // A wheel without a child is left alone.
    GameObject& bare = f.scene().createObject("bare");
    sc->ApplyLocalPositionToVisuals(&bare.addComponent<Wheel>());
    sc->ApplyLocalPositionToVisuals(nullptr);
}

TEST_F(SimpleCarTest, ABodyCollisionPlaysTheCrashSoundPerContact) {
    GameObject& wall = f.scene().createObject("wall");
    // The wall stands on the ground, and its near face is at z = 5.5.
    wall.transform().setPosition({0, 0.8f, 6});
    wall.addComponent<BoxCollider>().size = {6, 1.6f, 1};
    car.body->setVelocity({0, 0, 8});
    // Stops at the first crash sound, or after 50 steps, which is one second and about 8 m at this
    // speed.
    for (int i = 0; i < 50 && sounds[4]->playCount == 0; ++i) f.steps(1);
    // One collision can bring several contacts, each playing the sound, so the exact count is left
    // open.
    EXPECT_GE(sounds[4]->playCount, 1);
    EXPECT_TRUE(sounds[4]->isPlaying());
    EXPECT_EQ(sounds[3]->playCount, 0);
}

TEST(SimpleCarController, ReadsTheVirtualAxesOnceAtStart) {
    DrivingFixture f;
    Input::setAxis("Vertical", 1);
    Input::setAxis("Horizontal", -1);
    auto& sc = f.scene().createObject("car").addComponent<SimpleCarController>();
    f.steps(1);
    EXPECT_EQ(sc.pedal(), 1);
    EXPECT_EQ(sc.steering(), -1);
    // Clearing the axes after the first step must not change the pedal, which shows that the
    // script does not read them again.
    Input::setAxis("Vertical", 0);
    Input::setAxis("Horizontal", 0);
    f.steps(1);
    EXPECT_EQ(sc.pedal(), 1);
}

}  // namespace
}  // namespace mivrel::testing
