// The house advertising service: load timing, the cards, rewards and the
// order and moment of its events, in a running engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/services/ads_house.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_hit.h"
#include "test_support.h"

namespace mivrel {
namespace {

// Steps an engine in fixed frames and compares the events an advert raises with the exact list
// expected. An advert goes from loadAd() through a waiting time to loaded, then show() puts up a
// card and uses the advert up, and closing the card ends the round, so it has to be loaded again
// before the next. The tests take their waiting times from the service's own timing() and aim a
// frame or two to either side of each limit. The last tests cover the event type alone, and the
// service an engine has when none is installed.
constexpr float kFrame = 0.1f;  // frames of 0.1 s keep the timings easy to read

// Writes every event of an advert into a log, as "<name>".
struct EventLog {
    std::vector<std::string> events;
    // Each connection keeps its handler attached, so they are stored for as long as the log lives.
    // The handlers hold a pointer to the log, which therefore must stay where it is while they are
    // connected.
    std::vector<AdConnection> connections;
    void listen(Advert& ad) {
        // Builds a handler for one event name. The name is kept as a bare pointer, which is fine
        // for the string literals passed here.
        auto rec = [this](const char* name) {
            return [this, name](Advert&, const AdEventArgs&) { events.push_back(name); };
        };
        connections.push_back(ad.onAdLoaded.attach(rec("loaded")));
        connections.push_back(ad.onAdFailedToLoad.attach(rec("failed")));
        connections.push_back(ad.onAdOpening.attach(rec("opening")));
        connections.push_back(ad.onAdClosed.attach(rec("closed")));
        // Only rewarded videos have this event; for an interstitial the cast gives null and four
        // handlers are attached.
        if (auto* v = dynamic_cast<RewardedVideoAd*>(&ad))
            connections.push_back(v->onAdRewarded.attach(rec("rewarded")));
    }
};

HouseAdCard card(const std::string& line) {
    HouseAdCard c;
    c.picture = std::make_shared<Image>(8, 4, "car");
    c.line = line;
    return c;
}

struct HouseAdsTest : testing::EngineTest {
    std::shared_ptr<HouseAdService> ads =
        std::make_shared<HouseAdService>(std::vector<HouseAdCard>{card("first card"), card("second card")});
    EventLog log;

    HouseAdsTest() {
        engine->scenes().registerScene("menu", [](Scene& s) { s.createObject("menu"); });
        engine->scenes().openNow("menu");
    }
    // Adding 0.5 rounds to the nearest whole frame. The division can come out just below a whole
    // number, and plain truncation would then lose a frame.
    void run(float seconds) { frames(static_cast<int>(seconds / kFrame + 0.5f), kFrame); }
    std::shared_ptr<RewardedVideoAd> loadedVideo() {
        auto v = ads->rewardedVideo();
        v->loadAd(AdRequest::Builder().build(), "unit");
        // One frame beyond the load time avoids depending on how the limit itself rounds. Tests
        // attach their log after this helper, so "loaded" isn't in their lists.
        run(ads->timing().loadSeconds + kFrame);
        return v;
    }
};

TEST_F(HouseAdsTest, ARequestIsFilledAfterTheLoadTimeAndOnlyOnce) {
    auto v = ads->rewardedVideo();
    EXPECT_EQ(v, ads->rewardedVideo()) << "one rewarded-video object for every caller";
    log.listen(*v);
    v->loadAd(AdRequest::Builder().build(), "unit");
    // Stops two frames short. The second request follows, and three more frames end one past the
    // first request's time, so had the second one restarted the wait, the advert would not be
    // loaded yet.
    run(ads->timing().loadSeconds - 2 * kFrame);
    EXPECT_FALSE(v->isLoaded());
    v->loadAd(AdRequest::Builder().build(), "unit");  // a second request while loading changes nothing
    run(3 * kFrame);
    EXPECT_TRUE(v->isLoaded());
    v->loadAd(AdRequest::Builder().build(), "unit");  // nor one while loaded
    // Waits a full load time again, long enough for a wrongly accepted third request to add
    // another "loaded".
    run(ads->timing().loadSeconds + kFrame);
    EXPECT_EQ(log.events, (std::vector<std::string>{"loaded"}));
}

TEST_F(HouseAdsTest, RequestsThatCannotBeFilledFail) {
    auto v = ads->rewardedVideo();
    log.listen(*v);
    v->loadAd(AdRequest::Builder().build(), "");  // no ad unit
    run(ads->timing().loadSeconds + kFrame);
    EXPECT_FALSE(v->isLoaded());
    EXPECT_EQ(log.events, (std::vector<std::string>{"failed"}));

    // The request to this service names an ad unit, so the empty list of cards is the only reason
    // left for it to fail.
    auto empty = std::make_shared<HouseAdService>(std::vector<HouseAdCard>{});
    auto v2 = empty->rewardedVideo();
    EventLog log2;
    log2.listen(*v2);
    v2->loadAd(AdRequest::Builder().build(), "unit");
    run(empty->timing().loadSeconds + kFrame);
    EXPECT_FALSE(v2->isLoaded());
    EXPECT_EQ(log2.events, (std::vector<std::string>{"failed"}));
}

TEST_F(HouseAdsTest, RewardAfterFiveSecondsWatchedThenClosed) {
    auto v = loadedVideo();
    log.listen(*v);
    v->show();
    EXPECT_FALSE(v->isLoaded()) << "a shown video is used up";
    ASSERT_NE(ads->shownCard(), nullptr);
    // The card lives in the persistent scene rather than the open one, which is what lets it
    // outlast a scene change.
    EXPECT_EQ(ads->shownCard()->scene().name(), engine->scenes().persistentScene().name());
    // One frame short of the reward; the next run of two frames ends one frame past it.
    run(ads->timing().rewardSeconds - kFrame);
    EXPECT_EQ(log.events, (std::vector<std::string>{"opening"})) << "not rewarded before 5 s";
    run(2 * kFrame);
    EXPECT_EQ(log.events, (std::vector<std::string>{"opening", "rewarded"}));
    run(3.0f);  // watching on earns nothing more
    ads->closeShownCard();
    EXPECT_EQ(ads->shownCard(), nullptr);
    // The card is gone as soon as it is closed, but the event is looked for only after one more
    // frame.
    engine->frame(kFrame);
    EXPECT_EQ(log.events, (std::vector<std::string>{"opening", "rewarded", "closed"}));
}

TEST_F(HouseAdsTest, ClosedEarlyEarnsNothing) {
    auto v = loadedVideo();
    log.listen(*v);
    v->show();
    run(ads->timing().rewardSeconds - 0.5f);
    ads->closeShownCard();
    // Runs far past the reward time, so a watch that kept counting without its card would be
    // caught.
    run(10.0f);
    EXPECT_EQ(log.events, (std::vector<std::string>{"opening", "closed"}));
}

TEST_F(HouseAdsTest, OneCardAtATime) {
    auto v = loadedVideo();
    auto inter = ads->createInterstitial("inter");
    inter->loadAd(AdRequest::Builder().build());
    // Both adverts are now loaded, so only the card already on screen can hold back the second
    // one.
    run(ads->timing().loadSeconds + kFrame);
    ASSERT_TRUE(inter->isLoaded());
    v->show();
    GameObject* first = ads->shownCard();
    inter->show();  // ignored while the video's card is up
    EXPECT_EQ(ads->shownCard(), first);
    EXPECT_TRUE(inter->isLoaded()) << "an advert that could not be shown stays loaded";
    ads->closeShownCard();
    // The refused interstitial can be shown straight after the close, without a new load or a
    // frame in between.
    inter->show();
    EXPECT_NE(ads->shownCard(), nullptr);
    EXPECT_FALSE(inter->isLoaded());
}

TEST_F(HouseAdsTest, InterstitialCardWaitsForItsCloseButton) {
    auto inter = ads->createInterstitial("inter");
    EXPECT_EQ(inter->adUnitId(), "inter");
    log.listen(*inter);
    inter->loadAd(AdRequest::Builder().build());
    run(ads->timing().loadSeconds + kFrame);
    inter->show();
    run(30.0f);
    ASSERT_NE(ads->shownCard(), nullptr) << "an interstitial stays until closed";
    // The close button is what the player presses.
    Transform* close = ads->shownCard()->transform().find("close");
    ASSERT_NE(close, nullptr);
    // Goes through the button itself instead of closeShownCard(), so the test also covers the link
    // from the button to the service.
    close->gameObject().getComponent<Button>()->click();
    engine->frame(kFrame);
    EXPECT_EQ(ads->shownCard(), nullptr);
    EXPECT_EQ(log.events, (std::vector<std::string>{"loaded", "opening", "closed"}));
}

// The card is over the screen's own canvas: its close button takes a press
// in the corner, and its backdrop shields the screen's buttons elsewhere.
TEST_F(HouseAdsTest, TheCardCoversTheScreen) {
    bool menuPressed = false;
    engine->scenes().registerScene("buttons", [&](Scene& s) {
        GameObject& canvas = s.createObject("canvas");
        auto& r = canvas.addComponent<UiRect>();
        // Anchors from 0 to 1 with no size of its own stretch a rectangle over its whole parent;
        // done for canvas and button alike, the button fills the screen.
        r.anchorMin = {0, 0};
        r.anchorMax = {1, 1};
        r.size = {0, 0};
        r.order = 10;
        GameObject& b = s.createObject("wide", &canvas.transform());
        auto& br = b.addComponent<UiRect>();
        br.anchorMin = {0, 0};
        br.anchorMax = {1, 1};
        br.size = {0, 0};
        b.addComponent<UiImage>();
        b.addComponent<Button>().onClick = [&] { menuPressed = true; };
    });
    engine->scenes().openNow("buttons");
    auto v = loadedVideo();
    // Shows that the button can be hit in the middle of the screen beforehand; without this,
    // finding none later would prove nothing.
    UiHit before = hitTest(engine->scenes(), 1280, 720, 640, 360);
    ASSERT_NE(before.button, nullptr);
    v->show();
    UiHit middle = hitTest(engine->scenes(), 1280, 720, 640, 360);
    EXPECT_EQ(middle.button, nullptr) << "the backdrop catches the press";
    UiHit corner = hitTest(engine->scenes(), 1280, 720, 1280 - 50, 50);
    ASSERT_NE(corner.button, nullptr);
    EXPECT_EQ(&corner.button->gameObject(), &ads->shownCard()->transform().find("close")->gameObject());
    EXPECT_FALSE(menuPressed);
}

TEST_F(HouseAdsTest, CardsSurviveSceneLoadsAndTakeTurns) {
    auto v = loadedVideo();
    v->show();
    // Looks the card up anew on each call, since the second advert has a card object of its own.
    auto line = [&] { return ads->shownCard()->transform().find("line")->gameObject().getComponent<Text>()->text; };
    EXPECT_EQ(line(), "first card");
    engine->scenes().loadScene("menu");
    engine->frame(kFrame);
    ASSERT_NE(ads->shownCard(), nullptr);
    ads->closeShownCard();
    // Showing used the video up, so it must be loaded again before the second card can appear.
    v->loadAd(AdRequest::Builder().build(), "unit");
    run(ads->timing().loadSeconds + kFrame);
    v->show();
    EXPECT_EQ(line(), "second card");
}

TEST_F(HouseAdsTest, APictureIsPaintedOnceWhenItsCardIsFirstShown) {
    int painted = 0;
    HouseAdCard lazy;
    lazy.line = "lazy";
    // This card has no picture, only a function to make one, and the counter shows when and how
    // often that is called.
    lazy.paint = [&] {
        ++painted;
        return std::make_shared<Image>(4, 4, "painted");
    };
    // Replaces the fixture's service by one with a single card, so all three rounds show the same
    // one.
    ads = std::make_shared<HouseAdService>(std::vector<HouseAdCard>{lazy});
    auto v = ads->rewardedVideo();
    for (int round = 0; round < 3; ++round) {
        v->loadAd(AdRequest::Builder().build(), "unit");
        run(ads->timing().loadSeconds + kFrame);
        // Loading alone must not paint: the count is still 0 in the first round, and the later
        // rounds reuse the picture from the first show.
        EXPECT_EQ(painted, round == 0 ? 0 : 1);
        v->show();
        EXPECT_EQ(painted, 1);
        auto* img = ads->shownCard()->transform().find("picture")->gameObject().getComponent<UiImage>();
        ASSERT_TRUE(img->texture);
        EXPECT_EQ(img->texture->name, "painted");
        ads->closeShownCard();
    }
}

// Events come in the service's own step, which runs before the scenes'
// updates: a script sees them in the frame they happen.
TEST_F(HouseAdsTest, EventsArriveBeforeTheScenesUpdate) {
    struct Watcher : Behaviour {
        RewardedVideoAd* video = nullptr;
        bool* flag = nullptr;
        std::vector<bool> seen;  // the flag as each update saw it
        void update() override { seen.push_back(*flag); }
    };
    bool loaded = false;
    Watcher* w = nullptr;
    auto v = ads->rewardedVideo();
    // The connection must be kept in a variable; dropped at once, it would take the handler off
    // before the event came.
    AdConnection c = v->onAdLoaded.attach([&](Advert&, const AdEventArgs&) { loaded = true; });
    engine->scenes().registerScene("watch", [&](Scene& s) {
        w = &s.createObject("w").addComponent<Watcher>();
        w->flag = &loaded;
    });
    engine->scenes().openNow("watch");
    v->loadAd(AdRequest::Builder().build(), "unit");
    int n = 0;
    while (!loaded && n < 100) {
        engine->frame(kFrame);
        ++n;
    }
    ASSERT_TRUE(loaded);
    // The loop ends with the frame that set the flag, so the last entry is that frame's update.
    // Had the scenes been updated first, it would be false.
    EXPECT_TRUE(w->seen.back()) << "the update of the frame in which the video loaded saw the event";
}

TEST_F(HouseAdsTest, ANewEngineGetsTheServiceGoingAgain) {
    auto v = loadedVideo();
    v->show();
    engine.reset();  // the run ends with the card up
    // The card belonged to the engine that has just been destroyed, so the service must have let
    // go of its pointer.
    EXPECT_EQ(ads->shownCard(), nullptr);
    engine = std::make_unique<Engine>(dataDir);
    engine->scenes().registerScene("menu", [](Scene& s) { s.createObject("menu"); });
    engine->scenes().openNow("menu");
    // The advert object is the one from before: it outlives the engine and must load again under
    // the new one.
    v->loadAd(AdRequest::Builder().build(), "unit");
    run(ads->timing().loadSeconds + kFrame);
    EXPECT_TRUE(v->isLoaded());
}

// --------------------------------------------------------------- AdEvent

struct Sender : Advert {
    // The least an Advert needs to be created, so that its events can be raised by hand without a
    // service.
    bool isLoaded() const override { return false; }
    void show() override {}
};

TEST(AdEventTest, HandlersRunInOrderAndComeOffWithTheirConnection) {
    Sender s;
    std::vector<int> calls;
    AdConnection a = s.onAdClosed.attach([&](Advert&, const AdEventArgs&) { calls.push_back(1); });
    {
        // Lives only to the end of this block. The first raise calls 1 and 2, the second only 1,
        // which gives the list 1, 2, 1.
        AdConnection b = s.onAdClosed.attach([&](Advert&, const AdEventArgs&) { calls.push_back(2); });
        s.onAdClosed.raise(s);
    }
    s.onAdClosed.raise(s);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(s.onAdClosed.handlerCount(), 1u);
    AdConnection moved = std::move(a);
    EXPECT_TRUE(moved.connected());
    // Moving hands the subscription over: the old connection is empty, and the handler stays
    // attached exactly once.
    EXPECT_FALSE(a.connected());
    moved.disconnect();
    EXPECT_EQ(s.onAdClosed.handlerCount(), 0u);
}

TEST(AdEventTest, AHandlerMayDetachItselfAndOthersWhileTheEventRuns) {
    Sender s;
    std::vector<int> calls;
    // Declared ahead of the first handler, which captures both by reference: it detaches one while
    // the event runs and fills the other.
    AdConnection second, late;
    AdConnection first = s.onAdOpening.attach([&](Advert&, const AdEventArgs&) {
        calls.push_back(1);
        first.disconnect();
        second.disconnect();
        late = s.onAdOpening.attach([&](Advert&, const AdEventArgs&) { calls.push_back(3); });
    });
    second = s.onAdOpening.attach([&](Advert&, const AdEventArgs&) { calls.push_back(2); });
    s.onAdOpening.raise(s);
    EXPECT_EQ(calls, (std::vector<int>{1})) << "a detached handler is not called; one attached meanwhile waits";
    // Of the three handlers only the late one is still attached, so this raise adds just a 3.
    s.onAdOpening.raise(s);
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
}

TEST(AdEventTest, AConnectionOutlivingItsEventIsHarmless) {
    AdConnection c;
    {
        Sender s;
        c = s.onAdLoaded.attach([](Advert&, const AdEventArgs&) {});
    }
    // The event was destroyed before its connection, which must notice this; disconnecting
    // afterwards has nothing left to do.
    EXPECT_FALSE(c.connected());
    c.disconnect();
}

TEST(AdServiceTest, WithNothingInstalledNoRequestIsFilled) {
    testing::EngineFixture f;
    // An engine without an advert service still hands out adverts that can be called, so game code
    // needs no null checks; they just never become loaded.
    AdService& none = f.engine->ads();
    auto v = none.rewardedVideo();
    v->loadAd(AdRequest::Builder().build(), "unit");
    v->show();
    EXPECT_FALSE(v->isLoaded());
    EXPECT_FALSE(none.createInterstitial("i")->isLoaded());
}

}  // namespace
}  // namespace mivrel
