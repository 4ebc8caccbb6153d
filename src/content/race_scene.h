// A race track scene: the circuit of a plan, the ten player cars waiting
// inactive on the grid, the six opponents of the track's challenges
// ("autocar1".."autocar6", tags "1".."6", inactive), the set-up script, the
// race rules with their three gates, the chase camera with the driving HUD
// and the race readout, the sound object. The track scenes
// ("track1".."track4") each hand their own plan to it.
#pragma once

#include "content/race_track.h"

namespace mivrel {

class Scene;

// Built the race scene of track `raceindex` (0..3) on `plan`.
TrackBuilt buildRaceScene(Scene& s, const TrackPlan& plan, int raceindex);

// Grid slots: the player's car on the pole, the opponents' starting points
// (trackspos 0..3) on slots 1 to 4 behind and beside it.
constexpr int kPlayerGridSlot = 0;
int opponentGridSlot(int k);

// Where the gates stand along the circuit, as shares of its length
// ("endpoint" is the start and finish line, at 0).
constexpr float kCheckpoint1At = 0.33f;
constexpr float kCheckpoint2At = 0.67f;

// The four track plans (defined with their scenes).
TrackPlan track1Plan();
TrackPlan track2Plan();
TrackPlan track3Plan();
TrackPlan track4Plan();
TrackPlan trackPlan(int raceindex);

}  // namespace mivrel
