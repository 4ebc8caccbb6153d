// The whole game booted headless through the real frame, as a player starts
// it: the game's scenes registered, the start-up scene opened, and frames
// run (input first, on the reference screen, as the window runs them) until
// the main menu shows. The menu, garage, options and city tests start here.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/game_content.h"
#include "platform/input/input_system.h"
#include "test_support.h"

namespace mivrel::testing {

struct GameTest : EngineTest {
    static constexpr int kScreenW = 1280, kScreenH = 720;
    // The running engine's input (a test may start the game again).
    InputSystem& input() { return engine->input(); }
    // The frame time of frame(); a fixture may change it before SetUp.
    float frameTime = 1.0f / 60;

    // Boots the game to the main menu. A fixture that installs services
    // (adverts, platform calls) does so first, then calls this.
    void SetUp() override {
        registerGameScenes(engine->scenes());
        engine->scenes().openNow(kStartupScene);
        ASSERT_TRUE(until([this] { return sceneName() == "mainmenu"; }, 200)) << "the game never reached the menu";
    }

    // One frame, as the window runs it: input first.
    void frame() {
        input().beginFrame(engine->scenes(), kScreenW, kScreenH);
        engine->frame(frameTime);
    }
    void run(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // The whole frames nearest to `s` seconds.
    void seconds(float s) { run(int(s / frameTime + 0.5f)); }
    // Runs frames until `done` holds or `maxFrames` have run; whether it held.
    bool until(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames && !done(); ++i) frame();
        return done();
    }
    std::string sceneName() { return engine->scenes().activeSceneName(); }
};

}  // namespace mivrel::testing
