// The shared driving HUD: each control calls its operation pair, the keys
// drive through the same operations, the speed readout in km/h.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <string>
#include <vector>

#include "content/driving_hud.h"
#include "content/hud_speedometer.h"
#include "content/ui_kit.h"
#include "language/textonlanguagechanger.h"
#include "platform/input/input_system.h"
#include "platform/scene/engine.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_components.h"
#include "test_support.h"

namespace mivrel {
namespace {

// Builds the HUD in a scene of its own, with operations that only write their names into `calls`,
// so a test compares the exact sequence a control or key sets off. The constructor opens the
// scene, which fills `hud`, and runs one frame before a test body starts. Tests then act on the
// buttons directly, or send keys and step with frameWithInput(). The speed comes from `mph`, which
// a test changes before the next frame.
struct HudTest : testing::EngineTest {
    std::vector<std::string> calls;
    float mph = 0;
    DrivingHud hud;

    HudTest() {
        engine->scenes().registerScene("hud", [this](Scene& s) {
            // Makes a callback that records its own name.
            auto rec = [this](const char* op) { return [this, op] { calls.push_back(op); }; };
            DrivingHudActions a;
            // The list is positional, so its order must match the fields of the drive actions.
            // nothing2 is the release of up and down, nothing1 that of left and right.
            a.drive = {rec("up"),       rec("down"),    rec("nothing2"), rec("right"),       rec("left"),
                       rec("nothing1"), rec("breakin"), rec("breakout"), rec("frontlights"), rec("camposchange")};
            a.reloadscene = rec("reloadscene");
            a.goout = rec("goout");
            // Reads the field at each call, so a later change to `mph` reaches the readout without
            // rebuilding the HUD.
            a.speedMph = [this] { return mph; };
            hud = makeDrivingHud(s, a);
        });
        engine->scenes().openNow("hud");
        frames(1);
    }

    void frameWithInput() {
        engine->input().beginFrame(engine->scenes(), 1280, 720);
        engine->frame(1.0f / 60);
    }
};

TEST_F(HudTest, HeldControlsCallTheirPressAndReleasePairs) {
    struct Case {
        GameObject* control;
        std::vector<std::string> pressRelease;
    };
    const Case cases[] = {{hud.left, {"left", "nothing1"}},
                          {hud.right, {"right", "nothing1"}},
                          {hud.up, {"up", "nothing2"}},
                          {hud.down, {"down", "nothing2"}},
                          {hud.handbrake, {"breakin", "breakout"}}};
    for (const Case& c : cases) {
        // The cases share one fixture, so the calls of the case before must go first. The whole
        // list is compared, and an extra call fails as well as a missing one.
        calls.clear();
        Button* b = c.control->getComponent<Button>();
        ASSERT_NE(b, nullptr) << c.control->name();
        b->press();
        b->release();
        EXPECT_EQ(calls, c.pressRelease) << c.control->name();
    }
}

TEST_F(HudTest, ClickedButtons) {
    const std::pair<GameObject*, const char*> cases[] = {
        {hud.lights, "frontlights"}, {hud.camera, "camposchange"}, {hud.reload, "reloadscene"}, {hud.leave, "goout"}};
    for (auto [control, op] : cases) {
        calls.clear();
        control->getComponent<Button>()->click();
        EXPECT_EQ(calls, std::vector<std::string>{op}) << control->name();
    }
}

TEST_F(HudTest, KeysDriveThroughTheSameOperations) {
    InputSystem& in = engine->input();
    in.keyDown(SDLK_UP);
    // A frame after each press fixes the order of the calls. The up key stays down through the
    // next frame too, yet "up" is expected once: holding a key must not repeat its operation.
    frameWithInput();
    in.keyDown(SDLK_LEFT);
    frameWithInput();
    // Both keys are let go before the same frame, so the expected list also settles that nothing2
    // comes before nothing1.
    in.keyUp(SDLK_UP);
    in.keyUp(SDLK_LEFT);
    frameWithInput();
    in.keyDown(SDLK_SPACE);
    frameWithInput();
    in.keyUp(SDLK_SPACE);
    frameWithInput();
    EXPECT_EQ(calls, (std::vector<std::string>{"up", "left", "nothing2", "nothing1", "breakin", "breakout"}));
}

TEST_F(HudTest, TheSpeedReadoutShowsWholeKilometresPerHour) {
    ASSERT_NE(hud.speedText, nullptr);
    EXPECT_EQ(hud.speedText->text, "0 km/h");
    mph = 50;  // 80 km/h
    frames(1);
    EXPECT_EQ(hud.speedText->text, "80 km/h");
    mph = 10.7f;  // 17.12
    frames(1);
    EXPECT_EQ(hud.speedText->text, "17 km/h");
    // The sign is dropped before display: -20 mph gives 32, not -32.
    EXPECT_EQ(HudSpeedometer::format(-20), "32 km/h");  // reversing reads the same
}

TEST_F(HudTest, ReloadAndLeaveAreLabelledFromTheLanguageTable) {
    const std::pair<GameObject*, const char*> cases[] = {{hud.reload, "relode"}, {hud.leave, "exit"}};
    for (auto [button, key] : cases) {
        // The check is on the key held by the label's component, not on the words shown, so it
        // doesn't depend on the chosen language. The key "relode" must be spelt as it stands here.
        auto* label = labelOf(*button)->gameObject().getComponent<textonlanguagechanger>();
        ASSERT_NE(label, nullptr) << button->name();
        EXPECT_EQ(label->whatami, key);
    }
}

}  // namespace
}  // namespace mivrel
