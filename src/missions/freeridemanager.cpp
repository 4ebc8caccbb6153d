/*
 * Runs the ride for cash and the police alarm of the free ride, paying prizes and taking fines
 * through the progress score. A ride has no flag of its own: it is on while the countdown text is
 * visible, and update counts it down. The alarm number is 0 or 1 and decides whether the police
 * car follows its route or its target follows the player. Both meet in rideforcash, which refuses
 * to start during an alarm.
 */
#include "missions/freeridemanager.h"

#include <cmath>

#include "language/multiLang.h"
#include "missions/policechasewaypoint.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"
#include "platform/ui/text.h"
#include "platform/vehicle/route_follower.h"
#include "progress/alldata.h"
#include "progress/score.h"
#include "racing/gamemanager.h"

namespace mivrel {

namespace {

void addToScore(int64_t delta) {
    if (alldata::Instance) addScore(alldata::Instance->allscore, delta);
}

}  // namespace

// Looks up the component on the object tagged MainCamera; null when there is no such object or it
// carries no manager, so callers must check.
freeridemanager* freeridemanager::find() {
    GameObject* cam = Engine::get().findWithTag("MainCamera");
    return cam ? cam->getComponent<freeridemanager>() : nullptr;
}

// Asks for visibility in the whole hierarchy, so hiding a parent of the text also ends the ride,
// and the next update resets its clock.
bool freeridemanager::rideOn() const { return countdowntext && countdowntext->gameObject().activeInHierarchy(); }

// Takes a key of the word table; without a language object the key itself is shown.
void freeridemanager::infomessage(const std::string& message) {
    if (infotext) infotext->text = multiLang::instace ? multiLang::instace->Lang(message) : message;
    if (infopanel) infopanel->setActive(true);
}

void freeridemanager::rideforcash() {
    if (policealarmnum != 0) {
        infomessage("notif3");
        return;
    }
    if (startridebutton) startridebutton->setActive(false);
    // Showing the text is what starts the ride, since rideOn reads its visibility.
    if (countdowntext) countdowntext->gameObject().setActive(true);
    infomessage("notif2");
}

void freeridemanager::update() {
    if (!rideOn()) {
        // Refilled on each frame without a ride, so the next one starts from the full 180 s.
        countdown = 180;
        return;
    }
    GameObject* car = gamemanager::instace ? gamemanager::instace->theplayer : nullptr;
    Rigidbody* rb = car ? car->getComponent<Rigidbody>() : nullptr;
    // The clock stands still unless the car moves faster than 10, so waiting in place earns
    // nothing.
    if (!rb || !(rb->velocity().length() > 10)) return;
    countdown -= gameTime().deltaTime;
    // Rounded down to whole seconds: 179.98 shows as 179.
    countdowntext->text = std::to_string(static_cast<long long>(std::floor(countdown)));
    if (countdown < 0) {
        addToScore(static_cast<int64_t>(kRidePrize));
        infomessage("notif1");
        // Hides the text, so rideOn is false on the next update and the prize is paid once per
        // ride.
        endrideforcash();
    }
}

void freeridemanager::endrideforcash() {
    if (startridebutton) startridebutton->setActive(true);
    if (countdowntext) countdowntext->gameObject().setActive(false);
}

// Patrol: the police car's route follower moves its target; chase: the
// target sits on the player's car.
void freeridemanager::setPatrol(bool patrol) {
    if (GameObject* police = Engine::get().findWithTag("police1"))
        if (auto* follower = police->getComponent<RouteFollower>()) follower->setEnabled(patrol);
    if (GameObject* target = Engine::get().findWithTag("policewaypoint"))
        if (auto* chase = target->getComponent<policechasewaypoint>()) chase->setEnabled(!patrol);
}

void freeridemanager::callpolice() {
    // A second call during an alarm does nothing, so several touched cars raise one alarm and one
    // message.
    if (policealarmnum != 0) return;
    policealarmnum = 1;
    if (policealarmpanel) policealarmpanel->setActive(true);
    setPatrol(false);
    infomessage("notif4");
}

// Ends the alarm and restores the patrol. Only a buttonclick of 1 shows the cancel message and
// takes the fine; the escape and arrest paths pass 0 and settle the score themselves.
void freeridemanager::cancelpolice(int buttonclick) {
    policealarmnum = 0;
    if (policealarmpanel) policealarmpanel->setActive(false);
    if (GameObject* police = Engine::get().findWithTag("police1"))
        if (auto* follower = police->getComponent<RouteFollower>()) follower->setEnabled(true);
    if (GameObject* target = Engine::get().findWithTag("policewaypoint")) {
        // The chase has left the target wherever the player was; it goes back home so that the
        // patrol starts from its usual place.
        target->transform().setPositionAndRotation(policewaypointhome, Quat{});
        if (auto* chase = target->getComponent<policechasewaypoint>()) chase->setEnabled(false);
    }
    if (buttonclick == 1) {
        infomessage("notif5");
        addToScore(-static_cast<int64_t>(kCancelFine));
    }
}

void freeridemanager::scapepolice() {
    cancelpolice(0);
    infomessage("notif6");
    addToScore(static_cast<int64_t>(kEscapePrize));
}

void freeridemanager::policearrest() {
    cancelpolice(0);
    addToScore(-static_cast<int64_t>(kArrestFine));
    infomessage("notif7");
}

// Applies the current alarm state again: alarm 1 gives the chase, 0 the patrol. The score, the
// panel and the alarm number stay untouched.
void freeridemanager::recallpolicewhenchangelocation() { setPatrol(policealarmnum != 1); }

}  // namespace mivrel
