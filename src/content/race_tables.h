// The tables of the races: the prize of each challenge of each track (the
// race selection shows them, the race result pays them: both read this one
// table), and the opponent each challenge puts on the grid, from the car
// tuning table with the computer driver's skill.
#pragma once

#include <cstdint>
#include <vector>

namespace mivrel {

constexpr int kRaceTracks = 4;
constexpr int kChallengesPerTrack = 6;

// Six prizes of track 0..3 ("track1".."track4"); rising with the track and
// the challenge. A track outside 0..3 has none.
const std::vector<int32_t>& racePrizes(int track);

// How a computer driver drives a challenge.
struct OpponentSkill {
    int carIndex;               // row of the car tuning table
    float topSpeedShare;        // of the car's own top speed
    float cautiousSpeedFactor;  // share of its top speed it keeps in the sharpest bends
    float cautiousMaxAngle;     // degrees of bend ahead at which it is most careful
    float steerSensitivity;
    float lateralWander;  // metres it drifts across the route
    float accelWander;    // share of its throttle it wavers by
};

// Challenge 0..5 of track 0..3 (numbers out of range are clamped).
const OpponentSkill& opponentSkill(int track, int challenge);

}  // namespace mivrel
