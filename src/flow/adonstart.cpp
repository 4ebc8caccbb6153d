/*
 * Requests a rewarded video at scene start and shows it with the sound muted if it is ready. The
 * advert handlers only record a status; update() polls those statuses each frame and puts the
 * volume back.
 */
#include "flow/adonstart.h"

#include "flow/ads_config.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/engine.h"
#include "progress/alldata.h"

namespace mivrel {

void adonstart::start() {
    AdService& ads = Engine::get().ads();
    ads.initialize(kAdAppId);
    rewardBasedVideo = ads.rewardedVideo();
    RequestRewardedVideo();
    // Asked once, straight after the request; a video that becomes ready later is not shown from
    // here, and the sound is then never muted.
    if (rewardBasedVideo->isLoaded()) {
        rewardBasedVideo->show();
        AudioListener::setVolume(0);
    }
}

void adonstart::RequestRewardedVideo() {
    AdRequest request = AdRequest::Builder().build();
    rewardBasedVideo->loadAd(request, kAdRewardedUnitId);
    // The handlers capture this script, so the returned connections are kept as members to tie
    // them to its lifetime.
    failedConnection = rewardBasedVideo->onAdFailedToLoad.attach(
        [this](Advert& s, const AdEventArgs& a) { HandleRewardBasedVideoFailedToLoad(s, a); });
    rewardedConnection = rewardBasedVideo->onAdRewarded.attach(
        [this](Advert& s, const AdEventArgs& a) { HandleRewardBasedVideoRewarded(s, a); });
    closedConnection = rewardBasedVideo->onAdClosed.attach(
        [this](Advert& s, const AdEventArgs& a) { HandleRewardBasedVideoClosed(s, a); });
}

void adonstart::HandleRewardBasedVideoFailedToLoad(Advert&, const AdEventArgs&) { rewardadstatus = "fail"; }

void adonstart::HandleRewardBasedVideoClosed(Advert&, const AdEventArgs&) { rewardadstatus = "closed"; }

// Kept apart from rewardadstatus, so a close reported before or after the reward overwrites
// nothing.
void adonstart::HandleRewardBasedVideoRewarded(Advert&, const AdEventArgs&) { rewardadstatus2 = "done"; }

void adonstart::restoreVolume() const {
    // Without an alldata instance the sound counts as switched on.
    bool on = alldata::Instance ? alldata::Instance->gamesound : true;
    AudioListener::setVolume(on ? 1.0f : 0.0f);
}

void adonstart::update() {
    if (rewardadstatus == "closed" || rewardadstatus == "fail") restoreVolume();
    if (rewardadstatus2 == "done") restoreVolume();
}

}  // namespace mivrel
