// The race screen over the driving HUD: the lap number with its three lap
// lights, the countdown digits and the outcome in the middle, the player's
// place and the lap time.
#pragma once

namespace mivrel {

class GameObject;
class RaceStandings;
class Scene;
class TrackOneRaceManager;
struct DrivingHud;

// Wires the race rules' texts and lights, and the readout, to a new canvas.
void makeRaceHud(Scene& s, TrackOneRaceManager& race, RaceStandings& standings, int canvasOrder = 11);

}  // namespace mivrel
