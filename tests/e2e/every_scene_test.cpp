// Every scene the game registers, opened the way `mivrel --scene NAME` opens
// it (start-up, then the loading screen sends the player there), run for
// five seconds of frames and torn down with its engine. A scene added to the
// registry is in here without a line of its own; the sanitized build runs
// this too, so a builder or script that reads freed memory, leaks or
// overflows shows here even when no test of its own looks.
#include <gtest/gtest.h>

#include <algorithm>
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

// The registered scenes but the start-up scene and the loading screen: those
// two run on the way to every other one.
std::vector<std::string> scenesToOpen() {
    SceneManager scenes;
    registerGameScenes(scenes);
    std::vector<std::string> out;
    for (const std::string& name : scenes.sceneNames())
        if (canBeFirstScene(name)) out.push_back(name);
    return out;
}

struct EveryScene : testing::EngineTest, ::testing::WithParamInterface<std::string> {
    void frame() {
        engine->input().beginFrame(engine->scenes(), 1280, 720);
        engine->frame(kFrame);
    }
};

TEST_P(EveryScene, OpensRunsFiveSecondsAndGoes) {
    const std::string name = GetParam();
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
    engine.reset();
    EXPECT_EQ(alldata::Instance, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Registered, EveryScene, ::testing::ValuesIn(scenesToOpen()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(EverySceneList, HoldsTheScenesOfTheFirstLoop) {
    const std::vector<std::string> names = scenesToOpen();
    for (const char* want : {"mainmenu", "garage", "freeride1"})
        EXPECT_NE(std::find(names.begin(), names.end(), want), names.end()) << want;
}

}  // namespace
}  // namespace mivrel
