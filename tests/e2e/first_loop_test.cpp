// The first playable loop, as a new player plays it, through the scripts'
// public operations on the real scenes: start-up, menu, garage (a look item
// on car 0, free score, buying and activating car 1), the city with car 1,
// back to the menu; then a second run of the game on the same data finds
// everything as it was, and the save file says so too.
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>

#include "content/game_content.h"
#include "content/garage_tables.h"
#include "driving/SmoothLookAtMain.h"
#include "flow/mainmenu.h"
#include "garage/garage.h"
#include "platform/input/input_system.h"
#include "platform/scene/engine.h"
#include "platform/services/ads.h"
#include "platform/services/ads_scripted.h"
#include "platform/ui/text.h"
#include "platform/vehicle/car_controller.h"
#include "progress/alldata.h"
#include "racing/gamemanager.h"
#include "test_support.h"

namespace mivrel {
namespace {

constexpr float kFrame = 1.0f / 30;

struct FirstLoopTest : ::testing::Test {
    testing::TempDir tmp;
    std::filesystem::path dataDir = tmp.path() / "mivrel" / "files";
    std::shared_ptr<ScriptedAdService> ads = std::make_shared<ScriptedAdService>();
    std::unique_ptr<Engine> engine;

    void TearDown() override { engine.reset(); }

    void startGame() {
        engine.reset();
        engine = std::make_unique<Engine>(dataDir);
        engine->installAds(ads);
        registerGameScenes(engine->scenes());
        engine->scenes().openNow(kStartupScene);
        waitFor("mainmenu");
    }
    void frame() {
        engine->input().beginFrame(engine->scenes(), 1280, 720);
        engine->frame(kFrame);
    }
    void run(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void waitFor(const std::string& scene) {
        for (int i = 0; i < 200 && engine->scenes().activeSceneName() != scene; ++i) frame();
        ASSERT_EQ(engine->scenes().activeSceneName(), scene);
        run(2);  // its first frames
    }
    template <class T>
    T* find() {
        return engine->scene().findObjectOfType<T>();
    }
    alldata& record() { return *alldata::Instance; }
};

TEST_F(FirstLoopTest, MenuGarageCityAndBackAndItAllStaysAfterARestart) {
    startGame();
    run(40);  // past the first save of a fresh start
    ASSERT_EQ(record().allscore, 1000);

    // Garage: car 0 owned; white (item 0) bought and applied to it.
    find<mainmenu>()->garage();
    waitFor("garage");
    garage* g = find<garage>();
    ASSERT_NE(g, nullptr);
    g->coloritemoptions(0);
    g->buyitem();
    EXPECT_TRUE(record().whitecolor);
    g->coloritemoptions(0);  // owned now: pressing it again applies it
    EXPECT_EQ(record().car0[1], 0);
    EXPECT_TRUE(g->error4->activeSelf()) << "\"change done\"";

    // Car 1 on view: its price, and not enough score for it yet.
    g->nextcar();
    const int32_t price = garageCars()[1].price;
    EXPECT_EQ(g->carbrice->text, "$ " + std::to_string(price));
    g->buycar();
    EXPECT_EQ(record().car1[0], 0);
    g->mainmenu();  // the back button saves and opens the menu
    waitFor("mainmenu");

    // Free Score until car 1 is affordable: each watched advert pays 1000.
    for (int round = 0; round < 20 && record().allscore < price; ++round) {
        ads->video->loaded = true;
        frame();
        find<mainmenu>()->domorescore();
        ads->video->grantReward();
        ads->video->close();
        ads->video->loaded = false;
        run(3);
        waitFor("mainmenu");
    }
    ASSERT_GE(record().allscore, price);
    const int32_t before = record().allscore;

    find<mainmenu>()->garage();
    waitFor("garage");
    g = find<garage>();
    g->nextcar();
    g->buycar();
    EXPECT_EQ(record().car1[0], 1);
    EXPECT_EQ(record().allscore, before - price);
    g->activatecar();
    EXPECT_EQ(record().activecar, 1);
    g->mainmenu();
    waitFor("mainmenu");
    const int32_t score = record().allscore;
    EXPECT_EQ(find<mainmenu>()->allscoretext->text, std::to_string(score));

    // Play: car 1 in the city, driven forward through the camera's controls.
    find<mainmenu>()->play();
    waitFor("freeride1");
    ASSERT_NE(gamemanager::instace, nullptr);
    GameObject* car = gamemanager::instace->theplayer;
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car, gamemanager::instace->allplayercars[1]);
    EXPECT_TRUE(car->activeInHierarchy());
    auto* camera = engine->findWithTag("MainCamera")->getComponent<SmoothLookAtMain>();
    ASSERT_NE(camera, nullptr);
    run(15);  // the camera takes its car a moment after the scene starts
    ASSERT_EQ(camera->target, &car->transform());
    Vec3 start = car->transform().position();
    camera->up();
    run(90);
    camera->nothing2();
    EXPECT_GT(car->getComponent<CarController>()->currentSpeed(), 5.0f);
    EXPECT_GT(distance(car->transform().position(), start), 5.0f);

    // Leave: the city saves and the menu shows the same score.
    gamemanager::instace->goout();
    waitFor("mainmenu");
    EXPECT_EQ(record().allscore, score);
    EXPECT_EQ(find<mainmenu>()->allscoretext->text, std::to_string(score));

    // Quit and start again.
    startGame();
    EXPECT_EQ(record().allscore, score);
    EXPECT_EQ(record().activecar, 1);
    EXPECT_EQ(record().car1[0], 1);
    EXPECT_TRUE(record().whitecolor);
    EXPECT_EQ(record().car0[1], 0);
    engine.reset();

    // The save file, read by the game's own dump.
    std::string save = dataDir.string() + "gamefile.zorv";
    auto dump = testing::runCommand(testing::gameCommand("--dump-save '" + save + "'"));
    ASSERT_EQ(dump.exitCode, 0) << dump.out;
    std::map<std::string, std::string> fields;
    std::istringstream lines(dump.out);
    for (std::string line; std::getline(lines, line);) {
        auto eq = line.find('=');
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    EXPECT_EQ(fields.size(), 54u);
    EXPECT_EQ(fields["allscore"], std::to_string(score));
    EXPECT_EQ(fields["activecar"], "1");
    EXPECT_EQ(fields["whitecolor"], "true");
    EXPECT_EQ(fields["car0"], "1,0,0,0");
    EXPECT_EQ(fields["car1"].substr(0, 2), "1,");
    EXPECT_EQ(fields["car2"], "0,0,0,0");
}

}  // namespace
}  // namespace mivrel
