// The persistent advertising object and the show-on-start script, on the
// scripted advertising service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/adonstart.h"
#include "flow/ads_config.h"
#include "flow/imortalads.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/engine.h"
#include "platform/services/ads_scripted.h"
#include "progress/alldata.h"
#include "test_support.h"

namespace mivrel {
namespace {

// Fixture with the engine of EngineTest and a scripted advertising service in place of a real one.
// The tests set `loaded`, read the show and load counters, and end a video by hand, so no advert
// moves by itself.
struct AdsScriptsTest : testing::EngineTest {
    // Shared with the engine, so the test reads the counters of the very object the scripts call,
    // and still holds it when the engine goes first in the destructor.
    std::shared_ptr<ScriptedAdService> ads = std::make_shared<ScriptedAdService>();

    // The service goes in before a scene opens, so a script can already reach it in its first
    // frame.
    AdsScriptsTest() {
        engine->installAds(ads);
        AudioListener::setVolume(1);
        auto& sm = engine->scenes();
        // The tests use alldata::Instance long after this scene has been left, so the record has
        // to outlive it.
        sm.registerScene("start", [](Scene& s) { s.createObject("record").addComponent<alldata>(); });
        // A screen with its own copy of the advertising object, as the menu has.
        sm.registerScene("withads", [](Scene& s) { s.createObject("ads").addComponent<imortalads>(); });
        sm.registerScene("plain", [](Scene& s) { s.createObject("nothing"); });
        sm.registerScene("adonstart", [](Scene& s) { s.createObject("adonstart").addComponent<adonstart>(); });
        sm.openNow("start");
    }
    // The listener's volume is static and would pass from one test to the next. The engine goes
    // first, so that no script is left to change the volume after it is put back to 1.
    ~AdsScriptsTest() override {
        engine.reset();
        AudioListener::setVolume(1);
    }
    void open(const std::string& name) {
        engine->scenes().loadScene(name);
        frames(1);  // the load happens at the end of this frame
        frames(1);  // the new scene's first frame
    }
    // Valid only once a scene that makes the interstitial, such as "withads", has been opened.
    ScriptedAdService::Interstitial& interstitial() { return *ads->interstitials.at(0); }
};

TEST_F(AdsScriptsTest, OneAdvertisingObjectForTheWholeRun) {
    open("withads");
    imortalads* first = imortalads::Instance;
    ASSERT_NE(first, nullptr);
    // Living in the persistent scene is what lets the object survive the scene changes below.
    EXPECT_EQ(first->gameObject().scene().name(), engine->scenes().persistentScene().name());
    // Comparing the whole list checks the id and also that the call was made just once.
    EXPECT_EQ(ads->initializeCalls, (std::vector<std::string>{kAdAppId}));
    EXPECT_EQ(ads->video->loadRequests, (std::vector<std::string>{kAdRewardedUnitId}));
    ASSERT_EQ(ads->interstitials.size(), 1u);
    EXPECT_EQ(interstitial().adUnitId(), kAdInterstitialUnitId);
    EXPECT_EQ(interstitial().loadCount, 1);

    // The same screen again brings a copy, which is gone before its first
    // frame and does nothing.
    open("plain");
    open("withads");
    EXPECT_EQ(imortalads::Instance, first);
    EXPECT_EQ(engine->scene().findObjectOfType<imortalads>(), nullptr);
    EXPECT_EQ(ads->initializeCalls.size(), 1u);
    EXPECT_EQ(ads->video->loadRequests.size(), 1u);
    EXPECT_EQ(ads->interstitials.size(), 1u) << "one interstitial per run";
    EXPECT_EQ(interstitial().loadCount, 1);
}

TEST_F(AdsScriptsTest, RunadPrefersTheVideoAndRunad2TheInterstitial) {
    struct Case {
        bool video, inter;
        int videoShows1, interShows1;  // after runad
        int videoShows2, interShows2;  // after runad2
    };
    // With both ready, {true, true, 1, 0, 0, 1} means that runad shows the video alone and runad2
    // the interstitial alone. With one ready, both methods fall back to it.
    const Case cases[] = {
        {false, false, 0, 0, 0, 0},
        {true, false, 1, 0, 1, 0},
        {false, true, 0, 1, 0, 1},
        {true, true, 1, 0, 0, 1},
    };
    open("withads");
    auto& inter = interstitial();
    for (const Case& c : cases) {
        // Readiness and counters are set anew before each call, so a count belongs to one call and
        // does not depend on what the call before it used up.
        for (int which = 1; which <= 2; ++which) {
            ads->video->loaded = c.video;
            ads->video->showCount = 0;
            inter.loaded = c.inter;
            inter.showCount = 0;
            if (which == 1) imortalads::Instance->runad();
            else imortalads::Instance->runad2();
            int wantVideo = which == 1 ? c.videoShows1 : c.videoShows2;
            int wantInter = which == 1 ? c.interShows1 : c.interShows2;
            EXPECT_EQ(ads->video->showCount, wantVideo)
                << "runad" << (which == 1 ? "" : "2") << " video " << c.video << " inter " << c.inter;
            EXPECT_EQ(inter.showCount, wantInter)
                << "runad" << (which == 1 ? "" : "2") << " video " << c.video << " inter " << c.inter;
        }
    }
}

// A video ready at the race selection is shown there; the trucks test then
// gets the interstitial, if it is ready; after that, nothing.
TEST_F(AdsScriptsTest, TheInterstitialIsShownAtMostOncePerRun) {
    open("withads");
    ads->video->loaded = true;
    interstitial().loaded = true;
    imortalads::Instance->runad();
    EXPECT_EQ(ads->video->showCount, 1);
    // Nothing makes the video ready again, so this second call reaches the interstitial only
    // because the video already shown no longer counts as loaded.
    imortalads::Instance->runad();
    EXPECT_EQ(interstitial().showCount, 1);
    // Leaving and coming back brings another copy of the object, which must not bring a second
    // interstitial with it.
    open("plain");
    open("withads");
    imortalads::Instance->runad();
    imortalads::Instance->runad2();
    EXPECT_EQ(interstitial().showCount, 1);
    EXPECT_EQ(interstitial().loadCount, 1) << "never loaded again";
}

TEST_F(AdsScriptsTest, AdonstartWithNoVideoReadyLeavesTheVolumeAlone) {
    // 0.5 is neither muted nor full, so both a mute and a reset to the sound switch would show up.
    AudioListener::setVolume(0.5f);
    open("adonstart");
    frames(10);
    EXPECT_EQ(ads->video->showCount, 0);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.5f);
    // "withads" was not opened here: the one request is adonstart's own, and ten frames do not
    // repeat it.
    EXPECT_EQ(ads->video->loadRequests, (std::vector<std::string>{kAdRewardedUnitId}));
}

TEST_F(AdsScriptsTest, AdonstartMutesUntilTheVideoIsOver) {
    struct Case {
        const char* end;  // how the video ends
        bool gamesound;
        float volumeAfter;
    };
    // The volume afterwards comes from gamesound, not from the level before the video: 0.7 goes to
    // 0, then to 1 with the sound on, or stays 0 with it off. A failure counts as an end too, or
    // the game would stay mute.
    const Case cases[] = {
        {"closed", true, 1}, {"closed", false, 0}, {"rewarded", true, 1}, {"failed", true, 1}, {"failed", false, 0},
    };
    for (const Case& c : cases) {
        alldata::Instance->gamesound = c.gamesound;
        AudioListener::setVolume(0.7f);
        ads->video->loaded = true;
        ads->video->showCount = 0;
        open("adonstart");
        EXPECT_EQ(ads->video->showCount, 1) << c.end;
        EXPECT_FLOAT_EQ(AudioListener::volume(), 0) << c.end;
        frames(5);
        EXPECT_FLOAT_EQ(AudioListener::volume(), 0) << "muted while the video plays (" << c.end << ")";
        std::string end = c.end;
        if (end == "closed") ads->video->close();
        if (end == "rewarded") ads->video->grantReward();
        if (end == "failed") ads->video->failToLoad();
        // Checked before another frame runs: the event alone leaves the volume at 0, and the
        // script's next frame applies the change.
        EXPECT_FLOAT_EQ(AudioListener::volume(), 0) << "the handler only notes it (" << c.end << ")";
        frames(1);
        EXPECT_FLOAT_EQ(AudioListener::volume(), c.volumeAfter) << c.end << " gamesound " << c.gamesound;
        // From then on the volume follows the switch while the scene lives.
        alldata::Instance->gamesound = !c.gamesound;
        frames(1);
        // The switch was just inverted, so a case that began with the sound on now expects 0, and
        // one that began with it off expects 1.
        EXPECT_FLOAT_EQ(AudioListener::volume(), c.gamesound ? 0.0f : 1.0f) << c.end;
        // Leaving ends this adonstart, so the next case starts with a new one.
        open("plain");
    }
}

TEST_F(AdsScriptsTest, ALeftSceneIsNoLongerCalled) {
    open("adonstart");
    // Shows that the script did subscribe; without this the zero counts below would prove nothing.
    EXPECT_EQ(ads->video->onAdClosed.handlerCount(), 1u);
    open("plain");
    EXPECT_EQ(ads->video->onAdClosed.handlerCount(), 0u);
    EXPECT_EQ(ads->video->onAdRewarded.handlerCount(), 0u);
    EXPECT_EQ(ads->video->onAdFailedToLoad.handlerCount(), 0u);
    // Closing the video now must reach no one: a leftover handler would act for a scene that is
    // gone, and could move the volume off 0.3.
    AudioListener::setVolume(0.3f);
    ads->video->close();
    frames(2);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.3f);
}

}  // namespace
}  // namespace mivrel
