/*
 * Plays adverts for tests with no timing and no queue: state is changed first and the event raised
 * within the same call, so a handler already sees the new flags. Showing spends the loaded state,
 * while a load request is only recorded and raises no event, even when it fills at once.
 */
#include "platform/services/ads_scripted.h"

namespace mivrel {

void ScriptedAdService::Video::show() {
    if (!loaded) return;
    loaded = false;
    showing = true;
    ++showCount;
    onAdOpening.raise(*this);
}

void ScriptedAdService::Video::loadAd(const AdRequest&, const std::string& adUnitId) {
    loadRequests.push_back(adUnitId);
    if (fillOnLoad) loaded = true;
}

void ScriptedAdService::Video::failToLoad(const std::string& message) {
    loaded = false;
    AdEventArgs args;
    args.message = message;
    onAdFailedToLoad.raise(*this, args);
}

void ScriptedAdService::Video::grantReward() {
    AdEventArgs args;
    args.rewardType = "score";
    args.rewardAmount = 1;
    onAdRewarded.raise(*this, args);
}

void ScriptedAdService::Video::close() {
    showing = false;
    onAdClosed.raise(*this);
}

void ScriptedAdService::Interstitial::show() {
    if (!loaded) return;
    loaded = false;
    showing = true;
    ++showCount;
    onAdOpening.raise(*this);
}

void ScriptedAdService::Interstitial::loadAd(const AdRequest&) {
    ++loadCount;
    if (fillOnLoad) loaded = true;
}

void ScriptedAdService::Interstitial::close() {
    showing = false;
    onAdClosed.raise(*this);
}

std::shared_ptr<InterstitialAd> ScriptedAdService::createInterstitial(const std::string& adUnitId) {
    auto ad = std::make_shared<Interstitial>(adUnitId);
    // Copied at creation, so changing fillInterstitials later affects only adverts made
    // afterwards.
    ad->fillOnLoad = fillInterstitials;
    // Shared ownership keeps the advert within the test's reach after the game drops it.
    interstitials.push_back(ad);
    return ad;
}

}  // namespace mivrel
