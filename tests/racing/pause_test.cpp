// Pause in a driving scene (the playground, built by its own builder): the
// game's clock stops, the panel takes the clicks, Escape closes what is open.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include "canvas_test_support.h"
#include "content/driving_hud.h"
#include "content/game_content.h"
#include "content/pause_menu.h"
#include "driving/CarUserControl.h"
#include "platform/input/input_system.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/ui_components.h"
#include "platform/vehicle/car_controller.h"
#include "test_support.h"

namespace mivrel {
namespace {

// Each test starts in a freshly opened playground that has run ten frames. Input goes through the
// same path as in play, so the tests send events and then run frames to let the menu react.
struct PauseTest : ::testing::Test, testing::EngineFixture {
    InputSystem& in = engine->input();
    PauseMenu* menu = nullptr;

    void SetUp() override {
        registerGameScenes(engine->scenes());
        engine->scenes().openNow("playground");
        frames(10);
        menu = engine->scene().findObjectOfType<PauseMenu>();
        ASSERT_NE(menu, nullptr);
    }
    // The clock is shared beyond one scene, so a test that ends while paused would otherwise leave
    // time standing still for the next one.
    void TearDown() override { gameTime().timeScale = 1; }
    void frame() {
        in.beginFrame(engine->scenes(), 1280, 720);
        engine->frame(1.0f / 60);
    }
    // A frame follows the press and another the release, so two calls in a row count as two
    // separate presses.
    void key(int k) {
        in.keyDown(k);
        frame();
        in.keyUp(k);
        frame();
    }
    uint64_t physicsSteps() { return PhysicsWorld::of(engine->scene()).stepCount(); }
    GameObject& named(const char* n) { return testing::named(engine->scene(), n); }
};

TEST_F(PauseTest, EscapePausesTheClockAndEscapeAgainResumes) {
    key(SDLK_ESCAPE);
    ASSERT_TRUE(menu->paused());
    EXPECT_TRUE(menu->panel->activeInHierarchy());
    // Both values are read after the pause has begun, so any later change would come from a clock
    // that still runs.
    const uint64_t steps = physicsSteps();
    const double time = gameTime().time;
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(physicsSteps(), steps);  // no fixed step while paused
    // Exact equality is right here: at a time scale of 0 nothing is added, so no rounding can
    // creep in.
    EXPECT_EQ(gameTime().time, time);

    key(SDLK_ESCAPE);
    EXPECT_FALSE(menu->paused());
    EXPECT_FALSE(menu->panel->activeInHierarchy());
    // Six frames give a tenth of a second of game time, enough for at least one fixed step.
    for (int i = 0; i < 6; ++i) frame();
    EXPECT_GT(physicsSteps(), steps);
}

TEST_F(PauseTest, LosingTheFocusPausesAndTheResumeButtonResumes) {
    in.focusLost();
    frame();
    ASSERT_TRUE(menu->paused());
    testing::clickOn(engine->scenes(), named("resume"), 1280, 720, [this] { frame(); });
    EXPECT_FALSE(menu->paused());
    EXPECT_EQ(gameTime().timeScale, 1);
}

TEST_F(PauseTest, ThePanelTakesTheClicksMeantForTheControlsUnderIt) {
    CarUserControl* car = engine->scene().findObjectOfType<CarUserControl>();
    ASSERT_NE(car, nullptr);
    // Accelerating when the pause comes: the car lets go of the pedal.
    in.keyDown(SDLK_UP);
    frame();
    frame();
    // Makes sure the pedal really was down, so that the 0 at the end of the test means the car let
    // go.
    ASSERT_EQ(car->gameObject().getComponent<CarController>()->accelInput(), 1);
    testing::clickOn(engine->scenes(), named("pause"), 1280, 720, [this] { frame(); });
    ASSERT_TRUE(menu->paused());
    in.keyUp(SDLK_UP);
    frame();

    Button* up = named("up").getComponent<Button>();
    bool upPressed = false;
    for (auto& e : layoutCanvas(engine->scenes(), 1280, 720))
        if (e.object == &named("up")) {
            in.pointerDown(0, (e.screen.x0 + e.screen.x1) / 2, (e.screen.y0 + e.screen.y1) / 2);
            frame();
            // Read while the pointer is still down, because after the release the flag would be
            // false in any case.
            upPressed = up->pressed;
            in.pointerUp(0, (e.screen.x0 + e.screen.x1) / 2, (e.screen.y0 + e.screen.y1) / 2);
            frame();
        }
    EXPECT_FALSE(upPressed);
    // Keys drive nothing while paused.
    in.keyDown(SDLK_UP);
    // This key goes down and up wholly within the pause, so nothing of it may be left over once
    // the game resumes.
    frame();
    in.keyUp(SDLK_UP);
    key(SDLK_ESCAPE);
    ASSERT_FALSE(menu->paused());
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(car->gameObject().getComponent<CarController>()->accelInput(), 0);
}

TEST_F(PauseTest, EscapeClosesTheOptionsFirstAndLeaveGoesToTheMenu) {
    key(SDLK_ESCAPE);
    testing::clickOn(engine->scenes(), named("options"), 1280, 720, [this] { frame(); });
    ASSERT_TRUE(menu->optionsPanel->activeInHierarchy());
    key(SDLK_ESCAPE);
    // One Escape closes only the topmost panel: the options go, the pause stays.
    EXPECT_FALSE(menu->optionsPanel->activeInHierarchy());
    EXPECT_TRUE(menu->paused());

    testing::clickOn(engine->scenes(), named("leave game"), 1280, 720, [this] { frame(); });
    frame();
    EXPECT_EQ(engine->scenes().activeSceneName(), "mainmenu");
    // TearDown has not run yet, so it is leaving the game that must have set the clock going
    // again.
    EXPECT_EQ(gameTime().timeScale, 1);
}

}  // namespace
}  // namespace mivrel
