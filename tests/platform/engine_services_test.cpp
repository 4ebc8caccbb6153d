// The run-long services belong to their engine: what one run leaves in them
// is gone when the next engine starts.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/axes.h"
#include "platform/input/input_system.h"
#include "platform/scene/engine.h"
#include "platform/services/ads_house.h"
#include "platform/services/android.h"
#include "platform/services/screen_capture.h"
#include "test_support.h"

namespace mivrel {
namespace {

// A device of its own, that a test installs.
struct OtherDevice : DesktopPlatform {
    // The one answer that tells this device from the engine's own, which the installed platform
    // case expects to say false.
    bool isEditor() const override { return true; }
};

// A platform that is not a DesktopPlatform counts as having sent nothing. The empty list is static
// because the function returns a reference.
const std::vector<Intent>& sentIntents(Engine& e) {
    static const std::vector<Intent> none;
    auto* desktop = dynamic_cast<DesktopPlatform*>(&e.platform());
    return desktop ? desktop->sentIntents() : none;
}

// The game's own adverts with one card, installed and a video shown.
void showHouseVideo(Engine& e) {
    HouseAdCard card;
    card.picture = std::make_shared<Image>(8, 4, "car");
    card.line = "a line";
    auto house = std::make_shared<HouseAdService>(std::vector<HouseAdCard>{card}, HouseAdTiming{0.1f, 5});
    e.installAds(house);
    auto video = e.ads().rewardedVideo();
    video->loadAd(AdRequest::Builder().build(), "unit");
    // Loading takes frames to finish, so they are run until the video reports itself loaded. The
    // limit of 20, a third of a second, keeps a load that never finishes from hanging the test.
    for (int i = 0; i < 20 && !video->isLoaded(); ++i) e.frame(1.0f / 60);
    video->show();
}

// False both when the engine has another advert service and when its house service shows no card,
// so a fresh engine passes either way.
bool houseCardShown(Engine& e) {
    auto* house = dynamic_cast<HouseAdService*>(&e.ads());
    return house && house->shownCard();
}

// One kind of state that could leak from engine to engine. The two functions take the engine as an
// argument so that the same check can be put to the first engine and to the next.
struct LeftBehind {
    std::string what;
    // Leaves the state in the running engine's services.
    std::function<void(Engine&)> leave;
    // Whether an engine's services show it.
    std::function<bool(Engine&)> shows;
};

// The two key cases differ in how far the press has come: the first has been taken in by
// beginFrame and is held, the second is still waiting for it. Both checks therefore call
// beginFrame before they ask. The axis case goes through the static Input functions and so ignores
// its engine.
const LeftBehind kCases[] = {
    {"a held key",
     [](Engine& e) {
         e.input().keyDown(SDLK_UP);
         e.input().beginFrame(e.scenes(), 1280, 720);
     },
     [](Engine& e) {
         e.input().beginFrame(e.scenes(), 1280, 720);
         return e.input().isDown(InputCode::key(SDLK_UP));
     }},
    {"a key press not yet handled", [](Engine& e) { e.input().keyDown(SDLK_SPACE); },
     [](Engine& e) {
         e.input().beginFrame(e.scenes(), 1280, 720);
         return e.input().isDown(InputCode::key(SDLK_SPACE));
     }},
    {"a scripted axis", [](Engine&) { Input::setAxis("Horizontal", 1); },
     [](Engine&) { return Input::getAxis("Horizontal") != 0; }},
    {"a rumble", [](Engine& e) { e.input().rumble(0.8f, 1); },
     [](Engine& e) { return e.input().lastRumbleStrength() != 0; }},
    {"a pending capture", [](Engine& e) { e.capture().request(e.dataDir() / "shot.png"); },
     [](Engine& e) { return e.capture().hasPending(); }},
    {"a written capture",
     [](Engine& e) {
         e.capture().request(e.dataDir() / "shot.png");
         e.capture().fulfil(Image(4, 4, "screen"));
     },
     [](Engine& e) { return !e.capture().written().empty(); }},
    {"a platform call recorded",
     [](Engine& e) {
         Intent text;
         text.setAction(Intent::ACTION_SEND);
         text.setType("text/plain");
         text.putExtra(Intent::EXTRA_TEXT, "my score");
         e.platform().currentActivity().startActivity(text);
     },
     [](Engine& e) { return !sentIntents(e).empty(); }},
    {"an installed platform", [](Engine& e) { e.installPlatform(std::make_shared<OtherDevice>()); },
     [](Engine& e) { return e.platform().isEditor(); }},
    {"an advert shown", showHouseVideo, houseCardShown},
};

// Each case gets a fresh pair of engines on the same data directory, so files written by the first
// are still there for the next; the checks look at the services' state in memory.
TEST(EngineServices, WhatOneEngineLeftIsNotSeenByTheNext) {
    testing::TempDir tmp;
    for (const LeftBehind& c : kCases) {
        SCOPED_TRACE(c.what);
        auto first = std::make_unique<Engine>(tmp.path());
        first->frame(1.0f / 60);
        c.leave(*first);
        // Without this a case whose leave function did nothing would pass the final check for no
        // reason.
        EXPECT_TRUE(c.shows(*first)) << "the case leaves nothing to see";
        c.leave(*first);  // again: looking may have used it up
        // The first engine has to be gone before the next is built, as the test is about runs that
        // follow one another.
        first.reset();

        Engine next(tmp.path());
        // One frame is run before looking, so that state which would come through only with a
        // frame is caught too.
        next.frame(1.0f / 60);
        EXPECT_FALSE(c.shows(next));
    }
}

}  // namespace
}  // namespace mivrel
