// What the player sees and feels of a car beyond its motion, on real
// physics: brake and reversing lamps, tyre marks and smoke in a slide, and
// the shake and rumble of a hard crash.
#include <gtest/gtest.h>

#include "content/crash_feedback.h"
#include "content/models/car_models.h"
#include "content/models/vehicle_models.h"
#include "content/sounds/car_sounds.h"
#include "content/tyre_marks.h"
#include "driving/SmoothLookAtMain.h"
#include "driving_test_support.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input_system.h"
#include "platform/render/renderer_components.h"

namespace mivrel::testing {
namespace {

// A player's car with its full model on flat ground, driven through the same controls the player
// uses. It starts at z = -2000 and drives toward +z.
struct FeedbackFixture : DrivingFixture {
    Car car;
    FeedbackFixture() {
        flatGround();
        CarDescription desc;
        desc.carIndex = 2;
        desc.tag = "0";
        desc.player = true;
        desc.position = {0, 0, -2000};
        desc.model = [](Scene& s, int index, Transform* parent) -> GameObject& {
            return makeCarModel(s, index, parent);
        };
        car = makeCar(scene(), desc);
        // Lets the car drop onto its springs, so that settling is not mistaken for slip or a
        // knock.
        seconds(0.5f);
    }
    // Reads the lamp object's own switch. The name must exist in the model, as the result of find
    // is used unchecked.
    bool lit(const char* name) { return car.model->transform().find(name)->gameObject().activeSelf(); }
    // Holds the accelerator until the speed is reached, then lets go, so the car coasts on return.
    // mph must be within the car's reach, since nothing else ends the loop. A car that is already
    // fast enough runs no step.
    void driveTo(float mph) {
        car.user->up();
        while (car.controller->currentSpeed() < mph) steps(1);
        car.user->nothing2();
    }
};

TEST(CarLamps, BrakeLampsWhileBrakingReversingLampsWhileReversing) {
    for (int index = 0; index <= 10; ++index) {  // the ten cars and the truck
        DrivingFixture f;
        GameObject& model = index < 10 ? makeCarModel(f.scene(), index) : makeTruckModel(f.scene());
        EXPECT_NE(model.transform().find("brakelights"), nullptr) << "model " << index;
        EXPECT_NE(model.transform().find("reverselights"), nullptr) << "model " << index;
    }
    FeedbackFixture f;
    EXPECT_FALSE(f.lit("brakelights"));
    EXPECT_FALSE(f.lit("reverselights"));
    f.driveTo(30);
    // One more step, so the lamps are read with the accelerator released.
    f.steps(1);
    EXPECT_FALSE(f.lit("brakelights"));
    // The same control brakes and reverses. The direction of travel decides which pair of lamps
    // should light.
    f.car.user->down();  // brakes while rolling forward
    f.steps(5);
    EXPECT_TRUE(f.lit("brakelights"));
    EXPECT_FALSE(f.lit("reverselights"));
    f.seconds(6);  // stopped, and now backing up
    // Makes sure the car really is backing up; if it were still rolling forward, the two lamp
    // checks below would test the wrong case.
    ASSERT_LT(DrivingFixture::forwardSpeed(f.car), -1);
    EXPECT_FALSE(f.lit("brakelights"));
    EXPECT_TRUE(f.lit("reverselights"));
    f.car.user->nothing2();
    f.seconds(3);
    EXPECT_FALSE(f.lit("brakelights"));
    EXPECT_FALSE(f.lit("reverselights"));
}

// Drives straight, then into a handbrake slide, then out of it, and checks marks, smoke and squeal
// at each stage.
TEST(TyreMarks, AHandbrakeTurnLeavesMarksAndSmokeThatFade) {
    FeedbackFixture f;
    f.driveTo(20);
    f.seconds(0.5f);
    // findModule only looks, and the module appears with the first mark, so null means that
    // nothing has been laid.
    EXPECT_EQ(f.scene().findModule<SkidMarks>(), nullptr);  // rolling straight marks nothing
    f.driveTo(45);
    f.car.user->right();
    f.car.user->breakin();
    bool smoked = false, squealed = false;
    float slip = 0;
    CarSounds* sounds = f.scene().findModule<CarSounds>();
    ASSERT_NE(sounds, nullptr);
    // Smoke and squeal may come and go during the slide, so both are gathered over all 40 steps
    // instead of being read at the end.
    for (int i = 0; i < 40; ++i) {
        f.steps(1);
        // A voice may have no car, and its squeal counts only when it has one.
        for (const auto& v : sounds->voices()) squealed |= v.car && v.squeal->isPlaying();
        WheelHit hit;
        // Wheel 2 is the rear left one. The largest combined slip is kept only for the failure
        // message, to show how hard the car really slid.
        if (f.car.wheels[2]->getGroundHit(hit)) slip = std::max(slip, std::hypot(hit.forwardSlip, hit.sidewaysSlip));
        smoked |= f.car.root->transform().find("tyre smoke")->gameObject().getComponent<ParticleSystem>()->isPlaying();
    }
    EXPECT_TRUE(smoked) << "rear slip up to " << slip;
    EXPECT_TRUE(squealed) << "the tyres slid without a sound";
    SkidMarks* marks = f.scene().findModule<SkidMarks>();
    ASSERT_NE(marks, nullptr);
    EXPECT_GT(marks->segmentCount(), 10);
    EXPECT_FALSE(marks->mesh().submeshes[0].empty());
    // Every mark lies on the ground (the slab's top is at y = 0).
    for (const Vec3& p : marks->mesh().positions) EXPECT_NEAR(p.y, 0.025f, 0.03f);

    f.car.user->breakout();
    f.car.user->nothing1();
    f.seconds(3);  // rolls out of the slide
    for (const auto& v : sounds->voices()) EXPECT_FALSE(v.squeal->isPlaying());
    // Counted once the slide is over. An unchanged count after the fade shows that no new marks
    // were laid and that faded ones are still counted; only their triangles leave the mesh.
    const int laid = marks->segmentCount();
    f.seconds(SkidMarks::kFadeSeconds);
    EXPECT_EQ(marks->segmentCount(), laid);
    EXPECT_FALSE(f.car.root->transform().find("tyre smoke")->gameObject().getComponent<ParticleSystem>()->isPlaying());
    EXPECT_TRUE(marks->mesh().submeshes[0].empty());  // faded away
}

TEST(TyreMarks, KeepToTheirBudgetDroppingTheOldest) {
    DrivingFixture f;
    SkidMarks& marks = f.scene().module<SkidMarks>();
    // Each mark starts at z = i, so the smallest z left in the mesh tells which mark is the oldest
    // one kept. With 200 too many, marks 0 to 199 must be gone.
    for (int i = 0; i < SkidMarks::kMaxSegments + 200; ++i)
        marks.add({0, 0, float(i)}, {0, 0, float(i) + 0.5f}, Vec3::up(), 1);
    f.steps(1);
    EXPECT_EQ(marks.segmentCount(), SkidMarks::kMaxSegments);
    // Four corners for each mark, so the mesh stays bounded along with the count.
    EXPECT_EQ(marks.mesh().positions.size(), size_t(SkidMarks::kMaxSegments) * 4);
    float minZ = 1e9f;
    for (const Vec3& p : marks.mesh().positions) minZ = std::min(minZ, p.z);
    EXPECT_NEAR(minZ, 200, 1e-3f);  // the first 200 made room
}

// Drives into a wall at two speeds and expects the crash strength, the camera shake and the rumble
// to agree: all three at 45 mph, none at 8.
TEST(CrashFeedback, AHardCrashShakesTheCameraAndRumblesATouchDoesNot) {
    struct Case {
        float mph;
        bool felt;
    } cases[] = {{8, false}, {45, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mph);
        // A new world for each case, so a shake or rumble from one crash cannot carry over into
        // the next.
        FeedbackFixture f;
        GameObject& cam = f.scene().createObject("Main Camera");
        // Already where the chase settings would put it, 10 m behind the car at z = -2000 and 3 m
        // up, so it has no long way to catch up.
        cam.transform().setPosition({0, 3, -2010});
        auto& chase = cam.addComponent<SmoothLookAtMain>();
        chase.distance = 10;
        chase.height = 3;
        f.seconds(0.2f);
        f.driveTo(c.mph);
        // A wall just ahead, which it rolls into at that speed.
        const float front = f.car.root->transform().position().z + 3.5f;
        GameObject& wall = f.scene().createObject("wall");
        // The wall is 1 m thick, so its near face lies exactly at front. With the car at z =
        // -1950, front is -1946.5 and the wall reaches from there to -1945.5.
        wall.transform().setPosition({0, 2, front + 0.5f});
        wall.addComponent<BoxCollider>().size = {40, 4, 1};
        // Stops at the first recorded crash, so the shake is read while it is still fresh. A touch
        // too soft to record leaves the strength at 0, and then the limit of 100 steps ends the
        // loop.
        for (int i = 0; i < 100 && f.car.root->getComponent<CrashFeedback>()->lastStrength() == 0; ++i) f.steps(1);
        // Saved now because the shake runs out within the second that is stepped below.
        const float shook = chase.shakeLeft();
        auto* feel = f.car.root->getComponent<CrashFeedback>();
        EXPECT_EQ(feel->lastStrength() > 0, c.felt);
        EXPECT_EQ(shook > 0, c.felt);
        EXPECT_EQ(f.engine->input().lastRumbleStrength() > 0, c.felt);
        f.seconds(1);
        EXPECT_EQ(chase.shakeLeft(), 0);  // short
    }
}

}  // namespace
}  // namespace mivrel::testing
