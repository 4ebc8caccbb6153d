/*
 * Keeps one advert holder alive across scene loads, reached through Instance. It prepares a
 * rewarded video and an interstitial at start; runad() and runad2() then show whichever is loaded,
 * differing only in which they try first.
 */
#include "flow/imortalads.h"

#include "flow/ads_config.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/services/ads.h"

namespace mivrel {

imortalads* imortalads::Instance = nullptr;

void imortalads::awake() {
    // The first copy to wake claims Instance and survives scene loads; a later copy destroys its
    // whole object, not just this script.
    if (Instance == nullptr) {
        gameObject().dontDestroyOnLoad();
        Instance = this;
    } else if (Instance != this) {
        // A later scene brought a copy; the first one stays.
        gameObject().scene().destroy(gameObject());
    }
}

void imortalads::start() {
    AdService& ads = Engine::get().ads();
    ads.initialize(kAdAppId);
    rewardBasedVideo = ads.rewardedVideo();
    RequestRewardedVideo();
    // Creates the interstitial object, so it must come before the loadAd call on it below.
    RequestInterstitial();
    AdRequest request = AdRequest::Builder().build();
    interstitial->loadAd(request);
}

void imortalads::onDestroy() {
    // A duplicate being destroyed must not clear the pointer to the surviving copy.
    if (Instance == this) Instance = nullptr;
}

void imortalads::RequestRewardedVideo() {
    AdRequest request = AdRequest::Builder().build();
    rewardBasedVideo->loadAd(request, kAdRewardedUnitId);
}

void imortalads::RequestInterstitial() { interstitial = Engine::get().ads().createInterstitial(kAdInterstitialUnitId); }

void imortalads::runad() {
    // The null tests let this be called before start() has run; with neither advert loaded,
    // nothing is shown.
    if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
        rewardBasedVideo->show();
    } else if (interstitial && interstitial->isLoaded()) {
        interstitial->show();
    }
}

void imortalads::runad2() {
    // Interstitial first here, with the rewarded video as the fallback.
    if (interstitial && interstitial->isLoaded()) {
        interstitial->show();
    } else if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
        rewardBasedVideo->show();
    }
}

}  // namespace mivrel
