#include "content/race_tables.h"

#include <algorithm>
#include <array>

namespace mivrel {

namespace {

const std::array<std::vector<int32_t>, kRaceTracks> kPrizes{{
    {500, 750, 1000, 1400, 1900, 2500},
    {800, 1100, 1500, 2000, 2600, 3300},
    {1100, 1500, 2000, 2600, 3300, 4100},
    {1500, 2000, 2600, 3300, 4100, 5000},
}};

// Challenge 0 is a starter car driven gently, for a new player in the
// starter car; challenge 5 a fast car driven hard and clean, which asks for
// a better car and a clean race.
const std::array<OpponentSkill, kChallengesPerTrack> kSkill{{
    {0, 0.80f, 0.18f, 34, 0.050f, 2.2f, 0.25f},
    {1, 0.86f, 0.20f, 32, 0.055f, 1.8f, 0.20f},
    {2, 0.90f, 0.22f, 30, 0.058f, 1.5f, 0.15f},
    {4, 0.94f, 0.24f, 28, 0.060f, 1.2f, 0.10f},
    {5, 0.96f, 0.25f, 27, 0.062f, 1.0f, 0.07f},
    {8, 1.00f, 0.26f, 26, 0.065f, 0.8f, 0.05f},
}};

const std::vector<int32_t> kNone;

}  // namespace

const std::vector<int32_t>& racePrizes(int track) {
    if (track < 0 || track >= kRaceTracks) return kNone;
    return kPrizes[size_t(track)];
}

const OpponentSkill& opponentSkill(int track, int challenge) {
    (void)track;  // the same ladder on every track; the tracks differ in their bends
    return kSkill[size_t(std::clamp(challenge, 0, kChallengesPerTrack - 1))];
}

}  // namespace mivrel
