// The persistent advertising object: one for the whole run. Screens ask it,
// as they open, to show an advert (runad): a rewarded video if one is ready,
// else an interstitial if one is ready, else nothing.
//
// Its object marks itself to survive scene loads; a copy made by a later
// scene load destroys itself at once. Callers reach it through
// imortalads::Instance, which is empty until the first copy was created.
#pragma once

#include <memory>

#include "platform/scene/behaviour.h"

namespace mivrel {

class InterstitialAd;
class RewardedVideoAd;

class imortalads : public Behaviour {
public:
    static imortalads* Instance;

    void awake() override;
    void start() override;
    void onDestroy() override;

    void runad();
    void runad2();

private:
    void RequestRewardedVideo();
    void RequestInterstitial();

    std::shared_ptr<RewardedVideoAd> rewardBasedVideo;
    std::shared_ptr<InterstitialAd> interstitial;
};

}  // namespace mivrel
