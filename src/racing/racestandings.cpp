#include "racing/racestandings.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "driving/CarAIControl.h"
#include "driving/CarUserControl.h"
#include "platform/scene/engine.h"
#include "platform/ui/text.h"
#include "platform/vehicle/route_follower.h"
#include "racing/checpoints.h"
#include "racing/TrackOneRaceManager.h"

namespace mivrel {

std::string RaceStandings::formatTime(float seconds) {
    if (seconds < 0) seconds = 0;
    const int tenths = int(seconds * 10);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d.%d", tenths / 600, (tenths / 10) % 60, tenths % 10);
    return buf;
}

void RaceStandings::start() {
    // The field as the set-up left it: the player's car and the opponents
    // on the grid.
    Scene& scene = Engine::get().scene();
    cars_.clear();
    if (auto* player = scene.findObjectOfType<CarUserControl>()) cars_.push_back({&player->gameObject(), 0});
    for (CarAIControl* ai : scene.findObjectsOfType<CarAIControl>()) {
        GameObject& g = ai->gameObject();
        if (g.name().find("autocar") == std::string::npos) continue;
        cars_.push_back({&g, checpoints::carIndexOfTag(g.tag())});
    }
}

float RaceStandings::raceDistance(int i, GameObject& car) const {
    if (!race || !circuit || i < 0 || i >= TrackOneRaceManager::kCars) return 0;
    const float length = circuit->length();
    float d = circuit->nearestDistance(car.transform().position());
    // Before the first gate of a lap, a car near the end of the route is
    // still finishing the lap before (or, on the grid, the lap before the
    // first).
    if (race->checkpoint1[size_t(i)] == race->endpoint[size_t(i)] && d > length * 0.6f) d -= length;
    return float(race->endpoint[size_t(i)]) * length + d;
}

void RaceStandings::update() {
    if (!race) return;
    if (!cars_.empty() && cars_[0].index == 0) {
        const float mine = raceDistance(0, *cars_[0].car);
        int ahead = 0;
        for (size_t k = 1; k < cars_.size(); ++k)
            if (raceDistance(cars_[k].index, *cars_[k].car) > mine) ++ahead;
        // Once over, the winner's place is settled by the rules.
        if (race->raceisoverNow() && race->winner() == 0) ahead = 0;
        position_ = ahead + 1;
        if (positiontext) positiontext->text = std::to_string(position_) + "/" + std::to_string(cars_.size());
    }
    if (!race->racestartedNow()) return;
    if (race->laps[0] != lapsSeen_) {
        // A lap was completed on this frame's gates.
        if (best_ == 0 || lapTime_ < best_) best_ = lapTime_;
        if (bestlaptext) bestlaptext->text = "best " + formatTime(best_);
        lapsSeen_ = race->laps[0];
        lapTime_ = 0;
    }
    if (race->laps[0] >= TrackOneRaceManager::kRaceLaps) return;  // done: the clock stops
    lapTime_ += gameTime().deltaTime;
    if (laptimetext) laptimetext->text = formatTime(lapTime_);
}

}  // namespace mivrel
