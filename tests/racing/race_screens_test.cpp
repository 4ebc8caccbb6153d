// The race selection and the race result, built by their scene builders and
// pressed through their on-screen buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "canvas_test_support.h"
#include "content/race_tables.h"
#include "content/scenes/scenes.h"
#include "flow/imortalads.h"
#include "language/multiLang.h"
#include "platform/services/ads_scripted.h"
#include "platform/services/system_language.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/text.h"
#include "progress/alldata.h"
#include "progress/saveandload.h"
#include "test_support.h"

namespace mivrel::testing {
namespace {

// The size goes both to the input and to clickOn, which have to agree for a click to land on its
// button.
constexpr int kW = 1280, kH = 720;

struct ScreenFixture : EngineFixture {
    // `progress` has one entry per track, the number of challenges won there, and `score` is the
    // money the player starts with.
    explicit ScreenFixture(std::vector<int32_t> progress = {0, 0, 0, 0}, int32_t score = 1000) {
        // Set before any scene is built, because the tests compare English words such as "WON" and
        // "LOST".
        setSystemLanguageOverride("en");
        SceneManager& sm = engine->scenes();
        // Tests go on using alldata::Instance after other scenes have opened, so they rely on this
        // object outliving the boot scene.
        sm.registerScene("boot", [](Scene& s) {
            s.createObject("alldata").addComponent<alldata>();
            s.createObject("multiLang").addComponent<multiLang>();
        });
        sm.registerScene("cellectscene", buildCellectScene);
        sm.registerScene("transitscene", buildTransitScene);
        // Bare scenes under the names the buttons lead to. Nothing in them moves on, so "loading"
        // is still the active scene when a test looks.
        for (const char* plain : {"loading", "mainmenu", "track1", "track2", "track3", "track4"})
            sm.registerScene(plain, [](Scene& s) { s.createObject("plain"); });
        sm.openNow("boot");
        frames(70);  // the record's first-run save is behind us
        // With the file gone, its existence later tells whether the screen under test has saved.
        std::filesystem::remove(saveandload::path());
        // The values go in after the boot frames, which could otherwise overwrite them, and before
        // a test opens the screen that reads them.
        alldata::Instance->raceprogress = progress;
        alldata::Instance->allscore = score;
    }
    ~ScreenFixture() { setSystemLanguageOverride(""); }
    // The two frames let the new scene start up and fill its texts before anything is read.
    void open(const std::string& scene) {
        engine->scenes().openNow(scene);
        frames(2);
    }
    Scene& scene() { return engine->scene(); }
    GameObject& obj(const std::string& name) { return named(scene(), name); }
    // The object must carry a Text, as the pointer is used unchecked.
    std::string text(const std::string& name) { return obj(name).getComponent<Text>()->text; }
    // Asks about the whole chain of parents, so a button that is switched on inside a hidden panel
    // counts as not shown.
    bool shown(const std::string& name) { return obj(name).activeInHierarchy(); }
    // One frame as the window runs it: input first.
    void frame() {
        engine->input().beginFrame(engine->scenes(), kW, kH);
        engine->frame(1.0f / 60.0f);
    }
    // The click runs its frames through frame(), so the press passes through the input step just
    // as in the window.
    void click(const std::string& name) {
        clickOn(engine->scenes(), obj(name), kW, kH, [this] { frame(); });
    }
    SettingsStore& settings() { return engine->settings(); }
    const std::string& active() { return engine->scenes().activeSceneName(); }
};

TEST(RaceSelection, ChallengeButtonsAndPrizesFollowTheTracksProgress) {
    // Tracks count from 0 here: "track2button" is track 1, which is also the second entry of the
    // progress record.
    const auto& prizes = racePrizes(1);
    struct Case {
        int32_t progress;
        bool last, next;
        std::string oldPrize, newPrize;  // "" where the text stays as it was
    };
    const auto fmt = [](int32_t v) { return "$ " + std::to_string(v) + " +"; };
    // With p challenges won, the last one pays prizes[p - 1] and the next prizes[p]. At 3 these
    // are prizes[2] and prizes[3]; at 0 there is no last one and at 6 no next.
    const Case cases[] = {
        {0, false, true, "", fmt(prizes[0])},
        {3, true, true, fmt(prizes[2]), fmt(prizes[3])},
        {6, true, false, fmt(prizes[5]), ""},
        // A damaged record: read as nothing won, or as all six.
        {-4, false, true, "", fmt(prizes[0])},
        {41, true, false, fmt(prizes[5]), ""},
    };
    for (const Case& c : cases) {
        ScreenFixture f({0, c.progress, 0, 0});
        f.open("cellectscene");
        EXPECT_EQ(f.text("allscoretext"), "1000");
        EXPECT_TRUE(f.shown("panel1"));
        EXPECT_FALSE(f.shown("panel2"));
        f.click("racebutton");
        EXPECT_FALSE(f.shown("panel1"));
        EXPECT_TRUE(f.shown("panel2"));
        EXPECT_TRUE(f.shown("backbutton"));
        f.click("track2button");
        EXPECT_TRUE(f.shown("panel3"));
        // A challenge that does not exist has its button hidden, which is why its prize text may
        // stay as it was.
        EXPECT_EQ(f.shown("oldchallangebutton"), c.last) << c.progress;
        EXPECT_EQ(f.shown("newchallangebutton"), c.next) << c.progress;
        EXPECT_EQ(f.text("oldprize"), c.oldPrize) << c.progress;
        EXPECT_EQ(f.text("newprize"), c.newPrize) << c.progress;
        // Nothing is written until a challenge is chosen.
        EXPECT_FALSE(f.settings().hasKey("racetype"));
    }
}

TEST(RaceSelection, ChallengesOpenTheirTrackThroughTheLoadingScreen) {
    struct Case {
        const char* track;
        const char* challenge;
        int racetype;
        const char* scene;
    };
    // racetype is 1 for running the last won challenge again and 0 for the new one, and the race
    // result later depends on it.
    const Case cases[] = {{"track3button", "oldchallangebutton", 1, "track3"},
                          {"track1button", "newchallangebutton", 0, "track1"},
                          {"track4button", "newchallangebutton", 0, "track4"}};
    for (const Case& c : cases) {
        // Two wins on every track, so both challenge buttons can be pressed whichever track a case
        // picks.
        ScreenFixture f({2, 2, 2, 2});
        f.open("cellectscene");
        f.click("racebutton");
        f.click(c.track);
        f.click(c.challenge);
        EXPECT_EQ(f.settings().getInt("racetype", -1), c.racetype);
        EXPECT_EQ(f.settings().getString("loadingscene", ""), c.scene);
        // The track waits under "loadingscene" while the loading scene is the active one.
        EXPECT_EQ(f.active(), "loading");
        // Choosing a challenge leaves the record and the money alone; they change on the result
        // screen.
        EXPECT_EQ(alldata::Instance->raceprogress, (std::vector<int32_t>{2, 2, 2, 2}));
        EXPECT_EQ(alldata::Instance->allscore, 1000);
    }
}

TEST(RaceSelection, BackHidesTheTrackAndChallengePanelsAndFreeRideGoesToTheCity) {
    ScreenFixture f;
    f.open("cellectscene");
    f.click("racebutton");
    f.click("track2button");
    // From the challenge panel, back goes straight to the first panel and not one step to the
    // track panel.
    f.click("backbutton");
    EXPECT_TRUE(f.shown("panel1"));
    EXPECT_FALSE(f.shown("panel2"));
    EXPECT_FALSE(f.shown("panel3"));
    EXPECT_FALSE(f.shown("backbutton"));
    f.click("freeridebutton");
    // "freeride1" is merely stored as the next scene, so it needs no registration in the fixture.
    EXPECT_EQ(f.settings().getString("loadingscene", ""), "freeride1");
    EXPECT_EQ(f.active(), "loading");
}

// The keys the race leaves for the result screen.
void raced(SettingsStore& s, int track, int challenge, int status, int racetype) {
    // Has to run before "transitscene" opens, since the payment is made from these keys as that
    // screen starts.
    s.setInt("lastracetrack", track);
    s.setInt("chalangenum", challenge);
    s.setInt("lastracestatus", status);
    s.setInt("racetype", racetype);
}

TEST(RaceResult, AWinPaysThePrizeOnceAndANewChallengeCountsOnTheTrack) {
    struct Case {
        const char* what;
        int track, challenge, status, racetype;
        std::vector<int32_t> progressBefore, progressAfter;
        int32_t paid;
    };
    // In the first case track index 2 and challenge index 2 raise the third entry from 2 to 3.
    // racetype 1 pays without raising it, six is the ceiling, and a track outside 0 to 3 or a
    // challenge outside 0 to 5 pays nothing.
    const Case cases[] = {
        {"new challenge 2 won on track 3", 2, 2, 1, 0, {0, 0, 2, 0}, {0, 0, 3, 0}, racePrizes(2)[2]},
        {"last challenge won", 1, 4, 1, 1, {0, 5, 0, 0}, {0, 5, 0, 0}, racePrizes(1)[4]},
        {"a loss", 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
        {"all six won stays at six", 3, 5, 1, 0, {0, 0, 0, 6}, {0, 0, 0, 6}, racePrizes(3)[5]},
        {"a track number from a damaged file", 7, 1, 1, 0, {1, 1, 1, 1}, {1, 1, 1, 1}, 0},
        {"a challenge number from a damaged file", 0, 9, 1, 1, {1, 1, 1, 1}, {1, 1, 1, 1}, 0},
        {"a negative challenge number", 0, -1, 1, 1, {1, 1, 1, 1}, {1, 1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        ScreenFixture f(c.progressBefore, 1000);
        raced(f.settings(), c.track, c.challenge, c.status, c.racetype);
        f.open("transitscene");
        // The money is already in the record here, although the prize on the screen is still
        // counting up.
        EXPECT_EQ(alldata::Instance->allscore, 1000 + c.paid) << c.what;
        EXPECT_EQ(alldata::Instance->raceprogress, c.progressAfter) << c.what;
        EXPECT_EQ(f.text("racestatustext"), c.status == 1 ? "WON" : "LOST") << c.what;
        EXPECT_EQ(f.text("allscoretext"), "$ " + std::to_string(1000 + c.paid)) << c.what;
        // Trying again is offered after a loss and not after a win.
        EXPECT_EQ(f.shown("reloadbutton"), c.status != 1) << c.what;
        // At 500 a frame, 30 frames are enough for any prize up to 15000 to finish counting.
        f.frames(30);
        EXPECT_EQ(f.text("raceprize"), std::to_string(c.paid)) << c.what;
        // Paid once: the frames after change nothing.
        EXPECT_EQ(alldata::Instance->allscore, 1000 + c.paid) << c.what;
        EXPECT_FALSE(std::filesystem::exists(saveandload::path())) << c.what << ": saved before leaving";
    }
}

TEST(RaceResult, ThePrizeCountsUpFiveHundredAFrame) {
    ScreenFixture f;
    raced(f.settings(), 1, 1, 1, 1);  // 1100
    // Opened directly, because open() would run two frames and the first values would be missed.
    f.engine->scenes().openNow("transitscene");
    std::vector<std::string> shown;
    for (int i = 0; i < 4; ++i) {
        f.frames(1);
        shown.push_back(f.text("raceprize"));
    }
    // 1100 is reached as 500, 1000 and then the remaining 100; the fourth frame shows that the
    // count stops there.
    EXPECT_EQ(shown, (std::vector<std::string>{"500", "1000", "1100", "1100"}));
}

TEST(RaceResult, NeverWrittenStatusIsALossAndTryAgainSavesAndReopensTheTrack) {
    ScreenFixture f;
    // Only the track is written, so the missing status has to be read as a loss.
    f.settings().setInt("lastracetrack", 3);
    f.open("transitscene");
    EXPECT_EQ(f.text("racestatustext"), "LOST");
    EXPECT_EQ(f.text("raceprize"), "0");
    EXPECT_TRUE(f.shown("reloadbutton"));
    EXPECT_TRUE(f.shown("mainmenubutton"));
    f.click("reloadbutton");
    // The stored track counts from 0 and the scene names from 1, so 3 leads to "track4".
    EXPECT_EQ(f.active(), "track4");
    EXPECT_TRUE(std::filesystem::exists(saveandload::path()));
}

TEST(RaceResult, MainMenuSavesThePaymentAndOpensTheMenu) {
    ScreenFixture f({0, 0, 0, 0}, 250);
    raced(f.settings(), 0, 0, 1, 0);
    f.open("transitscene");
    f.click("mainmenubutton");
    EXPECT_EQ(f.active(), "mainmenu");
    // Read back from the file and not from alldata::Instance, which would show the payment even
    // without a save.
    auto saved = saveandload::load();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->allscore, 250 + racePrizes(0)[0]);
    // The progress list is optional within the saved record, so it is checked before it is
    // dereferenced.
    ASSERT_TRUE(saved->raceprogress);
    EXPECT_EQ(*saved->raceprogress, (std::vector<int32_t>{1, 0, 0, 0}));
}

TEST(RaceTables, PrizesRiseByTrackAndChallenge) {
    for (int t = 0; t < kRaceTracks; ++t) {
        ASSERT_EQ(racePrizes(t).size(), size_t(kChallengesPerTrack));
        for (int c = 1; c < kChallengesPerTrack; ++c) EXPECT_GT(racePrizes(t)[c], racePrizes(t)[c - 1]);
        // Testing t > 0 in the loop condition skips the first track, which has none before it to
        // compare with.
        for (int c = 0; t > 0 && c < kChallengesPerTrack; ++c) EXPECT_GT(racePrizes(t)[c], racePrizes(t - 1)[c]);
    }
    // Numbers outside the four tracks give an empty list, which leaves nothing to pay for a
    // damaged track number.
    EXPECT_TRUE(racePrizes(4).empty());
    EXPECT_TRUE(racePrizes(-1).empty());
}

}  // namespace
}  // namespace mivrel::testing

namespace mivrel::testing {
namespace {

TEST(RaceScreens, EachRunsAnAdvertAsItOpens) {
    // Created outside the inner block, so the test still holds the service when the fixture and
    // its engine are torn down.
    auto ads = std::make_shared<ScriptedAdService>();
    {
        ScreenFixture f;
        // Installed before the scene with imortalads opens, so that object finds the scripted
        // service from its first frame.
        f.engine->installAds(ads);
        f.engine->scenes().registerScene("adboot",
                                         [](Scene& s) { s.createObject("imortalads").addComponent<imortalads>(); });
        f.engine->scenes().openNow("adboot");
        f.frames(2);
        // The test marks the video as loaded by hand; opening the screen should then show it
        // exactly once.
        ads->video->loaded = true;
        f.open("cellectscene");
        EXPECT_EQ(ads->video->showCount, 1);
        // The first video is closed and another one marked as loaded, so that the second screen
        // can show its own and the count goes from 1 to 2.
        ads->video->close();
        ads->video->loaded = true;
        f.open("transitscene");
        EXPECT_EQ(ads->video->showCount, 2);
    }
}

}  // namespace
}  // namespace mivrel::testing
