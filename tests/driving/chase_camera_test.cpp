#include <gtest/gtest.h>

#include "driving/SmoothLookAtMain.h"
#include "driving_test_support.h"
#include "platform/physics/physics_world.h"
#include "platform/render/renderer_components.h"

namespace mivrel::testing {
namespace {

// Holds a body's velocity (set before the camera looks at it).
class Mover : public Behaviour {
public:
    Rigidbody* body = nullptr;
    Vec3 velocity{};
    void fixedUpdate() override {
        if (body) body->setVelocity(velocity);
    }
};

struct CameraFixture : DrivingFixture {
    GameObject& sun = scene().createObject("sun");
    GameObject& cam = scene().createObject("Main Camera");
    Camera& camera = cam.addComponent<Camera>();
    SmoothLookAtMain& chase;

    explicit CameraFixture(const std::string& sceneName = "flat", bool mainmenu = false)
        : DrivingFixture(sceneName), chase(addChase(mainmenu)) {}

    SmoothLookAtMain& addChase(bool mainmenu) {
        cam.setTag("MainCamera");
        cam.transform().setPosition({0, 5, -20});
        auto& c = cam.addComponent<SmoothLookAtMain>();
        c.mainmenu = mainmenu;
        c.sunLight = &sun;
        return c;
    }
};

TEST(ChaseCamera, PresetsCycleAndTheTrucksTestHasItsOwn) {
    struct Case {
        const char* scene;
        float distance[5], height[5];
    };
    const Case cases[] = {
        {"freeride1", {12, 20, 7, 10, 12}, {8, 15, 4, 6, 8}},
        {"truckstest", {20, 25, 28, 13, 20}, {15, 20, 20, 10, 15}},
    };
    for (const Case& c : cases) {
        CameraFixture f(c.scene);
        f.chase.distance = 3.5f;
        f.chase.height = 2.5f;
        f.steps(2);
        // Until the first press the scene's values stay, though the preset is 0.
        EXPECT_EQ(f.chase.campos(), 0);
        EXPECT_EQ(f.chase.distance, 3.5f);
        for (int press = 0; press < 5; ++press) {
            f.chase.camposchange();
            EXPECT_EQ(f.chase.campos(), (press + 1) % 4);
            EXPECT_EQ(f.chase.distance, c.distance[press]) << c.scene << " press " << press + 1;
            EXPECT_EQ(f.chase.height, c.height[press]) << c.scene << " press " << press + 1;
        }
    }
}

TEST(ChaseCamera, FindsThePlayersCarAfterATenthOfASecond) {
    CameraFixture f;
    f.flatGround();
    Car player = f.playerCar(0, {0, 0, 0});
    f.frames(4, 0.02f);
    EXPECT_EQ(f.chase.target, nullptr);
    f.frames(3, 0.02f);
    EXPECT_EQ(f.chase.target, &player.root->transform());
    EXPECT_EQ(f.chase.testcar, &player.root->transform());
}

TEST(ChaseCamera, InTheMainMenuTheTargetIsNotSearched) {
    CameraFixture f("mainmenu", true);
    f.flatGround();
    f.playerCar(0, {0, 0, 0});
    f.seconds(1);
    EXPECT_EQ(f.chase.target, nullptr);
}

TEST(ChaseCamera, WithNoPlayersCarTheTargetStaysAsItWas) {
    CameraFixture f;
    GameObject& other = f.scene().createObject("other");
    f.chase.target = &other.transform();
    f.seconds(0.5f);
    EXPECT_EQ(f.chase.target, &other.transform());
    f.chase.right();  // no CarUserControl on it: nothing happens
}

TEST(ChaseCamera, FollowsBehindOrInFront) {
    for (bool behind : {true, false}) {
        CameraFixture f;
        f.flatGround();
        Car player = f.playerCar(0, {0, 0, 0});
        player.root->transform().setRotation(Quat::euler(0, 90, 0));  // facing +x
        f.chase.followBehind = behind;
        f.chase.distance = 8;
        f.chase.height = 3;
        f.seconds(4);
        Vec3 carAt = player.root->transform().position();
        Vec3 camAt = f.cam.transform().position();
        EXPECT_NEAR(camAt.x, carAt.x + (behind ? -8 : 8), 0.2f);
        EXPECT_NEAR(camAt.y, carAt.y + 3, 0.2f);
        EXPECT_NEAR(camAt.z, carAt.z, 0.2f);
        // Looking at the car.
        Vec3 look = f.cam.transform().forward();
        EXPECT_GT(dot(look, (carAt - camAt).normalized()), 0.99f);
    }
}

TEST(ChaseCamera, DrivingControlsGoToTheCarItFollows) {
    CameraFixture f;
    f.flatGround();
    Car a = f.playerCar(0, {0, 0, 0});
    Car b = f.playerCar(1, {10, 0, 0});
    f.chase.target = &a.root->transform();
    f.chase.right();
    f.chase.up();
    f.chase.breakin();
    EXPECT_EQ(a.user->steering(), 1);
    EXPECT_EQ(a.user->pedal(), 1);
    EXPECT_TRUE(a.user->handbrakeHeld());
    // The trucks test moves the camera to another car: the controls go along at once.
    f.chase.target = &b.root->transform();
    f.chase.left();
    f.chase.down();
    EXPECT_EQ(b.user->steering(), -1);
    EXPECT_EQ(b.user->pedal(), -1);
    EXPECT_EQ(a.user->steering(), 1);
    f.chase.nothing1();
    f.chase.nothing2();
    f.chase.breakout();
    EXPECT_EQ(b.user->steering(), 0);
    EXPECT_EQ(b.user->pedal(), 0);
    EXPECT_TRUE(a.user->handbrakeHeld());
    const bool lightsWere = b.user->rightfrontlight->activeSelf();
    f.chase.frontlights();
    EXPECT_NE(b.user->rightfrontlight->activeSelf(), lightsWere);
}

struct ActionViewTest : ::testing::Test {
    CameraFixture f;
    Mover& mover = f.scene().createObject("mover").addComponent<Mover>();
    GameObject& car = f.scene().createObject("car");
    Rigidbody& body = car.addComponent<Rigidbody>();
    void SetUp() override {
        body.useGravity = false;
        mover.body = &body;
        car.transform().setPositionAndRotation({0, 0, 0}, Quat::euler(0, 30, 0));
        f.chase.actioncam = true;
        f.chase.testcar = &car.transform();
        f.chase.mainmenu = true;
    }
    // Moving backwards along the car at `speed` m/s.
    void reverse(float speed) { mover.velocity = car.transform().forward() * -speed; }
};

TEST_F(ActionViewTest, ReversingFasterThanTenAndAHalfSwingsToTheFront) {
    struct Case {
        float reverseSpeed, wantHeading;
    };
    const Case cases[] = {{0, 30}, {10, 30}, {11, 210}};
    for (const Case& c : cases) {
        car.transform().setPositionAndRotation({0, 0, 0}, Quat::euler(0, 30, 0));
        reverse(c.reverseSpeed);
        f.steps(2);  // the body takes it in one step, the camera sees it in the next
        EXPECT_NEAR(f.chase.testrotationVector().y, c.wantHeading, 0.01f) << c.reverseSpeed << " m/s";
    }
    // Given time the camera swings round to that side of the car.
    car.transform().setPosition({0, 0, 0});
    reverse(11);
    f.seconds(3);
    const Vec3 toCam = f.cam.transform().position() - car.transform().position();
    EXPECT_GT(dot(toCam, car.transform().forward()), 5.0f);  // in front of it
    EXPECT_NEAR(f.cam.transform().position().y, car.transform().position().y + f.chase.testheight, 0.2f);
}

TEST_F(ActionViewTest, FieldOfViewIsTheDefaultAtRestAndGrowsWithSpeed) {
    f.chase.testdefaultFOV = 55;
    f.steps(3);
    EXPECT_EQ(f.camera.fieldOfView, 55);
    mover.velocity = {0, 0, 20};
    f.steps(2);
    EXPECT_NEAR(f.camera.fieldOfView, 55 + 20 * f.chase.testzoomRatio * Time::kFixedDeltaTime, 1e-4f);
}

TEST_F(ActionViewTest, WithoutACarTheCameraStandsStill) {
    f.chase.testcar = nullptr;
    const Vec3 at = f.cam.transform().position();
    f.seconds(1);
    EXPECT_EQ(f.cam.transform().position(), at);
}

// A car on open ground with something standing behind it, across the line
// from the car to where the camera wants to be (10 m behind, 3 m up).
struct SightFixture : CameraFixture {
    Car car;
    GameObject& obstacle = scene().createObject("behind the car");
    BoxCollider& box = obstacle.addComponent<BoxCollider>();
    SightFixture() {
        flatGround();
        car = playerCar(0, {0, 0, 0});
        chase.distance = 10;
        chase.height = 3;
        cam.transform().setPosition({0, 3, -10});
        obstacle.transform().setPosition({0, 4, -6});
    }
    float cameraZ() { return cam.transform().position().z; }
};

TEST(CameraLineOfSight, StaysOnTheCarsSideOfAWallAndReturnsOnceClear) {
    SightFixture f;
    f.box.size = {30, 8, 1};  // a wall: its near face at z = -5.5
    f.seconds(2);
    EXPECT_GT(f.cameraZ(), -5.5f);
    EXPECT_LT(f.cameraZ(), -3.0f);  // it came in only as far as it had to
    // The car still in view: nothing solid between the camera and the car.
    RaycastHit hit;
    const Vec3 eye = f.cam.transform().position(), pivot = f.chase.sightPivot();
    EXPECT_FALSE(PhysicsWorld::of(f.scene()).raycast(eye, pivot - eye, (pivot - eye).length(), hit) && !hit.rigidbody);

    f.obstacle.setActive(false);  // the way is free
    f.steps(5);
    const float easing = f.cameraZ();
    EXPECT_LT(easing, -5.0f);
    EXPECT_GT(easing, -9.0f);  // easing out, not jumping
    f.seconds(3);
    EXPECT_NEAR(f.cameraZ(), -10, 0.2f);
}

TEST(CameraLineOfSight, PassesThinThingsAndEverythingWithItsColliderOff) {
    struct Case {
        const char* what;
        Vec3 size;
        bool cameraColliderOff;
    } cases[] = {
        {"a lamp post", {0.3f, 8, 0.3f}, false},
        {"a wall, the camera's collider switched off (big trucks)", {30, 8, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SightFixture f;
        f.box.size = c.size;
        if (c.cameraColliderOff) f.cam.addComponent<BoxCollider>().enabled = false;
        f.seconds(2);
        EXPECT_NEAR(f.cameraZ(), -10, 0.2f);
    }
}

TEST(CameraLineOfSight, ReversedIntoABuildingTheCameraStaysOutside) {
    SightFixture f;
    f.obstacle.setActive(false);
    GameObject& building = f.scene().createObject("building");
    building.transform().setPosition({0, 6, -9});
    building.addComponent<BoxCollider>().size = {12, 12, 6};  // from z = -12 to -6
    f.seconds(1);
    f.car.user->down();  // reverse into it
    f.seconds(4);
    f.car.user->nothing2();
    f.seconds(1);
    EXPECT_LT(f.car.root->transform().position().z, -2.5f);  // the car is at the wall
    EXPECT_GT(f.cameraZ(), -5.9f);
    EXPECT_LT(f.cameraZ(), f.car.root->transform().position().z);  // still behind the car
    // No room behind: it looks down on the car from above, not from its roof.
    EXPECT_GT(f.cam.transform().position().y, f.car.root->transform().position().y + 4);
    EXPECT_LT(dot(f.cam.transform().forward(), Vec3::up()), -0.5f);
}

TEST(ChaseCamera, TurnsTheSkyAndTheSun) {
    CameraFixture f;
    Material sky;
    f.cam.addComponent<Environment>().sky = &sky;
    const Quat sun0 = f.sun.transform().rotation();
    f.seconds(10);
    // The sky's turn is the time since start (read in the last step of the frame).
    EXPECT_NEAR(sky.getFloat("_Rotation"), float(gameTime().time), 0.03f);
    EXPECT_GT(sky.getFloat("_Rotation"), 9.9f);
    // The sun: 0.1 degree a second about the world's x axis.
    EXPECT_NEAR(angleBetween(f.sun.transform().rotation(), sun0), 1.0f, 0.01f);
    const Quat turn = f.sun.transform().rotation() * sun0.inverse();
    EXPECT_GT(std::fabs(turn.x), 0.99f * std::sqrt(turn.x * turn.x + turn.y * turn.y + turn.z * turn.z));
    // Switched off, it turns nothing.
    f.chase.setEnabled(false);
    const float rot = sky.getFloat("_Rotation");
    f.seconds(1);
    EXPECT_EQ(sky.getFloat("_Rotation"), rot);
}

TEST(ChaseCamera, StuntTestResetsTheDampingAfterTwoSeconds) {
    CameraFixture f;
    f.chase.stunttest = true;
    f.chase.damping = 1;
    f.seconds(1.9f);
    EXPECT_EQ(f.chase.damping, 1);
    f.seconds(0.2f);
    EXPECT_EQ(f.chase.damping, 5);
}

}  // namespace
}  // namespace mivrel::testing
