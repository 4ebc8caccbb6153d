// The advertising service: rewarded videos and interstitial adverts.
//
// The game talks to one installed service through this interface. The
// service decides when an advert is loaded and tells its listeners through
// events; a handler should only note what happened (the game acts on it in
// its frame loop). Two services exist: the house service (ads_house.h),
// whose adverts are cards drawn by the game itself with no network, and a
// scripted one for tests (ads_scripted.h). The installed one is the
// engine's (Engine::ads(), Engine::installAds); with nothing installed,
// requests are never filled.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mivrel {

// What the game asks an advert for. The game always sends the default
// request, with nothing added to it.
struct AdRequest {
    class Builder {
    public:
        AdRequest build() const { return AdRequest{}; }
    };
};

// The arguments of an advert event.
struct AdEventArgs {
    std::string message;     // why a load failed
    std::string rewardType;  // rewarded: what was earned
    double rewardAmount = 0;
};

class Advert;

// Keeps a handler attached to an event; the handler comes off when the
// connection goes (or on disconnect()). A script holds the connections of
// its handlers, so a script that is gone is never called.
class AdConnection {
public:
    AdConnection() = default;
    AdConnection(AdConnection&&) noexcept;
    AdConnection& operator=(AdConnection&&) noexcept;
    AdConnection(const AdConnection&) = delete;
    AdConnection& operator=(const AdConnection&) = delete;
    ~AdConnection() { disconnect(); }

    void disconnect();
    bool connected() const;

private:
    friend class AdEvent;
    struct Slots;
    AdConnection(std::weak_ptr<Slots> slots, uint64_t id) : slots_(std::move(slots)), id_(id) {}
    std::weak_ptr<Slots> slots_;
    uint64_t id_ = 0;
};

// One event of an advert: the handlers attached to it, called in the order
// they were attached.
class AdEvent {
public:
    using Handler = std::function<void(Advert& sender, const AdEventArgs& args)>;

    AdEvent();
    [[nodiscard]] AdConnection attach(Handler h);
    // Calls every handler attached when the raise begins and still attached
    // when its turn comes.
    void raise(Advert& sender, const AdEventArgs& args = {});
    size_t handlerCount() const;

private:
    std::shared_ptr<AdConnection::Slots> slots_;
};

// What every advert offers.
class Advert {
public:
    virtual ~Advert() = default;
    virtual bool isLoaded() const = 0;
    // Shows the loaded advert over the game; does nothing if none is loaded.
    virtual void show() = 0;

    AdEvent onAdLoaded;
    AdEvent onAdFailedToLoad;
    AdEvent onAdOpening;
    AdEvent onAdClosed;
};

// The service's one rewarded-video object: a video loaded at one script's
// request can be shown by another.
class RewardedVideoAd : public Advert {
public:
    virtual void loadAd(const AdRequest& request, const std::string& adUnitId) = 0;
    // Raised once per shown video, when the player has earned the reward.
    AdEvent onAdRewarded;
};

// An interstitial advert, made for one ad unit.
class InterstitialAd : public Advert {
public:
    virtual void loadAd(const AdRequest& request) = 0;
    virtual const std::string& adUnitId() const = 0;
};

class AdService {
public:
    virtual ~AdService() = default;

    // May be called several times in a run; later calls change nothing.
    virtual void initialize(const std::string& appId) = 0;
    // The same object for every caller, for the whole run.
    virtual std::shared_ptr<RewardedVideoAd> rewardedVideo() = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;

    // A new service that never fills a request (what an engine has until
    // one is installed).
    static std::shared_ptr<AdService> unfilled();
};

}  // namespace mivrel
