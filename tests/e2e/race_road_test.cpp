// The race road as a player takes it, on the real scenes through their
// on-screen buttons: the main menu, the city, the race-tracks zone, the race
// selection, a new challenge raced with the computer at the wheel of the
// player's car, the result, the main menu; the save file then holds the
// prize and the challenge won. A lost race pays nothing. And the demo plays
// the same road by itself on a data directory of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "canvas_test_support.h"
#include "content/game_content.h"
#include "content/race_autopilot.h"
#include "content/race_tables.h"
#include "content/scenes/scenes.h"
#include "platform/input/input_system.h"
#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/text.h"
#include "progress/alldata.h"
#include "racing/gamemanager.h"
#include "racing/TrackOneRaceManager.h"
#include "test_support.h"

namespace mivrel {
namespace {

constexpr float kFrame = 1.0f / 30;
constexpr int kW = 1280, kH = 720;

struct RaceRoadTest : ::testing::Test {
    testing::TempDir tmp;
    std::filesystem::path dataDir = tmp.path() / "mivrel" / "files";
    std::unique_ptr<Engine> engine;

    void TearDown() override { engine.reset(); }
    // The game as it ships; with `computerDriver` the player's car on the
    // tracks is driven by the computer.
    void startGame(bool computerDriver) {
        engine = std::make_unique<Engine>(dataDir);
        registerGameScenes(engine->scenes());
        if (computerDriver)
            engine->scenes().registerScene("track1", [](Scene& s) {
                buildTrack1(s);
                putComputerAtWheelOfPlayerCars(s);
            });
        engine->scenes().openNow(kStartupScene);
        waitFor("mainmenu");
        run(40);  // past the first save of a fresh start
    }
    void frame() {
        engine->input().beginFrame(engine->scenes(), kW, kH);
        engine->frame(kFrame);
    }
    void run(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void waitFor(const std::string& scene) {
        for (int i = 0; i < 300 && engine->scenes().activeSceneName() != scene; ++i) frame();
        ASSERT_EQ(engine->scenes().activeSceneName(), scene);
        run(2);
    }
    void click(const std::string& name) {
        testing::clickOn(engine->scenes(), testing::named(engine->scene(), name), kW, kH, [this] { frame(); });
    }
    // Into the race-tracks zone of the city, and its button.
    void enterRaceTracksZone() {
        GameObject& car = *gamemanager::instace->theplayer;
        car.transform().setPosition(testing::named(engine->scene(), "racetrackszone").transform().position() +
                                    Vec3{0, 0.3f, 0});
        run(10);
        click("racetracksbutton");
    }
    // Menu to the first track's new challenge, raced to its end.
    TrackOneRaceManager& raceTrack1() {
        click("playbutton");
        waitFor("freeride1");
        enterRaceTracksZone();
        waitFor("cellectscene");
        // The zone is the return point.
        EXPECT_NE(engine->settings().getFloat("posx", 0), 0.0f);
        EXPECT_EQ(testing::named(engine->scene(), "allscoretext").getComponent<Text>()->text, "1000");
        click("racebutton");
        click("track1button");
        click("newchallangebutton");
        waitFor("track1");
        auto* race = engine->scene().findObjectOfType<TrackOneRaceManager>();
        for (int i = 0; i < 400 * 30 && race->winner() < 0; ++i) frame();
        run(30);
        return *race;
    }
    std::string dumpSave() {
        return testing::runCommand(testing::gameCommand("--dump-save '" + dataDir.string() + "gamefile.zorv'")).out;
    }
};

TEST_F(RaceRoadTest, ANewChallengeWonIsPaidCountedAndSaved) {
    startGame(true);
    TrackOneRaceManager& race = raceTrack1();
    ASSERT_EQ(race.winner(), 0) << "the player's car did not win challenge 1";
    EXPECT_EQ(engine->settings().getInt("lastracestatus", -1), 1);
    EXPECT_EQ(engine->settings().getInt("chalangenum", -1), 0);
    click("leave");
    waitFor("transitscene");
    const int32_t prize = racePrizes(0)[0];
    EXPECT_EQ(alldata::Instance->allscore, 1000 + prize);
    EXPECT_EQ(alldata::Instance->raceprogress[0], 1);
    run(10);
    EXPECT_EQ(testing::named(engine->scene(), "raceprize").getComponent<Text>()->text, std::to_string(prize));
    click("mainmenubutton");
    waitFor("mainmenu");
    EXPECT_EQ(testing::named(engine->scene(), "allscoretext").getComponent<Text>()->text, std::to_string(1000 + prize));

    const std::string dump = dumpSave();
    EXPECT_NE(dump.find("allscore=" + std::to_string(1000 + prize)), std::string::npos) << dump;
    EXPECT_NE(dump.find("raceprogress=1,0,0,0"), std::string::npos) << dump;
}

TEST_F(RaceRoadTest, ALostRacePaysNothing) {
    // Nobody at the wheel: the opponent laps the standing car and wins.
    startGame(false);
    TrackOneRaceManager& race = raceTrack1();
    ASSERT_EQ(race.winner(), 1);
    click("leave");
    waitFor("transitscene");
    EXPECT_EQ(alldata::Instance->allscore, 1000);
    EXPECT_EQ(alldata::Instance->raceprogress[0], 0);
    EXPECT_EQ(testing::named(engine->scene(), "racestatustext").getComponent<Text>()->text, "LOST");
    click("mainmenubutton");
    waitFor("mainmenu");
    const std::string dump = dumpSave();
    EXPECT_NE(dump.find("allscore=1000"), std::string::npos) << dump;
    EXPECT_NE(dump.find("raceprogress=0,0,0,0"), std::string::npos) << dump;
}

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(Demo, PlaysTheRoadToItsEndOnItsOwnDataAndLeavesThePlayersAlone) {
    testing::TempDir home;
    // The player's own progress, where a run without --data-dir keeps it.
    const std::filesystem::path playerData = home.path() / "xdg" / "mivrel" / "files";
    const std::string playerSave = playerData.string() + "gamefile.zorv";
    std::filesystem::create_directories(playerData.parent_path());
    std::filesystem::copy_file(testing::testData("savefiles/played.zorv"), playerSave);
    const std::string before = slurp(playerSave);

    const std::string env = "XDG_DATA_HOME='" + (home.path() / "xdg").string() + "' ";
    const auto run = testing::runCommand(env + testing::gameCommand("--headless --demo"));
    EXPECT_EQ(run.exitCode, 0) << run.out;
    for (const char* step : {"main menu", "city: race-tracks zone", "race selection: track 1", "track1: go",
                             "race result: WON", "done: won"})
        EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;
    EXPECT_EQ(slurp(playerSave), before);

    // On a directory it is given, its save holds the prize.
    const std::filesystem::path demoData = home.path() / "demo";
    const auto named =
        testing::runCommand(testing::gameCommand("--headless --demo --data-dir '" + demoData.string() + "'"));
    EXPECT_EQ(named.exitCode, 0) << named.out;
    const auto dump = testing::runCommand(testing::gameCommand("--dump-save '" + demoData.string() + "gamefile.zorv'"));
    EXPECT_NE(dump.out.find("allscore=" + std::to_string(1000 + racePrizes(0)[0])), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("raceprogress=1,0,0,0"), std::string::npos) << dump.out;
}

}  // namespace
}  // namespace mivrel
