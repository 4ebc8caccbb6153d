// The house advertising service: adverts of our own, drawn by the game, with
// no network.
//
// A request is filled a short while after it is made (`loadSeconds`). A
// shown advert is a full-screen card over everything else: a picture with a
// short line of text and a close button. A rewarded card can be closed at any
// time and earns its reward once it has been watched for `rewardSeconds`; an
// interstitial card just waits for its close button. A rewarded card
// promises a reward (its countdown) only while something in the game listens
// for the reward, that is, while the reward will be paid; otherwise it shows
// as a plain advert. One card is shown at a
// time; a show while a card is up is ignored (the advert stays loaded).
//
// The cards live in the run-long scene, under the service's own object,
// whose every-frame step advances the loads and the shown card and delivers
// the events (in the order they happened, before the scenes' updates run).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/image.h"
#include "platform/services/ads.h"

namespace mivrel {

class GameObject;
class Text;
class UiRect;

// One house advert: what its card shows. A picture may be painted when the
// card is first shown instead of up front (`paint`, used once).
struct HouseAdCard {
    Texture picture;
    std::string line;
    std::function<Texture()> paint;
    // The line in the player's language, asked for when the card is shown
    // (instead of `line`, when set).
    std::function<std::string()> lineNow;
};

// The card's own words, in the player's language (the game gives them).
struct HouseAdWords {
    std::string advert = "Advert";
    std::string rewardEarned = "Reward earned";
    std::function<std::string(int seconds)> rewardIn = [](int s) { return "Reward in " + std::to_string(s) + " s"; };
};

struct HouseAdTiming {
    float loadSeconds = 2.0f;    // from a request to a loaded advert
    float rewardSeconds = 5.0f;  // watching time that earns a rewarded card's reward
};

class HouseAdService : public AdService, public std::enable_shared_from_this<HouseAdService> {
public:
    // Without cards every request fails to load.
    explicit HouseAdService(std::vector<HouseAdCard> cards, HouseAdTiming timing = {});
    ~HouseAdService() override;

    void initialize(const std::string& appId) override;
    std::shared_ptr<RewardedVideoAd> rewardedVideo() override;
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;

    // Asked for each time a card is built; the English words when empty.
    std::function<HouseAdWords()> words;

    const std::string& appId() const { return appId_; }
    // The shown card counts down to a reward (it will be paid).
    bool shownCardPromisesReward() const { return card_.root && card_.rewardedKind; }
    const HouseAdTiming& timing() const { return timing_; }

    // The card on screen: its root object, nullptr when none is shown.
    GameObject* shownCard() const { return card_.root; }
    // The close button of the shown card does this.
    void closeShownCard();
    // Seconds the shown card has been watched.
    float watchedSeconds() const { return card_.watched; }

    // One step of `dt` seconds: loads, the shown card, events. The service's
    // object calls it every frame.
    void tick(float dt);

    class Ad;
    class Video;
    class Interstitial;
    class Driver;

private:
    friend class Ad;
    friend class Driver;
    struct Card {
        std::shared_ptr<Ad> ad;
        GameObject* root = nullptr;
        UiRect* picture = nullptr;
        Text* status = nullptr;
        float watched = 0;
        bool rewarded = false;  // the reward was earned
        bool rewardedKind = false;
        HouseAdWords words;
    };

    // Puts the card of `ad` on screen; false if one is up already.
    bool open(Ad* ad, bool rewardedKind);
    void buildCard(const HouseAdCard& content, bool rewardedKind);
    void refreshCard();
    void dropCard();
    void ensureDriver();
    void driverGone();
    void queue(std::weak_ptr<Ad> ad, AdEvent Advert::*event, AdEventArgs args = {});
    void queueRewarded(std::weak_ptr<Ad> ad);
    void deliver();
    void track(const std::shared_ptr<Ad>& ad);

    std::vector<HouseAdCard> cards_;
    HouseAdTiming timing_;
    std::string appId_;
    std::shared_ptr<Video> video_;
    std::vector<std::weak_ptr<Ad>> ads_;
    Card card_;
    size_t nextCard_ = 0;
    GameObject* driver_ = nullptr;

    struct Pending {
        std::weak_ptr<Ad> ad;
        AdEvent Advert::*event = nullptr;  // nullptr: the rewarded event
        AdEventArgs args;
    };
    std::vector<Pending> pending_;
};

}  // namespace mivrel
