#include <gtest/gtest.h>

#include "content/game_content.h"
#include "flow/loading.h"
#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"
#include "test_support.h"

namespace mivrel {
namespace {

struct LoadingTest : testing::EngineTest {
    std::vector<std::string> activated;
    void SetUp() override {
        registerGameScenes(engine->scenes());
        engine->scenes().onSceneActivated = [this](const std::string& n) { activated.push_back(n); };
    }
    loading* screen() { return engine->scene().findObjectOfType<loading>(); }
    int shownDots() {
        int n = 0;
        for (GameObject* d : screen()->dots) n += d->activeSelf();
        return n;
    }
};

TEST_F(LoadingTest, FreshInstallReachesTheMainMenuThroughTheLoadingScreen) {
    engine->scenes().openNow(kStartupScene);
    frames(5);
    EXPECT_EQ(activated, (std::vector<std::string>{kStartupScene, "loading", "mainmenu"}));
    EXPECT_EQ(engine->settings().getString("loadingscene"), "mainmenu");
}

TEST_F(LoadingTest, OpensTheSceneNamedUnderTheKeyAndKeepsTheKey) {
    engine->scenes().registerScene("garage", [](Scene& s) { s.createObject("garage"); });
    engine->scenes().openNow("mainmenu");
    engine->settings().setString("loadingscene", "garage");
    engine->scenes().openNow("loading");
    frames(3);
    EXPECT_EQ(engine->scenes().activeSceneName(), "garage");
    EXPECT_EQ(engine->settings().getString("loadingscene"), "garage");
}

// With no scene under the key the screen opens nothing (its default is the
// empty name, not the main menu), and with an unknown one the same.
TEST_F(LoadingTest, NoOrAnUnknownSceneLeavesTheDotsCycling) {
    for (const char* key : {"", "nosuchscene"}) {
        SCOPED_TRACE(key);
        if (*key) engine->settings().setString("loadingscene", key);
        else ASSERT_FALSE(engine->settings().hasKey("loadingscene"));  // a fresh store
        activated.clear();
        engine->scenes().openNow("loading");
        int cycles = 0, last = 0;
        for (int i = 0; i < 120; ++i) {
            engine->frame(1.0f / 60);
            ASSERT_NE(screen(), nullptr) << "the loading screen went on to " << engine->scenes().activeSceneName();
            int n = shownDots();
            if (n < last) ++cycles;
            last = n;
        }
        EXPECT_EQ(activated, (std::vector<std::string>{"loading"}));
        EXPECT_GE(cycles, 3);
    }
}

TEST_F(LoadingTest, DotsAppearOneByOneAndGoTogether) {
    engine->settings().setString("loadingscene", "nosuchscene");
    engine->scenes().openNow("loading");
    // At 0.05 s a frame the clock reads 0.5, 1.0, 1.5, 2.0 ... tenths.
    const int expected[] = {1, 2, 2, 3, 3, 3, 3, 3, 0, 1};
    for (int want : expected) {
        engine->frame(0.05f);
        EXPECT_EQ(shownDots(), want) << "clock " << screen()->dotClock();
    }
}

TEST_F(LoadingTest, ALongFrameSkipsTheFirstDotThenRestarts) {
    engine->settings().setString("loadingscene", "nosuchscene");
    engine->scenes().openNow("loading");
    engine->frame(0.5f);  // 0 -> 5 in one frame: k = 5 shows nothing
    EXPECT_EQ(shownDots(), 0);
    EXPECT_FLOAT_EQ(screen()->dotClock(), 5.0f);
    engine->frame(0.5f);  // 5 >= 4: reset, hide all, show nothing
    EXPECT_EQ(shownDots(), 0);
    EXPECT_FLOAT_EQ(screen()->dotClock(), 0.0f);
}

TEST_F(LoadingTest, OnlyTheFirstThreeOfFiveDotsShowAndAllFiveHide) {
    engine->scenes().registerScene("fivedots", [](Scene& s) {
        auto& l = s.createObject("loading").addComponent<loading>();
        for (int i = 0; i < 5; ++i) l.dots.push_back(&s.createObject("dot"));
    });
    engine->settings().setString("loadingscene", "nosuchscene");
    engine->scenes().openNow("fivedots");
    for (GameObject* d : screen()->dots) EXPECT_TRUE(d->activeSelf());  // all shown as built
    for (int i = 0; i < 12; ++i) {
        engine->frame(0.05f);
        EXPECT_TRUE(screen()->dots[3]->activeSelf() == screen()->dots[4]->activeSelf());
        if (screen()->dotClock() == 0.0f) {
            for (GameObject* d : screen()->dots) EXPECT_FALSE(d->activeSelf());
        }
    }
    EXPECT_FALSE(screen()->dots[3]->activeSelf());
}

}  // namespace
}  // namespace mivrel
