// A scripted advertising service for tests: the test says whether a video is
// ready and when the service's events arrive, and reads what the game asked.
// Events are raised at once, inside the test's call, as the real service
// raises them whenever it likes between the game's frames.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/services/ads.h"

namespace mivrel {

class ScriptedAdService : public AdService {
public:
    class Video : public RewardedVideoAd {
    public:
        // Scripted by the test.
        bool loaded = false;
        bool fillOnLoad = false;  // a load request makes a video ready at once

        // What the game did.
        std::vector<std::string> loadRequests;  // ad unit ids, in order
        int showCount = 0;
        bool showing = false;

        bool isLoaded() const override { return loaded; }
        void show() override;
        void loadAd(const AdRequest& request, const std::string& adUnitId) override;

        // The service's events.
        void failToLoad(const std::string& message = "no fill");
        void grantReward();
        void close();
    };

    class Interstitial : public InterstitialAd {
    public:
        explicit Interstitial(std::string unit) : unit_(std::move(unit)) {}
        bool loaded = false;
        bool fillOnLoad = false;
        int loadCount = 0;
        int showCount = 0;
        bool showing = false;

        bool isLoaded() const override { return loaded; }
        void show() override;
        void loadAd(const AdRequest& request) override;
        const std::string& adUnitId() const override { return unit_; }
        void close();

    private:
        std::string unit_;
    };

    void initialize(const std::string& appId) override { initializeCalls.push_back(appId); }
    std::shared_ptr<RewardedVideoAd> rewardedVideo() override { return video; }
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;

    // A new interstitial is ready as soon as it is loaded when this is set.
    bool fillInterstitials = false;

    std::shared_ptr<Video> video = std::make_shared<Video>();
    std::vector<std::string> initializeCalls;
    std::vector<std::shared_ptr<Interstitial>> interstitials;  // in creation order
};

}  // namespace mivrel
