/*
 * Runs the taxi rides: start switches on one random starter, taketaxi turns the starter held in
 * offering into the current ride, and update counts the clock down until arrival or timeout.
 * riding_ carries the state: null means no ride, and update then does nothing. Both endings go
 * through endRide; a delivery also switches its starter off and another one on.
 */
#include "missions/taximissions.h"

#include <algorithm>
#include <cmath>

#include "driving/hiteffect.h"
#include "missions/taxistarter.h"
#include "platform/core/random.h"
#include "platform/scene/engine.h"
#include "platform/ui/text.h"
#include "progress/alldata.h"
#include "progress/score.h"
#include "racing/gamemanager.h"

namespace mivrel {

void taximissions::start() {
    if (Engine::get().scenes().activeSceneName() != "freeride1" || taxistarters.empty()) return;
    const int i = Random::range(0, static_cast<int>(taxistarters.size()));
    if (GameObject* s = taxistarters[static_cast<size_t>(i)]) s->setActive(true);
}

// A running total, so a ride's own crashes show only by comparison with the value stored at its
// start.
int taximissions::playerCrashes() {
    GameObject* car = gamemanager::instace ? gamemanager::instace->theplayer : nullptr;
    const hiteffect* hits = car ? car->getComponent<hiteffect>() : nullptr;
    return hits ? hits->hardHits() : 0;
}

void taximissions::message(const std::string& text) {
    if (infotext) infotext->text = text;
    if (infopanel) infopanel->setActive(true);
}

void taximissions::taketaxi() {
    message("a passenger gets in: follow the green marker");
    if (riding_ || !offering || destinations.empty()) return;
    riding_ = offering;
    // Taken: the starter leaves the buttons alone (no ride for cash with a
    // passenger aboard) until the ride ends.
    riding_->setTaken(true);
    crashesAtStart_ = playerCrashes();
    // The destination farthest from the starter of those picked at
    // random: across the city.
    const Vec3 from = riding_->transform().position();
    // The first entry is the one to beat, so with three draws up to four places compete; a
    // repeated draw changes nothing, as only a greater distance wins.
    to_ = destinations.front();
    for (int k = 0; k < 3; ++k) {
        const Vec3 c = destinations[static_cast<size_t>(Random::range(0, static_cast<int>(destinations.size())))];
        if (distance(c, from) > distance(to_, from)) to_ = c;
    }
    // The straight distance is stretched by 1.3 before it is timed, 1000 m counting as 1300 m,
    // then the spare seconds are added and the sum is rounded up.
    timeLeft_ = std::ceil(distance(from, to_) * 1.3f / kMetresPerSecond + kSpareSeconds);
    if (destination) {
        destination->transform().setPosition(to_);
        destination->setActive(true);
    }
    if (clocktext) clocktext->gameObject().setActive(true);
    if (taketaxibutton) taketaxibutton->setActive(false);
}

// Needs a ride in progress, since riding_ is used before it is cleared. Callers that still need
// the starter must keep their own pointer to it.
void taximissions::endRide() {
    if (riding_->rideforcashbutton) riding_->rideforcashbutton->setActive(true);
    riding_ = nullptr;
    if (destination) destination->setActive(false);
    if (clocktext) clocktext->gameObject().setActive(false);
    if (pointer) pointer->setActive(false);
}

void taximissions::pointTo(const GameObject* car) {
    if (!pointer || !car) return;
    const Vec3 p = car->transform().position();
    // Height is left out, so the marker's distance is measured on the ground plane.
    const Vec3 away{to_.x - p.x, 0, to_.z - p.z};
    const float d = away.length();
    pointer->setActive(d > kPointerReach);
    // Scaling by kPointerReach / d sets the marker exactly that far from the car towards the
    // destination, 30 m up. Nearer than that it is hidden.
    if (d > kPointerReach) pointer->transform().setPosition(p + away * (kPointerReach / d) + Vec3{0, 30, 0});
}

void taximissions::switchOnAnother(const GameObject* except) {
    std::vector<GameObject*> free;
    for (GameObject* s : taxistarters)
        if (s && s != except)
            if (auto* t = s->getComponent<taxistarter>(); t && !t->taken()) free.push_back(s);
    if (free.empty()) return;
    free[static_cast<size_t>(Random::range(0, static_cast<int>(free.size())))]->setActive(true);
}

void taximissions::update() {
    if (!riding_) return;
    timeLeft_ -= gameTime().deltaTime;
    // Rounded up and held at 0: 0.2 s left reads 1, and an overrun never shows a negative number.
    if (clocktext) clocktext->text = "TAXI " + std::to_string(static_cast<int>(std::max(0.0f, std::ceil(timeLeft_))));
    GameObject* car = gamemanager::instace ? gamemanager::instace->theplayer : nullptr;
    pointTo(car);
    // Tested before the clock, so arriving in the very frame the time runs out still pays.
    if (car && distance(car->transform().position(), to_) < kArriveDistance) {
        const bool noCrash = playerCrashes() == crashesAtStart_;
        if (alldata::Instance) {
            addScore(alldata::Instance->allscore, prize);
            if (noCrash) addScore(alldata::Instance->allscore, kNoCrashBonus);
        }
        message("passenger delivered +" + std::to_string(prize) + "$" +
                (noCrash ? " and +" + std::to_string(kNoCrashBonus) + "$ for no crash" : std::string()));
        taxistarter* done = riding_;
        done->gameObject().setActive(false);
        endRide();
        switchOnAnother(&done->gameObject());
        return;
    }
    if (timeLeft_ <= 0) {
        message("too late: the passenger got out");
        // Freed but left switched on, unlike after a delivery.
        riding_->setTaken(false);
        endRide();
    }
}

}  // namespace mivrel
