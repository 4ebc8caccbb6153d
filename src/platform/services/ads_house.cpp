/*
 * Runs each house advert through a small cycle: a request marks it as loading, tick() counts the
 * wait down and marks it loaded or failed, and showing it spends the loaded state on a card built
 * by open(). What happens on the way is put in pending_ and reaches the handlers through deliver()
 * at the end of a tick, after the service has finished its own changes. A driver object in the
 * persistent scene supplies the ticks, so requests and shows both make sure it exists. The service
 * holds its adverts weakly in ads_, apart from the rewarded video and the advert whose card is up,
 * which it shares ownership of.
 */
#include "platform/services/ads_house.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/behaviour.h"
#include "platform/scene/engine.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_components.h"

namespace mivrel {

// What both kinds of house advert keep: the state of their load.
class HouseAdService::Ad {
public:
    explicit Ad(std::weak_ptr<HouseAdService> s) : service(std::move(s)) {}
    virtual ~Ad() = default;
    virtual Advert& advert() = 0;

    // Starts a load unless one is under way or an advert is loaded already.
    void request(const std::string& unit) {
        // A repeated request changes nothing: the first unit id and the time already waited both
        // stand.
        if (loaded || loading) return;
        auto s = service.lock();
        if (!s) return;
        unitId = unit;
        loading = true;
        // Counted down by tick(): with 2 s and steps of 0.5 s, the fourth step reaches 0 and ends
        // the load.
        loadLeft = s->timing_.loadSeconds;
        // The driver may not exist yet, or may have been destroyed since; without it no frame
        // would advance this load.
        s->ensureDriver();
    }
    // Shows the loaded advert's card.
    void present(bool rewardedKind) {
        auto s = service.lock();
        if (!s || !loaded) return;
        // The advert is spent only after the card is up, so a refused show leaves it loaded for
        // another try.
        if (!s->open(this, rewardedKind)) return;
        loaded = false;
    }

    // Weak because the service owns the video: a strong pointer back would form a cycle and
    // neither would be freed.
    std::weak_ptr<HouseAdService> service;
    std::string unitId;
    bool loaded = false;
    bool loading = false;
    float loadLeft = 0;
};

class HouseAdService::Video : public RewardedVideoAd, public HouseAdService::Ad {
public:
    using Ad::Ad;
    // Bridges the two bases: the service tracks adverts as Ad, while the events and their sender
    // belong to Advert.
    Advert& advert() override { return *this; }
    bool isLoaded() const override { return loaded; }
    void show() override { present(true); }
    void loadAd(const AdRequest&, const std::string& adUnitId) override { request(adUnitId); }
};

class HouseAdService::Interstitial : public InterstitialAd, public HouseAdService::Ad {
public:
    Interstitial(std::weak_ptr<HouseAdService> s, std::string unit) : Ad(std::move(s)), unit_(std::move(unit)) {}
    Advert& advert() override { return *this; }
    bool isLoaded() const override { return loaded; }
    void show() override { present(false); }
    void loadAd(const AdRequest&) override { request(unit_); }
    const std::string& adUnitId() const override { return unit_; }

private:
    // Kept apart from Ad::unitId, which stays empty until the first request, so adUnitId() answers
    // right from creation.
    std::string unit_;
};

// The service's object in the run-long scene: steps the service every frame.
class HouseAdService::Driver : public Behaviour {
public:
    std::weak_ptr<HouseAdService> service;
    void update() override {
        if (auto s = service.lock()) s->tick(gameTime().deltaTime);
    }
    void onDestroy() override {
        if (auto s = service.lock()) s->driverGone();
    }
};

HouseAdService::HouseAdService(std::vector<HouseAdCard> cards, HouseAdTiming timing)
    : cards_(std::move(cards)), timing_(timing) {}

HouseAdService::~HouseAdService() = default;

void HouseAdService::initialize(const std::string& appId) {
    // The first non-empty id is kept; later calls can still create a missing driver.
    if (appId_.empty()) appId_ = appId;
    ensureDriver();
}

std::shared_ptr<RewardedVideoAd> HouseAdService::rewardedVideo() {
    // Made on first use, not in the constructor, where weak_from_this() would still be empty. The
    // service itself must be held by a shared_ptr, or its adverts could never reach it.
    if (!video_) {
        video_ = std::make_shared<Video>(weak_from_this());
        track(video_);
    }
    return video_;
}

std::shared_ptr<InterstitialAd> HouseAdService::createInterstitial(const std::string& adUnitId) {
    auto ad = std::make_shared<Interstitial>(weak_from_this(), adUnitId);
    track(ad);
    return ad;
}

void HouseAdService::track(const std::shared_ptr<Ad>& ad) {
    // Clears out adverts nobody holds any more, so the list does not grow with each interstitial
    // made; tick() skips those that expire in between.
    ads_.erase(std::remove_if(ads_.begin(), ads_.end(), [](auto& w) { return w.expired(); }), ads_.end());
    ads_.push_back(ad);
}

void HouseAdService::ensureDriver() {
    // Cheap to call repeatedly. With no engine it does nothing, and a later call tries again.
    if (driver_ || !Engine::exists()) return;
    Scene& s = Engine::get().scenes().persistentScene();
    GameObject& g = s.createObject("houseads");
    auto& rect = g.addComponent<UiRect>();
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.size = {0, 0};
    rect.order = 1000;  // over every screen's own canvas
    g.addComponent<Driver>().service = weak_from_this();
    driver_ = &g;
}

void HouseAdService::driverGone() {
    // A null driver_ lets the next ensureDriver() build a new object, and clearing card_ drops raw
    // pointers into objects that are going away.
    driver_ = nullptr;
    card_ = Card{};  // the card was a child of the driver's object
}

bool HouseAdService::open(Ad* ad, bool rewardedKind) {
    // Every refusal comes before the card rotation and card_ are touched, so a false result uses
    // up no card.
    if (card_.root || cards_.empty()) return false;
    ensureDriver();
    if (!driver_) return false;
    // Finds the shared owner behind the raw pointer, so that the card can keep its advert alive
    // while it is on screen.
    std::shared_ptr<Ad> strong;
    for (auto& w : ads_)
        if (auto a = w.lock(); a.get() == ad) strong = a;
    if (!strong) return false;
    // All adverts share one rotation: with three cards, successive shows use 0, 1, 2 and then 0
    // again.
    HouseAdCard& content = cards_[nextCard_++ % cards_.size()];
    if (!content.picture && content.paint) {
        content.picture = content.paint();
        // Cleared even if the painted picture came out empty, so painting is tried only once.
        content.paint = nullptr;
    }
    // Nobody to pay the reward: no promise of one.
    const bool promise =
        rewardedKind && video_ && static_cast<Ad*>(video_.get()) == ad && video_->onAdRewarded.handlerCount() > 0;
    card_ = Card{};
    card_.ad = strong;
    // Settled once per card: a handler attached or removed while the card is up does not start or
    // stop the countdown.
    card_.rewardedKind = promise;
    // Must be set before buildCard(), which reads these words.
    card_.words = words ? words() : HouseAdWords{};
    buildCard(content, promise);
    queue(strong, &Advert::onAdOpening);
    return true;
}

namespace {

UiRect& rectOf(GameObject& g, Vec2 anchor, Vec2 pos, Vec2 size) {
    auto& r = g.addComponent<UiRect>();
    r.anchorMin = r.anchorMax = anchor;
    // With the pivot equal to the anchor, the offset runs between matching points: anchor {1, 1}
    // with {-24, -24} puts the close button's top right corner 24 units in from the parent's.
    r.pivot = anchor;
    r.anchoredPosition = pos;
    r.size = size;
    return r;
}

Text& textOn(GameObject& g, const std::string& content, int size, Color color) {
    auto& t = g.addComponent<Text>();
    t.text = content;
    t.fontSize = size;
    t.color = color;
    return t;
}

}  // namespace

void HouseAdService::buildCard(const HouseAdCard& content, bool rewardedKind) {
    Scene& s = driver_->scene();
    GameObject& root = s.createObject("housead", &driver_->transform());
    auto& full = root.addComponent<UiRect>();
    full.anchorMin = {0, 0};
    full.anchorMax = {1, 1};
    full.size = {0, 0};
    // The backdrop catches every press: nothing underneath sees them.
    root.addComponent<UiImage>().color = {0.06f, 0.07f, 0.09f, 0.97f};

    GameObject& pic = s.createObject("picture", &root.transform());
    card_.picture = &rectOf(pic, {0.5f, 0.5f}, {0, 50}, {720, 360});
    auto& img = pic.addComponent<UiImage>();
    img.texture = content.picture;
    // White leaves the picture's own colours alone; without a picture a plain grey panel stands in
    // its place.
    img.color = content.picture ? Color{1, 1, 1, 1} : Color{0.3f, 0.3f, 0.35f, 1};

    GameObject& line = s.createObject("line", &root.transform());
    rectOf(line, {0.5f, 0.5f}, {0, -190}, {1100, 64});
    textOn(line, content.lineNow ? content.lineNow() : content.line, 36, {1, 1, 1, 1});

    GameObject& badge = s.createObject("badge", &root.transform());
    rectOf(badge, {0, 1}, {28, -24}, {240, 40});
    textOn(badge, card_.words.advert, 24, {0.7f, 0.7f, 0.72f, 1}).alignment = TextAlign::UpperLeft;

    if (rewardedKind) {
        GameObject& status = s.createObject("status", &root.transform());
        rectOf(status, {0.5f, 0.5f}, {0, -262}, {800, 44});
        // Stays null on a card that promises nothing, which is how refreshCard() knows there is no
        // countdown to write.
        card_.status = &textOn(status, "", 28, {1, 0.82f, 0.3f, 1});
    }

    GameObject& close = s.createObject("close", &root.transform());
    rectOf(close, {1, 1}, {-24, -24}, {76, 76});
    close.addComponent<UiImage>().color = {0.92f, 0.92f, 0.92f, 0.95f};
    // Weak, so the button neither keeps the service alive nor calls into one that is gone.
    std::weak_ptr<HouseAdService> self = weak_from_this();
    close.addComponent<Button>().onClick = [self] {
        if (auto s = self.lock()) s->closeShownCard();
    };
    GameObject& x = s.createObject("x", &close.transform());
    auto& xr = x.addComponent<UiRect>();
    xr.anchorMin = {0, 0};
    xr.anchorMax = {1, 1};
    xr.size = {0, 0};
    textOn(x, "X", 40, {0.1f, 0.1f, 0.12f, 1});

    // A non-null root is what marks a card as up for open(), tick() and closeShownCard().
    card_.root = &root;
    refreshCard();  // status text and picture in place before the first frame
}

void HouseAdService::dropCard() {
    if (card_.root) {
        card_.root->setActive(false);  // off the screen now, removed at the end of the frame
        card_.root->scene().destroy(*card_.root);
    }
    card_ = Card{};
}

void HouseAdService::closeShownCard() {
    if (!card_.root) return;
    // Taken before dropCard() clears card_. If the card was the advert's last owner, the advert
    // ends there and deliver() skips its closed event.
    std::weak_ptr<Ad> ad = card_.ad;
    dropCard();
    queue(ad, &Advert::onAdClosed);
}

void HouseAdService::queue(std::weak_ptr<Ad> ad, AdEvent Advert::*event, AdEventArgs args) {
    pending_.push_back({std::move(ad), event, std::move(args)});
}

void HouseAdService::queueRewarded(std::weak_ptr<Ad> ad) {
    AdEventArgs args;
    args.rewardType = "score";
    args.rewardAmount = 1;
    // onAdRewarded belongs to RewardedVideoAd, so a pointer to a member of Advert cannot name it;
    // the null event stands for it.
    pending_.push_back({std::move(ad), nullptr, std::move(args)});
}

void HouseAdService::tick(float dt) {
    for (auto& w : ads_) {
        auto ad = w.lock();
        if (!ad || !ad->loading) continue;
        ad->loadLeft -= dt;
        if (ad->loadLeft > 0) continue;
        ad->loading = false;
        // Failure is decided only when the wait is over, so it arrives as late as a success would.
        if (cards_.empty() || ad->unitId.empty()) {
            AdEventArgs args;
            args.message = cards_.empty() ? "no house adverts" : "no ad unit";
            queue(ad, &Advert::onAdFailedToLoad, args);
        } else {
            ad->loaded = true;
            queue(ad, &Advert::onAdLoaded);
        }
    }

    if (card_.root) {
        card_.watched += dt;
        // The rewarded flag makes this fire once per card. A card closed earlier earns nothing,
        // since watched stops with it.
        if (card_.rewardedKind && !card_.rewarded && card_.watched >= timing_.rewardSeconds) {
            card_.rewarded = true;
            queueRewarded(card_.ad);
        }
        refreshCard();
    }
    // Handlers run last because one may create an interstitial, and that changes ads_, which the
    // loop above walks.
    deliver();
}

void HouseAdService::refreshCard() {
    if (card_.status) {
        // Rounded up, so 3.2 s watched of 5 leaves 1.8 and shows 2; the floor of 1 below keeps the
        // countdown from showing 0.
        int left = static_cast<int>(std::ceil(timing_.rewardSeconds - card_.watched));
        card_.status->text = card_.rewarded ? card_.words.rewardEarned
                                            : (card_.words.rewardIn ? card_.words.rewardIn(std::max(left, 1)) : "");
    }
    // The picture drifts from side to side, as a clip would move.
    if (card_.picture) card_.picture->anchoredPosition.x = 120.0f * std::sin(card_.watched * 0.9f);
}

void HouseAdService::deliver() {
    std::vector<Pending> now;
    // A handler that shows another advert therefore gets its opening event on the next tick, and
    // this loop always ends.
    now.swap(pending_);  // events raised by handlers wait for the next step
    for (auto& p : now) {
        // The lock also keeps the advert alive while its handlers run, even if one of them lets go
        // of it.
        auto ad = p.ad.lock();
        if (!ad) continue;
        Advert& a = ad->advert();
        if (p.event) {
            (a.*(p.event)).raise(a, p.args);
        } else if (auto* v = dynamic_cast<RewardedVideoAd*>(&a)) {
            v->onAdRewarded.raise(a, p.args);
        }
    }
}

}  // namespace mivrel
