/*
 * Runs the speed stages: the trigger shows the start button, speedtestclick copies the offered
 * stage into curspeed, curtime and curprize, and update times the car until the stage is won or
 * lost. startspeedtest marks a run and teststatu the part of it in which the car has reached the
 * speed. Both endings bring back the marker and the ride button; only a win moves the stored stage
 * on.
 */
#include "missions/speedtest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "driving/CarUserControl.h"
#include "missions/zone_steps.h"
#include "platform/audio/audio_source.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/text.h"
#include "platform/vehicle/car_controller.h"
#include "progress/alldata.h"
#include "progress/score.h"

namespace mivrel {

namespace {

bool showing(const GameObject* g) { return g && g->activeInHierarchy(); }
void setShown(GameObject* g, bool on) {
    if (g) g->setActive(on);
}

}  // namespace

// %g drops trailing zeros but keeps six significant digits, so 1000000 would read 1e+06.
std::string speedtest::shortest(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

int speedtest::stageOffered() const {
    // An empty table would give clamp an upper bound of -1, below its lower bound.
    if (speedtestdata.empty()) return 0;
    const int stored = Engine::get().settings().getInt("speedtest", 0);
    return std::clamp(stored, 0, static_cast<int>(speedtestdata.size()) - 1);
}

void speedtest::start() {
    if (auto* user = Engine::get().findObjectOfType<CarUserControl>()) theplayer = &user->gameObject();
}

float speedtest::carKmh() const {
    auto* drive = theplayer ? theplayer->getComponent<CarController>() : nullptr;
    // The controller's mph become km/h at 1.6: 50 mph reads 80.
    return drive ? drive->currentSpeed() * 1.6f : 0;
}

void speedtest::showMarker(bool show) {
    if (auto* r = gameObject().getComponent<MeshRenderer>()) r->enabled = show;
    setShown(mapflag, show);
}

void speedtest::message(const std::string& text) {
    if (infotext) infotext->text = text;
    setShown(infopanel, true);
}

void speedtest::onTriggerEnter(Collider& other) {
    if (!isPlayerCar(other)) return;
    // startridebutton must be visible, parents included, for the test to be offered.
    if (showing(speedtestbutton) || startspeedtest || !showing(startridebutton)) return;
    setShown(speedtestbutton, true);
    setShown(rideforcashbutton, false);
}

void speedtest::onTriggerExit(Collider& other) {
    // During a run the buttons stay as they are, so the player can leave the zone and drive the
    // stage anywhere.
    if (!isPlayerCar(other) || startspeedtest) return;
    setShown(speedtestbutton, false);
    setShown(rideforcashbutton, true);
}

void speedtest::speedtestclick() {
    if (speedtestdata.empty()) return;
    showMarker(false);
    const Vec3 stage = speedtestdata[static_cast<size_t>(stageOffered())];
    curspeed = stage.x;
    curtime = stage.y;
    curprize = stage.z;
    startspeedtest = true;
    setShown(speedtestbutton, false);
    message("keep speed at " + shortest(curspeed) + " for " + shortest(curtime) + " second");
}

void speedtest::update() {
    if (!startspeedtest) return;
    if (carKmh() >= curspeed) {
        teststatu = true;
        count += gameTime().deltaTime;
        // The count must exceed the time, not just equal it.
        if (count > curtime) {
            if (auto* sound = gameObject().getComponent<AudioSource>()) sound->play();
            // Back to 0 before the failure check further down, which would otherwise fail a stage
            // just won if the car were too slow.
            count = 0;
            message("you got +" + shortest(curprize) + " from speed test");
            if (alldata::Instance) addScore(alldata::Instance->allscore, static_cast<int64_t>(std::floor(curprize)));
            showMarker(true);
            teststatu = false;
            startspeedtest = false;
            // Read from the settings again; the last stage stores nothing and stays on offer.
            const int s = stageOffered();
            if (s < static_cast<int>(speedtestdata.size()) - 1) Engine::get().settings().setInt("speedtest", s + 1);
            setShown(rideforcashbutton, true);
        }
    }
    // A count of 0 means the speed was not reached yet, so the player has unlimited time to
    // accelerate. For an 80 km/h stage, the first frame at 80 starts the count and a later one at
    // 79 fails it.
    if (count > 0 && carKmh() < curspeed) {
        count = 0;
        message("speed test faild");
        showMarker(true);
        teststatu = false;
        startspeedtest = false;
        setShown(rideforcashbutton, true);
    }
}

void speedtest::fixedUpdate() {
    if (!carspeedtext) return;
    carspeedtext->text = std::to_string(static_cast<long long>(std::floor(carKmh()))) + " km/h";
    carspeedtext->color = teststatu ? Color{0.3f, 0.9f, 0.35f, 1} : Color{1, 1, 1, 1};
}

}  // namespace mivrel
