// The assist view in the parking and trucks tests: its button and its key
// put the camera straight over the car with the outline on it, the driving
// controls still drive the car, and pressing again gives the chase view back.
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include "mission_test_support.h"
#include "missions/top_down_assist.h"

namespace mivrel::testing {
namespace {

struct AssistViewTest : MissionTest, ::testing::WithParamInterface<const char*> {
    GameObject& camera() { return *scene().findWithTag("MainCamera"); }
    void pressKey(int key) {
        input().keyDown(key);
        frame();
        input().keyUp(key);
        frame();
    }
};

TEST_P(AssistViewTest, LooksDownOnTheCarAndKeepsTheControls) {
    open(GetParam());
    seconds(0.5f);
    click("startbutton");
    GameObject& car = *player();
    GameObject& outline = obj("assistoutline");
    EXPECT_FALSE(outline.activeSelf());

    click("assistbutton");
    seconds(0.2f);
    EXPECT_TRUE(outline.activeSelf());
    const Vec3 cam = camera().transform().position(), p = car.transform().position();
    EXPECT_NEAR(cam.x, p.x, 0.3f);
    EXPECT_NEAR(cam.z, p.z, 0.3f);
    EXPECT_GT(cam.y, p.y + 10);
    EXPECT_LT(camera().transform().forward().y, -0.99f) << "not looking straight down";
    // The car's heading points up the screen.
    EXPECT_GT(dot(camera().transform().up(), car.transform().forward()), 0.99f);

    // The controls still drive the car, and the wheels on the outline steer.
    press("right", 2);
    holdWhile(
        "up", [] { return true; }, 1.5f);
    EXPECT_GT(distance(car.transform().position(), p), 2) << "the controls stopped driving";
    EXPECT_GT(obj("wheel0").transform().localEulerAngles().y, 5) << "the outline's front wheel did not turn";
    lift("right", 2);
    frame();
    const Vec3 moved = car.transform().position();
    EXPECT_NEAR(camera().transform().position().x, moved.x, 0.5f);
    EXPECT_NEAR(camera().transform().position().z, moved.z, 0.5f);

    // The key switches it off again: the chase camera comes back down behind.
    pressKey(SDLK_t);
    EXPECT_FALSE(outline.activeSelf());
    seconds(3);
    const Vec3 behind = car.transform().inverseTransformPoint(camera().transform().position());
    EXPECT_LT(behind.z, -3) << "the camera is not behind the car";
    EXPECT_LT(behind.y, 10) << "the camera stayed up";
}

INSTANTIATE_TEST_SUITE_P(Scenes, AssistViewTest, ::testing::Values("parkingtest", "truckstest"));

}  // namespace
}  // namespace mivrel::testing
