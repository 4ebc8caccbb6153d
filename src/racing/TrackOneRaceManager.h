// The race rules of a track: a five-second countdown, then every car is
// released; laps are counted per car through the three gates in their order
// ("checkpoint1", "checkpoint2", then "endpoint", the start and finish
// line), and the race ends the moment the first car completes its third
// lap. The player wins when that car is the player's. The outcome goes to
// the race result through the settings key "lastracestatus".
//
// Cars are numbered by their tags: "0" the player's, "1" to "7" the
// computer cars; every per-car array has eight entries.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/scene/behaviour.h"

namespace mivrel {

class Text;

class TrackOneRaceManager : public Behaviour {
public:
    static constexpr int kCars = 8;
    static constexpr int kRaceLaps = 3;

    std::vector<GameObject*> lapslight;  // light k comes on when the player starts lap k + 1
    Text* curlapnum = nullptr;           // the player's lap number
    Text* notificationtext = nullptr;    // the countdown digits and the outcome
    std::array<int, kCars> laps{};
    std::array<int, kCars> checkpoint1{};
    std::array<int, kCars> checkpoint2{};
    std::array<int, kCars> endpoint{};
    GameObject* reloadbutton = nullptr;
    GameObject* gooutbutton = nullptr;

    // Called by the gates: "checkpoint1", "checkpoint2" or "endpoint";
    // any other name, or a car index outside 0..7, is ignored.
    void triggerfillter(int carindexnum, const std::string& checkpointname);

    void start() override;
    void update() override;

    bool racestartedNow() const { return racestarted; }
    bool raceisoverNow() const { return raceisover; }
    float countdownLeft() const { return count; }
    // The car that completed three laps first, -1 while the race runs.
    int winner() const { return winner_; }

private:
    void checkRace();
    void releaseCars();

    float count = 5;
    float count2 = 0;
    bool raceisover = false;
    bool racestarted = false;
    int winner_ = -1;
};

}  // namespace mivrel
