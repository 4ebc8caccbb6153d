// The on-screen controls as the player sees them, on the real playground:
// states, hiding, the two-side layout with auto-accelerate, and choosing a
// key in the pause menu's options.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "canvas_test_support.h"
#include "content/driving_hud.h"
#include "content/game_content.h"
#include "content/hud_controls.h"
#include "content/key_options.h"
#include "content/pause_menu.h"
#include "content/ui_kit.h"
#include "driving/CarUserControl.h"
#include "platform/input/input_system.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_draw.h"
#include "platform/vehicle/car_controller.h"
#include "test_support.h"

namespace mivrel {
namespace {

// Opens the real playground and drives it through input events. Positions come from the canvas
// layout at 1280 by 720, so that size has to be the same in run(), rectOf() and the clicks, or a
// press would land beside its button.
struct HudControlsTest : ::testing::Test, testing::EngineFixture {
    InputSystem& in = engine->input();
    HudControls* hud = nullptr;
    CarController* car = nullptr;

    void SetUp() override { open(); }
    void open() {
        registerGameScenes(engine->scenes());
        engine->scenes().openNow("playground");
        run(10);
        hud = engine->scene().findObjectOfType<HudControls>();
        // An ASSERT can only leave a function that returns void, which is why this set-up is not
        // done in a constructor.
        ASSERT_NE(hud, nullptr);
        car = engine->scene().findObjectOfType<CarUserControl>()->car();
    }
    // Input is handed over before the engine's frame, so an event sent before run(1) is seen by
    // the scripts in that same frame.
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            in.beginFrame(engine->scenes(), 1280, 720);
            engine->frame(1.0f / 60);
        }
    }
    void click(const char* name) {
        testing::clickOn(engine->scenes(), named(name), 1280, 720, [this] { run(1); });
    }
    GameObject& named(const char* n) { return testing::named(engine->scene(), n); }
    // Laid out afresh on each call, so it follows changes of the layout. An object that is not
    // laid out gives an empty rectangle.
    ScreenRect rectOf(const char* n) {
        for (auto& e : layoutCanvas(engine->scenes(), 1280, 720))
            if (e.object == &named(n)) return e.screen;
        return {};
    }
};

TEST_F(HudControlsTest, TouchControlsHideForKeysAndComeBackOnTheFirstTouch) {
    EXPECT_TRUE(named("up").activeInHierarchy());
    in.keyDown(SDLK_UP);
    run(2);
    EXPECT_FALSE(named("up").activeInHierarchy());
    EXPECT_TRUE(named("pause").activeInHierarchy());  // the buttons that are not driving stay
    in.keyUp(SDLK_UP);
    // A controller button is no touch, so the pedals must stay hidden.
    in.controllerButton(SDL_CONTROLLER_BUTTON_A, true);
    run(2);
    EXPECT_FALSE(named("up").activeInHierarchy());
    in.pointerDown(0, 640, 300);  // a touch on the open road
    run(1);
    in.pointerUp(0, 640, 300);
    run(1);
    EXPECT_TRUE(named("up").activeInHierarchy());
}

TEST_F(HudControlsTest, LightsAndCameraButtonsShowTheirState) {
    // Kept as a copy because the click changes the colour of the same image.
    const Color off = named("lights").getComponent<UiImage>()->color;
    click("lights");
    run(1);
    const Color on = named("lights").getComponent<UiImage>()->color;
    EXPECT_GT(on.r + on.g, off.r + off.g + 0.5f);
    click("lights");
    run(1);
    EXPECT_EQ(named("lights").getComponent<UiImage>()->color.g, off.g);

    Text* cam = labelOf(named("camera"));
    const std::string first = cam->text;
    click("camera");
    run(1);
    EXPECT_NE(cam->text, first);
    EXPECT_NE(cam->text.find('2'), std::string::npos);  // preset 1 of 0..3 shows as the second
}

TEST_F(HudControlsTest, APressedButtonLooksPressed) {
    // Finds the button's own background: the first quad inside its rectangle, with a pixel of
    // slack, that is not drawn from an alpha texture. Lists are rebuilt per call, so the same
    // search works before and during the press.
    auto quadOf = [&](const ScreenRect& r) -> UiQuad {
        for (const UiQuad& q : buildUiDrawList(engine->scenes(), 1280, 720).quads)
            if (q.x0 >= r.x0 - 1 && q.x1 <= r.x1 + 1 && q.y0 >= r.y0 - 1 && q.y1 <= r.y1 + 1 && !q.alphaTexture)
                return q;
        return {};
    };
    const ScreenRect r = rectOf("left");
    const UiQuad rest = quadOf(r);
    in.pointerDown(0, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    run(1);
    const UiQuad held = quadOf(r);
    in.pointerUp(0, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    run(1);
    // Compares brightness as the sum of the three channels: a held button must be at least a fifth
    // darker.
    EXPECT_LT(held.color.r + held.color.g + held.color.b, 0.8f * (rest.color.r + rest.color.g + rest.color.b));
}

TEST_F(HudControlsTest, TwoSideLayoutIsKeptAndAutoAccelerateDrivesUntilBraking) {
    const ScreenRect before = rectOf("up");
    hud->setTwoSide(true);
    hud->setAutoAccelerate(true);
    run(1);
    const ScreenRect after = rectOf("up");
    EXPECT_GT(after.height(), before.height() * 1.4f);  // sized for thumbs
    EXPECT_EQ(engine->settings().getInt(HudControls::kTwoSideKey), 1);

    // Sixty frames make one second of driving without any input.
    run(60);
    EXPECT_EQ(car->accelInput(), 1);  // nobody touched the pedal
    // Measured after the switch of layout, since the old rectangle need not match where the pedal
    // is now.
    const ScreenRect brake = rectOf("down");
    in.pointerDown(0, (brake.x0 + brake.x1) / 2, (brake.y0 + brake.y1) / 2);
    run(30);
    // Holding the brake must win over auto-accelerate, and letting go must bring the accelerator
    // back without another press.
    EXPECT_EQ(car->accelInput(), 0);
    EXPECT_GT(car->footBrakeInput(), 0);
    in.pointerUp(0, (brake.x0 + brake.x1) / 2, (brake.y0 + brake.y1) / 2);
    run(5);
    EXPECT_EQ(car->accelInput(), 1);

    // The next time a driving scene opens it has the same layout.
    hud->setAutoAccelerate(false);
    engine->scenes().openNow("playground");
    run(5);
    // The old pointer went away with its scene, so the controls are looked up again before they
    // are asked for the layout.
    hud = engine->scene().findObjectOfType<HudControls>();
    EXPECT_TRUE(hud->twoSide());
    EXPECT_NEAR(rectOf("up").height(), after.height(), 1);
}

TEST_F(HudControlsTest, AKeyChosenInTheOptionsDrivesAtOnce) {
    in.keyDown(SDLK_ESCAPE);
    run(1);
    in.keyUp(SDLK_ESCAPE);
    click("options");
    GameObject& row = named("keys accelerate");
    // Looked up beneath its own row, so the button found is the one for accelerating.
    GameObject& keyButton = row.transform().find("key")->gameObject();
    testing::clickOn(engine->scenes(), keyButton, 1280, 720, [this] { run(1); });
    EXPECT_EQ(labelOf(keyButton)->text, "\u2026");  // waiting for a key
    in.keyDown(SDLK_i);
    // While the button waits, the next key pressed becomes the new binding instead of acting as a
    // control.
    run(1);
    in.keyUp(SDLK_i);
    run(1);
    EXPECT_EQ(labelOf(keyButton)->text, "I");
    // The list must hold exactly this one code, so the choice replaces earlier keys rather than
    // adding to them.
    EXPECT_EQ(DrivingKeys::current().keys[DrivingKeys::Accelerate], std::vector<InputCode>{InputCode::key(SDLK_i)});

    in.keyDown(SDLK_ESCAPE);  // closes the options
    run(1);
    in.keyUp(SDLK_ESCAPE);
    in.keyDown(SDLK_ESCAPE);  // resumes
    run(1);
    in.keyUp(SDLK_ESCAPE);
    ASSERT_FALSE(engine->scene().findObjectOfType<PauseMenu>()->paused());
    // The chosen key is pressed only after the menu has closed, since keys drive nothing while the
    // game is paused.
    in.keyDown(SDLK_i);
    run(30);
    EXPECT_EQ(car->accelInput(), 1);
}

}  // namespace
}  // namespace mivrel
