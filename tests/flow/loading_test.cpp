/*
 * Drives the loading screen frame by frame and checks where it leads and how its dots blink
 * meanwhile. The screen takes its target from the "loadingscene" setting, and the order of scenes
 * is read from a list filled by the engine's activation callback. The first tests let the load run
 * through; the later ones hold the target's build at a gate, so the screen stays up as long as a
 * test needs. Such a test has to open the gate before it waits for the build, or it would wait for
 * ever.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "content/game_content.h"
#include "flow/loading.h"
#include "platform/render/render_registry.h"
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
    // Looked up anew at each call, since the screen belongs to the active scene; once another
    // scene has taken over there is none, and shownDots() must not be called.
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
    // The exact list also rules out a detour or a second activation.
    EXPECT_EQ(activated, (std::vector<std::string>{kStartupScene, "loading", "mainmenu"}));
    EXPECT_EQ(engine->settings().getString("loadingscene"), "mainmenu");
}

TEST_F(LoadingTest, OpensTheSceneNamedUnderTheKeyAndKeepsTheKey) {
    // Takes the place of the real garage with a one-object scene, so only the switch itself is
    // tested.
    engine->scenes().registerScene("garage", [](Scene& s) { s.createObject("garage"); });
    engine->scenes().openNow("mainmenu");
    engine->settings().setString("loadingscene", "garage");
    engine->scenes().openNow("loading");
    frames(3);
    EXPECT_EQ(engine->scenes().activeSceneName(), "garage");
    EXPECT_EQ(engine->settings().getString("loadingscene"), "garage");
}

// With no scene under the key (its default is the empty name) or an unknown
// one, the screen does not leave the player on its dots: the menu opens.
TEST_F(LoadingTest, NoOrAnUnknownSceneOpensTheMainMenu) {
    // The case that stores nothing has to come first: the other one writes the key, and the store
    // is then no longer fresh.
    for (const char* key : {"", "nosuchscene"}) {
        SCOPED_TRACE(key);
        if (*key) engine->settings().setString("loadingscene", key);
        else ASSERT_FALSE(engine->settings().hasKey("loadingscene"));  // a fresh store
        activated.clear();
        engine->scenes().openNow("loading");
        frames(3);
        EXPECT_EQ(activated, (std::vector<std::string>{"loading", "mainmenu"}));
    }
}

// The loading screen over a scene whose build waits at a gate: frames go on
// as in the window, where the scene is made while the dots blink.
struct HeldLoadTest : LoadingTest {
    // The scene's builder keeps its own share of the gate, so the gate lasts as long as the
    // builder does.
    std::shared_ptr<testing::BuildGate> gate = std::make_shared<testing::BuildGate>();
    std::thread::id builderThread, awakeThread;
    // Notes which thread awake() runs on, to tell it apart from the thread that built the scene.
    struct Probe : Behaviour {
        std::thread::id* seen = nullptr;
        void awake() override { *seen = std::this_thread::get_id(); }
    };
    void SetUp() override {
        LoadingTest::SetUp();
        // Overlapped lets frames go on during the build; if a frame waited for the build, the
        // closed gate would block the test.
        engine->scenes().setBackgroundLoads(BackgroundLoads::Overlapped);
        engine->scenes().registerScene("held", [this, gate = gate](Scene& s) {
            gate->wait();
            builderThread = std::this_thread::get_id();
            GameObject& g = s.createObject("held");
            g.addComponent<Probe>().seen = &awakeThread;
            // The camera shows whether a scene still being made has leaked into the render
            // registry.
            g.addComponent<Camera>();
        });
        engine->settings().setString("loadingscene", "held");
    }
    // Lets a build still held at the gate finish in tests that never open it themselves, so its
    // thread is not left waiting.
    void beforeEngine() override { gate->open(); }
    void openLoadingScreen(const std::string& scene = "loading") {
        engine->scenes().openNow(scene);
        // Drops the opening of the screen itself, so the list holds only what follows.
        activated.clear();
    }
};

TEST_F(HeldLoadTest, TheDotsGoOnWhileTheSceneIsMadeAndItArrivesWhenBuilt) {
    openLoadingScreen();
    int cycles = 0, last = 0;
    // Two seconds of frames. A round takes a little over 0.4 s, so about four fit, and asking for
    // three leaves room for rounding.
    for (int i = 0; i < 120; ++i) {
        engine->frame(1.0f / 60);
        const int n = shownDots();
        // The count falls only when the dots are hidden together, so each fall marks one finished
        // round.
        if (n < last) ++cycles;
        last = n;
    }
    EXPECT_GE(cycles, 3);
    EXPECT_EQ(engine->scenes().activeSceneName(), "loading");
    EXPECT_TRUE(engine->scenes().backgroundLoadRunning());
    for (Camera* c : engine->renderRegistry().cameras()) EXPECT_NE(c->gameObject().name(), "held");

    gate->open();
    // After this wait the builder is done, so builderThread can be read here without a race.
    engine->scenes().waitForBackgroundBuild();
    EXPECT_TRUE(activated.empty());  // the switch waits for the frame's end
    engine->frame(1.0f / 60);
    EXPECT_EQ(activated, (std::vector<std::string>{"held"}));
    EXPECT_NE(builderThread, std::this_thread::get_id());
    // The build ran on another thread, but awake() belongs to the thread that runs the frames.
    EXPECT_EQ(awakeThread, std::this_thread::get_id());
    int heldCameras = 0;
    for (Camera* c : engine->renderRegistry().cameras()) heldCameras += c->gameObject().name() == "held";
    EXPECT_EQ(heldCameras, 1);
}

TEST_F(HeldLoadTest, DotsAppearOneByOneAndGoTogether) {
    openLoadingScreen();
    // At 0.05 s a frame the clock reads 0.5, 1.0, 1.5, 2.0 ... tenths.
    const int expected[] = {1, 2, 2, 3, 3, 3, 3, 3, 0, 1};
    for (int want : expected) {
        engine->frame(0.05f);
        EXPECT_EQ(shownDots(), want) << "clock " << screen()->dotClock();
    }
}

TEST_F(HeldLoadTest, ALongFrameSkipsTheFirstDotThenRestarts) {
    openLoadingScreen();
    engine->frame(0.5f);  // 0 -> 5 in one frame: k = 5 shows nothing
    EXPECT_EQ(shownDots(), 0);
    EXPECT_FLOAT_EQ(screen()->dotClock(), 5.0f);
    engine->frame(0.5f);  // 5 >= 4: reset, hide all, show nothing
    EXPECT_EQ(shownDots(), 0);
    // The restart sets the clock to zero and drops this frame's half second, instead of carrying
    // it over.
    EXPECT_FLOAT_EQ(screen()->dotClock(), 0.0f);
}

TEST_F(HeldLoadTest, OnlyTheFirstThreeOfFiveDotsShowAndAllFiveHide) {
    engine->scenes().registerScene("fivedots", [](Scene& s) {
        auto& l = s.createObject("loading").addComponent<loading>();
        for (int i = 0; i < 5; ++i) l.dots.push_back(&s.createObject("dot"));
    });
    openLoadingScreen("fivedots");
    for (GameObject* d : screen()->dots) EXPECT_TRUE(d->activeSelf());  // all shown as built
    for (int i = 0; i < 12; ++i) {
        engine->frame(0.05f);
        EXPECT_TRUE(screen()->dots[3]->activeSelf() == screen()->dots[4]->activeSelf());
        // An exact comparison works here because the restart stores zero rather than computing it.
        if (screen()->dotClock() == 0.0f) {
            for (GameObject* d : screen()->dots) EXPECT_FALSE(d->activeSelf());
        }
    }
    // Twelve frames go past the restart at the ninth, so the fourth dot had its chance to come
    // back and did not.
    EXPECT_FALSE(screen()->dots[3]->activeSelf());
}

}  // namespace
}  // namespace mivrel
