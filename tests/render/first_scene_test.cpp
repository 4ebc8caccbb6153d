// `mivrel --scene NAME`: the run starts as usual, through the start-up scene
// and the loading screen, and arrives in NAME instead of the main menu.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "content/first_scene.h"
#include "content/game_content.h"
#include "platform/audio/audio_system.h"
#include "test_support.h"

namespace mivrel {
namespace {

TEST(FirstSceneTest, TheStartGoesThroughTheLoadingScreenToTheNamedScene) {
    testing::EngineFixture fx;
    AudioSystem::init(false);
    SceneManager& scenes = fx.engine->scenes();
    registerGameScenes(scenes);
    std::vector<std::string> opened;
    scenes.onSceneActivated = [&](const std::string& n) { opened.push_back(n); };
    useFirstScene(scenes, "carshowcase");
    scenes.openNow(kStartupScene);
    for (int i = 0; i < 30 && scenes.activeSceneName() != "carshowcase"; ++i) fx.frames(1);
    scenes.onSceneActivated = nullptr;
    EXPECT_EQ(opened, (std::vector<std::string>{kStartupScene, "loading", "carshowcase"}));
    // The run-long objects of the start-up scene are there as in any run.
    EXPECT_FALSE(scenes.persistentScene().objects().empty());
}

TEST(FirstSceneTest, HeadlessRunOpensTheNamedScene) {
    testing::TempDir tmp;
    const std::string cmd = std::string("'") + MIVREL_BINARY +
                            "' --headless --trace --frames 30 --scene playground --data-dir '" +
                            (tmp.path() / "mivrel" / "files").string() + "' 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    const size_t l = out.find("scene loading\n"), g = out.find("scene playground\n");
    ASSERT_NE(l, std::string::npos) << out;
    ASSERT_NE(g, std::string::npos) << out;
    EXPECT_LT(l, g);
    EXPECT_EQ(out.find("scene mainmenu"), std::string::npos) << out;
}

}  // namespace
}  // namespace mivrel
