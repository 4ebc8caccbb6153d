/*
 * Runs one level from the start button to its result. starttrucktest() puts out the trucks and
 * notes the player's car, usetargettruck() sends the camera to the truck last offered, and the
 * trigger callbacks time a truck's stay and deliver it, which sends the camera back. fixedUpdate()
 * runs the clock and settles the result. `teststarted` gates both the clock and the deliveries, so
 * neither moves outside a running level.
 */
#include "missions/trucktestmanager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "driving/SmoothLookAtMain.h"
#include "flow/imortalads.h"
#include "missions/trucksensor.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/text.h"
#include "progress/alldata.h"
#include "progress/score.h"
#include "racing/gamemanager.h"

namespace mivrel {

namespace {

constexpr float kSecondsPerTruck = 120;
constexpr int32_t kPrizePerTruck = 3000;
constexpr float kDeliveryWait = 2;  // seconds a truck must stay in the area
constexpr float kCameraLift = 30;   // metres the camera rises when it changes target
constexpr float kSweepDamping = 1;  // the camera's damping for the second after a change
constexpr float kNormalDamping = 5;

SmoothLookAtMain* chaseCamera(Scene& s) {
    GameObject* cam = s.findWithTag("MainCamera");
    return cam ? cam->getComponent<SmoothLookAtMain>() : nullptr;
}

void showText(GameObject* panel, Text* text, const std::string& s) {
    if (text) text->text = s;
    if (panel) panel->setActive(true);
}

}  // namespace

void trucktestmanager::awake() {
    // invoke() asks for this call by its name, so the name is bound before any sweep can need it.
    bindCall("camretain", [this] { camretain(); });
}

void trucktestmanager::start() {
    if (imortalads::Instance) imortalads::Instance->runad();
}

int32_t trucktestmanager::storedLevel() const {
    const int32_t stored = Engine::get().settings().getInt("trucktestlevel", 1);
    // The upper bound stays at 1 even without truck places, because clamp needs its low end no
    // higher than its high end. With 5 places, a stored 9 becomes 5 and a stored -3 becomes 1.
    const int32_t last = std::max<int32_t>(1, static_cast<int32_t>(poss.size()));
    return std::clamp(stored, 1, last);
}

void trucktestmanager::generateLevel() {
    const int32_t n = storedLevel();
    levelnum = n;
    truckscount = n;
    testtime = n * kSecondsPerTruck;
    Scene& s = gameObject().scene();
    for (int32_t k = n - 1; k >= 0; --k) {
        const size_t i = static_cast<size_t>(k);
        // The list of rotations may be shorter than the list of places; a place without one gets
        // zero angles.
        const Vec3 angles = i < rots.size() ? rots[i] : Vec3{};
        s.instantiate(onetruck, poss[i], Quat::euler(angles));
    }
    teststarted = true;
}

void trucktestmanager::starttrucktest() {
    // A scene without truck places or a truck has no level to play.
    if (poss.empty() || !onetruck) return;
    generateLevel();
    if (startbutton) startbutton->setActive(false);
    showText(infopanel, infotext, "find & move the trucks in time");
    // Read before any sweep changes the target, because this is the car that deliverTruck() gives
    // the camera back to.
    if (SmoothLookAtMain* chase = chaseCamera(gameObject().scene()))
        originalcar = chase->target ? &chase->target->gameObject() : nullptr;
    // Started within the camera's first tenth of a second, before it found
    // the car: the controls must still come back to the player's car.
    if (!originalcar && gamemanager::instace) originalcar = gamemanager::instace->theplayer;
}

void trucktestmanager::sweepCameraTo(GameObject* target) {
    GameObject* cam = gameObject().scene().findWithTag("MainCamera");
    if (!cam) return;
    Transform& t = cam->transform();
    t.setLocalPosition(t.localPosition() + Vec3{0, kCameraLift, 0});
    if (auto* chase = cam->getComponent<SmoothLookAtMain>()) {
        // The low damping lasts until camretain() runs, so whoever calls this must also schedule
        // that, as both callers do with a delay of 1 s.
        chase->damping = kSweepDamping;
        chase->target = target ? &target->transform() : nullptr;
    }
}

void trucktestmanager::usetargettruck() {
    if (!targettruck) return;
    sweepCameraTo(targettruck);
    if (auto* sensor = targettruck->getComponentInChildren<trucksensor>()) {
        // The button is shared, and while it shows no other truck can be offered, so it is hidden
        // as soon as this one is taken.
        if (sensor->usethisbutton) sensor->usethisbutton->setActive(false);
        if (sensor->mysprite) sensor->mysprite->setActive(true);
        sensor->gameObject().setActive(false);  // the truck is not offered again
    }
    invoke("camretain", 1);
}

void trucktestmanager::camretain() {
    if (SmoothLookAtMain* chase = chaseCamera(gameObject().scene())) chase->damping = kNormalDamping;
}

void trucktestmanager::onTriggerStay(Collider& other) {
    if (!other.gameObject().compareTag("truck")) return;
    count += Time::kFixedDeltaTime;
    if (count > kDeliveryWait) {
        // Cleared before the delivery, so the next truck has to serve its own full wait.
        count = 0;
        deliverTruck();
    }
}

void trucktestmanager::onTriggerExit(Collider& other) {
    if (other.gameObject().compareTag("truck")) count = 0;
}

void trucktestmanager::deliverTruck() {
    // A truck can still be standing in the area after the time has run out; it no longer counts
    // then.
    if (!teststarted) return;
    if (auto* sound = gameObject().getComponent<AudioSource>()) sound->play();
    // The camera is moved off the truck before the truck is destroyed, so that it is not left
    // following an object that is gone.
    sweepCameraTo(originalcar);
    if (targettruck) gameObject().scene().destroy(*targettruck);
    targettruck = nullptr;
    truckscount = truckscount - 1;
    showText(infopanel, infotext, "good");
    invoke("camretain", 1);
}

void trucktestmanager::fixedUpdate() {
    if (teststarted) {
        testtime = testtime - Time::kFixedDeltaTime;
        if (testtime < 0) {
            showText(infopanel, infotext, "you have failed! - timeout");
            if (reloadbutton) reloadbutton->setActive(true);
            teststarted = false;
        }
        // Deliveries only lower the count; the win is noticed here, in a fixed step. Level 2, for
        // example, pays 2 x 3000 = 6000.
        if (truckscount == 0) {
            const int32_t prize = levelnum * kPrizePerTruck;
            showText(infopanel, infotext, "well done + " + std::to_string(prize) + "$");
            // The last level has no successor to store: with 5 places, passing level 4 stores 5,
            // and passing level 5 leaves the setting alone.
            if (levelnum < static_cast<int32_t>(poss.size()))
                Engine::get().settings().setInt("trucktestlevel", levelnum + 1);
            if (alldata::Instance) addScore(alldata::Instance->allscore, prize);
            if (nextlvlbutton) nextlvlbutton->setActive(true);
            teststarted = false;
        }
    }
    if (truckscounttext) truckscounttext->text = std::to_string(truckscount);
    // Rounded down to whole seconds: 59.98 shows as 59.
    if (testtimetext) testtimetext->text = std::to_string(static_cast<int64_t>(std::floor(testtime)));
}

// The level is not passed on here: generateLevel() reads it from the settings again, so a start
// after a timeout repeats the level, and one after a win plays the level stored then.
void trucktestmanager::reloadlvl() {
    if (alldata::Instance) alldata::Instance->save();
    Engine::get().settings().setString("loadingscene", "truckstest");
    Engine::get().scenes().loadScene("loading");
}

}  // namespace mivrel
