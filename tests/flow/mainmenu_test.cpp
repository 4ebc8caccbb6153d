// The main menu, built by its real builder after the real start-up: the
// rewarded video's payment, the free-score button, the exit panel, the car
// on show and the ways on.
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <filesystem>
#include <string>
#include <vector>

#include "canvas_test_support.h"
#include "content/game_content.h"
#include "content/scenes/scenes.h"
#include "driving/SmoothLookAtMain.h"
#include "flow/ads_config.h"
#include "flow/clicksound.h"
#include "flow/imortalads.h"
#include "flow/mainmenu.h"
#include "game_test_support.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input_system.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/engine.h"
#include "platform/services/ads_house.h"
#include "platform/services/ads_scripted.h"
#include "platform/services/android.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_components.h"
#include "progress/alldata.h"
#include "progress/saveandload.h"

namespace mivrel {
namespace {

// Boots the game to its main menu with a scripted advert service and a desktop platform whose
// openers do nothing, then drives the menu by clicks, keys and advert events. Results are read
// from the live record, the save file, the settings and the scene that is active. A scene change
// asked for in one frame brings up the new menu at its end, so most checks after a reload need one
// more frame. Objects taken from a menu belong to that visit and have to be looked up again after
// reopening.
constexpr float kFrame = 1.0f / 30;
constexpr int kW = 1280, kH = 720;

struct MainMenuTest : testing::GameTest {
    std::shared_ptr<ScriptedAdService> ads = std::make_shared<ScriptedAdService>();
    std::shared_ptr<DesktopPlatform> desktop = std::make_shared<DesktopPlatform>();

    // Set in the constructor because GameTest::SetUp() already runs frames with it. At 1/30 s,
    // run(30) is one second.
    MainMenuTest() { frameTime = kFrame; }
    void SetUp() override {
        // The services go in before GameTest::SetUp(), since that call opens the start-up scene
        // and runs on to the menu, which should find these and not the defaults.
        engine->installAds(ads);
        desktop->urlOpener = [](const std::string&) {};
        desktop->pictureOpener = [](const std::string&) {};
        engine->installPlatform(desktop);
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        // Past the first save of a fresh start, so the save file only
        // changes when the menu saves.
        run(40);
        // savedScore() calls value() on the loaded record and would throw without a save file, so
        // the fixture makes sure there is one.
        ASSERT_TRUE(saveandload::load().has_value());
    }

    // Searches the current scene at every call, so it gives the live menu after a reload, where a
    // pointer kept from before would not.
    mainmenu* menu() { return engine->scene().findObjectOfType<mainmenu>(); }
    alldata& record() { return *alldata::Instance; }
    int32_t savedScore() { return saveandload::load().value().allscore; }
    // Opens the menu again (as the garage or the options do) and runs its first frame.
    void reopen() {
        // loadScene() only asks for the change. The first frame ends by switching scenes, and the
        // second is the new menu's first, in which it fills its texts and looks for a video.
        engine->scenes().loadScene("mainmenu");
        frame();
        frame();
    }
    void clickOn(GameObject& control) {
        testing::clickOn(engine->scenes(), control, kW, kH, [this] { frame(); });
    }
    GameObject& named(const std::string& name) { return testing::named(engine->scene(), name); }
    std::string scoreText() { return menu()->allscoretext->text; }
};

// ------------------------------------------------------------ the reward

TEST_F(MainMenuTest, AWatchedAndClosedVideoPaysExactly1000AndReopensTheMenu) {
    struct Case {
        const char* name;
        std::vector<std::string> events;  // in the order the service sends them
        bool pays;
    };
    // Taken together, the rows say that payment needs a reward and also an end, which is either a
    // close or a failed load, in whichever order they come. One without the other pays nothing.
    const std::vector<Case> cases = {
        {"rewarded then closed", {"rewarded", "closed"}, true},
        {"closed, then a later reward", {"closed", "rewarded"}, true},
        {"a failed load, then a reward", {"fail", "rewarded"}, true},
        {"closed before its reward", {"closed"}, false},
        {"rewarded, not yet closed", {"rewarded"}, false},
        {"failed to load", {"fail"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on a new menu, so a reward or close noted in the previous case, such as
        // the reward that was never closed, cannot carry over into this one.
        reopen();
        const int32_t before = record().allscore;
        const int32_t savedBefore = savedScore();
        mainmenu* first = menu();
        int reopened = 0;
        // The comparison adds 1 for each activation of the menu and 0 for another scene. The
        // callback refers to a local of this pass, so it is removed before the pass ends.
        engine->scenes().onSceneActivated = [&](const std::string& n) { reopened += n == "mainmenu"; };
        ads->video->loaded = true;
        frame();
        first->domorescore();
        for (const std::string& e : c.events) {
            if (e == "rewarded") ads->video->grantReward();
            if (e == "closed") ads->video->close();
            if (e == "fail") ads->video->failToLoad();
            EXPECT_EQ(record().allscore, before) << "the handlers only note what happened";
        }
        // The handlers have only taken notes so far; this frame acts on them. It adds the 1000 and
        // saves, so both the record and the file are checked before the next frame runs.
        frame();
        if (c.pays) {
            EXPECT_EQ(record().allscore, before + 1000);
            EXPECT_EQ(savedScore(), before + 1000) << "saved before the menu reopens";
            // The reopened menu needs a frame of its own before its score text shows the new
            // total.
            frame();
            ASSERT_NE(menu(), nullptr);
            EXPECT_EQ(reopened, 1) << "the menu started again";
            EXPECT_EQ(scoreText(), std::to_string(before + 1000));
        } else {
            // An unchanged pointer together with a count of 0 shows that the same menu is still
            // standing and was not replaced by a new one.
            run(5);
            EXPECT_EQ(record().allscore, before);
            EXPECT_EQ(savedScore(), savedBefore);
            EXPECT_EQ(menu(), first);
            EXPECT_EQ(reopened, 0);
        }
        // A note left uncleared would pay again within these frames and give before + 2000.
        run(10);
        EXPECT_EQ(record().allscore, before + (c.pays ? 1000 : 0)) << "paid once";
        EXPECT_EQ(reopened, c.pays ? 1 : 0);
        engine->scenes().onSceneActivated = nullptr;
    }
}

// The reopened menu has handlers of its own; the left one's are gone, so a
// reward reaches the live menu only, and once.
TEST_F(MainMenuTest, OnlyTheLiveMenuHearsTheVideo) {
    // With the menu from SetUp this makes three visits. Handlers left behind by the earlier ones
    // would push the counts above 1, and one reward could then pay several times.
    reopen();
    reopen();
    EXPECT_EQ(ads->video->onAdRewarded.handlerCount(), 1u);
    EXPECT_EQ(ads->video->onAdClosed.handlerCount(), 1u);
    EXPECT_EQ(ads->video->onAdFailedToLoad.handlerCount(), 1u);
    const int32_t before = record().allscore;
    ads->video->grantReward();
    ads->video->close();
    run(4);
    EXPECT_EQ(record().allscore, before + 1000);
}

// The same with the game's own adverts and the player's own hands: watch
// for five seconds, press the card's close button.
TEST_F(MainMenuTest, HouseAdvertWatchedToTheEndPays) {
    auto house = std::make_shared<HouseAdService>(
        std::vector<HouseAdCard>{{std::make_shared<Image>(8, 4, "car"), "a line", nullptr, nullptr}});
    // Installed after the game has booted, so the menu has to be reopened: the new one subscribes
    // to this service and asks it for a video.
    engine->installAds(house);
    reopen();
    const int32_t before = record().allscore;
    GameObject* more = menu()->morescore;
    // The division is cut down to whole frames, and the two extra make up for what is lost. Five
    // seconds at 1/30 s, for example, give about 150 frames, run as 152.
    run(static_cast<int>(house->timing().loadSeconds / kFrame) + 2);
    ASSERT_TRUE(more->activeSelf());
    clickOn(*more);
    ASSERT_NE(house->shownCard(), nullptr);
    run(static_cast<int>(house->timing().rewardSeconds / kFrame) + 2);
    EXPECT_EQ(record().allscore, before) << "nothing before the card is closed";
    clickOn(house->shownCard()->transform().find("close")->gameObject());
    // Three frames cover the payment, the change of scene and the new menu's first frame, which
    // writes the score text read below.
    run(3);
    EXPECT_EQ(record().allscore, before + 1000);
    EXPECT_EQ(scoreText(), std::to_string(before + 1000));

    // Closed early: nothing.
    run(static_cast<int>(house->timing().loadSeconds / kFrame) + 2);
    // Looked up again, because the button held in more went away with the menu that was left when
    // the reward was paid.
    clickOn(*menu()->morescore);
    ASSERT_NE(house->shownCard(), nullptr);
    // Two seconds, about 60 frames, is well short of the time a reward takes, so closing now must
    // leave the score as it was.
    run(static_cast<int>(2.0f / kFrame));
    clickOn(house->shownCard()->transform().find("close")->gameObject());
    run(30);
    EXPECT_EQ(record().allscore, before + 1000);
}

// ------------------------------------------------- the free-score button

TEST_F(MainMenuTest, FreeScoreShowsInTheFirstFrameAVideoIsReady) {
    reopen();
    GameObject* more = menu()->morescore;
    run(30);
    EXPECT_FALSE(more->activeSelf()) << "no video, no button";
    ads->video->loaded = true;
    frame();
    EXPECT_TRUE(more->activeSelf());
    // Once shown, the button no longer follows the loaded flag. Hiding it again when the flag
    // drops would break this check.
    ads->video->loaded = false;  // used or gone: the button stays
    run(10);
    EXPECT_TRUE(more->activeSelf());
    // A new menu starts with it hidden, a video ready at its start shows it at once.
    ads->video->loaded = true;
    engine->scenes().loadScene("mainmenu");
    // This frame ends with the new scene opened but not yet run, so the button is still in its
    // hidden starting state. The next frame is the one that finds the video.
    frame();
    EXPECT_FALSE(menu()->morescore->activeSelf());
    frame();
    EXPECT_TRUE(menu()->morescore->activeSelf());
}

TEST_F(MainMenuTest, TheMenuAsksForAVideoEachTimeItStarts) {
    // The visit made during SetUp has already asked for a video, so the test counts the difference
    // and not the total.
    size_t before = ads->video->loadRequests.size();
    reopen();
    ASSERT_EQ(ads->video->loadRequests.size(), before + 1);
    EXPECT_EQ(ads->video->loadRequests.back(), kAdRewardedUnitId);
}

// ----------------------------------------------------------- the exit panel

TEST_F(MainMenuTest, TheBackKeyAsksBeforeLeaving) {
    GameObject* panel = menu()->exitpanel;
    ASSERT_FALSE(panel->activeSelf());
    // The key stays down for one whole frame so that the menu sees the press, and is let go
    // afterwards so that the next keyDown() counts as a new one.
    engine->input().keyDown(SDLK_ESCAPE);
    frame();
    engine->input().keyUp(SDLK_ESCAPE);
    EXPECT_TRUE(panel->activeSelf());
    clickOn(named("cancelbutton"));
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(engine->quitRequested());

    engine->input().keyDown(SDLK_ESCAPE);
    frame();
    engine->input().keyUp(SDLK_ESCAPE);
    ASSERT_TRUE(panel->activeSelf());
    // With the record ahead of the file by 77, a save on leaving would show twice: in the file's
    // write time and in the score read back.
    record().allscore += 77;  // unsaved: leaving does not save it
    const auto saved = std::filesystem::last_write_time(saveandload::path());
    clickOn(named("exitbutton"));
    // Quitting is only a request held by the engine, so the test can go on and look at the save
    // file.
    EXPECT_TRUE(engine->quitRequested());
    EXPECT_EQ(std::filesystem::last_write_time(saveandload::path()), saved);
    EXPECT_NE(savedScore(), record().allscore);
}

// The free-score button clicks as the ways on do; the exit panel's buttons
// make no sound (one hides the panel, the other leaves at once).
TEST_F(MainMenuTest, TheFreeScoreButtonClicksAndTheExitPanelsButtonsDoNot) {
    ads->video->loaded = true;
    reopen();
    AudioSource* click = soundObjectSource(1);
    ASSERT_NE(click, nullptr);
    const int before = click->playCount;
    clickOn(*menu()->morescore);
    EXPECT_EQ(click->playCount, before + 1);
    EXPECT_EQ(ads->video->showCount, 1);

    // The cancel button comes first, as the exit button asks the engine to quit. The panel is
    // opened anew for each, because cancel has hidden it.
    for (const char* button : {"cancelbutton", "exitbutton"}) {
        SCOPED_TRACE(button);
        engine->input().keyDown(SDLK_ESCAPE);
        frame();
        engine->input().keyUp(SDLK_ESCAPE);
        ASSERT_TRUE(menu()->exitpanel->activeSelf());
        clickOn(named(button));
        EXPECT_EQ(click->playCount, before + 1);
    }
    EXPECT_TRUE(engine->quitRequested());
}

TEST_F(MainMenuTest, ThePanelShieldsTheButtonsBehindIt) {
    engine->input().keyDown(SDLK_ESCAPE);
    frame();
    engine->input().keyUp(SDLK_ESCAPE);
    GameObject& play = named("playbutton");
    // The click lands where the play button is, but the open panel lies over it. The setting still
    // names the menu from start-up, which shows that no way on was taken.
    clickOn(play);
    EXPECT_EQ(engine->scenes().activeSceneName(), "mainmenu");
    EXPECT_EQ(engine->settings().getString("loadingscene"), "mainmenu");
}

TEST_F(MainMenuTest, EscapeClosesWhatIsOpenFirstAndOpenOptionsShieldTheMenu) {
    // The second frame runs with the key released, so the next call is a fresh press. Three calls
    // in a row are thus three separate steps back.
    auto escape = [this] {
        engine->input().keyDown(SDLK_ESCAPE);
        frame();
        engine->input().keyUp(SDLK_ESCAPE);
        frame();
    };
    GameObject* exit = menu()->exitpanel;
    GameObject& options = named("optionspanel");
    clickOn(named("optionsbutton"));
    ASSERT_TRUE(options.activeSelf());
    clickOn(named("playbutton"));  // under the open options: nothing happens
    EXPECT_EQ(engine->settings().getString("loadingscene"), "mainmenu");
    escape();
    EXPECT_FALSE(options.activeSelf());
    EXPECT_FALSE(exit->activeSelf());  // the options closed, nothing more
    escape();
    EXPECT_TRUE(exit->activeSelf());
    escape();
    EXPECT_FALSE(exit->activeSelf());  // Escape again takes the question back
    EXPECT_FALSE(engine->quitRequested());
}

// ------------------------------------------------------------- the ways on

TEST_F(MainMenuTest, PlayAndGarageGoThroughTheLoadingScreenWithAClick) {
    struct Case {
        const char* button;
        const char* target;
    };
    for (Case c : {Case{"playbutton", "freeride1"}, Case{"garagebutton", "garage"}}) {
        SCOPED_TRACE(c.button);
        reopen();
        std::vector<std::string> opened;
        engine->scenes().onSceneActivated = [&](const std::string& n) { opened.push_back(n); };
        AudioSource* click = soundObjectSource(1);
        ASSERT_NE(click, nullptr);
        int clicks = click->playCount;
        GameObject& button = named(c.button);
        // The click is made by hand here, because a helper that runs a whole frame after the
        // release would already have left the menu before its sound source could be read.
        auto layout = layoutCanvas(engine->scenes(), kW, kH);
        for (auto& e : layout)
            if (e.object == &button) {
                float x = (e.screen.x0 + e.screen.x1) / 2, y = (e.screen.y0 + e.screen.y1) / 2;
                engine->input().pointerDown(-1, x, y);
                frame();
                engine->input().pointerUp(-1, x, y);
                // Only the input half of a frame: it delivers the release and so the click. The
                // sound and the setting can be checked while the menu still stands, and
                // engine->frame() below then carries out the change of scene.
                engine->input().beginFrame(engine->scenes(), kW, kH);
            }
        EXPECT_EQ(click->playCount, clicks + 1);
        EXPECT_EQ(engine->settings().getString("loadingscene"), c.target);
        engine->frame(kFrame);
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened[0], "loading");
        // Cleared before opened goes out of scope, and before openNow(), which activates a scene
        // again and would call into it.
        engine->scenes().onSceneActivated = nullptr;
        engine->scenes().openNow("mainmenu");
    }
}

TEST_F(MainMenuTest, ScoreIsABareNumber) {
    // The long number would show any thousands separators, and -500 checks that the sign is kept.
    for (int32_t score : {0, 1000, 12345678, -500}) {
        record().allscore = score;
        reopen();
        EXPECT_EQ(scoreText(), std::to_string(score));
    }
}

// ------------------------------------------------------------ the car on show

TEST_F(MainMenuTest, TheActiveCarIsShownWithItsLookAndTheCameraFollowsIt) {
    record().activecar = 3;
    // The checks below fix the meaning of the last three numbers: 4 picks the body colour, 2 the
    // tyres and 5 the style. They all differ, so a mix-up between them would be noticed.
    record().car3 = {1, 4, 2, 5};
    reopen();
    mainmenu* m = menu();
    for (int car = 0; car < 10; ++car) EXPECT_EQ(m->allplayercars[size_t(car)]->activeSelf(), car == 3) << car;
    EXPECT_EQ(m->theplayer, m->allplayercars[3]);
    auto* chase = m->gameObject().getComponent<SmoothLookAtMain>();
    ASSERT_NE(chase, nullptr);
    EXPECT_EQ(chase->target, &m->theplayer->transform());

    auto* body = m->allcarsbody[3]->getComponent<MeshRenderer>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->materials.at(0).mainTexture, m->car3colors.at(4));
    EXPECT_EQ(body->materials.at(1).mainTexture, m->carstyles.at(5));
    // Each of the four lists holds one wheel position for all the cars and is indexed by car, so
    // [3] is the same car in each.
    for (auto* wheels : {&m->alltires1, &m->alltires2, &m->alltires3, &m->alltires4})
        EXPECT_EQ((*wheels)[3]->getComponent<MeshRenderer>()->materials.at(0).mainTexture, m->cartires.at(2));

    // The car turns on its stand in front of the camera, which stays put.
    Vec3 camAt = m->transform().position();
    Quat carBefore = m->theplayer->transform().rotation();
    // One second of turning. The limit of 0.999 below is the cosine of about 2.6 degrees, so the
    // car must have turned by more than that, while the camera may move by less than a thousandth
    // of a unit.
    run(30);
    EXPECT_LT((m->transform().position() - camAt).length(), 1e-3f);
    EXPECT_LT(std::fabs(dot(carBefore * Vec3::forward(), m->theplayer->transform().rotation() * Vec3::forward())),
              0.999f);
}

TEST_F(MainMenuTest, CarNineIsShownAsModelled) {
    // A fresh model of car 9, as the builder made it, to compare with.
    engine->scenes().openNow("mainmenu");
    mainmenu* fresh = menu();
    // Collects texture names as strings, with a dash for a material that has no texture. The
    // copies stay usable after the reload, when the first model's objects are gone.
    auto looks = [](GameObject* model) {
        std::vector<std::string> out;
        for (auto* r : model->getComponentsInChildren<MeshRenderer>(true))
            for (auto& mat : r->materials) out.push_back(mat.mainTexture ? mat.mainTexture->name : "-");
        return out;
    };
    std::vector<std::string> asMade = looks(fresh->allplayercars[9]);

    record().activecar = 9;
    // A record that asks for another look. If the menu applied these numbers to car 9 as it does
    // for car 3, the names would no longer match the list taken before.
    record().car9 = {1, 3, 7, 4};
    reopen();
    EXPECT_TRUE(menu()->allplayercars[9]->activeSelf());
    EXPECT_EQ(looks(menu()->allplayercars[9]), asMade);
}

TEST_F(MainMenuTest, ARecordNamingNoCarShowsTheFirstCar) {
    // The cars run from 0 to 9, so -1 and 10 are the nearest values outside on either side, and
    // 424242 is one far off.
    for (int32_t bad : {-1, 10, 424242}) {
        record().activecar = bad;
        reopen();
        ASSERT_NE(menu()->theplayer, nullptr) << bad;
        EXPECT_EQ(menu()->theplayer, menu()->allplayercars[0]) << bad;
        EXPECT_TRUE(menu()->theplayer->activeSelf());
    }
}

TEST_F(MainMenuTest, ShareAndRateButtonsReachTheDevice) {
    std::vector<std::string> urls;
    desktop->urlOpener = [&](const std::string& u) { urls.push_back(u); };
    clickOn(named("ratebutton"));
    EXPECT_EQ(urls, (std::vector<std::string>{std::string("market://details?id=") + kStorePackageId}));
    clickOn(named("sharebutton"));
    // Forty frames at 1/30 s are about 1.3 s, enough for the share to get past its one-second wait
    // and send.
    run(40);
    EXPECT_EQ(desktop->sentIntents().size(), 1u);
}

TEST_F(MainMenuTest, OneAdvertisingObjectAcrossVisits) {
    // The object is compared by address: a second one made by a later visit would either replace
    // Instance or add another interstitial to the service's list.
    imortalads* first = imortalads::Instance;
    ASSERT_NE(first, nullptr);
    reopen();
    reopen();
    EXPECT_EQ(imortalads::Instance, first);
    EXPECT_EQ(ads->interstitials.size(), 1u);
}

}  // namespace
}  // namespace mivrel
