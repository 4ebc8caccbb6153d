/*
 * Puts the active car on show with its stored look and turns the menu's buttons into scene changes
 * or a rewarded video. awake settles which car is shown, and start paints that same car, so awake
 * has to run first. The advert's handlers leave their news in two status strings, which update
 * polls every frame to decide on the payout. The ways to the city and the garage go through the
 * settings store: the target's name is left there and the loading scene picks it up.
 */
#include "flow/mainmenu.h"

#include "driving/SmoothLookAtMain.h"
#include "flow/ads_config.h"
#include "flow/clicksound.h"
#include "flow/options.h"
#include "garage/applycarlook.h"
#include "platform/input/input_system.h"
#include "platform/scene/engine.h"
#include "platform/services/android.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/text.h"
#include "progress/alldata.h"
#include "progress/saveandload.h"
#include "progress/score.h"

namespace mivrel {

namespace {
constexpr int32_t kRewardScore = 1000;
}

void mainmenu::awake() {
    int car = alldata::Instance ? alldata::Instance->activecar : 0;
    // A negative index, one past the end or an empty slot falls back to car 0: with ten models, an
    // activecar of 12 shows car 0.
    if (car < 0 || car >= static_cast<int>(allplayercars.size()) || !allplayercars[size_t(car)]) car = 0;
    shownCar_ = car;
    // The fallback to 0 is checked again because the list may be empty; theplayer is then null and
    // nothing is switched on.
    theplayer = shownCar_ < static_cast<int>(allplayercars.size()) ? allplayercars[size_t(shownCar_)] : nullptr;
    if (theplayer) theplayer->setActive(true);
    if (auto* chase = gameObject().getComponent<SmoothLookAtMain>())
        chase->target = theplayer ? &theplayer->transform() : nullptr;
}

// The result points into this menu's own vectors, so it must not outlive the menu. Slots 6 and 9
// stay null, which is fine because applycarlook returns before it reads a colour table for those
// cars.
CarLookTables mainmenu::lookTables() const {
    CarLookTables t;
    t.bodies = &allcarsbody;
    t.wheels = {&alltires1, &alltires2, &alltires3, &alltires4};
    t.colours[0] = &car0colors;
    t.colours[1] = &car1colors;
    t.colours[2] = &car2colors;
    t.colours[3] = &car3colors;
    t.colours[4] = &car4colors;
    t.colours[5] = &car5colors;
    t.colours[7] = &car7colors;
    t.colours[8] = &car8colors;
    t.tires = &cartires;
    t.styles = &carstyles;
    return t;
}

void mainmenu::start() {
    // Uses the index awake settled on rather than activecar, so the paint lands on the model that
    // is visible.
    applycarlook(lookTables(), shownCar_);
    if (allscoretext && alldata::Instance) allscoretext->text = std::to_string(alldata::Instance->allscore);

    AdService& ads = Engine::get().ads();
    ads.initialize(kAdAppId);
    rewardBasedVideo = ads.rewardedVideo();
    RequestRewardedVideo();
}

void mainmenu::RequestRewardedVideo() {
    AdRequest request = AdRequest::Builder().build();
    rewardBasedVideo->loadAd(request, kAdRewardedUnitId);
    failedConnection = rewardBasedVideo->onAdFailedToLoad.attach(
        [this](Advert& s, const AdEventArgs& a) { HandleRewardBasedVideoFailedToLoad(s, a); });
    rewardedConnection = rewardBasedVideo->onAdRewarded.attach(
        [this](Advert& s, const AdEventArgs& a) { HandleRewardBasedVideoRewarded(s, a); });
    closedConnection = rewardBasedVideo->onAdClosed.attach(
        [this](Advert& s, const AdEventArgs& a) { HandleRewardBasedVideoClosed(s, a); });
}

void mainmenu::HandleRewardBasedVideoFailedToLoad(Advert&, const AdEventArgs&) { rewardadstatus = "fail"; }

void mainmenu::HandleRewardBasedVideoClosed(Advert&, const AdEventArgs&) { rewardadstatus = "closed"; }

void mainmenu::HandleRewardBasedVideoRewarded(Advert&, const AdEventArgs&) { rewardadstatus2 = "done"; }

void mainmenu::update() {
    // Once shown, the free-score button stays for as long as the menu lives.
    if (morescore && !morescore->activeSelf() && rewardBasedVideo && rewardBasedVideo->isLoaded())
        morescore->setActive(true);

    // Both strings have to agree, so it makes no difference whether the reward or the closing is
    // reported first. A video closed without a reward leaves rewardadstatus2 empty and pays
    // nothing.
    if ((rewardadstatus == "closed" || rewardadstatus == "fail") && rewardadstatus2 == "done" && alldata::Instance) {
        addScore(alldata::Instance->allscore, kRewardScore);
        // Cleared with the payment, so a further update before the scene changes cannot pay the
        // same reward again.
        rewardadstatus = "";
        rewardadstatus2 = "";
        saveandload::save();
        Engine::get().scenes().loadScene("mainmenu");  // the menu starts again with the new score
    }

    // The back key closes what is open first (the exit panel, the options),
    // and asks to leave only from the menu itself.
    if (Engine::get().input().backKeyDown() && exitpanel) {
        // The search for the options is skipped while the exit panel is open, as that panel takes
        // the key first. With the options open, one press closes them and a second one brings up
        // the exit panel.
        options* opts = exitpanel->activeSelf() ? nullptr : gameObject().scene().findObjectOfType<options>();
        if (exitpanel->activeSelf()) exitpanel->setActive(false);
        else if (opts && opts->optionspanel && opts->optionspanel->activeSelf()) opts->optionspanel->setActive(false);
        else exitpanel->setActive(true);
    }
}

void mainmenu::play() {
    playClickSound();
    // Has to be stored before the loading scene opens, because loading::start reads the name
    // there.
    Engine::get().settings().setString("loadingscene", "freeride1");
    Engine::get().scenes().loadScene("loading");
}

void mainmenu::garage() {
    playClickSound();
    Engine::get().settings().setString("loadingscene", "garage");
    Engine::get().scenes().loadScene("loading");
}

void mainmenu::domorescore() {
    playClickSound();
    // Only starts the video; the score follows later from update, once the handlers have reported.
    if (rewardBasedVideo) rewardBasedVideo->show();
}

void mainmenu::cancelexit() {
    if (exitpanel) exitpanel->setActive(false);
}

void mainmenu::doexit() { Engine::get().platform().quit(); }

}  // namespace mivrel
