/*
 * Takes the stunt course from start button to end point and runs the car's sand smoke beside it.
 * starttest swaps the buttons and enables the chase camera; the trigger then pays the prize and
 * sets gameover. goout and reload both save and go through the "loading" scene, differing only in
 * the scene name they store for it. The smoke is independent of the run's state and follows the
 * car's speed.
 */
#include "missions/stunttestmanager.h"

#include <string>

#include "driving/SmoothLookAtMain.h"
#include "flow/imortalads.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/text.h"
#include "platform/vehicle/car_controller.h"
#include "progress/alldata.h"
#include "progress/score.h"

namespace mivrel {

namespace {
constexpr float kSmokeSpeedMph = 10;  // the smoke plays at this speed and above
constexpr float kBurstSpeed = 10;     // start speed of the particles in a burst
constexpr float kNormalSpeed = 3;     // and otherwise
}  // namespace

void stunttestmanager::awake() {
    // Ties the name to the method so that the delayed invoke in sandsmoke can reach it.
    bindCall("normalsandsmoke", [this] { normalsandsmoke(); });
}

void stunttestmanager::start() {
    if (imortalads::Instance) imortalads::Instance->runad();
}

void stunttestmanager::starttest() {
    if (infotext) infotext->text = "find the end point";
    if (infopanel) infopanel->setActive(true);
    if (startbutton) startbutton->setActive(false);
    if (reloadbutton) reloadbutton->setActive(true);
    if (GameObject* cam = gameObject().scene().findWithTag("MainCamera"))
        if (auto* chase = cam->getComponent<SmoothLookAtMain>()) chase->setEnabled(true);
}

void stunttestmanager::onTriggerEnter(Collider& other) {
    // gameover blocks a second payment when the car rolls out of the end point and in again.
    if (!other.gameObject().compareTag("0") || gameover) return;
    if (auto* finish = gameObject().getComponent<AudioSource>()) finish->play();
    gameover = true;
    if (infotext) infotext->text = "well done +" + std::to_string(prize) + "$";
    if (infopanel) infopanel->setActive(true);
    if (gooutbutton) gooutbutton->setActive(false);
    if (donebutton) donebutton->setActive(true);
    if (alldata::Instance) addScore(alldata::Instance->allscore, prize);
}

void stunttestmanager::goout() {
    if (alldata::Instance) alldata::Instance->save();
    Engine::get().settings().setString("loadingscene", "freeride1");
    Engine::get().scenes().loadScene("loading");
}

void stunttestmanager::reload() {
    if (alldata::Instance) alldata::Instance->save();
    Engine::get().settings().setString("loadingscene", "stunttest");
    Engine::get().scenes().loadScene("loading");
}

void stunttestmanager::fixedUpdate() {
    if (!sandsmoe) return;
    CarController* car = maincar ? maincar->getComponent<CarController>() : nullptr;
    // Without a car or controller the speed is 0, which keeps the smoke off.
    const float v = car ? car->currentSpeed() : 0;
    // isPlaying is checked on both branches so that play and stop are called only on a change: 9.9
    // mph stops running smoke, exactly 10 starts it.
    if (v < kSmokeSpeedMph) {
        if (sandsmoe->isPlaying()) sandsmoe->stop();
    } else if (!sandsmoe->isPlaying()) {
        sandsmoe->play();
    }
}

void stunttestmanager::sandsmoke() {
    if (!sandsmoe) return;
    if (!sandsmoe->isPlaying()) sandsmoe->play();
    // Asked again after play, so the speed is raised and its reset scheduled only if the smoke
    // really runs.
    if (sandsmoe->isPlaying()) {
        sandsmoe->startSpeed = kBurstSpeed;
        invoke("normalsandsmoke", 1);
    }
}

// Runs 1 s after a burst began and brings the particles' start speed from 10 back to 3.
void stunttestmanager::normalsandsmoke() {
    if (sandsmoe && sandsmoe->isPlaying()) sandsmoe->startSpeed = kNormalSpeed;
}

}  // namespace mivrel
