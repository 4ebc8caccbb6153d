// The race readout beside the rules: the player's place in the field
// ("2/5") and the time of the lap being driven, with the best lap so far.
// It only reads the race: the gate counts of the rules and where each car
// is along the route.
#pragma once

#include <vector>

#include "platform/scene/behaviour.h"

namespace mivrel {

class Text;
class TrackOneRaceManager;
class WaypointCircuit;

class RaceStandings : public Behaviour {
public:
    TrackOneRaceManager* race = nullptr;
    WaypointCircuit* circuit = nullptr;
    Text* positiontext = nullptr;  // "2/5"
    Text* laptimetext = nullptr;   // "1:02.4"
    Text* bestlaptext = nullptr;   // "best 0:58.9", empty until a lap is done

    void start() override;
    void update() override;

    // 1 for the leader; 0 before the field is known.
    int playerPosition() const { return position_; }
    int fieldSize() const { return int(cars_.size()); }
    float lapTime() const { return lapTime_; }
    float bestLap() const { return best_; }
    // How far a car has come in the race, in metres of route (laps included).
    float raceDistance(int carIndex, GameObject& car) const;

    static std::string formatTime(float seconds);

private:
    struct Entry {
        GameObject* car;
        int index;
    };
    std::vector<Entry> cars_;
    int position_ = 0;
    float lapTime_ = 0;
    float best_ = 0;
    int lapsSeen_ = 0;
};

}  // namespace mivrel
