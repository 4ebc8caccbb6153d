/*
 * Runs a race from countdown to result. update() counts down and releases the cars,
 * triggerfillter() turns trigger hits into laps, and checkRace() announces the first car to reach
 * kRaceLaps, car 0 being the player. The outcome is left in the settings as lastracestatus, 1 for
 * a win and 0 otherwise.
 */
#include "racing/TrackOneRaceManager.h"

#include <cmath>

#include "driving/CarAIControl.h"
#include "driving/CarUserControl.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/text.h"
#include "platform/vehicle/route_follower.h"

namespace mivrel {

namespace {

void show(Text* t, const std::string& s) {
    if (t) t->text = s;
}

void switchOn(Text* t, bool on) {
    if (t) t->gameObject().setActive(on);
}

}  // namespace

void TrackOneRaceManager::start() {
    laps.fill(0);
    checkpoint1.fill(0);
    checkpoint2.fill(0);
    endpoint.fill(0);
    show(curlapnum, "1");
    Engine::get().settings().setInt("lastracestatus", 0);
}

void TrackOneRaceManager::triggerfillter(int i, const std::string& name) {
    if (i < 0 || i >= kCars) return;
    // The three counters enforce the order checkpoint1, checkpoint2, endpoint. From 0,0,0 the hits
    // give 1,0,0, then 1,1,0, then 1,1,1 and a lap; a repeated or skipped trigger fails its
    // comparison and changes nothing.
    if (name == "checkpoint1") {
        if (checkpoint1[i] == endpoint[i]) ++checkpoint1[i];
    } else if (name == "checkpoint2") {
        if (checkpoint2[i] == checkpoint1[i] - 1) ++checkpoint2[i];
    } else if (name == "endpoint") {
        if (endpoint[i] == checkpoint2[i] - 1) {
            ++endpoint[i];
            ++laps[i];
            checkRace();
        }
        // Runs on every player crossing, counted or not: at 0 laps it lights entry 0 and shows
        // "1", after one lap entry 1 and "2". From 3 laps on, both stay as they are.
        if (i == 0) {
            const int L = laps[0];
            if (L >= 0 && L <= 2 && size_t(L) < lapslight.size() && lapslight[size_t(L)])
                lapslight[size_t(L)]->setActive(true);
            if (L <= 2) show(curlapnum, std::to_string(L + 1));
        }
    }
}

void TrackOneRaceManager::checkRace() {
    for (int i = 0; i < kCars; ++i) {
        // Laps rise by one and are checked after each rise, so equality catches a car just as it
        // finishes. Once raceisover is set, later finishers change nothing.
        if (laps[i] != kRaceLaps) continue;
        if (raceisover) return;
        SettingsStore& settings = Engine::get().settings();
        if (i == 0) {
            show(notificationtext, "you won");
            switchOn(notificationtext, true);
            settings.setInt("lastracestatus", 1);
        } else {
            show(notificationtext, "you lost");
            switchOn(notificationtext, true);
            settings.setInt("lastracestatus", 0);
            const std::string tag = std::to_string(i);
            for (GameObject* car : Engine::get().scene().findGameObjectsWithTag(tag)) {
                if (car->name().find("autocar") == std::string::npos) continue;
                if (auto* ai = car->getComponent<CarAIControl>()) ai->m_Driving = false;
            }
        }
        raceisover = true;
        winner_ = i;
        return;
    }
}

void TrackOneRaceManager::releaseCars() {
    Scene& scene = Engine::get().scene();
    for (CarAIControl* ai : scene.findObjectsOfType<CarAIControl>()) {
        ai->setEnabled(true);
        if (auto* route = ai->gameObject().getComponent<RouteFollower>()) route->setEnabled(true);
    }
    if (auto* player = scene.findObjectOfType<CarUserControl>()) player->setEnabled(true);
}

void TrackOneRaceManager::update() {
    const float dt = gameTime().deltaTime;
    if (count >= 0) {
        count -= dt;
        // The frame that takes count below zero still shows "0"; the cars are released on the next
        // update, and racestarted keeps that from happening twice.
        if (count < 0) {
            show(notificationtext, "0");
            auto sources = gameObject().getComponents<AudioSource>();
            if (!sources.empty()) sources[0]->stop();
        } else {
            show(notificationtext, std::to_string(int(std::floor(count))));
        }
    } else if (!racestarted) {
        switchOn(notificationtext, false);
        racestarted = true;
        releaseCars();
    }

    if (raceisover) {
        count2 += dt;
        if (count2 > 5) switchOn(notificationtext, false);
        // Tested each frame after the finish, so a reload button that becomes active later is
        // swapped too.
        if (reloadbutton && reloadbutton->activeSelf()) {
            reloadbutton->setActive(false);
            if (gooutbutton) gooutbutton->setActive(true);
        }
    }
}

}  // namespace mivrel
