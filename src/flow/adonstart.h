// Shows a ready rewarded video as soon as its scene starts, with the game's
// sound muted until the video is over. The volume follows the game-sound
// switch again from the frame after the video closed, failed to load or
// paid its reward, for as long as the scene lives.
#pragma once

#include <memory>
#include <string>

#include "platform/scene/behaviour.h"
#include "platform/services/ads.h"

namespace mivrel {

class adonstart : public Behaviour {
public:
    void start() override;
    void update() override;

    void HandleRewardBasedVideoFailedToLoad(Advert& sender, const AdEventArgs& args);
    void HandleRewardBasedVideoClosed(Advert& sender, const AdEventArgs& args);
    void HandleRewardBasedVideoRewarded(Advert& sender, const AdEventArgs& args);

private:
    void RequestRewardedVideo();
    void restoreVolume() const;

    std::shared_ptr<RewardedVideoAd> rewardBasedVideo;
    std::string rewardadstatus;
    std::string rewardadstatus2;
    // The handlers stay attached while this script lives.
    AdConnection failedConnection, rewardedConnection, closedConnection;
};

}  // namespace mivrel
