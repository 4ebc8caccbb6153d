// Every scene the game registers, opened the way `mivrel --scene NAME` opens
// it (start-up, then the loading screen sends the player there), run for
// five seconds of frames and torn down with its engine. A scene added to the
// registry is in here without a line of its own; the sanitized build runs
// this too, so a builder or script that reads freed memory, leaks or
// overflows shows here even when no test of its own looks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/first_scene.h"
#include "content/game_content.h"
#include "platform/input/input_system.h"
#include "platform/scene/engine.h"
#include "progress/alldata.h"
#include "test_support.h"

namespace mivrel {
namespace {

constexpr float kFrame = 1.0f / 60;

struct EverySceneTest : testing::EngineTest {
    void beforeEngine() override { InputSystem::get().reset(); }
    void frame() {
        InputSystem::get().beginFrame(engine->scenes(), 1280, 720);
        engine->frame(kFrame);
    }
};

TEST_F(EverySceneTest, EachOpensRunsFiveSecondsAndGoes) {
    registerGameScenes(engine->scenes());
    const std::vector<std::string> names = engine->scenes().sceneNames();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        // The start-up scene and the loading screen run on the way to every
        // other scene; the main menu is where they go by themselves.
        if (name == kStartupScene || name == "loading") continue;
        SCOPED_TRACE(name);
        InputSystem::get().reset();
        engine.reset();
        engine = std::make_unique<Engine>(tmp.path() / name / "files");
        registerGameScenes(engine->scenes());
        useFirstScene(engine->scenes(), name);
        engine->scenes().openNow(kStartupScene);
        int waited = 0;
        while (engine->scenes().activeSceneName() != name && waited < 120) {
            frame();
            ++waited;
        }
        ASSERT_EQ(engine->scenes().activeSceneName(), name) << "not reached in " << waited << " frames";
        EXPECT_FALSE(engine->scene().objects().empty()) << "an empty scene";
        for (int i = 0; i < 300; ++i) frame();
        EXPECT_NE(alldata::Instance, nullptr) << "the progress record did not survive";
        InputSystem::get().reset();
        engine.reset();
        EXPECT_EQ(alldata::Instance, nullptr);
    }
}

}  // namespace
}  // namespace mivrel
