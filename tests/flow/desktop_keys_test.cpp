// F3 and F12 in a real run from the start-up scene: the counter shows and
// hides, a screenshot goes to the pictures folder by date and time, and the
// game says where once it is written.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "content/desktop_keys.h"
#include "content/game_content.h"
#include "platform/input/input_system.h"
#include "platform/render/image.h"
#include "platform/services/screen_capture.h"
#include "platform/ui/text.h"
#include "test_support.h"

namespace mivrel {
namespace {

// Sets an environment variable for the scope (unset when `value` is null).
struct Env {
    std::string name;
    std::string old;
    bool had;
    Env(const char* n, const char* value) : name(n) {
        const char* o = std::getenv(n);
        had = o != nullptr;
        if (had) old = o;
        value ? setenv(n, value, 1) : unsetenv(n);
    }
    ~Env() { had ? setenv(name.c_str(), old.c_str(), 1) : unsetenv(name.c_str()); }
};

struct DesktopKeysTest : ::testing::Test, testing::EngineFixture {
    InputSystem& in = engine->input();
    testing::TempDir pictures;
    Env env{"XDG_PICTURES_DIR", (pictures.path() / "shots").c_str()};
    DesktopKeys* keys = nullptr;

    void SetUp() override {
        registerGameScenes(engine->scenes());
        engine->scenes().openNow(kStartupScene);
        run(30);  // on to the main menu: the keys live on
        keys = engine->findObjectOfType<DesktopKeys>();
        ASSERT_NE(keys, nullptr);
    }
    void run(int n) {
        for (int i = 0; i < n; ++i) {
            in.beginFrame(engine->scenes(), 1280, 720);
            engine->frame(1.0f / 60);
        }
    }
    void tap(int key) {
        in.keyDown(key);
        run(1);
        in.keyUp(key);
        run(1);
    }
};

TEST_F(DesktopKeysTest, F3ShowsTheFramesPerSecondAndHidesThem) {
    EXPECT_EQ(engine->scenes().activeSceneName(), "mainmenu");
    EXPECT_FALSE(keys->fpsText->enabled);
    tap(SDLK_F3);
    run(40);
    EXPECT_TRUE(keys->fpsText->enabled);
    EXPECT_EQ(keys->fpsText->text, "60 fps");
    tap(SDLK_F3);
    EXPECT_FALSE(keys->fpsText->enabled);
}

TEST_F(DesktopKeysTest, F12WritesIntoThePicturesFolderByDateAndSaysSo) {
    tap(SDLK_F12);
    ASSERT_TRUE(engine->capture().hasPending());
    const std::filesystem::path path = engine->capture().pending().front();
    EXPECT_EQ(path.parent_path(), pictures.path() / "shots");
    EXPECT_TRUE(
        std::regex_match(path.filename().string(), std::regex(R"(mivrel-\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}\.png)")));
    EXPECT_FALSE(keys->toastPanel->activeSelf());  // not before it is written
    // The window's renderer draws the frame and fulfils the request.
    Image img;
    img.width = 4;
    img.height = 2;
    img.rgba.assign(4 * 2 * 4, 200);
    ASSERT_EQ(engine->capture().fulfil(img), 1);
    run(1);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(keys->toastPanel->activeSelf());
    EXPECT_NE(keys->toast->text.find(path.string()), std::string::npos);
    run(int(DesktopKeys::kToastSeconds * 60) + 5);
    EXPECT_FALSE(keys->toastPanel->activeSelf());
}

TEST(DesktopKeys, PicturesFolderFromTheEnvironmentTheUserDirsOrHome) {
    testing::TempDir home;
    Env h("HOME", home.path().c_str());
    Env cfg("XDG_CONFIG_HOME", nullptr);
    {
        Env p("XDG_PICTURES_DIR", nullptr);
        EXPECT_EQ(DesktopKeys::picturesDir(), home.path() / "Pictures");
        std::filesystem::create_directories(home.path() / ".config");
        std::ofstream(home.path() / ".config" / "user-dirs.dirs") << "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
        EXPECT_EQ(DesktopKeys::picturesDir(), home.path() / "Bilder");
    }
    Env p("XDG_PICTURES_DIR", "/srv/pics");
    EXPECT_EQ(DesktopKeys::picturesDir(), std::filesystem::path("/srv/pics"));
}

}  // namespace
}  // namespace mivrel
