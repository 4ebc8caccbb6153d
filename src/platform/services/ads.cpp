/*
 * Links handlers to advert events and supplies an advert service that never has anything to show.
 * An AdEvent shares ownership of its slot list, while each AdConnection keeps a weak reference and
 * an id, so either may go first. Raising an event works from a snapshot of ids, which lets
 * handlers attach and detach during the call.
 */
#include "platform/services/ads.h"

#include <algorithm>

namespace mivrel {

struct AdConnection::Slots {
    struct Slot {
        uint64_t id;
        AdEvent::Handler handler;
    };
    std::vector<Slot> slots;
    // Ids only count upward from 1, so 0 can mark a connection to nothing, and an old id cannot
    // match a handler attached later.
    uint64_t nextId = 1;

    bool has(uint64_t id) const {
        return std::any_of(slots.begin(), slots.end(), [id](const Slot& s) { return s.id == id; });
    }
};

// ------------------------------------------------------------ AdConnection

AdConnection::AdConnection(AdConnection&& o) noexcept : slots_(std::move(o.slots_)), id_(o.id_) { o.id_ = 0; }

AdConnection& AdConnection::operator=(AdConnection&& o) noexcept {
    if (this != &o) {
        // The old handler is detached first; once the id is overwritten, this connection could no
        // longer remove it.
        disconnect();
        slots_ = std::move(o.slots_);
        id_ = o.id_;
        o.id_ = 0;
    }
    return *this;
}

void AdConnection::disconnect() {
    // When the event is already gone the lock fails and only the connection's own fields are
    // cleared. A second call therefore does nothing more.
    if (auto s = slots_.lock()) {
        auto& v = s->slots;
        v.erase(std::remove_if(v.begin(), v.end(), [this](const Slots::Slot& x) { return x.id == id_; }), v.end());
    }
    slots_.reset();
    id_ = 0;
}

bool AdConnection::connected() const {
    auto s = slots_.lock();
    return s && s->has(id_);
}

// ----------------------------------------------------------------- AdEvent

AdEvent::AdEvent() : slots_(std::make_shared<AdConnection::Slots>()) {}

AdConnection AdEvent::attach(Handler h) {
    uint64_t id = slots_->nextId++;
    slots_->slots.push_back({id, std::move(h)});
    return AdConnection(slots_, id);
}

void AdEvent::raise(Advert& sender, const AdEventArgs& args) {
    // A handler may attach or detach handlers (its own included) while the
    // event runs: walk the ids as they were, and skip those gone since.
    std::vector<uint64_t> ids;
    ids.reserve(slots_->slots.size());
    for (auto& s : slots_->slots) ids.push_back(s.id);
    auto keep = slots_;  // the event's owner may go inside a handler
    // With ids 1, 2 and 3, if handler 1 detaches 2 and attaches 4, then 3 still runs, 2 is skipped
    // and 4 waits for the next raise.
    for (uint64_t id : ids) {
        // Looked up by id each time, since an attach or detach in the previous handler may have
        // moved the slots.
        auto it = std::find_if(keep->slots.begin(), keep->slots.end(),
                               [id](const AdConnection::Slots::Slot& s) { return s.id == id; });
        if (it == keep->slots.end()) continue;
        Handler h = it->handler;  // the slot itself may be erased by the call
        if (h) h(sender, args);
    }
}

size_t AdEvent::handlerCount() const { return slots_->slots.size(); }

// -------------------------------------------------------- the null service

namespace {

class NullRewardedVideo : public RewardedVideoAd {
public:
    bool isLoaded() const override { return false; }
    void show() override {}
    // The request is dropped without raising an event, so a caller learns nothing beyond
    // isLoaded() staying false.
    void loadAd(const AdRequest&, const std::string&) override {}
};

class NullInterstitial : public InterstitialAd {
public:
    // The unit id is kept only so that adUnitId() can return what the caller asked for.
    explicit NullInterstitial(std::string unit) : unit_(std::move(unit)) {}
    bool isLoaded() const override { return false; }
    void show() override {}
    void loadAd(const AdRequest&) override {}
    const std::string& adUnitId() const override { return unit_; }

private:
    std::string unit_;
};

// No network and no house adverts: every request stays unfilled.
class NullAdService : public AdService {
public:
    void initialize(const std::string&) override {}
    std::shared_ptr<RewardedVideoAd> rewardedVideo() override {
        // Made on first use and then shared, so every caller of this service gets the same video
        // object, whereas each createInterstitial call makes a new one.
        if (!video_) video_ = std::make_shared<NullRewardedVideo>();
        return video_;
    }
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override {
        return std::make_shared<NullInterstitial>(adUnitId);
    }

private:
    std::shared_ptr<NullRewardedVideo> video_;
};

}  // namespace

std::shared_ptr<AdService> AdService::unfilled() { return std::make_shared<NullAdService>(); }

}  // namespace mivrel
